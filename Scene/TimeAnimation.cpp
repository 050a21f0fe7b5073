/*
 * Plays keyframe timelines on a clip. Each track drives a child named "PIVOT_" plus the track
 * name, and inside it the clip with the track name; keys carry optional values and applier lists.
 * Update turns elapsed time into whole frames, and each playing frame applies keys, runs named
 * frames, then advances. Named frames carry commands, delayed repeats and callbacks; their goto
 * commands recurse through RunNamedFrame under a depth cap. Play and Stop spread to timelines
 * nested inside pivots.
 */
#include "Scene/TimeAnimation.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Base/Sound/SoundInstance.h"
#include "Base/Text/TextEncoding.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/SceneServices.h"
#include "Scene/SoundXAudio.h"

#include <cmath>
#include <cstdlib>

namespace Vela {

namespace {

using Key = TKeyframeAttributes;

// The four keys around the segment being played and where in it the frame lies.
struct Segment {
    const Key& prev;
    const Key& cur;
    const Key& next;
    const Key& after;
    float t;
};

// A step key at either end holds p1, two non-Catmull-Rom ends give linear blending, and otherwise
// a Catmull-Rom curve is used. For evenly spaced -10, 0, 10, 20 at t = 0.5 it gives 5, the same as
// linear.
float Interpolate(const Segment& s, float p0, float p1, float p2, float p3)
{
    const int a = s.cur.interpolation;
    const int b = s.next.interpolation;
    if (a == Key::kStep || b == Key::kStep)
        return p1;
    if (a != Key::kCatmullRom && b != Key::kCatmullRom)
        return p1 + (p2 - p1) * s.t;
    // Mirroring the far point through the near one gives a straight tangent, so the side that is
    // not Catmull-Rom adds no curvature.
    if (a != Key::kCatmullRom)
        p0 = 2.0f * p1 - p2;
    if (b != Key::kCatmullRom)
        p3 = 2.0f * p2 - p1;
    const float t = s.t;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((-t + 2.0f * t2 - t3) * p0 + (2.0f - 5.0f * t2 + 3.0f * t3) * p1 + (t + 4.0f * t2 - 3.0f * t3) * p2 +
                   (t3 - t2) * p3);
}

// Interpolates a key value, standing in `current` for keys that lack it.
template <typename Get>
float InterpolateValue(const Segment& s, Get get, float current)
{
    return Interpolate(s, get(s.prev).value_or(current), get(s.cur).value_or(current), get(s.next).value_or(current),
                       get(s.after).value_or(current));
}

// Same as InterpolateValue, with x and y blended separately over the same segment.
template <typename Get>
VelaVector2 InterpolateVector(const Segment& s, Get get, const VelaVector2& current)
{
    const VelaVector2 p0 = get(s.prev).value_or(current);
    const VelaVector2 p1 = get(s.cur).value_or(current);
    const VelaVector2 p2 = get(s.next).value_or(current);
    const VelaVector2 p3 = get(s.after).value_or(current);
    return {Interpolate(s, p0.x, p1.x, p2.x, p3.x), Interpolate(s, p0.y, p1.y, p2.y, p3.y)};
}

// An absent key value stays absent, so the current value stands in rather than a shifted zero.
std::optional<VelaVector2> Offset(const std::optional<VelaVector2>& value, const VelaVector2& by)
{
    if (!value)
        return std::nullopt;
    return *value + by;
}

// The pivot holds the position, and the animated child sits at minus the pivot point, so the
// pivot's rotation and scale turn about that point. Image content shifts key pivots by minus half
// its size and key positions by plus half. With p = (10,5) and q = (100,50), the pivot goes to
// (110,55) and the child to (-10,-5). Reading them back gives the same p and q.
void ApplyPlacement(const Segment& s, Clip& pivot, Clip& animated)
{
    VelaVector2 half;
    if (const auto image = std::dynamic_pointer_cast<TImageExRenderable>(animated.GetContent()))
        half = VelaVector2(static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())) * 0.5f;
    const VelaVector2 pivotNow = animated.GetPosition().Negated();
    const VelaVector2 positionNow = pivot.GetPosition() + animated.GetPosition();
    const VelaVector2 p =
        InterpolateVector(s, [&](const Key& k) { return Offset(k.pivot, half.Negated()); }, pivotNow);
    const VelaVector2 q = InterpolateVector(s, [&](const Key& k) { return Offset(k.position, half); }, positionNow);
    pivot.SetPosition(p.x + q.x, p.y + q.y);
    animated.SetPosition(-p.x, -p.y);
}

void ApplyTextColor(const Segment& s, Clip& animated)
{
    const Color now = animated.GetOwnColor();
    // Each channel is blended on its own, and the int cast truncates, so 127.9 becomes 127.
    auto channel = [&](int Color::*field) {
        const auto get = [&](const Key& k) -> std::optional<float> {
            if (!k.textColor)
                return std::nullopt;
            return static_cast<float>((*k.textColor).*field);
        };
        return static_cast<int>(InterpolateValue(s, get, static_cast<float>(now.*field)));
    };
    animated.SetOwnColor(Color(channel(&Color::red), channel(&Color::green), channel(&Color::blue),
                               channel(&Color::alpha)));
}

void ApplyText(const Key& cur, Clip& animated)
{
    const auto text = std::dynamic_pointer_cast<TRenderableString2>(animated.GetContent());
    if (!text || !cur.text)
        return;
    std::wstring localised;
    // A text found in the string table is kept as a key on the content; anything else, including
    // an empty text, is set literally.
    if (!cur.text->empty() && SceneTryGetString(*cur.text, localised))
        text->SetTextKey(*cur.text);
    else
        text->SetText(Utf8ToWide(*cur.text));
}

void ApplySound(const Segment& s, Clip& animated, int frame)
{
    const auto sound = std::dynamic_pointer_cast<TSoundXAudio>(animated.GetContent());
    if (!sound)
        return;
    // Volume blends only when both ends of the segment carry one. Without an instance the current
    // volume falls back to 0.
    if (s.cur.volume && s.next.volume) {
        const std::shared_ptr<SoundInstance>& instance = sound->GetInstance();
        const float now = instance ? instance->GetVolume() : 0.0f;
        sound->SetVolume(InterpolateValue(s, [](const Key& k) { return k.volume; }, now));
    }
    // File changes and play or stop act only on the key's own frame, so full applications on later
    // frames of the segment do not restart the sound.
    if (s.cur.time != frame)
        return;
    if (s.cur.file && *s.cur.file != sound->GetPath())
        sound->SetFile(*s.cur.file);
    if (!s.cur.state)
        return;
    if (*s.cur.state)
        sound->Play();
    else
        sound->Stop();
}

void RunApplier(Key::Applier applier, const Segment& s, Clip& pivot, Clip& animated, int frame)
{
    switch (applier) {
    case Key::kApplyPlacement:
        ApplyPlacement(s, pivot, animated);
        break;
    case Key::kApplyRotation:
        pivot.SetRotation(InterpolateValue(s, [](const Key& k) { return k.rotation; }, pivot.GetRotation()));
        break;
    case Key::kApplyScale:
        pivot.SetScale(InterpolateVector(s, [](const Key& k) { return k.scale; }, pivot.GetScale()));
        break;
    case Key::kApplyImage:
        if (const auto image = std::dynamic_pointer_cast<TImageExRenderable>(animated.GetContent()); image && s.cur.imagePath)
            image->SetImagePath(*s.cur.imagePath);
        break;
    case Key::kApplyOpacity: {
        // Opacity overwrites the pivot colour with white. An opacity of 0.5 gives alpha 127 after
        // truncation.
        const float now = static_cast<float>(pivot.GetOwnColor().alpha) / 255.0f;
        const float opacity = InterpolateValue(s, [](const Key& k) { return k.opacity; }, now);
        pivot.SetOwnColor(Color(255, 255, 255, static_cast<int>(opacity * 255.0f)));
        break;
    }
    case Key::kApplyText:
        ApplyText(s.cur, animated);
        break;
    case Key::kApplyTextColor:
        ApplyTextColor(s, animated);
        break;
    case Key::kApplySound:
        ApplySound(s, animated, frame);
        break;
    case Key::kApplyShow:
        if (s.cur.show)
            pivot.Show(*s.cur.show);
        break;
    }
}

Clip::ClipPtr ChildNamed(const Clip& parent, const std::string& name)
{
    // A negative index means no child has that name, which yields null.
    const int index = parent.IndexOfChild(name);
    return index < 0 ? nullptr : parent.GetChildAt(index);
}

} // namespace

std::shared_ptr<TClipContent> TTimeAnimation::Clone() const
{
    auto copy = std::make_shared<TTimeAnimation>(*this);
    // The copy drops any explicit target and follows its own owner; its goto depth restarts at
    // zero.
    copy->mTarget.reset();
    copy->mTargetIsOwner = true;
    copy->mGotoDepth = 0;
    return copy;
}

void TTimeAnimation::SetTarget(const std::shared_ptr<Clip>& target)
{
    // An explicit target is held weakly. Once it is destroyed, ApplyKeys and ApplyNested do
    // nothing.
    mTarget = target;
    mTargetIsOwner = false;
}

std::shared_ptr<Clip> TTimeAnimation::GetTarget() const { return mTargetIsOwner ? GetOwner() : mTarget.lock(); }

void TTimeAnimation::AddTrack(TKeyframeTrack track)
{
    // Appliers are registered once per key here. ApplyKeys later runs the applier list of each
    // segment's next key.
    for (Key& key : track.keys)
        key.RegisterAppliers();
    mTracks.push_back(std::move(track));
}

void TTimeAnimation::AddNamedFrame(const TNamedFrame& namedFrame)
{
    // Labels with the same name accumulate in insertion order. A pending jump to this name happens
    // as soon as its label arrives.
    mNamedFrames[namedFrame.name].push_back(namedFrame);
    if (!mJumpTo.empty() && namedFrame.name == mJumpTo)
        GotoNamedFrame(namedFrame.name);
}

// While stopped, only named frames run, so delayed countdowns continue and may restart play. A
// label that jumps sets mFrame, and the increment then moves one past it; the jump has already
// applied that frame's keys.
void TTimeAnimation::StepFrame(bool full)
{
    if (mPlaying) {
        ApplyKeys(full);
        ProcessNamedFrames();
        ++mFrame;
        return;
    }
    ProcessNamedFrames();
    if (mPlaying)
        ++mFrame;
}

void TTimeAnimation::Update(float dt)
{
    // A NaN or infinite step would poison the accumulator permanently, so it is dropped before
    // being added.
    if (!std::isfinite(dt)) {
        LOG_WARNING("Timeline update with a time step that is not a number ignored");
        return;
    }
    mAccumulator += dt;
    const double frames = std::trunc(static_cast<double>(mAccumulator) / static_cast<double>(kFrameLength));
    // Only the last frame of an uncapped run applies keys fully; a capped run never reaches i ==
    // frames, so none does. With 2.5 frame lengths accumulated, two frames step, the second fully,
    // and half a frame stays. A negative total steps nothing.
    const int run = frames > kMaxFramesPerUpdate ? kMaxFramesPerUpdate : static_cast<int>(frames);
    for (int i = 1; i <= run; ++i)
        StepFrame(static_cast<double>(i) == frames);
    // Frames beyond the cap are subtracted too, so they are dropped rather than carried into the
    // next update.
    mAccumulator -= static_cast<float>(frames) * kFrameLength;
    // A huge step leaves float rounding behind; only the part of a frame may stay.
    if (mAccumulator >= kFrameLength || mAccumulator < -kFrameLength)
        mAccumulator = std::fmod(mAccumulator, kFrameLength);
}

void TTimeAnimation::GotoFrame(int frame)
{
    // Applies every track fully at that frame whatever the play state. Named frames on it do not
    // run.
    mFrame = frame;
    ApplyKeys(true);
}

void TTimeAnimation::AdvanceFrames(int count)
{
    // Steps are not full, so only tracks with a key exactly on a stepped frame change.
    for (int i = 0; i < count; ++i)
        StepFrame(false);
}

void TTimeAnimation::ApplyNested(NestedOp op)
{
    const std::shared_ptr<Clip> target = GetTarget();
    // Without a target, even this timeline's own play state stays unchanged.
    if (!target)
        return;
    mPlaying = op != NestedOp::kStop;
    // Restarting only resets the counter; keys apply on the next step.
    if (op == NestedOp::kPlayFromStart)
        mFrame = 0;
    const Clip::ChildList pivots = target->GetChildren();
    for (const Clip::ClipPtr& pivot : pivots) {
        // Names shorter than six characters compare unequal and are skipped.
        if (pivot->GetName().compare(0, 6, "PIVOT_") != 0)
            continue;
        const Clip::ChildList inner = pivot->GetChildren();
        for (const Clip::ClipPtr& clip : inner) {
            const auto nested = std::dynamic_pointer_cast<TTimeAnimation>(clip->GetContent());
            if (!nested || nested.get() == this)
                continue;
            nested->ApplyNested(op);
        }
    }
}

void TTimeAnimation::Play() { ApplyNested(NestedOp::kPlay); }

void TTimeAnimation::Stop() { ApplyNested(NestedOp::kStop); }

void TTimeAnimation::PlayFromStart() { ApplyNested(NestedOp::kPlayFromStart); }

void TTimeAnimation::ApplyKeys(bool full)
{
    const std::shared_ptr<Clip> target = GetTarget();
    if (!target)
        return;
    for (const TKeyframeTrack& track : mTracks) {
        const std::vector<Key>& keys = track.keys;
        // Tracks whose last key precedes the frame are skipped, so values hold after the end.
        if (keys.empty() || keys.back().time < mFrame)
            continue;
        std::size_t found = keys.size();
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k].time <= mFrame && (k + 1 == keys.size() || keys[k + 1].time > mFrame))
                found = k;
        if (found == keys.size())
            continue;
        const Key& cur = keys[found];
        // A non-full step only touches tracks with a key exactly on this frame.
        if (!full && cur.time != mFrame)
            continue;
        const std::size_t last = keys.size() - 1;
        // At the first key prev is cur itself, and near the end next and after clamp to the last
        // key. At the last key next equals cur, span is -1 and t is 0.
        const Key& prev = keys[found == 0 ? 0 : found - 1];
        const Key& next = keys[std::min(found + 1, last)];
        const Key& after = keys[std::min(found + 2, last)];
        // The value reaches the next key one frame early and holds there; keys
        // out of order (span below 1) hold the start key's value.
        const int span = next.time - cur.time - 1;
        // With cur at 10 and next at 20, span is 9, so frame 14 gives t = 4/9 and frame 19 gives t
        // = 1.
        const float t = span > 0 ? static_cast<float>(mFrame - cur.time) / static_cast<float>(span) : 0.0f;
        const Clip::ClipPtr pivot = ChildNamed(*target, "PIVOT_" + track.name);
        const Clip::ClipPtr animated = pivot ? ChildNamed(*pivot, track.name) : nullptr;
        if (!animated)
            continue;
        const Segment segment{prev, cur, next, after, t};
        for (Key::Applier applier : next.appliers)
            RunApplier(applier, segment, *pivot, *animated, mFrame);
    }
}

void TTimeAnimation::ProcessNamedFrames()
{
    // At most one named frame runs per step, and countdowns of occurrences after it are not
    // decremented that step. Returning right after a run also stops looping over containers the
    // run may have changed.
    for (auto& [name, occurrences] : mNamedFrames) {
        for (TNamedFrame& occurrence : occurrences) {
            if (occurrence.hasDelay && occurrence.countdown > 0)
                --occurrence.countdown;
            if (occurrence.frame == mFrame && mPlaying) {
                RunNamedFrame(occurrence);
                return;
            }
            // A delayed occurrence that reaches zero jumps to its frame even while stopped.
            if (occurrence.hasDelay && occurrence.countdown == 0) {
                mFrame = occurrence.frame;
                RunNamedFrame(occurrence);
                return;
            }
        }
    }
}

void TTimeAnimation::RunNamedFrame(TNamedFrame& namedFrame)
{
    // A random delay of 10 gives a countdown from 5 to 14; otherwise it is exactly the delay.
    if (namedFrame.hasDelay)
        namedFrame.countdown = namedFrame.random ? Rand15() % namedFrame.delay + namedFrame.delay / 2
                                                 : namedFrame.delay;
    // Commands and callbacks may add labels, which moves the occurrence; keep copies.
    const std::string name = namedFrame.name;
    const std::string parameter = namedFrame.parameter;
    switch (namedFrame.command) {
    case TNamedFrame::kPlay:
        mPlaying = true;
        break;
    case TNamedFrame::kStop:
        mPlaying = false;
        break;
    case TNamedFrame::kGoto:
        // Goto commands go to the first occurrence of the parameter label. That label's own
        // command and callback then run too.
        GotoNamedFrameAt(parameter, 0);
        break;
    case TNamedFrame::kGotoAndPlay:
        GotoNamedFrameAt(parameter, 0);
        mPlaying = true;
        break;
    case TNamedFrame::kGotoAndStop:
        GotoNamedFrameAt(parameter, 0);
        mPlaying = false;
        break;
    default:
        break;
    }
    const auto callback = mCallbacks.find(name);
    if (callback == mCallbacks.end() || !callback->second)
        return;
    // The callback is copied before the call so that it may replace or erase its own entry.
    const std::function<void()> call = callback->second;
    call();
}

void TTimeAnimation::GotoNamedFrameAt(const std::string& name, std::size_t index)
{
    const auto found = mNamedFrames.find(name);
    if (found == mNamedFrames.end() || index >= found->second.size()) {
        LOG_WARNING("Timeline has no named frame '%s' to go to", name.c_str());
        return;
    }
    // Labels going to each other, such as A to B to A, recurse until the cap and then log an
    // error.
    if (mGotoDepth >= kMaxGotoChain) {
        LOG_ERROR("Named frames going to one another without end; the chain stops at '%s'", name.c_str());
        return;
    }
    ++mGotoDepth;
    mFrame = found->second[index].frame;
    RunNamedFrame(found->second[index]);
    --mGotoDepth;
    // This runs after any nested gotos have unwound, at the final frame.
    ApplyKeys(true);
}

bool TTimeAnimation::HasNamedFrame(const std::string& name) const { return mNamedFrames.count(name) != 0; }

int TTimeAnimation::GetNamedFrameCount(const std::string& name) const
{
    const auto found = mNamedFrames.find(name);
    // -1 separates an unknown name from a count.
    return found == mNamedFrames.end() ? -1 : static_cast<int>(found->second.size());
}

int TTimeAnimation::GetNamedFrame(const std::string& name, int n) const
{
    const auto found = mNamedFrames.find(name);
    if (found == mNamedFrames.end() || n < 0 || n >= static_cast<int>(found->second.size()))
        return -1;
    return found->second[static_cast<std::size_t>(n)].frame;
}

int TTimeAnimation::GotoNamedFrame(const std::string& name)
{
    const auto found = mNamedFrames.find(name);
    if (found == mNamedFrames.end())
        return -1;
    std::size_t index = 0;
    const std::vector<TNamedFrame>& occurrences = found->second;
    // With occurrences at 10, 30 and 50 and the current frame 30, index 2 is chosen; from frame 60
    // none is later, so index 0 is used.
    if (occurrences.size() > 1) {
        for (std::size_t k = 0; k < occurrences.size(); ++k) {
            if (occurrences[k].frame > mFrame) {
                index = k;
                break;
            }
        }
    }
    GotoNamedFrameAt(name, index);
    return static_cast<int>(index);
}

bool TTimeAnimation::SetNamedFrameCallback(const std::string& name, std::function<void()> callback)
{
    if (!HasNamedFrame(name))
        return false;
    // Callbacks attach only to existing labels; an empty function removes one.
    if (callback)
        mCallbacks[name] = std::move(callback);
    else
        mCallbacks.erase(name);
    return true;
}

} // namespace Vela
