// A widget for tests that writes what happens to it into a shared log as
// "<name>:<event>" lines (init, update, updateF, draw, enter, leave, move x,y,
// down x,y,code, up x,y,code, drag x,y, wheel d, key+ k, key- k, char c, focus+,
// focus-, overlay p, rightclick, order), and can refuse points or run a hook
// from its update.
#pragma once

#include "Widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

using ProbeLog = std::vector<std::string>;

class ProbeWidget : public Vela::Widget {
public:
    ProbeWidget(std::string name, std::shared_ptr<ProbeLog> log);

    // A shared probe with its self pointer set, placed at (x, y) with a size.
    static std::shared_ptr<ProbeWidget> Make(const std::string& name, std::shared_ptr<ProbeLog> log, float x = 0,
                                             float y = 0, int width = 0, int height = 0);

    void OnInit() override { Add("init"); }
    void Update() override;
    void UpdateF(float) override { Add("updateF"); }
    void Draw(Vela::Graphics& g) override;
    void DrawOverlayAt(Vela::Graphics&, int priority) override { Add("overlay " + std::to_string(priority)); }
    void OnGlobalRightClick() override { Add("rightclick"); }
    void OnOrderChanged() override { Add("order"); }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t c) override { Add("char " + std::to_string(static_cast<int>(c))); }
    void KeyDown(int key) override;
    void KeyUp(int key) override { Add("key- " + std::to_string(key)); }
    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void MouseMove(int x, int y) override { Add("move " + Point(x, y)); }
    void MouseDown(int x, int y, int code) override;
    void MouseUp(int x, int y, int code) override;
    void MouseDrag(int x, int y) override { Add("drag " + Point(x, y)); }
    void MouseWheel(int delta) override { Add("wheel " + std::to_string(delta)); }
    bool IsPointVisible(int x, int y) override { return !refuse || !refuse(x, y); }
    void CollectResourceGroups(NameList& groups, NameList& atlases) override;
    void CollectInitialResourceGroups(NameList& groups, NameList& atlases) override;

    const std::string& GetName() const { return mName; }

    std::function<void()> onUpdate;
    std::function<bool(int, int)> refuse;
    NameList groups;
    NameList initialGroups;
    NameList atlasGroups;
    // Button and clicks of the last press, split by the widget base.
    int lastButton = -9;
    int lastClicks = -9;

private:
    void MouseDownBtn(int x, int y, int button, int clicks) override;
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void Add(const std::string& event) { mLog->push_back(mName + ":" + event); }

    std::string mName;
    std::shared_ptr<ProbeLog> mLog;
};

} // namespace TestSupport
