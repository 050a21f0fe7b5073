// Timing of an animated image: which cel shows at a given time. Built from the
// manifest's animation attributes by Compute, read by the image layer.
#pragma once

#include <vector>

namespace Vela {

struct ImageAnimation {
    enum Type { kNone = 0, kOnce = 1, kPingPong = 2, kLoop = 3 };

    int mAnimType = kNone;
    int mFrameDelay = 1; // milliseconds per cel without per-frame delays
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    int mTotalAnimTime = 0;

    void Compute(int celCount, int beginDelay, int endDelay, int pongDelay);
    // The cel (through the frame map when there is one) shown at the time.
    int GetFrameAt(int timeMs) const;
};

} // namespace Vela
