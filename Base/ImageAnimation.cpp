/*
 * Turns an animation's cel count and delays into a timeline of shown frames, and maps a time to
 * the cel shown then. Compute must run before GetFrameAt. It fixes mNumCels, fills mPerFrameDelay
 * and mTotalAnimTime, and for ping-pong builds the mFrameMap that GetFrameAt reads through.
 */
#include "Base/ImageAnimation.h"

#include <algorithm>
#include <numeric>

namespace Vela {

namespace {
void GrowTo(std::vector<int>& values, size_t size)
{
    if (values.size() < size)
        values.resize(size, 0);
}
} // namespace

void ImageAnimation::Compute(int celCount, int beginDelay, int endDelay, int pongDelay)
{
    const int cels = std::max(celCount, 1);
    mNumCels = cels;
    mFrameDelay = std::max(mFrameDelay, 1);
    // For 4 cels the map is 0,1,2,3,2,1: six shown frames with the ends not repeated, so wrapping
    // back to 0 stays smooth.
    if (mAnimType == kPingPong && cels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < cels; ++i)
            mFrameMap.push_back(i);
        for (int i = cels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mNumCels = static_cast<int>(mFrameMap.size());
    if (beginDelay > 0) {
        GrowTo(mPerFrameDelay, 1);
        mPerFrameDelay[0] = beginDelay;
    }
    if (endDelay > 0) {
        GrowTo(mPerFrameDelay, static_cast<size_t>(mNumCels));
        mPerFrameDelay[mNumCels - 1] = endDelay;
    }
    // The pong delay sits on index cels-1, the turning point of the map, while the end delay sits
    // on the last shown frame.
    if (pongDelay > 0 && mAnimType == kPingPong) {
        GrowTo(mPerFrameDelay, static_cast<size_t>(cels));
        mPerFrameDelay[cels - 1] = pongDelay;
    }
    if (mPerFrameDelay.empty()) {
        mTotalAnimTime = mNumCels * mFrameDelay;
        return;
    }
    // Slots left at 0 by GrowTo take the default delay; for example 3 cels, delay 100 and begin
    // 500 give 500,100,100 and a total of 700.
    mPerFrameDelay.resize(static_cast<size_t>(mNumCels));
    for (int& delay : mPerFrameDelay)
        if (delay < 1)
            delay = mFrameDelay;
    mTotalAnimTime = std::accumulate(mPerFrameDelay.begin(), mPerFrameDelay.end(), 0);
}

int ImageAnimation::GetFrameAt(int timeMs) const
{
    const auto mapped = [this](int cel) {
        if (mFrameMap.empty())
            return cel;
        return cel >= 0 && cel < static_cast<int>(mFrameMap.size()) ? mFrameMap[cel] : 0;
    };
    // A play-once animation holds its last shown frame once its time has run out.
    if (mAnimType == kOnce && timeMs >= mTotalAnimTime)
        return mFrameMap.empty() ? mNumCels - 1 : mFrameMap.back();
    if (mTotalAnimTime <= 0 || mNumCels <= 0)
        return 0;
    // % keeps the sign of timeMs, so a negative time is brought back into 0..total-1.
    int t = timeMs % mTotalAnimTime;
    if (t < 0)
        t += mTotalAnimTime;
    if (mPerFrameDelay.empty())
        return mapped((t / std::max(mFrameDelay, 1)) % mNumCels);
    // Subtracts each frame's delay until the remainder goes negative: delays 500,100,100 at t=550
    // leave -50 after cel 1.
    for (size_t cel = 0; cel < mPerFrameDelay.size(); ++cel) {
        t -= mPerFrameDelay[cel];
        if (t < 0)
            return mapped(static_cast<int>(cel));
    }
    return mapped(static_cast<int>(mPerFrameDelay.size()) - 1);
}

} // namespace Vela
