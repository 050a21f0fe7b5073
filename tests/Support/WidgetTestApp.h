// The application base with nothing to load, for tests of what the widget and
// input code asks of the application (activity, display-mode requests).
#pragma once

#include "App/VelaAppBase.h"

namespace TestSupport {

class WidgetTestApp : public Vela::VelaAppBase {
public:
    void LoadStringTables() override {}
    void LoadResourceManifests() override {}
    void ShowFirstScreen() override {}
    std::string GetGamesFolderName() override { return "games"; }
    void MakeWindowTitle(std::wstring&) override {}
    void GetAtlasTextureFolder(std::string&) override {}
    void GetAtlasFolder(std::string&) override {}
    void OnResourcesLoaded() override {}
    std::shared_ptr<Vela::Widget> CreateLoadingScreen(bool) override { return nullptr; }
    void GetStartupResourceGroups(NameList&, NameList&) override {}
    void GetPreloadResourceGroups(NameList&, NameList&) override {}
};

} // namespace TestSupport
