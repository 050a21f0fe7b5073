// A timed callback: an optional delay, then a duration during which a
// callback runs on every update, either without arguments (tick) or with the
// seconds of the duration consumed in that update (progress). A command of
// duration 0 runs its callback once, on the first update after its delay.
#pragma once

#include <functional>
#include <string>

namespace Vela {

class TCommand {
public:
    using Tick = std::function<void()>;
    using Progress = std::function<void(float)>;

    TCommand(Tick tick, float duration, float delay);
    TCommand(Progress progress, float duration, float delay);
    virtual ~TCommand() = default;

    virtual void Update(float dt);
    virtual bool IsFinished() const { return mDuration <= 0.0f && mDelay <= 0.0f; }

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    float GetDuration() const { return mDuration; }
    float GetDelay() const { return mDelay; }

private:
    Tick mTick;
    Progress mProgress;
    float mDuration;
    std::string mName;
    float mDelay;
};

} // namespace Vela
