/*
 * Lets a scene node place and draw a weakly held widget, centring it on the node's world
 * translation.
 */
#include "Framework/Scene/WidgetControler.h"

#include "Renderer/Renderer/Matrix3.h"

namespace Vela {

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
    // The widget's top-left corner is set so the widget is centred on the translation. A width of
    // 100 at x 300 gives 250.
    widget->Move(static_cast<int>(centre.x - static_cast<float>(widget->GetWidth() / 2)),
                 static_cast<int>(centre.y - static_cast<float>(widget->GetHeight() / 2)));
    widget->SetTransform(world);
}

} // namespace Vela
