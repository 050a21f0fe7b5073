#include "Scene/WidgetControler.h"

#include "Renderer/Matrix3.h"

#include <algorithm>
#include <cmath>

namespace Vela {

namespace {

// A widget's place in whole pixels. A clip may stand anywhere a float can
// say (a scene's numbers are not bounded); a place no int can hold is held to
// the nearest one a widget can take, far off any screen, rather than
// converted into whatever the conversion gives.
int WidgetPixel(float value)
{
    constexpr float kFarthest = 1.0e9f;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kFarthest, kFarthest));
}

} // namespace

void TWidgetControler::Draw(Graphics& graphics, const Matrix3&)
{
    const std::shared_ptr<ISceneWidget> widget = mWidget.lock();
    if (widget && mDrawn)
        widget->Draw(graphics);
}

void TWidgetControler::SetTransform(const Matrix3& world)
{
    const std::shared_ptr<ISceneWidget> widget = mWidget.lock();
    if (!widget)
        return;
    const VelaVector2 centre = world.GetTranslation();
    widget->Move(WidgetPixel(centre.x - static_cast<float>(widget->GetWidth() / 2)),
                 WidgetPixel(centre.y - static_cast<float>(widget->GetHeight() / 2)));
    widget->SetTransform(world);
}

} // namespace Vela
