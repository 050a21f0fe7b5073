// The whole shell started without a renderer word runs on Direct3D 9; a
// forced Direct3D renderer whose library is missing, or whose device cannot
// be made, falls back along the order (Direct3D 8, OpenGL, null) instead of
// running frames without a renderer.
#include "App/System.h"
#include "Platform/D3D/D3DDevice.h"
#include "Renderer/DirectX/D3D9Renderer.h"
#include "Renderer/DirectX8/D3D8Renderer.h"
#include "Renderer/OpenGl/GlWinRenderer.h"
#include "Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Renderer kinds the test can tell apart: None stands for a null renderer, and Other for any
// renderer that is none of the three checked classes.
enum class Ran { None, D3D9, D3D8, OpenGL, Other };

// Tries each renderer class in turn with dynamic_cast, so a subclass of one of them reports that
// class's kind.
Ran KindOf(Vela::Renderer* renderer)
{
    if (!renderer)
        return Ran::None;
    if (dynamic_cast<Vela::D3D9Renderer*>(renderer))
        return Ran::D3D9;
    if (dynamic_cast<Vela::D3D8Renderer*>(renderer))
        return Ran::D3D8;
    if (dynamic_cast<Vela::GlWinRenderer*>(renderer))
        return Ran::OpenGL;
    return Ran::Other;
}

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    // Whether the Direct3D 9 library counts as present for this run.
    bool d3d9;
    // When true, every device creation through the platform fake fails.
    bool deviceFails;
    Ran expected;
};

class DefaultRendererRun : public ::testing::TestWithParam<RunCase> {
protected:
    // Puts the platform fakes back to a present library and working devices, so a later case does
    // not inherit this case's failures.
    void TearDown() override
    {
        Platform::SetDeviceLibraryAvailable("d3d9.dll", true);
        Platform::SetDeviceCreationFails(false);
    }
};

TEST_P(DefaultRendererRun, RunsFramesOnTheChosenRenderer)
{
    const RunCase& c = GetParam();
    Platform::SetDeviceLibraryAvailable("d3d9.dll", c.d3d9);
    Platform::SetDeviceCreationFails(c.deviceFails);
    TestSupport::ShellHarness shell;
    Ran seen = Ran::None;
    shell.configure = [&seen](TestSupport::TestApplication& app) {
        app.onUpdate = [&seen](TestSupport::TestApplication& a, int frame) {
            // The renderer is read at frame 2, after start-up has installed it. From frame 5 on,
            // each update asks to quit.
            if (frame == 2)
                seen = KindOf(Vela::System::GetRendererShared().get());
            if (frame >= 5)
                a.RequestQuitNow();
        };
    };
    EXPECT_EQ(shell.Run(c.arguments), 0);
    ASSERT_TRUE(shell.app);
    // At least five frames prove that the read at frame 2 really happened.
    EXPECT_GE(shell.app->updateFrames, 5);
    EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DefaultRendererRun,
    ::testing::Values(RunCase{"NoWord", {}, true, false, Ran::D3D9},
                      RunCase{"Dx8Word", {"-dx8"}, true, false, Ran::D3D8},
                      RunCase{"Dx9WithoutItsLibrary", {"-dx9"}, false, false, Ran::D3D8},
                      RunCase{"NoDeviceAtAll", {}, true, true, Ran::OpenGL}),
    [](const ::testing::TestParamInfo<RunCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
