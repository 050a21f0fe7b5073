// Hosts a widget in a clip: the widget is kept centred on the clip and drawn
// in the clip's place in the drawing order. A copied clip does not copy the
// widget (the copy has no content).
#pragma once

#include "Scene/ClipContent.h"
#include "Scene/SceneWidget.h"

#include <memory>

namespace Vela {

class TWidgetControler : public TUpdatable, public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    explicit TWidgetControler(const std::weak_ptr<ISceneWidget>& widget) : mWidget(widget) {}

    std::shared_ptr<TClipContent> Clone() const override { return nullptr; }
    void Draw(Graphics& graphics, const Matrix3& m) override;
    void SetTransform(const Matrix3& world) override;

    std::shared_ptr<ISceneWidget> GetWidget() const { return mWidget.lock(); }
    void SetDrawEnabled(bool drawn) { mDrawn = drawn; }

private:
    std::weak_ptr<ISceneWidget> mWidget;
    bool mDrawn = true;
};

} // namespace Vela
