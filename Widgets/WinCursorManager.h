// The cursor manager of the desktop. Cursor images become system cursor icons
// when they fit the system cursor size (alpha above 60 opaque, the rest
// transparent); an image that cannot become an icon is drawn by the game
// instead (the software cursor), with the system cursor hidden. The two
// built-in hand cursors are 32 x 32 monochrome cursors made from patterns.
//
// The system cursor's visibility is a display count (shown at 0 and above);
// showing and hiding repeat until the count crosses that line.
#pragma once

#include "Platform/Cursor.h"
#include "Widgets/ICursorManager.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Vela {

class WinCursorManager : public ICursorManager {
public:
    static constexpr int kBuiltinSize = 32;
    // Alpha at or below this is transparent in an icon.
    static constexpr int kIconAlphaCut = 60;

    WinCursorManager() = default;

    void Update() override;
    bool IsSoftwareCursorShown() override;
    void ShowSystemCursor() override;
    void HideSystemCursorUnlessIcon() override;
    void ShowArrow() override;
    void SetSystemCursor(int kind) override;
    void CreateBuiltinCursors() override;
    void DestroyBuiltinCursors() override;
    void SetCustomCursorsEnabled(bool enabled) override;
    bool SetCursorImages(int index, std::shared_ptr<Image> image, std::shared_ptr<Image> second) override;
    void SetCursor(int index) override;

    bool IsSystemCursorShown();
    bool HasBuiltinCursors() const { return mPointingHand && mOpenHand; }
    const Platform::CursorPtr& GetPointingHand() const { return mPointingHand; }
    const Platform::CursorPtr& GetOpenHand() const { return mOpenHand; }
    const Platform::CursorPtr& GetIcon(int index) const;

    // A cursor from an image: null when the image has no pixels, is larger
    // than the system cursor size or the hot spot lies outside it (logged).
    static Platform::CursorPtr CreateIconFromImage(Image& image, int hotX, int hotY);
    // The icon hot spot of an image: the cel centre moved by the crossed
    // hot-spot attributes ("HotSpotY" across, "HotSpotX" down).
    static void GetIconHotSpot(Image& image, int& hotX, int& hotY);
    // The icon's pixels: the image in the top-left corner of a cursor-sized
    // square, opaque where its alpha is above kIconAlphaCut, clear elsewhere.
    static std::vector<std::uint32_t> IconPixels(const std::vector<std::uint32_t>& pixels, int width, int height,
                                                 int cursorWidth, int cursorHeight);

private:
    void HideSystemCursor();
    const Platform::CursorPtr& SystemCursor(Platform::SystemCursor kind);

    Platform::CursorPtr mPointingHand;
    Platform::CursorPtr mOpenHand;
    std::array<Platform::CursorPtr, kSlots> mIcons;
    std::array<Platform::CursorPtr, kSlots> mSecondIcons;
    std::map<Platform::SystemCursor, Platform::CursorPtr> mSystemCursors;
};

} // namespace Vela
