/*
 * Decides each frame which pointer the player sees, and draws the software cursor. Tick runs
 * Update, which picks one of three things: the system arrow, a system cursor kind for the current
 * index, or a hidden system cursor so that DrawCursor can draw the current slot's image at the
 * zoom manager's window position. The clock that Tick then advances chooses that image's animation
 * cel. Slot images are held in shared pointers, as a pair of an image and a second image per slot.
 */
#include "Widgets/ICursorManager.h"

#include "Base/IApplication.h"
#include "Base/Log.h"
#include "Base/ServiceRegistry.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"

#include <algorithm>

namespace Vela {

namespace {

// The clock counts seconds; image animations count hundredths.
constexpr float kAnimationUnit = 0.01f;

} // namespace

bool ICursorManager::ShowsArrow()
{
    const auto app = ServiceRegistry::GetApp();
    // A missing application does not force the arrow, and a missing input manager leaves it off.
    if (app && (!app->IsActive() || app->ForcesSystemCursor()))
        return true;
    const auto input = ServiceRegistry::GetInputManager();
    return input && !input->IsMouseInClient();
}

bool ICursorManager::IsTouchMode()
{
    const auto input = ServiceRegistry::GetInputManager();
    return input && input->IsTouchMode();
}

bool ICursorManager::UsesSystemCursor()
{
    // Touch mode is tested before mEnabled, so it reports a system cursor even while the cursor is
    // disabled. Otherwise a disabled cursor returns false, and Update then calls
    // HideSystemCursorUnlessIcon.
    if (IsTouchMode())
        return true;
    if (!mEnabled)
        return false;
    return !(mCustom && IsSlot(mCurrent) && mImages[static_cast<std::size_t>(mCurrent)]);
}

void ICursorManager::Update()
{
    if (ShowsArrow())
        ShowArrow();
    else if (!UsesSystemCursor())
        HideSystemCursorUnlessIcon();
    else
        SetSystemCursor(mCurrent);
}

void ICursorManager::Tick(float dt)
{
    Update();
    mAnimationClock += dt;
}

bool ICursorManager::AreCustomCursorsActive()
{
    return !IsTouchMode() && mCustom;
}

bool ICursorManager::IsSoftwareCursorShown()
{
    return mEnabled && AreCustomCursorsActive() && IsSlot(mCurrent) && mImages[static_cast<std::size_t>(mCurrent)];
}

Image* ICursorManager::GetCursorImage(int index) const
{
    return IsSlot(index) ? mImages[static_cast<std::size_t>(index)].get() : nullptr;
}

bool ICursorManager::SetCursorImages(int index, std::shared_ptr<Image> image, std::shared_ptr<Image> second)
{
    if (!IsSlot(index)) {
        LOG_ERROR("cursor slot %d is outside 0 .. %d; the cursor image is refused", index, kSlots - 1);
        return false;
    }
    // Both images are replaced together, so a null second image clears any earlier one;
    // SetCursorImage relies on this to drop it.
    mImages[static_cast<std::size_t>(index)] = std::move(image);
    mSecondImages[static_cast<std::size_t>(index)] = std::move(second);
    return true;
}

bool ICursorManager::SetCursorImage(int index, std::shared_ptr<Image> image)
{
    return SetCursorImages(index, std::move(image), nullptr);
}

void ICursorManager::DrawCursor(Graphics& g)
{
    if (!IsSoftwareCursorShown())
        return;
    // The graphics state is set before the renderer, zoom manager and image are checked, so it
    // stays changed even when nothing is drawn.
    g.SetColor(Color(255, 255, 255, 255));
    g.SetDrawMode(0);
    g.SetStateFlag(false);
    g.SetBlendingEnabled(true);
    g.SetLinearFilter(false);
    g.SetPixelSnapping(false);
    g.SetWrapMode(kWrapClamp);
    const auto renderer = RendererAccess::GetShared();
    const auto zoom = ServiceRegistry::GetZoomManager();
    Image* image = GetCursorImage(mCurrent);
    if (!renderer || !zoom || !image)
        return;
    const VelaVector2 pointer = zoom->GetMouseWindowPos();
    const int w = static_cast<int>(image->GetCelWidth());
    const int h = static_cast<int>(image->GetCelHeight());
    DrawParams params;
    params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kSourceRect;
    params.width = static_cast<float>(w);
    params.height = static_cast<float>(h);
    params.srcW = static_cast<float>(w);
    params.srcH = static_cast<float>(h);
    // An image that is exactly one cel keeps the source rectangle's default position, while a
    // sheet picks its cel by the animation time.
    const bool singleCel = image->GetWidth() == static_cast<float>(w) && image->GetHeight() == static_cast<float>(h);
    if (w > 0 && h > 0 && !singleCel) {
        const int columns = std::max(1, image->GetWidthInt() / w);
        const int rows = std::max(1, image->GetHeightInt() / h);
        // Worked example: a 96 by 32 sheet of 32 by 32 cels gives 3 columns and 1 row. At 1.5 s
        // the image is asked for the cel at 150 hundredths, and cel 4 reads from x 32 (4 % 3 = 1),
        // y 0. A negative cel becomes 0.
        const int cel = std::max(0, image->GetAnimCel(static_cast<int>(mAnimationClock / kAnimationUnit)));
        params.srcX = static_cast<float>(w * (cel % columns));
        params.srcY = static_cast<float>(h * ((cel / columns) % rows));
    }
    // The hot-spot attributes are crossed (Y shifts across, X down), as in the icon form.
    const Matrix3 place = Matrix3::MakeTranslation(pointer.x - static_cast<float>(image->GetHotSpotY()),
                                                   pointer.y - static_cast<float>(image->GetHotSpotX()));
    const Matrix3x3 matrix = place.ToMatrix3x3();
    renderer->DrawImageMatrixEx(image, &matrix, &params);
}

} // namespace Vela
