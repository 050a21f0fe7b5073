// A character that comes to be served: it holds a reception place, wears a
// patience meter (its clip's "Health" child), counts down a wait, and is led
// through sequences built from small steps. Each step takes, as its last
// argument, the function that continues the sequence; a step that cannot
// complete never calls it, and the sequence stops there.
//
// The held flag is a gate for continuations: while the player holds the
// customer (dragging it), a continuation given to RunWhenReleased waits (only
// the last one), and runs when the hold ends.
#pragma once

#include "World/TCharacter.h"

#include <cstdarg>
#include <functional>
#include <memory>

class TPatience;
struct TReceptionSlot;

class TCustomer : public TCharacter {
public:
    using Function = std::function<void()>;

    ~TCustomer() override;

    // The customer's initialisation, used instead of TCharacter::Init.
    bool InitCustomer(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip, const std::shared_ptr<TCharacterConfig>& config);
    // The wait countdown first, then the character's update.
    void Update(float seconds) override;
    void DropCallbacks() override;

    virtual void SetReceptionSlot(const std::shared_ptr<TReceptionSlot>& slot) { mReceptionSlot = slot; }
    // To the place's wait node; a customer without a place stays where it is.
    virtual void MoveToWaitPoint();
    virtual void LeaveReception();
    virtual void PickFromReception(const std::shared_ptr<TCharacter>& picker, Function function);

    // Replaces an earlier wait; the function runs when the seconds have passed.
    void Wait(float seconds, Function function);
    void SetHeld(bool held);
    bool IsHeld() const { return mHeld; }
    void RunWhenReleased(Function function);
    std::shared_ptr<TReceptionSlot> GetReceptionSlot() const { return mReceptionSlot.lock(); }
    void ReleaseReceptionSlot();
    std::shared_ptr<TPatience> GetPatience() const { return mPatience; }

    // Steps of a sequence.
    void MoveCharacterTo(const std::shared_ptr<TCharacter>& character, const NodePtr& node, Function function);
    void PlaceCharacterAt(const std::shared_ptr<TCharacter>& character, const NodePtr& node, Function function);
    static void CallBoth(const Function& first, const Function& second);
    static void CallAllThree(const Function& first, const Function& second, const Function& third);

    // One log line "name(count): text", count being the shared owners of the
    // character other than the trace itself (0 without a live self).
    void Trace(int level, const TCharacter* character, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));

protected:
    // The line of Trace, logged as coming from the given source position
    // (a text that lives as long as the program).
    static void TraceAt(const char* file, int line, int level, const TCharacter* character, const char* format,
                        std::va_list args) __attribute__((format(printf, 5, 0)));

private:
    std::weak_ptr<TReceptionSlot> mReceptionSlot;
    bool mHeld = false;
    std::shared_ptr<TPatience> mPatience;
    float mWaitLeft = 0.0f;
    Function mWaitFunction;
    Function mDeferred;
};
