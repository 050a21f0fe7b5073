// A patience meter: a clip whose numbered children each hold an "Icon" and
// optionally a "HalfIcon"; the level is the number of icons shown. Icons go
// out from the last child to the first, and each one that goes out fires the
// particle clip "<child path>.Particle" through the game's screen. The meter
// can be moved under another clip (a room layer) without moving on screen.
#pragma once

#include "Base/Math/VelaVector2.h"

#include <memory>
#include <vector>

class IGame;

namespace Vela {
class Clip;
}

class TPatience {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;

    // A meter without a clip has no icons and ignores every level.
    static std::shared_ptr<TPatience> Create(const std::shared_ptr<IGame>& owner, const ClipPtr& clip);

    TPatience() = default;
    virtual ~TPatience() = default;
    TPatience(const TPatience&) = delete;
    TPatience& operator=(const TPatience&) = delete;

    int GetLevel() const { return mLevel; }
    int GetMaxLevel() const { return static_cast<int>(mIcons.size()); }
    // Levels outside 0 to GetMaxLevel are ignored.
    void SetLevel(int level) { ApplyLevel(level, true); }
    void SetLevelQuietly(int level) { ApplyLevel(level, false); }
    void SetVisible(bool visible);
    void SetPosition(const Vela::VelaVector2& position);
    void Reparent(const ClipPtr& parent);
    void RestoreParent();
    ClipPtr GetClip() const { return mClip; }

private:
    void CollectIcons();
    void ApplyLevel(int level, bool particles);

    std::weak_ptr<TPatience> mSelf;
    std::weak_ptr<IGame> mOwner;
    ClipPtr mClip;
    std::vector<ClipPtr> mIcons;
    std::vector<ClipPtr> mHalfIcons;
    int mLevel = 0;
    ClipPtr mHomeParent;
};
