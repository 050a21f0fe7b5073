#include "Scene/Command.h"

namespace Vela {

TCommand::TCommand(Tick tick, float duration, float delay) : mTick(std::move(tick)), mDuration(duration), mDelay(delay)
{
}

TCommand::TCommand(Progress progress, float duration, float delay)
    : mProgress(std::move(progress)), mDuration(duration), mDelay(delay)
{
}

void TCommand::Update(float dt)
{
    if (mDelay > 0.0f) {
        mDelay -= dt;
        if (mDelay > 0.0f)
            return;
        // What is left of the step after the delay ran out.
        dt = -mDelay;
    }
    mDuration -= dt;
    // Copies: a callback may drop the last reference to this command's owner.
    if (mProgress) {
        const Progress progress = mProgress;
        progress(mDuration >= 0.0f ? dt : dt + mDuration);
    }
    if (mTick) {
        const Tick tick = mTick;
        tick();
    }
}

} // namespace Vela
