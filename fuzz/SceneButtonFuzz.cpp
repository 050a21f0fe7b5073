// Feeds arbitrary bytes as a menu scene to a button controller: the buttons
// and layouts its variables describe are built, attached to a widget manager,
// then every button is hovered, pressed, dragged and released, toggled,
// disabled and slid, with updates and draws in between. Image ids starting
// with "IMG" and the default font exist; everything else is missing.
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Renderer/NullImage.h"
#include "Renderer/NullRenderer.h"
#include "Renderer/RendererAccess.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Widgets/TButtonController.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/WidgetManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class ButtonFuzzFont : public Vela::Font {
public:
    ButtonFuzzFont()
    {
        mHeight = 20;
        mAscent = 15;
    }
    bool Load(Vela::FontRes*, const std::string&) override { return true; }
    float StringWidth(const std::wstring& text) override { return 10.0f * static_cast<float>(text.size()); }
};

class ButtonFuzzServices : public Vela::ISceneServices {
public:
    ButtonFuzzServices()
    {
        mImage->SetPixelSize(48, 24);
        mImage->UpdateUVs();
    }
    std::shared_ptr<Vela::Image> GetImage(const std::string& id) override
    {
        return id.compare(0, 3, "IMG") == 0 ? mImage : nullptr;
    }
    Vela::Font* GetFont(const std::string& id) override { return id == "FONT_DEFAULT" ? &mFont : nullptr; }
    bool TryGetString(const std::string&, std::wstring&) override { return false; }

private:
    std::shared_ptr<Vela::NullImage> mImage = std::make_shared<Vela::NullImage>();
    ButtonFuzzFont mFont;
};

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Vela::SetSceneServices(std::make_shared<ButtonFuzzServices>());
    static std::shared_ptr<Vela::Renderer> renderer = std::make_shared<Vela::NullRenderer>();
    Vela::RendererAccess::SetProvider([] { return renderer; });
}

void Exercise(Vela::WidgetManager& manager, Vela::TButtonController& controller, Vela::Graphics& graphics)
{
    // A copy: the signals below may not change the list, but removal at the end does.
    const Vela::TButtonController::ButtonList buttons = controller.GetButtons();
    for (const auto& button : buttons) {
        const auto& widget = button->GetWidget();
        const int x = static_cast<int>(widget->GetX()) + widget->GetWidth() / 2;
        const int y = static_cast<int>(widget->GetY()) + widget->GetHeight() / 2;
        manager.MousePosition(x, y);
        manager.MouseDown(x, y, 1);
        manager.MousePosition(x + 7, y - 3);
        manager.MousePosition(x + 400, y + 400);
        manager.MouseUp(x + 400, y + 400, 1);
        manager.MousePosition(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
        button->ToggleChecked();
        button->SetEnabled(false);
        button->SetSlideValue(0.5f);
        button->SetEnabled(true);
        button->GetSlideValue();
        controller.Update(0.016f);
        controller.GetScene()->Update(0.5f);
        controller.Draw(graphics);
        manager.UpdateFrame();
    }
    for (const auto& button : buttons)
        controller.RemoveButton(button);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    const auto scene = Vela::Scene::Create();
    scene->LoadFromMemory(std::vector<std::uint8_t>(data, data + size), "buttons.xml");
    Vela::WidgetManager manager(nullptr);
    manager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
    const auto owner = std::make_shared<Vela::Widget>();
    manager.AddChild(owner);
    const auto controller = Vela::CreateButtonController(owner.get());
    controller->SetScene(scene);
    controller->AttachTo(&manager);
    Vela::Graphics graphics;
    Exercise(manager, *controller, graphics);
    controller->DetachFrom(&manager);
    return 0;
}
