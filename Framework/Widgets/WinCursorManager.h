// The cursor manager of the desktop. It makes the two built-in 32 x 32 hand
// cursors, shows the system arrow or hides it in favour of a game-drawn image,
// and draws that image at the mouse position mapped into game pixels.
#pragma once

#include "Framework/Widgets/ICursorManager.h"
#include "Platform/Cursor.h"

#include <memory>

namespace Vela {

class WinCursorManager : public ICursorManager {
public:
    WinCursorManager() = default;
    ~WinCursorManager() override;

    void CreateBuiltinCursors() override;
    void DestroyBuiltinCursors() override;
    void Tick(float seconds) override;
    void DrawCursor(Graphics& g) override;
    void SetCustomCursorsEnabled(bool enabled) override;
    bool AreCustomCursorsActive() override;

    // The image drawn while game cursors show; its hot spot in image pixels.
    void SetGameCursor(std::shared_ptr<Image> image, int hotX, int hotY);
    bool HasBuiltinCursors() const { return mHand && mGrab; }
    Choice GetChoice() const { return mChoice; }
    float GetAnimationTime() const { return mAnimationTime; }

private:
    Platform::CursorPtr mHand;
    Platform::CursorPtr mGrab;
    Platform::CursorPtr mArrow;
    std::shared_ptr<Image> mImage;
    int mHotX = 0;
    int mHotY = 0;
    bool mCustomEnabled = true;
    Choice mChoice = Choice::SystemArrow;
    float mAnimationTime = 0.0f;
};

} // namespace Vela
