// The pause menu over a running game: its mute lasts exactly as long as the
// menu, retry is offered only by a level and restarts it, resume and the
// layout's other buttons are navigation, Escape acts only behind the switch.
#include "Engine/Menus/TMenuInGame.h"
#include "Support/FakeGame.h"
#include "Support/MenuScreenBed.h"
#include "Widgets/TButton.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const char kPauseLayout[] = "<scene><root><clip name='Panel'/></root><variables>"
                            "<struct name='ResumeButton' text='#Resume' dialog='ID_BACK'/>"
                            "<struct name='RetryButton' text='#Retry'/>"
                            "<struct name='MainMenuButton' text='#Main' next='ID_MAIN'/>"
                            "</variables></scene>";
const char kPauseFallbackLayout[] = "<scene><root><clip name='Panel'/></root></scene>";

// A level or the clinic; a restart prepares the level screen as the next
// screen, as the ward does, and notes what the application's next screen was.
class PausedGame : public FakeGame {
public:
    bool IsLevelGame() override { return level; }
    void RestartLevel() override
    {
        ++restarts;
        if (const auto owner = host.lock())
            owner->SetNextScreenId(levelScreenId);
    }

    bool level = true;
    int restarts = 0;
    int levelScreenId = -1;
    std::weak_ptr<TMenuHost> host;
};

class PauseMenu : public MenuScreenBed {
protected:
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        SetUpScreens({{kMenuIdInGame, kPauseLayout}}, kPauseFallbackLayout);
        game = std::make_shared<PausedGame>();
        game->host = bed.host;
        game->levelScreenId = kLevelScreenId;
        context->game = game;
        bed.host->nextScreenId = kLevelScreenId;
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ChangeMenu(kLevelScreenId);
        bed.Step();
        bed.host->nextScreenId = -1;
    }

    std::shared_ptr<TMenuInGame> Pause()
    {
        bed.manager->ShowDialog(kMenuIdInGame);
        bed.Step();
        return std::dynamic_pointer_cast<TMenuInGame>(Top());
    }

    std::shared_ptr<PausedGame> game;
};

TEST_F(PauseMenu, MuteLastsAsLongAsTheMenuAndAddsToOthers)
{
    for (const int earlier : {0, 2}) {
        SCOPED_TRACE(earlier);
        context->mutes = earlier;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(Pause());
            EXPECT_EQ(context->mutes, earlier + 1);
            Click(Top(), "ResumeButton");
            bed.Step();
            EXPECT_EQ(bed.Stack(), "0 " + std::to_string(kLevelScreenId));
            EXPECT_EQ(context->mutes, earlier);
        }
        // Cut away with the screen beneath it, the menu ends its mute all the same.
        ASSERT_TRUE(Pause());
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.Step();
        EXPECT_EQ(context->mutes, earlier);
        bed.manager->ChangeMenu(kLevelScreenId);
        bed.Step();
    }
}

TEST_F(PauseMenu, RetryIsOfferedOnlyByALevel)
{
    struct Offer {
        bool running;
        bool level;
        bool enabled;
    };
    const Offer cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    for (const Offer& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + std::to_string(c.level));
        game->level = c.level;
        context->game = c.running ? game : nullptr;
        const auto pause = Pause();
        ASSERT_TRUE(pause);
        EXPECT_EQ(pause->FindButton("RetryButton")->IsEnabled(), c.enabled);
        // A click that reaches the menu anyway restarts nothing without a level.
        if (!c.enabled) {
            pause->OnButtonClick(pause->FindButton("RetryButton"));
            bed.Step();
            EXPECT_EQ(game->restarts, 0);
            EXPECT_EQ(bed.Stack(), "0 " + std::to_string(kLevelScreenId) + " d4");
        }
        bed.manager->ShowDialog(TMenuManager::kIdBack);
        bed.Step();
    }
}

// Retry hands the restart to the level, which replaces its own screen; the
// pause menu changes no screen itself, or a second level screen would stack.
TEST_F(PauseMenu, RetryLeavesTheScreenChangeToTheLevel)
{
    auto pause = Pause();
    ASSERT_TRUE(pause);
    Click(pause, "RetryButton");
    pause.reset();
    bed.Step();
    EXPECT_EQ(game->restarts, 1);
    EXPECT_EQ(bed.Stack(), "0 " + std::to_string(kLevelScreenId) + " d4");
}

TEST_F(PauseMenu, EscapeClosesOnlyBehindTheSwitch)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        bed.manager->SetEscapeKeyEnabled(enabled);
        const auto pause = Pause();
        ASSERT_TRUE(pause);
        pause->OnKeyDown(27);
        bed.Step();
        const std::string level = "0 " + std::to_string(kLevelScreenId);
        EXPECT_EQ(bed.Stack(), enabled ? level : level + " d4");
        if (!enabled) {
            bed.manager->ShowDialog(TMenuManager::kIdBack);
            bed.Step();
        }
    }
}

} // namespace
