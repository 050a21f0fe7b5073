// Cost of pointer input from the window to the widgets: mouse-move messages
// through the input manager, the widget listener's mapping through the zoom
// manager (full screen, letterboxed) and the widget manager's hover and hit
// search, over a tree of 500 widgets (50 panels of 9 buttons each).
#include "App/System.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/Win32InputManager.h"
#include "Widgets/WinZoomManager.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"
#include "Platform/Messages.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Vela;

// A System with no platform services, whose Install sets the zoom and input managers directly, so
// the input path can be built without a window.
class BenchSystem : public System {
public:
    void CreatePlatformServices() override {}
    void Install(std::shared_ptr<IZoomManager> zoom, std::shared_ptr<InputManager> input)
    {
        mZoomManager = std::move(zoom);
        mInputManager = std::move(input);
    }
};

// Does a little work in each handler (sums the x of every move and counts entries), so hover
// changes reach real overrides.
class Button : public Widget {
public:
    void MouseMove(int x, int) override { mMoves += x; }
    void MouseEnter() override { ++mEnters; }

private:
    long long mMoves = 0;
    int mEnters = 0;
};

struct Tree {
    static constexpr int kPanels = 50;
    static constexpr int kButtonsPerPanel = 9;

    Tree()
    {
        auto system = std::make_shared<BenchSystem>();
        auto zoom = std::make_shared<WinZoomManager>();
        // At a uniform scale of 1080/768 = 1.40625 the game is 1440 pixels wide in the window,
        // leaving a letterbox bar of 240 pixels on either side.
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1920, 1080, true);
        zoom->Refresh();
        input = std::make_shared<Win32InputManager>(true, false);
        system->Install(zoom, input);
        System::SetGlobal(system);
        manager = std::make_shared<WidgetManager>(nullptr);
        // The widget area equals the game size, so mapped points land in the same 1024 x 768 space
        // as the panels.
        manager->SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        input->AddListener(std::make_shared<WidgManInputListener>(manager));
        for (int p = 0; p < kPanels; ++p) {
            auto panel = std::make_shared<Widget>();
            // Panels sit in a grid ten wide at 100 x 150 each; p = 47 gives x = 700, y = 600, and
            // the fifth row ends at 750, inside 768.
            panel->Resize(static_cast<float>((p % 10) * 100), static_cast<float>((p / 10) * 150), 100, 150);
            manager->AddChild(panel);
            for (int b = 0; b < kButtonsPerPanel; ++b) {
                auto button = std::make_shared<Button>();
                // Three by three buttons, 30 x 45, stepped by 33 and 50; b = 5 gives x = 66, y =
                // 50.
                button->Resize(static_cast<float>((b % 3) * 33), static_cast<float>((b / 3) * 50), 30, 45);
                panel->AddChild(button);
                // The vector keeps shared ownership of all 500 widgets: 450 buttons and 50 panels.
                widgets.push_back(button);
            }
            widgets.push_back(panel);
        }
    }
    ~Tree()
    {
        // Widgets are released while the global System is still set, and only then is it cleared.
        widgets.clear();
        System::SetGlobal(nullptr);
    }

    std::shared_ptr<Win32InputManager> input;
    std::shared_ptr<WidgetManager> manager;
    std::vector<std::shared_ptr<Widget>> widgets;
};

void BM_MouseMovesToWidgetTree(benchmark::State& state)
{
    Tree tree;
    constexpr int kMoves = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            // A sweep over the whole screen, letterbox bars included.
            const int x = (i * 37) % 1920;
            const int y = (i * 53) % 1080;
            tree.input->HandleMessage(Platform::WM_MOUSEMOVE, Platform::MakePointLParam(x, y), 0, nullptr);
        }
        // The hovered widget is kept so the moves cannot be optimized away.
        benchmark::DoNotOptimize(tree.manager->GetOver());
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MouseMovesToWidgetTree)->Unit(benchmark::kMillisecond);

} // namespace
