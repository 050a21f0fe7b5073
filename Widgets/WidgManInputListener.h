// Feeds the widget manager: window positions become game positions through the
// zoom manager (truncated to ints), keys and characters go on unchanged. In
// touch mode a touch has no hover of its own: the pointer is placed before a
// press and parked far outside after the release, and moves reach the widgets
// only while a scene button is held (a slider drag).
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Widgets/InputListenerInterface.h"
#include "Widgets/WidgetRect.h"

#include <memory>

namespace Vela {

class WidgetManager;

class WidgManInputListener : public InputListenerInterface {
public:
    // Where the pointer is parked when a touch ends.
    static constexpr int kParked = -65536;

    explicit WidgManInputListener(std::weak_ptr<WidgetManager> manager);

    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void KeyChar(wchar_t character) override;
    void MouseDown(float x, float y, int code) override;
    void MouseUp(float x, float y, int code) override;
    void MouseMove(float x, float y) override;
    void MouseWheel(float x, float y, int delta) override;
    void MouseLeaveWindow() override;

    VelaVector2 GetLastWindowPos() const { return mLastWindowPos; }

private:
    WidgetPoint ToGame(float x, float y) const;
    bool IsTouchMode() const;

    std::weak_ptr<WidgetManager> mManager;
    VelaVector2 mLastWindowPos;
};

} // namespace Vela
