// The scene services of the running program: texts from the application in
// the services registry, images and fonts from its resource manager, and
// "nothing" while the registry lacks them.
#include "App/SystemSceneServices.h"
#include "Scene/RenderableString2.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "Support/TestApplication.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

class SceneServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = std::make_shared<TestSupport::TestSystem>();
        System::SetGlobal(system);
        InstallSystemSceneServices();
    }
    void TearDown() override
    {
        SetSceneServices(nullptr);
        system->mApp.reset();
        System::SetGlobal(nullptr);
    }

    std::shared_ptr<TestSupport::TestSystem> system;
};

TEST_F(SceneServicesTest, NothingWithoutTheServices)
{
    std::wstring text = L"kept";
    EXPECT_FALSE(GetSceneServices()->TryGetString("KEY", text));
    EXPECT_FALSE(SceneGetFont("FONT_DEFAULT"));
    EXPECT_FALSE(SceneGetImage("IMAGE_X"));
    // A text element's key then shows the key itself.
    EXPECT_EQ(TRenderableString2("KEY", nullptr).GetText(), L"KEY");
}

TEST_F(SceneServicesTest, TextsComeFromTheApplicationAndResourcesFromTheManager)
{
    auto app = TestSupport::TestApplication::Create();
    app->AddString("MENU_PLAY", L"Play");
    system->mApp = app;
    system->mResourceManager = std::make_shared<ResourceManagerService>(std::make_shared<ResourceManager>());
    std::wstring text;
    EXPECT_TRUE(SceneTryGetString("MENU_PLAY", text));
    EXPECT_EQ(text, L"Play");
    EXPECT_FALSE(SceneTryGetString("UNKNOWN", text));
    EXPECT_EQ(text, L"UNKNOWN");
    EXPECT_FALSE(SceneGetFont("FONT_NOT_DEFINED"));
}

} // namespace
