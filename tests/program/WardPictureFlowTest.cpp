// Each ward mid-shift drawn by OpenGL against its stored picture: the real
// program on the built pack, started by the driver with a "wardpicture-N"
// script (WardPictureScripts.cpp) from a fixed seed on the virtual clock,
// opens the ward's stage from the level map and lets the scripted player
// work for forty seconds: rooms, patients in bed and cheering, request
// bubbles, numbered action markers, the nurse with her cart, what the ward
// brings (the elevator, the double rooms and the surgery, the departments'
// panels and the mop, the visitors and the dog) and the HUD. The references in
// tests/data/program/WardMidShiftNN.png are made by the same script with
// --screenshot, e.g.
//   build/dev/tests/program/corvelle_driver --pack build/dev/pack --script wardpicture-2
//       --screenshot tests/data/program/WardMidShift02.png -- -gl
// run with a scratch XDG_DATA_HOME and SDL_VIDEODRIVER=offscreen.
#include "ProgramMeasurements.h"
#include "ProgramRun.h"
#include "ScreenImage.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr char kWardPictureUserFolder[] = "Corvelle/Infirmary Scurry/";

struct WardPictureCase {
    int mWard;
};

void PrintTo(const WardPictureCase& picture, std::ostream* out) { *out << "Level_0" << picture.mWard; }

std::string WardPictureErrorLines(const std::string& log)
{
    std::stringstream lines(log);
    std::string line;
    std::string errors;
    while (std::getline(lines, line))
        if (line.find("]:E:") != std::string::npos)
            errors += line + "\n";
    return errors;
}

// What the driver said about the OpenGL renderer's live textures at that
// point of the run: "<count> bytes <bytes>", or empty when it said nothing.
std::string GlTextures(const std::string& output, const std::string& when)
{
    const std::string key = "gl-textures " + when + ": ";
    const std::size_t at = output.find(key);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size();
    return output.substr(from, output.find('\n', from) - from);
}

class WardPictureFlowTest : public ::testing::TestWithParam<WardPictureCase> {
protected:
    TestSupport::ScratchFolder mHome;
};

TEST_P(WardPictureFlowTest, OpenGlWardMidShiftShowsItsPicture)
{
    const int ward = GetParam().mWard;
    const std::string shot = (mHome.Path() / "Ward.png").string();
    TProgramRun run;
    run.mArguments = {CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR, "--script", "wardpicture-" + std::to_string(ward),
                      "--name", "Nora", "--screenshot", shot, "--", "-gl"};
    run.mEnvironment = {{"XDG_DATA_HOME", mHome.Path().string()},
                        {"SDL_VIDEODRIVER", std::string("offscreen")},
                        {"SDL_AUDIODRIVER", std::string("dummy")},
                        {"XDG_RUNTIME_DIR", std::nullopt}};
    const TProgramRunResult result = run.Run();
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_NE(result.mOutput.find("ward points: "), std::string::npos) << result.mOutput;
    ReportMeasurements("ward " + std::to_string(ward) + " mid-shift, OpenGL", result.mOutput);
    // The textures the device holds on the main menu, in the ward and back on
    // the main menu (measured, not asserted: the wards after the first keep
    // the art they share with it, whose records the first ward's group owns).
    const std::string before = GlTextures(result.mOutput, "on the main menu before the shift");
    const std::string during = GlTextures(result.mOutput, "mid-shift");
    const std::string after = GlTextures(result.mOutput, "on the main menu after the shift");
    EXPECT_NE(after, "") << result.mOutput;
    std::cout << "ward " << ward << " OpenGL textures (count bytes) on the main menu " << before << ", mid-shift "
              << during << ", back on the main menu " << after << "\n";
    TScreenImage actual;
    ASSERT_TRUE(actual.LoadPng(shot)) << result.mOutput;
    TScreenImage expected;
    const std::string reference =
        std::string(CORVELLE_TEST_DATA) + "/program/WardMidShift0" + std::to_string(ward) + ".png";
    ASSERT_TRUE(expected.LoadPng(reference)) << reference;
    const TImageDifference difference = CompareImages(actual, expected, 24);
    ASSERT_TRUE(difference.mSameSize) << actual.mWidth << "x" << actual.mHeight;
    EXPECT_LT(difference.DifferentFraction(), 0.02);
    EXPECT_EQ(WardPictureErrorLines(mHome.Read(std::string(kWardPictureUserFolder) + "log.txt")), "");
}

INSTANTIATE_TEST_SUITE_P(Wards, WardPictureFlowTest,
                         ::testing::Values(WardPictureCase{0}, WardPictureCase{1}, WardPictureCase{2},
                                           WardPictureCase{3}, WardPictureCase{4}),
                         [](const ::testing::TestParamInfo<WardPictureCase>& picture) {
                             return "Level0" + std::to_string(picture.param.mWard);
                         });

} // namespace
