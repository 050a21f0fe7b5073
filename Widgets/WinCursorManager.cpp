/*
 * Makes and switches the desktop cursors: system cursors loaded on demand and cached by kind, two
 * 32 x 32 monochrome hand cursors built from row patterns, and colour icons built from cursor
 * images per slot. Each way of choosing a cursor sets the system cursor image and then raises or
 * lowers the display count with the Show/Hide loops. Hiding the system cursor is how the game's
 * own drawn cursor takes over. Update runs the choice each frame in a fixed order: arrow,
 * touch-only hiding, system cursor, custom icon, hidden.
 */
#include "Widgets/WinCursorManager.h"

#include "Base/Log.h"
#include "Base/ServiceRegistry.h"
#include "Platform/Display.h"
#include "Renderer/Image.h"
#include "Widgets/InputManager.h"

#include <algorithm>

namespace Vela {

using Platform::CursorPtr;
using Platform::SystemCursor;

namespace {

// Bounds the show/hide loops whatever the display count is.
constexpr int kMaxCountSteps = 256;

// One run of a built-in cursor pattern: rows first .. last, starting at a
// column; '#' black, 'o' white, '.' and everything outside transparent.
struct PatternRow {
    int first;
    int last;
    int column;
    const char* pattern;
};

// Each run covers rows first to last with the same pattern, so {5, 8, 10, "#oo#"} paints four
// identical rows. Every run ends inside the 32 x 32 square.
constexpr PatternRow kPointingHandRows[] = {
    {4, 4, 11, "##"},
    {5, 8, 10, "#oo#"},
    {9, 9, 10, "#oo###"},
    {10, 10, 10, "#oo#oo###"},
    {11, 11, 10, "#oo#oo#oo##"},
    {12, 12, 10, "#oo#oo#oo#o#"},
    {13, 13, 6, "###.#oo#oo#oo#oo#"},
    {14, 14, 6, "#oo##oooooooo#oo#"},
    {15, 15, 6, "#ooo#ooooooooooo#"},
    {16, 16, 6, "##oo#ooooooooooo#"},
    {17, 17, 8, "#o#ooooooooooo#"},
    {18, 18, 8, "#ooooooooooooo#"},
    {19, 19, 9, "#oooooooooooo#"},
    {20, 20, 9, "#ooooooooooo#"},
    {21, 22, 10, "#oooooooooo#"},
    {23, 24, 11, "#oooooooo#"},
    {25, 25, 11, "##########"},
};

constexpr PatternRow kOpenHandRows[] = {
    {4, 4, 15, "##"},
    {5, 5, 14, "#oo###"},
    {6, 6, 12, "###oo#oo#"},
    {7, 7, 11, "#oo#oo#oo###"},
    {8, 11, 11, "#oo#oo#oo#oo#"},
    {12, 12, 7, "##..#oo#oo#oo#oo#"},
    {13, 13, 6, "#oo#.#oo#oo#oo#oo#"},
    {14, 14, 6, "#ooo##ooooooooooo#"},
    {15, 15, 7, "#ooo#ooooooooooo#"},
    {16, 16, 7, "#ooooooooooooooo#"},
    {17, 17, 8, "#oooooooooooooo#"},
    {18, 18, 9, "#ooooooooooooo#"},
    {19, 19, 9, "#oooooooooooo#"},
    {20, 20, 10, "#ooooooooooo#"},
    {21, 21, 11, "#oooooooooo#"},
    {22, 22, 12, "#oooooooo#"},
    {23, 24, 13, "#ooooooo#"},
    {25, 25, 13, "#########"},
};

template <std::size_t N>
CursorPtr MakeBuiltin(const PatternRow (&rows)[N], int hotX, int hotY)
{
    // One bit per pixel, so each row of 32 pixels takes 4 bytes.
    constexpr int size = WinCursorManager::kBuiltinSize;
    constexpr int stride = size / 8;
    // Transparent everywhere: AND 1, XOR 0.
    std::vector<std::uint8_t> andMask(static_cast<std::size_t>(stride * size), 0xFF);
    std::vector<std::uint8_t> xorMask(static_cast<std::size_t>(stride * size), 0x00);
    for (const PatternRow& run : rows) {
        for (int row = run.first; row <= run.last; ++row) {
            for (int i = 0; run.pattern[i] != '\0'; ++i) {
                const char pixel = run.pattern[i];
                if (pixel != '#' && pixel != 'o')
                    continue;
                const int x = run.column + i;
                // For example, x = 11 on row 5 lands in byte 5 * 4 + 1 = 21, bit 0x80 >> 3 = 0x10.
                const auto byte = static_cast<std::size_t>(row * stride + x / 8);
                const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
                // Clearing the AND bit makes the pixel opaque. Leaving XOR at 0 makes '#' black,
                // while 'o' also sets the XOR bit and comes out white.
                andMask[byte] = static_cast<std::uint8_t>(andMask[byte] & ~bit);
                if (pixel == 'o')
                    xorMask[byte] = static_cast<std::uint8_t>(xorMask[byte] | bit);
            }
        }
    }
    return Platform::CreateMonochromeCursor(andMask.data(), xorMask.data(), size, size, hotX, hotY);
}

// Only the listed numbers have their own cursor. Any other value, such as 1, 2, values above 10 or
// negatives, gets the Help cursor.
SystemCursor KindOf(int kind)
{
    switch (kind) {
    case 0: return SystemCursor::Arrow;
    case 3: return SystemCursor::IBeam;
    case 4: return SystemCursor::No;
    case 5: return SystemCursor::SizeAll;
    case 6: return SystemCursor::SizeNESW;
    case 7: return SystemCursor::SizeNS;
    case 8: return SystemCursor::SizeNWSE;
    case 9: return SystemCursor::SizeWE;
    case 10: return SystemCursor::Wait;
    default: return SystemCursor::Help;
    }
}

} // namespace

const CursorPtr& WinCursorManager::SystemCursor(Platform::SystemCursor kind)
{
    // The cache keeps the pointer even when loading failed, and a null entry is loaded again on
    // the next call. References into the std::map stay valid when other kinds are added.
    auto& cursor = mSystemCursors[kind];
    if (!cursor)
        cursor = Platform::LoadSystemCursor(kind);
    return cursor;
}

const CursorPtr& WinCursorManager::GetIcon(int index) const
{
    // A reference to a static null pointer is returned for a bad index, so callers can test the
    // result without a copy.
    static const CursorPtr none;
    return IsSlot(index) ? mIcons[static_cast<std::size_t>(index)] : none;
}

void WinCursorManager::ShowSystemCursor()
{
    // ShowCursor returns the new display count. A count of −3 takes three calls (−2, −1, 0) and
    // then stops, and a count already at 0 or above takes one extra increment.
    for (int step = 0; step < kMaxCountSteps && Platform::ShowCursor(true) < 0; ++step) {
    }
}

void WinCursorManager::HideSystemCursor()
{
    // Decrements until the count is below 0. A count of 2 takes three calls (1, 0, −1).
    for (int step = 0; step < kMaxCountSteps && Platform::ShowCursor(false) >= 0; ++step) {
    }
}

bool WinCursorManager::IsSystemCursorShown()
{
    // The decrement and increment cancel out, so the count is left as it was, and the second
    // result is the original count.
    Platform::ShowCursor(false);
    return Platform::ShowCursor(true) >= 0;
}

void WinCursorManager::HideSystemCursorUnlessIcon()
{
    if (GetIcon(mCurrent))
        return;
    HideSystemCursor();
}

void WinCursorManager::ShowArrow()
{
    Platform::SetCursor(SystemCursor(SystemCursor::Arrow));
    ShowSystemCursor();
}

void WinCursorManager::SetSystemCursor(int kind)
{
    // The slot's second icon wins over the hand and kind mappings.
    if (IsSlot(kind) && mSecondIcons[static_cast<std::size_t>(kind)]) {
        Platform::SetCursor(mSecondIcons[static_cast<std::size_t>(kind)]);
    } else if (kind == kHand) {
        Platform::SetCursor(mPointingHand);
    } else if (kind == kOpenHand) {
        Platform::SetCursor(mOpenHand);
    } else if (kind == kNoCursor) {
        // A null image with the count raised shows no cursor image while the count still reads as
        // shown.
        Platform::SetCursor(nullptr);
    } else {
        Platform::SetCursor(SystemCursor(KindOf(kind)));
    }
    ShowSystemCursor();
}

void WinCursorManager::CreateBuiltinCursors()
{
    // The hot spots are the tips of the patterns: the pointing hand's top row starts at column 11
    // on row 4.
    mPointingHand = MakeBuiltin(kPointingHandRows, 11, 4);
    mOpenHand = MakeBuiltin(kOpenHandRows, 15, 10);
    if (!HasBuiltinCursors())
        LOG_WARNING("the built-in hand cursors could not be made");
}

void WinCursorManager::DestroyBuiltinCursors()
{
    mPointingHand.reset();
    mOpenHand.reset();
}

void WinCursorManager::Update()
{
    if (ShowsArrow()) {
        ShowArrow();
        return;
    }
    const auto input = ServiceRegistry::GetInputManager();
    // A touch-only machine in touch mode hides the cursor before any custom or system cursor is
    // applied.
    if (input && !input->HasMouse() && input->IsTouchMode()) {
        HideSystemCursor();
        return;
    }
    if (UsesSystemCursor())
        SetSystemCursor(mCurrent);
    else if (mEnabled)
        SetCursor(mCurrent);
    else
        HideSystemCursor();
}

bool WinCursorManager::IsSoftwareCursorShown()
{
    // A current slot with an icon is drawn by the window system, so the game should not draw it
    // too.
    return ICursorManager::IsSoftwareCursorShown() && !GetIcon(mCurrent);
}

void WinCursorManager::SetCustomCursorsEnabled(bool enabled)
{
    ICursorManager::SetCustomCursorsEnabled(enabled);
    // Re-applies the current slot so the change shows at once.
    SetCursor(mCurrent);
}

void WinCursorManager::SetCursor(int index)
{
    ICursorManager::SetCursor(index);
    // The base records the index even when custom cursors are inactive. Only the system cursor is
    // left as it was.
    if (!AreCustomCursorsActive())
        return;
    if (const CursorPtr& icon = GetIcon(index)) {
        Platform::SetCursor(icon);
        ShowSystemCursor();
        return;
    }
    // No icon means the game draws this cursor, so the system one is hidden.
    HideSystemCursor();
}

void WinCursorManager::GetIconHotSpot(Image& image, int& hotX, int& hotY)
{
    // For example, a 32 x 24 cel with HotSpotY 2 and HotSpotX −4 gives hotX = 16 + 2 = 18 and hotY
    // = 12 − 4 = 8.
    hotX = static_cast<int>(image.GetCelWidth()) / 2 + image.GetHotSpotY();
    hotY = static_cast<int>(image.GetCelHeight()) / 2 + image.GetHotSpotX();
}

bool WinCursorManager::SetCursorImages(int index, std::shared_ptr<Image> image, std::shared_ptr<Image> second)
{
    // When the base rejects the call, the existing icons stay as they were.
    if (!ICursorManager::SetCursorImages(index, image, second))
        return false;
    const auto slot = static_cast<std::size_t>(index);
    // Icons always follow the images, so a cleared slot shows no stale icon.
    mIcons[slot].reset();
    mSecondIcons[slot].reset();
    // A null image leaves its icon null, and the second image recomputes the hot spot from its own
    // cel.
    int hotX = 0;
    int hotY = 0;
    if (image) {
        GetIconHotSpot(*image, hotX, hotY);
        mIcons[slot] = CreateIconFromImage(*image, hotX, hotY);
    }
    if (second) {
        GetIconHotSpot(*second, hotX, hotY);
        mSecondIcons[slot] = CreateIconFromImage(*second, hotX, hotY);
    }
    return true;
}

std::vector<std::uint32_t> WinCursorManager::IconPixels(const std::vector<std::uint32_t>& pixels, int width,
                                                       int height, int cursorWidth, int cursorHeight)
{
    std::vector<std::uint32_t> icon(static_cast<std::size_t>(cursorWidth) * static_cast<std::size_t>(cursorHeight), 0);
    // CreateIconFromImage rejects larger images, so the min calls only clip for direct callers.
    const int rows = std::min(height, cursorHeight);
    const int columns = std::min(width, cursorWidth);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t argb = pixels[static_cast<std::size_t>(y * width + x)];
            // Alpha 61 or more becomes fully opaque with the pixel's colour kept, and 60 or below
            // stays all zero (transparent). Partial alpha is not kept: 0x80 becomes 0xFF.
            if (static_cast<int>(argb >> 24) > kIconAlphaCut)
                icon[static_cast<std::size_t>(y * cursorWidth + x)] = 0xFF000000u | (argb & 0x00FFFFFFu);
        }
    }
    return icon;
}

CursorPtr WinCursorManager::CreateIconFromImage(Image& image, int hotX, int hotY)
{
    int width = 0;
    int height = 0;
    // An image that is not loaded, or has no positive size, gives no icon.
    if (!image.GetSizeIfLoaded(&width, &height) || width <= 0 || height <= 0)
        return nullptr;
    const int cursorWidth = Platform::GetSystemMetrics(Platform::SM_CXCURSOR);
    const int cursorHeight = Platform::GetSystemMetrics(Platform::SM_CYCURSOR);
    if (width > cursorWidth || height > cursorHeight) {
        LOG_INFO("cursor image of %d x %d is larger than the system cursor (%d x %d); the game draws it", width,
                 height, cursorWidth, cursorHeight);
        return nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The size passed is in bytes: width * height pixels of four bytes each.
    if (!image.ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t))) {
        LOG_WARNING("the pixels of a cursor image could not be read; the game draws it");
        return nullptr;
    }
    const std::vector<std::uint32_t> icon = IconPixels(pixels, width, height, cursorWidth, cursorHeight);
    // The icon always has the full system cursor size, with the image in its top-left corner.
    CursorPtr cursor = Platform::CreateColorCursor(icon.data(), cursorWidth, cursorHeight, hotX, hotY);
    if (!cursor)
        LOG_WARNING("no cursor icon for a %d x %d image with hot spot (%d, %d); the game draws it", width, height,
                    hotX, hotY);
    return cursor;
}

} // namespace Vela
