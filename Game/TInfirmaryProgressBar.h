// A small bar on a room: a clip whose "Progress.Bar" child is scaled along x
// from 0 to 1, and an animated "Icon" beside it.
#pragma once

#include <memory>

class IGame;

namespace Vela {
class Clip;
}

class TInfirmaryProgressBar {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;

    // Empty when the clip lacks "Progress.Bar" or "Icon".
    static std::shared_ptr<TInfirmaryProgressBar> Create(const std::shared_ptr<IGame>& owner, const ClipPtr& clip);

    TInfirmaryProgressBar() = default;
    virtual ~TInfirmaryProgressBar() = default;
    TInfirmaryProgressBar(const TInfirmaryProgressBar&) = delete;
    TInfirmaryProgressBar& operator=(const TInfirmaryProgressBar&) = delete;

    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    // Clamped to 0..1.
    virtual void SetValue(float value);
    virtual float GetValue() const;
    // Restarts or pauses the icon's animation.
    virtual void Start();
    virtual void Stop();
    virtual bool Load(const std::shared_ptr<TInfirmaryProgressBar>& self, const std::shared_ptr<IGame>& owner,
                      const ClipPtr& clip);

    ClipPtr GetClip() const { return mClip; }

private:
    std::weak_ptr<TInfirmaryProgressBar> mSelf;
    std::weak_ptr<IGame> mOwner;
    ClipPtr mClip;
    ClipPtr mBar;
    ClipPtr mIcon;
};
