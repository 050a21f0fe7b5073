#include "Widgets/TButtonWidgetControler.h"

#include "Widgets/ButtonEx.h"

namespace Vela {

void TButtonWidgetControler::Draw(Graphics& graphics, const Matrix3& m)
{
    // Held while it draws; mButton, when set, is this same widget.
    const std::shared_ptr<ISceneWidget> widget = GetWidget();
    if (!widget)
        return;
    if (!mKindKnown) {
        mButton = dynamic_cast<ButtonEx*>(widget.get());
        mKindKnown = true;
    }
    if (!mButton) {
        TWidgetControler::Draw(graphics, m);
        return;
    }
    if (mButton->GetNormalImage().empty())
        return;
    // The widget tree skips drawn-by-clip widgets; here is where they draw.
    const bool drawnByClip = mButton->IsDrawnByClip();
    mButton->SetDrawnByClip(false);
    mButton->Draw(graphics);
    mButton->SetDrawnByClip(drawnByClip);
}

} // namespace Vela
