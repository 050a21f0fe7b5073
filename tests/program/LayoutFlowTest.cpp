// Every screen of the data pack fits, as the OpenGL program draws it: the
// real program on the built pack, driven by the "layouts-menus",
// "layouts-N" and "layouts-tips" scripts (LayoutScripts.cpp), measures every
// menu layout over the main menu (the profile list filled with the longest
// names of the widest letters and the widest counts), the clinic with its
// tips, its hearts and their count, captions with
// counts, tooltips and buy dialog, per ward every stage's briefing, ward and
// pause menu and one upgrade break's shop with its pop-ups, and the first
// stage's tips as a new player follows them. The counters are clicked one by
// one and floating points probed where they could leave the ward's face or
// cover something (over every room, at every desk place, at the laundry, at
// the screen's corners, over each pair of double rooms healed together). A
// screen that does not fit says "layout fault" and
// what: a button or text off its panel or the screen, a caption running over
// its button, two buttons, counters or HUD parts on each other, a text wider
// than its box or running past its row, a line or button off its tip's or
// pop-up's face, a clinic tooltip not centred over its button, a tip's panel
// over its arrows or over a character, an arrow drawn over a character or a
// label, an arrow's head off what its tip names, floating points under the
// HUD bar or over a label, a badge, a room's bubble, a patient waiting at
// the desk or the doctor resting beside it, the lines of a pair running into
// each other, the surgery room's sign under another picture, a count
// touching its picture, a bar or label of the ward's HUD drawn while the
// upgrade break hides the HUD, a waiting patient or her hearts
// on a sign or on the patient next in line, a queue marker off the counter it
// marks, a member of staff off the screen. Pictures of every screen measured:
//   build/dev/tests/program/corvelle_driver --pack build/dev/pack --script layouts-2
//       --screenshot <folder> -- -gl
// run with a scratch XDG_DATA_HOME and SDL_VIDEODRIVER=offscreen.
#include "ProgramRun.h"

#include "Support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

constexpr char kLayoutUserFolder[] = "Corvelle/Infirmary Scurry/";

struct LayoutCase {
    std::string mPart; // "menus", "tips" or a ward's number
    int mScreens;      // screens the script measures
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.mPart; }

std::string LayoutLines(const std::string& text, const std::string& marker)
{
    std::stringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line))
        if (line.find(marker) != std::string::npos)
            found += line + "\n";
    return found;
}

int LayoutCount(const std::string& text, const std::string& marker)
{
    int count = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
        ++count;
    return count;
}

class LayoutFlowTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    TestSupport::ScratchFolder mHome;
};

TEST_P(LayoutFlowTest, EveryScreenFitsAsOpenGlDrawsIt)
{
    TProgramRun run;
    run.mArguments = {CORVELLE_DRIVER, "--pack", CORVELLE_PACK_DIR, "--script", "layouts-" + GetParam().mPart,
                      "--name", "Nora", "--", "-gl"};
    run.mEnvironment = {{"XDG_DATA_HOME", mHome.Path().string()},
                        {"SDL_VIDEODRIVER", std::string("offscreen")},
                        {"SDL_AUDIODRIVER", std::string("dummy")},
                        {"XDG_RUNTIME_DIR", std::nullopt}};
    const TProgramRunResult result = run.Run();
    EXPECT_FALSE(result.mTimedOut) << result.mOutput;
    EXPECT_EQ(result.mSignal, 0) << result.mOutput;
    ASSERT_TRUE(result.mExited) << result.mOutput;
    EXPECT_EQ(result.mExitCode, 0) << result.mOutput;
    EXPECT_EQ(LayoutLines(result.mOutput, "layout fault"), "");
    EXPECT_EQ(LayoutCount(result.mOutput, "layout checked "), GetParam().mScreens)
        << LayoutLines(result.mOutput, "layout checked ");
    EXPECT_EQ(LayoutLines(mHome.Read(std::string(kLayoutUserFolder) + "log.txt"), "]:E:"), "");
}

// The menus: the main menu, the level map, thirteen dialogs, the clinic with
// each of its two tips and with the sofa and the painting bought, its buy
// dialog and a summary with each of two lines;
// a ward: the briefing, the ward and the pause menu of each of its stages and
// one shop; the tips: the fourteen the first stage shows.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutFlowTest,
                         ::testing::Values(LayoutCase{"menus", 21}, LayoutCase{"tips", 14}, LayoutCase{"0", 34},
                                           LayoutCase{"1", 34}, LayoutCase{"2", 34}, LayoutCase{"3", 34},
                                           LayoutCase{"4", 34}),
                         [](const ::testing::TestParamInfo<LayoutCase>& layout) {
                             if (layout.param.mPart == "menus")
                                 return std::string("Menus");
                             if (layout.param.mPart == "tips")
                                 return std::string("Tips");
                             return "Ward" + layout.param.mPart;
                         });

} // namespace
