// A keyframe timeline: the content of an "Animation" clip. Every update it
// advances in whole frames of 1/60 s (at most kMaxFramesPerUpdate per update;
// the time of further frames is dropped) and sets position, pivot, scale,
// rotation, opacity, visibility, image, text, text colour and sound of the
// clips its tracks name. A track named N animates the clip "PIVOT_N.N" below
// the target: the pivot clip carries rotation, scale, opacity and visibility,
// the inner clip the image, text, colour and sound.
//
// Named frames are labels on the frame axis with a command (play, stop, goto,
// gotoandplay, gotoandstop) and an optional callback. A goto runs the target
// label's own command, so labels chain; a chain longer than kMaxGotoChain
// (labels leading back to one another) is cut with an error in the log.
//
// A copy made by Clone animates the clip that holds the copy, with its own
// frame counter: it never reads the timeline it was made from.
#pragma once

#include "Scene/ClipContent.h"
#include "Scene/KeyframeAttributes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class TTimeAnimation : public TUpdatable, public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    static constexpr float kFrameLength = 1.0f / 60.0f;
    static constexpr int kMaxFramesPerUpdate = 61;
    static constexpr int kMaxGotoChain = 32;

    TTimeAnimation() = default;
    TTimeAnimation(const TTimeAnimation&) = default;
    TTimeAnimation& operator=(const TTimeAnimation&) = delete;

    std::shared_ptr<TClipContent> Clone() const override;
    void Update(float dt) override;

    void SetTarget(const std::shared_ptr<Clip>& target);
    // The animated clip; empty when it is gone.
    std::shared_ptr<Clip> GetTarget() const;
    void SetJumpTo(const std::string& name) { mJumpTo = name; }

    void AddTrack(TKeyframeTrack track);
    // Goes to the frame at once when its name is the jump-to name.
    void AddNamedFrame(const TNamedFrame& namedFrame);

    const std::vector<TKeyframeTrack>& GetTracks() const { return mTracks; }
    int GetFrame() const { return mFrame; }
    bool IsPlaying() const { return mPlaying; }
    // Moves to the frame and applies its keys; playing and labels stay as they are.
    void GotoFrame(int frame);
    void AdvanceFrames(int count);
    // These three act on the nested timelines of the target's pivot clips too.
    void Play();
    void Stop();
    void PlayFromStart();

    bool HasNamedFrame(const std::string& name) const;
    // -1 for an unknown name.
    int GetNamedFrameCount(const std::string& name) const;
    // Frame of the n-th occurrence; -1 for an unknown name or n out of range.
    int GetNamedFrame(const std::string& name, int n) const;
    // Goes to the first occurrence after the current frame (or the first one);
    // answers the occurrence's index, -1 for an unknown name.
    int GotoNamedFrame(const std::string& name);
    // An empty callback removes the name's callback; false for an unknown name.
    bool SetNamedFrameCallback(const std::string& name, std::function<void()> callback);

private:
    enum class NestedOp { kPlay, kStop, kPlayFromStart };

    void ApplyNested(NestedOp op);
    void ApplyKeys(bool full);
    void ProcessNamedFrames();
    void RunNamedFrame(TNamedFrame& namedFrame);
    void GotoNamedFrameAt(const std::string& name, std::size_t index);
    void StepFrame(bool full);

    std::weak_ptr<Clip> mTarget;
    // Copies animate the clip holding them rather than a stored target.
    bool mTargetIsOwner = false;
    std::string mJumpTo;
    std::map<std::string, std::vector<TNamedFrame>> mNamedFrames;
    std::map<std::string, std::function<void()>> mCallbacks;
    std::vector<TKeyframeTrack> mTracks;
    bool mPlaying = true;
    int mFrame = 0;
    float mAccumulator = 0.0f;
    int mGotoDepth = 0;
};

} // namespace Vela
