// What the player sees as the pointer, decided every frame by Tick: the system
// arrow (application inactive, pointer outside the client area, or the
// application forcing it), a system cursor of a given kind, an icon made from
// one of the game's cursor images, no cursor, or the image drawn by the game
// at the pointer (the software cursor, DrawCursor).
//
// The game registers up to 20 cursor images by index (0 the arrow, 1 the hand)
// and selects the current index; an index without an image, or custom cursors
// switched off, selects a system cursor kind instead (0 arrow, 1 pointing
// hand, 2 open hand, 3 text beam, 4 not allowed, 5-9 move and size arrows,
// 10 busy, 11 none, others help). Touch mode never uses custom cursors.
#pragma once

#include <array>
#include <memory>

namespace Vela {

class Graphics;
class Image;

class ICursorManager {
public:
    static constexpr int kSlots = 20;
    static constexpr int kArrow = 0;
    static constexpr int kHand = 1;
    static constexpr int kOpenHand = 2;
    static constexpr int kTextBeam = 3;
    static constexpr int kNoCursor = 11;

    virtual ~ICursorManager() = default;

    virtual void Update();
    virtual bool IsSoftwareCursorShown();
    virtual void ShowSystemCursor() {}
    virtual void HideSystemCursorUnlessIcon() {}
    virtual void ShowArrow() {}
    virtual void SetSystemCursor(int) {}
    virtual void CreateBuiltinCursors() {}
    virtual void DestroyBuiltinCursors() {}
    virtual void SetCursorEnabled(bool enabled) { mEnabled = enabled; }
    virtual void SetCustomCursorsEnabled(bool enabled) { mCustom = enabled; }
    virtual bool AreCustomCursorsActive();
    // False (logged) for an index outside 0 .. 19; nothing is stored then.
    virtual bool SetCursorImages(int index, std::shared_ptr<Image> image, std::shared_ptr<Image> second);
    virtual bool SetCursorImage(int index, std::shared_ptr<Image> image);
    virtual void SetCursor(int index) { mCurrent = index; }
    virtual int GetCursor() const { return mCurrent; }
    virtual void DrawCursor(Graphics& g);

    // The frame's cursor choice, then the animation clock moves on.
    void Tick(float dt);
    float GetAnimationClock() const { return mAnimationClock; }
    bool IsCursorEnabled() const { return mEnabled; }
    Image* GetCursorImage(int index) const;

protected:
    static bool IsSlot(int index) { return index >= 0 && index < kSlots; }
    // The arrow shows while the application is inactive or forces it, and
    // while the pointer is outside the client area.
    static bool ShowsArrow();
    static bool IsTouchMode();
    // Whether the current index selects a system cursor kind rather than an image.
    bool UsesSystemCursor();

    float mAnimationClock = 0.0f;
    std::array<std::shared_ptr<Image>, kSlots> mImages;
    std::array<std::shared_ptr<Image>, kSlots> mSecondImages;
    int mCurrent = 0;
    bool mEnabled = true;
    bool mCustom = true;
};

} // namespace Vela
