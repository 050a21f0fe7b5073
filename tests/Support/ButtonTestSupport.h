// Helpers for the button tests: scene services that also serve images with
// real pixels (for hit maps), an application that records the sounds it is
// asked to play, and a harness with a hidden window, a widget manager fed by
// injected mouse input, a button controller loaded from a scene file written
// by the test, and a log of the controller's nine signals.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Support/MountedScratchFolder.h"
#include "Support/SceneTestSupport.h"
#include "Support/TestApplication.h"
#include "Support/TestImage.h"
#include "Support/WidgetServices.h"
#include "Widgets/TButtonController.h"
#include "Widgets/WidgetManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class PixelSceneServices : public FakeSceneServices {
public:
    std::shared_ptr<Vela::Image> GetImage(const std::string& idOrPath) override;
    // An image of width x height pixels whose alpha at (x, y) the function gives.
    std::shared_ptr<TestImage> AddPixelImage(const std::string& id, int width, int height,
                                             const std::function<std::uint8_t(int, int)>& alpha);

    std::map<std::string, std::shared_ptr<TestImage>> pixelImages;
};

// Installs a PixelSceneServices for the object's life.
class InstalledPixelServices {
public:
    InstalledPixelServices();
    ~InstalledPixelServices();
    InstalledPixelServices(const InstalledPixelServices&) = delete;
    InstalledPixelServices& operator=(const InstalledPixelServices&) = delete;
    PixelSceneServices* operator->() const { return mServices.get(); }

private:
    std::shared_ptr<PixelSceneServices> mServices;
};

class SoundLogApplication : public TestApplication {
public:
    SoundLogApplication() : TestApplication(nullptr) {}
    void PlaySampleSimple(const std::string& soundId) override { sounds.push_back(soundId); }

    std::vector<std::string> sounds;
};

class ButtonHarness {
public:
    explicit ButtonHarness(bool touch = false);
    ~ButtonHarness();
    ButtonHarness(const ButtonHarness&) = delete;
    ButtonHarness& operator=(const ButtonHarness&) = delete;

    // "<scene>" + root clips + "<variables>" + variables + "</variables></scene>",
    // loaded through the controller and attached to the manager.
    void Load(const std::string& rootClips, const std::string& variables);

    // Injected through the window as the platform delivers it; mouse buttons
    // 1 left, 2 middle, 3 right.
    void MoveTo(int x, int y);
    void Press(int x, int y, int mouseButton = 1);
    void Release(int x, int y, int mouseButton = 1);
    void Click(int x, int y);

    // Signals raised since the last call, as "click:OkButton".
    std::vector<std::string> TakeSignals();
    Vela::TButtonController::ButtonPtr Button(const std::string& name) const;
    Vela::VelaVector2 WorldPositionOf(const std::string& name) const;

    InstalledPixelServices services;
    MountedScratchFolder folder;
    std::unique_ptr<WidgetServices> widgets;
    std::shared_ptr<SoundLogApplication> app;
    std::shared_ptr<Vela::WidgetManager> manager;
    std::shared_ptr<Vela::Widget> owner;
    std::shared_ptr<Vela::TButtonController> controller;
    std::vector<std::string> signals;
};

} // namespace TestSupport
