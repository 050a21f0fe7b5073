// The dialogs around a shift: the briefing and the summary are one passive
// class that keeps the shift's screen running beneath it (once a frame, as the
// widget tree does not while the dialog covers it), and the expert offer answers its opener before it closes.
#include "Engine/Menus/TMenuSummaryDialog.h"
#include "Engine/Menus/TMenuTryExpertModeDialog.h"
#include "Engine/TGameBase.h"
#include "Scene/Scene.h"
#include "Support/FakeGame.h"
#include "Support/MenuScreenBed.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const char kPanelLayout[] = "<scene><root><clip name='Panel'><text name='LevelStageText' sText=''/></clip></root>"
                            "<variables><struct name='ContinueButton' text='#Go'/>"
                            "<struct name='YesButton' text='#Yes'/><struct name='NoButton' text='#No'/>"
                            "</variables></scene>";

// A game screen that counts its updates.
class CountingScreen : public TGameBase {
public:
    static std::shared_ptr<CountingScreen> Make()
    {
        auto screen = std::make_shared<CountingScreen>();
        screen->Init(screen, nullptr, std::string(), {});
        return screen;
    }
    void UpdateF(float dt) override
    {
        ++updates;
        TGameBase::UpdateF(dt);
    }
    int updates = 0;
};

class ShiftPanels : public MenuScreenBed {
protected:
    void SetUp() override
    {
        ProfileStoreFixture::SetUp();
        SetUpScreens({}, kPanelLayout);
        screen = CountingScreen::Make();
        game = std::make_shared<FakeGame>();
        game->ownerScreen = screen;
        context->game = game;
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.Step();
    }

    std::shared_ptr<CountingScreen> screen;
    std::shared_ptr<FakeGame> game;
};

TEST_F(ShiftPanels, PanelRunsTheShiftScreenOnlyWhenTheTreeDoesNot)
{
    enum Place { kDetached, kCovered, kEnabledInTree };
    for (const int id : {kMenuIdBriefing, kMenuIdSummary}) {
        for (const Place place : {kDetached, kCovered, kEnabledInTree}) {
            SCOPED_TRACE(std::to_string(id) + " place " + std::to_string(place));
            if (place != kDetached) {
                bed.host->AddMenuScreen(screen);
                bed.Step();
            }
            bed.manager->ShowDialog(id);
            bed.Step();
            ASSERT_TRUE(std::dynamic_pointer_cast<TMenuSummaryDialog>(Top()));
            // The dialog covered the screen, which the tree then passes over.
            EXPECT_EQ(screen->IsDisabled(), place != kDetached);
            if (place == kEnabledInTree)
                screen->SetDisabled(false);
            screen->updates = 0;
            for (int frame = 0; frame < 3; ++frame)
                bed.Step();
            EXPECT_EQ(screen->updates, 3);
            bed.manager->ShowDialog(TMenuManager::kIdBack);
            bed.Step();
            if (place != kDetached) {
                bed.host->RemoveMenuScreen(screen.get());
                bed.Step();
            }
        }
    }
    // Between games the panel updates only itself.
    context->game = nullptr;
    bed.manager->ShowDialog(kMenuIdSummary);
    bed.Step();
    screen->updates = 0;
    bed.Step();
    EXPECT_EQ(screen->updates, 0);
}

// The shift fills a panel that is not attached yet through its attach
// callback, and finds the layout's clips and buttons once it runs.
TEST_F(ShiftPanels, PanelIsFilledOnceItsLayoutIsThere)
{
    bed.manager->ShowDialog(kMenuIdSummary);
    const auto panel = Top();
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->WasAddedToManager());
    bool filled = false;
    panel->SetAttachCallback([&] {
        filled = panel->GetScene()->GetClip("_root.Panel.LevelStageText") && panel->FindButton("ContinueButton");
    });
    bed.Step();
    EXPECT_TRUE(filled);
}

// The answer runs while the offer is still the top dialog; an answer that
// moves to another screen takes the offer with it, and the offer then closes
// nothing else.
TEST_F(ShiftPanels, ExpertOfferAnswersBeforeItCloses)
{
    struct Answer {
        const char* button;
        bool changesScreen;
        const char* stack;
    };
    const Answer cases[] = {
        {"YesButton", false, "0"},
        {"NoButton", false, "0"},
        {"YesButton", true, "0 7"},
        {"NoButton", true, "0 7"},
    };
    for (const Answer& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.changesScreen ? " moving on" : ""));
        bed.manager->ChangeMenu(kMenuIdMain);
        bed.manager->ShowDialog(kMenuIdTryExpertModeDialog);
        const auto offer = std::dynamic_pointer_cast<TMenuTryExpertModeDialog>(Top());
        ASSERT_TRUE(offer);
        bool wasTop = false;
        offer->SetCallback([&] {
            wasTop = Top() == offer;
            if (c.changesScreen)
                bed.manager->ChangeMenu(kMenuIdSelectLevel);
        });
        bed.Step();
        Click(offer, c.button);
        bed.Step();
        EXPECT_TRUE(wasTop);
        EXPECT_EQ(bed.Stack(), c.stack);
    }
}

} // namespace
