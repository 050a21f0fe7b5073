// Animations, tints and hit tests of a character; movement lives in
// TCharacterMovement.cpp.
#include "World/TCharacter.h"

#include "Base/Log.h"
#include "Engine/Config/TCharacterConfig.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/cImageHitMap.h"
#include "World/CharacterAnimation.h"
#include "World/THitMap.h"

#include <cfloat>
#include <cmath>

// Every flag, callback and hit size is reset before the clip is checked. A missing clip still
// reports success, leaving no animations.
bool TCharacter::Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip, const std::shared_ptr<TCharacterConfig>& config)
{
    mSelf = self;
    mOwner = game;
    mClip = clip;
    mConfig = config;
    mState = 0;
    mPreviousState = 0;
    mDirection = kDirectionRight;
    mPreviousDirection = kDirectionRight;
    mWalking = false;
    mPaused = false;
    mWaitingForElevator = false;
    mInCar = false;
    mReserved = false;
    mArrival = nullptr;
    mHitWidth = 0.0f;
    mHitHeight = 0.0f;
    mBoxHitTest = false;
    if (!clip) {
        LOG_WARNING("a character without a clip shows and walks nowhere");
        return true;
    }
    // Only direct children whose names begin with "Anim" are kept, keyed by their full name. A
    // later child with the same name replaces an earlier one.
    for (const ClipPtr& child : clip->GetChildren())
        if (child && child->GetName().compare(0, 4, kAnimationPrefix) == 0)
            mAnimations[child->GetName()] = child;
    Vela::StartChildImageCycle(clip);
    return true;
}

TCharacter::ClipPtr TCharacter::FindAnimationClip(int state, int direction) const
{
    const std::string& stateName = GetAnimationStateName(state);
    if (state == 0 || stateName.empty())
        return nullptr;
    const std::string base = kAnimationPrefix + stateName;
    const auto find = [this](const std::string& name) -> ClipPtr {
        const auto found = mAnimations.find(name);
        return found == mAnimations.end() ? nullptr : found->second;
    };
    // The look-up falls back step by step: for Walk facing UpLeft (6), it tries "AnimWalkUpLeft",
    // then "AnimWalkLeft" (6 minus the vertical bits), then "AnimWalkUp", then "AnimWalk". A
    // direction without a name makes the first try the bare state name.
    if (ClipPtr clip = find(base + GetDirectionName(direction)))
        return clip;
    const int horizontal = direction & ~(kDirectionUp | kDirectionDown);
    if (horizontal != 0)
        if (ClipPtr clip = find(base + GetDirectionName(horizontal)))
            return clip;
    const int vertical = direction & ~(kDirectionRight | kDirectionLeft);
    if (vertical != 0)
        if (ClipPtr clip = find(base + GetDirectionName(vertical)))
            return clip;
    return find(base);
}

bool TCharacter::ShowAnimation(int state, int direction)
{
    // Every animation is hidden first, so after the call at most the found clip is shown. A failed
    // look-up leaves none shown and returns false.
    for (const auto& entry : mAnimations)
        HideAnimationClip(entry.second);
    if (state == 0) {
        mShownAnimation = nullptr;
        return true;
    }
    mShownAnimation = FindAnimationClip(state, direction);
    if (!mShownAnimation)
        return false;
    ShowAnimationClip(mShownAnimation);
    return true;
}

bool TCharacter::ShowAnimationOr(int state, int direction, int fallbackState)
{
    bool shown = ShowAnimation(state, direction);
    // The fallback state keeps the same direction. The report names the first state asked for.
    if (!shown && fallbackState != 0)
        shown = ShowAnimation(fallbackState, direction);
    if (!shown)
        ReportMissingAnimation(state, direction);
    return shown;
}

void TCharacter::ReportMissingAnimation(int state, int direction)
{
    // Once per state and direction: setters run every frame while walking.
    const int key = state * 16 + (direction & 15);
    // For example, state 2 facing 6 is key 38. The four direction bits keep keys apart for each
    // non-negative state.
    if (!mReportedMissing.insert(key).second)
        return;
    LOG_WARNING("\"%s\" has no animation clip for state %d (%s) facing %s; it shows nothing",
                mClip ? mClip->GetName().c_str() : "", state, GetAnimationStateName(state).c_str(),
                GetDirectionName(direction).c_str());
}

void TCharacter::ShowAnimationClip(const ClipPtr& clip)
{
    if (clip)
        clip->Show(true);
}

void TCharacter::HideAnimationClip(const ClipPtr& clip)
{
    if (clip)
        clip->Show(false);
}

void TCharacter::SetStateAndDirection(int state, int direction, int fallbackState)
{
    bool changed = false;
    if (state != GetState()) {
        mPreviousState = mState;
        mState = state;
        changed = true;
    }
    if (direction != GetDirection()) {
        mPreviousDirection = mDirection;
        mDirection = direction;
        changed = true;
    }
    // The animation is reapplied on every call, even when nothing changed. Only a change moves the
    // previous values and calls OnAnimationChanged.
    ShowAnimationOr(state, direction, fallbackState);
    if (changed)
        OnAnimationChanged();
}

void TCharacter::SetState(int state, int fallbackState)
{
    const bool changed = state != GetState();
    if (changed) {
        mPreviousState = mState;
        mState = state;
    }
    ShowStateAnimation(state, fallbackState);
    if (changed)
        OnAnimationChanged();
}

void TCharacter::SetDirection(int direction)
{
    const bool changed = direction != GetDirection();
    if (changed) {
        mPreviousDirection = mDirection;
        mDirection = direction;
    }
    // The direction change reuses the current state with no fallback.
    ShowAnimationOr(mState, direction, 0);
    if (changed)
        OnAnimationChanged();
}

void TCharacter::PlayAnimationOnce(int state, std::function<void()> function)
{
    // A pending action is run before the new one is stored. It is moved out and cleared first, so
    // a call it makes back into this method cannot run it twice.
    if (mAction) {
        auto earlier = std::move(mAction);
        mAction = nullptr;
        earlier();
    }
    mAction = std::move(function);
    std::weak_ptr<TCharacter> weak = mSelf;
    // The completion holds only a weak pointer, so a character destroyed while the clip plays is
    // neither kept alive nor touched.
    Vela::PlayClipImageAnimation(GetCurrentAnimation(), [weak, state] {
        if (const auto self = weak.lock())
            self->FinishAction(state);
    });
}

void TCharacter::FinishAction(int state)
{
    // State 0 leaves the current state as it is.
    if (state != 0)
        SetState(state, 0);
    if (!mAction)
        return;
    // The action is cleared before it runs, so it may queue a new action without that one being
    // dropped.
    auto action = std::move(mAction);
    mAction = nullptr;
    action();
}

void TCharacter::Pause()
{
    mPaused = true;
    SetState(kStateIdle, 0);
}

void TCharacter::SetColorIndex(int index)
{
    mColorIndex = index;
    Vela::SetClipImagesColor(mClip, ColorFromIndex(index));
}

float TCharacter::GetWalkSpeed() const
{
    return mConfig ? mConfig->GetSpeed() : 1.0f;
}

int TCharacter::DirectionFromVector(const Vela::VelaVector2& vector)
{
    const float length = std::hypot(vector.x, vector.y);
    // A zero vector faces Right.
    if (length <= 0.0f)
        return kDirectionRight;
    const float nx = vector.x / length;
    const float ny = vector.y / length;
    if (nx * nx + ny * ny < 0.5f)
        return kDirectionRight;
    const int horizontal = nx < 0.0f ? kDirectionLeft : kDirectionRight;
    // About 10.9 degrees off the horizontal counts as diagonal.
    if (ny != 0.0f && (nx == 0.0f || std::fabs(ny / nx) > 0.1919f))
        return horizontal | (ny < 0.0f ? kDirectionUp : kDirectionDown);
    return horizontal;
}

bool TCharacter::SetHitClips(const std::vector<ClipPtr>& clips)
{
    // Earlier maps and sizes are dropped even if no new clip qualifies. In that case the sizes
    // stay 0 and false is returned.
    ClearHitMaps();
    float minX = FLT_MAX;
    float minY = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxY = -FLT_MAX;
    const Vela::VelaVector2 origin = mClip ? mClip->GetWorldPosition() : Vela::VelaVector2();
    for (const ClipPtr& clip : clips) {
        const ClipPtr image = clip ? Vela::FindImageClip(clip, false) : nullptr;
        if (!image)
            continue;
        auto mask = Vela::CreateImageHitMap(clip);
        float width = 0.0f;
        float height = 0.0f;
        if (mask) {
            width = static_cast<float>(mask->GetWidth());
            height = static_cast<float>(mask->GetHeight());
        } else if (Vela::GetImageHitSize(clip, width, height)) {
            // An image without pixels (made without a file) is hit in its rectangle, as buttons are.
            LOG_INFO("clip \"%s\" has no pixels to test; its rectangle is hit", clip->GetName().c_str());
        } else {
            continue;
        }
        auto map = std::make_shared<THitMap>();
        map->mClip = clip;
        // An image is drawn centred on its own clip, which may lie below the
        // hit clip and be moved by its anchor (a picture standing on the
        // character's feet sits half its height above them): the map's
        // position is the bottom centre of the picture as drawn.
        const Vela::Matrix3 drawn = image->GetWorldTransform();
        const Vela::VelaVector2 at = drawn.GetTranslation();
        const float x = at.x - origin.x;
        // y is the picture's bottom, so an image drawn 40 units above the origin with height 80
        // gives y = 0, and its box spans −80 to 0.
        const float y = at.y - origin.y + height / 2.0f;
        map->mX = x;
        map->mY = y;
        // A negative x scale in the drawn transform marks the picture as drawn mirrored.
        map->mMirrored = drawn.m[0] < 0.0f;
        minX = std::min(minX, x - width / 2.0f);
        minY = std::min(minY, y - height);
        maxX = std::max(maxX, x + width / 2.0f);
        maxY = std::max(maxY, y);
        map->mWidth = static_cast<int>(width);
        map->mHeight = static_cast<int>(height);
        // In box mode the mask is dropped, so hits use only the rectangle.
        if (!mBoxHitTest)
            map->mImageMask = std::move(mask);
        mHitMaps.push_back(std::move(map));
    }
    if (mHitMaps.empty())
        return false;
    // mHitWidth and mHitHeight span the union of all kept pictures' boxes.
    mHitWidth = maxX - minX;
    mHitHeight = maxY - minY;
    return true;
}

void TCharacter::ClearHitMaps()
{
    mHitMaps.clear();
    mHitWidth = 0.0f;
    mHitHeight = 0.0f;
}

void TCharacter::SetBoxHitTest(bool on)
{
    if (on == mBoxHitTest)
        return;
    if (on) {
        for (const auto& map : mHitMaps)
            map->mImageMask = nullptr;
    } else {
        std::vector<ClipPtr> clips;
        for (const auto& map : mHitMaps)
            clips.push_back(map->mClip);
        // The flag must be off while rebuilding so the masks are kept.
        mBoxHitTest = false;
        SetHitClips(clips);
    }
    mBoxHitTest = on;
}

std::shared_ptr<THitMap> TCharacter::FindHitMap(int x, int y) const
{
    for (const auto& map : mHitMaps) {
        // The map's position is the bottom centre of its image.
        const float fx = static_cast<float>(x) - map->mX + static_cast<float>(map->mWidth / 2);
        const float fy = static_cast<float>(y) - map->mY + static_cast<float>(map->mHeight);
        bool hit = fx >= 0.0f && fx < static_cast<float>(map->mWidth) && fy >= 0.0f &&
                   fy < static_cast<float>(map->mHeight);
        if (hit && !mBoxHitTest && map->mImageMask) {
            // A mirrored picture is drawn right to left: its mask is read so.
            const float column = std::trunc(fx);
            // For a width of 40, column 5 is read as 34.
            const float mirrored = static_cast<float>(map->mWidth - 1) - column;
            hit = map->mImageMask->HitTest(map->mMirrored ? mirrored : column, std::trunc(fy));
        }
        if (hit)
            return map;
    }
    return nullptr;
}

bool TCharacter::HitTest(int x, int y) const
{
    if (!mClip)
        return false;
    const Vela::VelaVector2 origin = mClip->GetWorldPosition();
    // The origin is truncated to whole units before the point is made local.
    return HitTestLocal(x - static_cast<int>(origin.x), y - static_cast<int>(origin.y));
}

void TCharacter::DropCallbacks()
{
    // All four callbacks are cleared, so none of them can run later.
    mArrival = nullptr;
    mAction = nullptr;
    mWaypointHandler = nullptr;
    mDeferredArrival = nullptr;
}
