/*
 * Turns a key code into a pan of the zoom centre by kPanStep or a zoom step of kZoomStep on the
 * zoom manager, then recomputes the view.
 */
#include "Widgets/WinZoomInputListener.h"

#include "Widgets/IZoomManager.h"

namespace Vela {

namespace {

constexpr float kPanStep = 5.0f;
constexpr double kZoomStep = 0.05;

bool IsZoomInKey(int key)
{
    return key == 43 || key == 61 || key == 107 || key == 187;
}

bool IsZoomOutKey(int key)
{
    return key == 45 || key == 95 || key == 109 || key == 189;
}

} // namespace

void WinZoomInputListener::OnKey(int key)
{
    // Without a zoom manager every key is ignored.
    if (!mZoom)
        return;
    const VelaVector2 centre = mZoom->GetCenter();
    switch (key) {
    // Two of the four pan keys subtract kPanStep from x or y and the other two add it.
    case 37: mZoom->SetCenter(centre.x - kPanStep, centre.y); break;
    case 38: mZoom->SetCenter(centre.x, centre.y - kPanStep); break;
    case 39: mZoom->SetCenter(centre.x + kPanStep, centre.y); break;
    case 40: mZoom->SetCenter(centre.x, centre.y + kPanStep); break;
    default:
        if (IsZoomInKey(key))
            mZoom->SetZoom(mZoom->GetZoom() + kZoomStep);
        else if (IsZoomOutKey(key))
            mZoom->SetZoom(mZoom->GetZoom() - kZoomStep);
        else
            return;
        break;
    }
    mZoom->Recompute();
}

} // namespace Vela
