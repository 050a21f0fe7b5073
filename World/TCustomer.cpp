/*
 * Adds customer behaviour on top of TCharacter: a countdown wait, a hold that defers work until
 * release, a reception slot, a patience meter and traced logging. Update runs the wait callback
 * before the base movement update. SetHeld and RunWhenReleased work together so that work queued
 * while held runs on release. DropCallbacks clears both customer callbacks along with the base
 * ones.
 */
#include "World/TCustomer.h"

#include "Base/Log.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "World/TPatience.h"
#include "World/TReceptionSlot.h"

#include <cstdarg>
#include <cstdio>

TCustomer::~TCustomer()
{
    Trace(0, this, "Destroyed");
}

bool TCustomer::InitCustomer(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                             const ClipPtr& clip, const std::shared_ptr<TCharacterConfig>& config)
{
    if (!TCharacter::Init(self, game, clip, config))
        return false;
    const ClipPtr health = clip ? clip->FindChild("Health") : nullptr;
    if (!health)
        LOG_WARNING("customer \"%s\" has no \"Health\" clip; its patience meter shows nothing",
                    clip ? clip->GetName().c_str() : "");
    // The patience object is created even when the Health clip is missing.
    mPatience = TPatience::Create(game, health);
    Trace(0, this, "Created");
    mHeld = false;
    mWaitLeft = 0.0f;
    mWaitFunction = nullptr;
    SetState(0, 0);
    return true;
}

void TCustomer::Update(float seconds)
{
    // The countdown keeps running with no function set. The callback fires on the first update
    // that brings the time to 0 or below, and is moved out first so it may call Wait again.
    mWaitLeft -= seconds;
    if (mWaitLeft <= 0.0f) {
        mWaitLeft = 0.0f;
        if (mWaitFunction) {
            Function function = std::move(mWaitFunction);
            mWaitFunction = nullptr;
            function();
        }
    }
    TCharacter::Update(seconds);
}

void TCustomer::Wait(float seconds, Function function)
{
    // Wait(0, f) runs f at the next Update. A new call replaces a pending function without calling
    // it.
    mWaitLeft = seconds;
    mWaitFunction = std::move(function);
}

void TCustomer::SetHeld(bool held)
{
    // mHeld is cleared before the deferred work runs, so the re-entered RunWhenReleased executes
    // the function instead of deferring it again.
    if (mHeld && !held && mDeferred) {
        Function deferred = std::move(mDeferred);
        mDeferred = nullptr;
        mHeld = false;
        deferred();
        return;
    }
    mHeld = held;
}

void TCustomer::RunWhenReleased(Function function)
{
    if (mHeld) {
        std::weak_ptr<TCharacter> weak = mSelf;
        // Only one deferred function is kept, so queuing again while held replaces it. The wrapper
        // holds the customer weakly and does nothing if the customer is gone by release.
        mDeferred = [weak, function] {
            if (const auto self = std::static_pointer_cast<TCustomer>(weak.lock()))
                self->RunWhenReleased(function);
        };
        return;
    }
    if (function)
        function();
}

void TCustomer::ReleaseReceptionSlot()
{
    if (const auto slot = mReceptionSlot.lock())
        if (slot->mRelease) {
            // The release function is copied before the call, so it stays alive even if calling it
            // changes the slot.
            const auto release = slot->mRelease;
            release();
        }
    mReceptionSlot.reset();
}

void TCustomer::MoveToWaitPoint()
{
    Trace(0, this, "Moving to room");
    const auto slot = mReceptionSlot.lock();
    if (!slot) {
        LOG_WARNING("customer \"%s\" has no reception place to move on from",
                    GetClip() ? GetClip()->GetName().c_str() : "");
        return;
    }
    PlaceAtNode(slot->mWaitNode);
    ClearHitMaps();
}

void TCustomer::LeaveReception()
{
    if (mPatience) {
        mPatience->RestoreParent();
        mPatience->SetVisible(false);
    }
    ReleaseReceptionSlot();
}

void TCustomer::PickFromReception(const std::shared_ptr<TCharacter>&, Function)
{
    ClearHitMaps();
    ReleaseReceptionSlot();
}

void TCustomer::MoveCharacterTo(const std::shared_ptr<TCharacter>& character, const NodePtr& node,
                                Function function)
{
    Trace(0, this, "Moving to %s", node ? node->mName.c_str() : "");
    if (character) {
        character->WalkTo(node, std::move(function));
        return;
    }
    // Without a character, the function runs at once.
    if (function)
        function();
}

void TCustomer::PlaceCharacterAt(const std::shared_ptr<TCharacter>& character, const NodePtr& node,
                                 Function function)
{
    Trace(0, this, "Placing at %s", node ? node->mName.c_str() : "");
    if (character)
        character->PlaceAtNode(node);
    // The function runs whether or not a character or node was given.
    if (function)
        function();
}

void TCustomer::CallBoth(const Function& first, const Function& second)
{
    if (first)
        first();
    if (second)
        second();
}

void TCustomer::CallAllThree(const Function& first, const Function& second, const Function& third)
{
    CallBoth(first, second);
    if (third)
        third();
}

void TCustomer::Trace(int level, const TCharacter* character, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    TraceAt(".\\Common\\TCustomer", 36, level, character, format, args);
    va_end(args);
}

void TCustomer::TraceAt(const char* file, int line, int level, const TCharacter* character, const char* format,
                        std::va_list args)
{
    char text[2048];
    // Messages longer than the buffer are cut off.
    std::vsnprintf(text, sizeof text, format, args);
    std::string name = "<unnamed>";
    long count = 0;
    if (character) {
        if (const ClipPtr clip = character->GetClip())
            name = clip->GetName();
        // The count is 0 with no character, or for one already being destroyed.
        count = character->GetOwnerCount();
    }
    Vela::LogMessage(file, line, "__log", level, "%s(%2ld): %s", name.c_str(), count, text);
}

void TCustomer::DropCallbacks()
{
    // Base continuations are dropped first, then the customer's wait and deferred functions.
    TCharacter::DropCallbacks();
    mWaitFunction = nullptr;
    mDeferred = nullptr;
}
