// Feeds window input to the widget tree: positions are mapped from window to
// game pixels through the zoom manager, keys go to the focus widget.
#pragma once

#include "Framework/Widgets/InputListenerInterface.h"

#include <functional>
#include <memory>

namespace Vela {

class WidgetManager;

class WidgManInputListener : public InputListenerInterface {
public:
    explicit WidgManInputListener(std::weak_ptr<WidgetManager> manager);

    bool OnKeyDown(int key, bool repeat) override;
    bool OnKeyUp(int key) override;
    bool OnChar(wchar_t character) override;
    bool OnMouseMove(int x, int y) override;
    bool OnMouseDown(int x, int y, int button) override;
    bool OnMouseUp(int x, int y, int button) override;

private:
    bool Deliver(const std::function<void(WidgetManager&)>& call) const;
    void ToGame(int x, int y, float& gameX, float& gameY) const;

    std::weak_ptr<WidgetManager> mManager;
};

} // namespace Vela
