/*
 * Draws a hosted ButtonEx in its clip's slot, briefly clearing its drawn-by-clip flag so the
 * button's own Draw runs; other widgets fall back to the generic widget drawing.
 */
#include "Framework/Widgets/TButtonWidgetControler.h"

#include "Framework/Widgets/ButtonEx.h"

namespace Vela {

void TButtonWidgetControler::Draw(Graphics& graphics, const Matrix3& m)
{
    const std::shared_ptr<ISceneWidget> widget = GetWidget();
    if (!widget)
        return;
    const auto button = std::dynamic_pointer_cast<ButtonEx>(widget);
    if (!button) {
        TWidgetControler::Draw(graphics, m);
        return;
    }
    // Without a normal image nothing at all is drawn, not even the generic fallback.
    if (button->GetNormalImage().empty())
        return;
    // The widget tree skips drawn-by-clip widgets; here is where they draw.
    const bool drawnByClip = button->IsDrawnByClip();
    button->SetDrawnByClip(false);
    button->Draw(graphics);
    // The flag is restored so the widget tree keeps skipping it.
    button->SetDrawnByClip(drawnByClip);
}

} // namespace Vela
