// The clip content that draws a button widget in its clip's place in the
// drawing order. A ButtonEx is drawn only when it has a normal image (its
// caption is a clip of its own); other widgets draw as any hosted widget.
#pragma once

#include "Framework/Scene/WidgetControler.h"

namespace Vela {

class TButtonWidgetControler : public TWidgetControler {
public:
    using TWidgetControler::TWidgetControler;

    void Draw(Graphics& graphics, const Matrix3& m) override;
};

} // namespace Vela
