// The clip content that draws a button widget in its clip's place in the
// drawing order. A ButtonEx is drawn only when it has a normal image (its
// caption is a clip of its own); other widgets draw as any hosted widget.
#pragma once

#include "Scene/WidgetControler.h"

namespace Vela {

class ButtonEx;

class TButtonWidgetControler : public TWidgetControler {
public:
    using TWidgetControler::TWidgetControler;

    void Draw(Graphics& graphics, const Matrix3& m) override;

private:
    // The hosted widget is never replaced: whether it is a ButtonEx is
    // found once, not by a cast every frame.
    bool mKindKnown = false;
    ButtonEx* mButton = nullptr;
};

} // namespace Vela
