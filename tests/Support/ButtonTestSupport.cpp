/*
 * Builds the fixtures used by the button tests. PixelSceneServices puts images with real per-pixel
 * alpha in front of the fake scene services, and InstalledPixelServices installs them as the scene
 * services for its lifetime. ButtonHarness assembles a window, a 1024×768 widget manager fed by
 * that window's input, an owner widget, and a button controller whose callbacks append to a signal
 * log. Tests call Load to write and load a scene, then drive it with injected mouse events that
 * reach the widgets only when the window is pumped, and read back signals, buttons and clip
 * positions.
 */
#include "Support/ButtonTestSupport.h"

#include "Platform/TestInput.h"
#include "Scene/SceneServices.h"
#include "Widgets/WidgManInputListener.h"
#include "Widgets/Win32InputManager.h"

namespace TestSupport {

std::shared_ptr<Vela::Image> PixelSceneServices::GetImage(const std::string& idOrPath)
{
    auto it = pixelImages.find(idOrPath);
    // Images added through AddPixelImage take precedence; any other id falls through to the base
    // fake.
    return it != pixelImages.end() ? it->second : FakeSceneServices::GetImage(idOrPath);
}

std::shared_ptr<TestImage> PixelSceneServices::AddPixelImage(const std::string& id, int width, int height,
                                                             const std::function<std::uint8_t(int, int)>& alpha)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint32_t>(alpha(x, y)) << 24 | 0x00FFFFFFu);
    auto image = std::make_shared<TestImage>();
    image->CreateFromPixels(pixels.data(), width, height);
    // A second image under the same id replaces the first.
    pixelImages[id] = image;
    Vela::SceneImagesChanged();
    return image;
}

InstalledPixelServices::InstalledPixelServices() : mServices(std::make_shared<PixelSceneServices>())
{
    Vela::SetSceneServices(mServices);
}

// Resets the scene services to null, not to whatever was installed before.
InstalledPixelServices::~InstalledPixelServices() { Vela::SetSceneServices(nullptr); }

ButtonHarness::ButtonHarness(bool touch)
{
    WidgetServices::Options options;
    options.window = true;
    options.touch = touch;
    widgets = std::make_unique<WidgetServices>(options);
    app = std::make_shared<SoundLogApplication>();
    manager = std::make_shared<Vela::WidgetManager>(app.get());
    manager->SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
    widgets->Input().AddListener(std::make_shared<Vela::WidgManInputListener>(manager));
    owner = std::make_shared<Vela::Widget>();
    manager->AddChild(owner);
    controller = Vela::CreateButtonController(owner.get());
    // Indexed by the Signal value, so the order must follow the enum and there must be at least
    // kSignalCount names.
    const char* const names[] = {"click", "check", "slidebegin", "slide", "slideend",
                                 "enter", "leave", "next",  "dialog"};
    for (int signal = 0; signal < Vela::TButtonController::kSignalCount; ++signal) {
        const std::string tag = names[signal];
        controller->SetCallback(static_cast<Vela::TButtonController::Signal>(signal),
                                [this, tag](const Vela::TButtonController::ButtonPtr& button) {
                                    // Logs "tag:buttonName", or "tag:?" when the callback receives
                                    // no button.
                                    signals.push_back(tag + ":" + (button ? button->mName : "?"));
                                });
    }
}

ButtonHarness::~ButtonHarness()
{
    // Releasing these explicitly means the manager goes before the owner widget, the application
    // and the window services; plain reverse declaration order would destroy the owner first.
    controller.reset();
    manager.reset();
}

void ButtonHarness::Load(const std::string& rootClips, const std::string& variables)
{
    const std::string name =
        WriteSceneFile(folder, "buttons.xml",
                       "<scene><root>" + rootClips + "</root><variables>" + variables + "</variables></scene>");
    controller->LoadScene(name);
    controller->AttachTo(manager.get());
}

void ButtonHarness::MoveTo(int x, int y)
{
    Platform::InjectMouseMove(widgets->Window(), x, y);
    widgets->Pump();
}

void ButtonHarness::Press(int x, int y, int mouseButton)
{
    // The move comes first so the button event arrives with the pointer already in place. Nothing
    // reaches the widgets until Pump.
    Platform::InjectMouseMove(widgets->Window(), x, y);
    Platform::InjectMouseButton(widgets->Window(), mouseButton, true, x, y);
    widgets->Pump();
}

void ButtonHarness::Release(int x, int y, int mouseButton)
{
    Platform::InjectMouseMove(widgets->Window(), x, y);
    Platform::InjectMouseButton(widgets->Window(), mouseButton, false, x, y);
    widgets->Pump();
}

void ButtonHarness::Click(int x, int y)
{
    Press(x, y);
    Release(x, y);
}

std::vector<std::string> ButtonHarness::TakeSignals()
{
    std::vector<std::string> taken;
    // Swapping hands over the log and leaves it empty for the next call.
    taken.swap(signals);
    return taken;
}

Vela::TButtonController::ButtonPtr ButtonHarness::Button(const std::string& name) const
{
    return controller->FindButtonByName(name);
}

Vela::VelaVector2 ButtonHarness::WorldPositionOf(const std::string& name) const
{
    const auto button = Button(name);
    const auto clip = button ? button->GetClip() : nullptr;
    // Returns (-1, -1) when no button has that name or the button has no clip.
    return clip ? clip->GetWorldPosition() : Vela::VelaVector2{-1.0f, -1.0f};
}

} // namespace TestSupport
