// Game-screen bases: no layout through the menu base, the particle manager
// shared with the screen's scene, Escape gated by the menu manager, particle
// effects by resource id, and destruction without an application.
#include "Common/TGameBase.h"
#include "Common/TMenuInfo.h"
#include "Common/TMenuManager.h"
#include "Common/TMenuRegistry.h"
#include "Framework/Scene/Particles/kpeParticleManager.h"
#include "Framework/Scene/Scene.h"
#include "Framework/Widgets/WidgetManager.h"
#include "Support/GameScreenSupport.h"
#include "Support/ProbeWidget.h"
#include "Support/WidgetServices.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh registry that knows only the in-game menu, a menu manager over a stub
// host that starts with no screen (kIdNone), and a game screen built with no parent from the
// main-menu layout path. SetUp ends with ASSERT_TRUE, so a failed cast stops the test before any
// screen call.
class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto registry = std::make_shared<TMenuRegistry>();
        RegisterMenu(*registry, kMenuIdInGame, "ID_IN_GAME", "", 0, TMenuBase::Create);
        mMenus = TMenuManager::Create(mHost, TMenuManager::kIdNone, registry);
        // Create hands back a base pointer; dynamic_pointer_cast yields null unless the object
        // really is a TGameBase.
        mScreen = std::dynamic_pointer_cast<TGameBase>(TGameBase::Create(nullptr, "properties/menu/MenuMain.xml"));
        ASSERT_TRUE(mScreen);
        // The screen opens menus through this manager, so the key tests depend on it being set
        // here.
        mScreen->SetMenuManager(mMenus);
    }

    // Scans the whole stack and counts a match only when the in-game id is pushed as a dialog; the
    // same id pushed as a plain screen does not count.
    bool InGameMenuOpen() const
    {
        for (const auto& entry : mMenus->GetStack())
            if (entry.mId == kMenuIdInGame && entry.mIsDialog)
                return true;
        return false;
    }

    std::shared_ptr<TestSupport::StubMenuHost> mHost = std::make_shared<TestSupport::StubMenuHost>();
    std::shared_ptr<TMenuManager> mMenus;
    std::shared_ptr<TGameBase> mScreen;
};

TEST_F(GameScreenTest, EscapeOpensTheInGameMenuOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        bool escapeEnabled;
        int key;
        bool opens;
    };
    // Only the case named for Escape, with the Escape gate on and key 27, expects the menu; Escape
    // with the gate off and any other key must leave the stack alone.
    const Case cases[] = {
        {"EscapeAllowed", true, 27, true},
        {"EscapeOff", false, 27, false},
        {"OtherKey", true, 13, false},
        {"Space", true, 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Running SetUp again replaces the registry, manager and screen, so each case starts on an
        // empty stack instead of seeing the previous case's menu.
        SetUp();
        mMenus->SetEscapeKeyEnabled(c.escapeEnabled);
        mScreen->KeyDown(c.key);
        EXPECT_EQ(InGameMenuOpen(), c.opens);
    }
}

// An empty name after creating from a layout path shows that neither base loaded the layout. The
// particle manager appears only with OnInit, and the scene then holds the very same manager.
TEST_F(GameScreenTest, GameScreensLoadNoLayoutAndShareTheirParticleManager)
{
    EXPECT_EQ(mScreen->GetName(), "");
    const auto plain = TMenuGame::Create(nullptr, "properties/menu/MenuMain.xml");
    EXPECT_EQ(plain->GetName(), "");
    EXPECT_FALSE(mScreen->GetParticleManager());
    mScreen->OnInit();
    ASSERT_TRUE(mScreen->GetParticleManager());
    EXPECT_EQ(mScreen->GetScene()->GetParticleManager(), mScreen->GetParticleManager());
    EXPECT_FALSE(mScreen->GetScene()->GetRoot()) << "nothing was loaded";
}

// Logs its own draw and the particle overlay into a probe log.
class LoggingGameScreen : public TGameBase {
public:
    // Logs first and then defers to the base, so the base drawing still happens and the log shows
    // when each call runs.
    void Draw(Vela::Graphics& g) override
    {
        log->push_back("screen:draw");
        TGameBase::Draw(g);
    }
    void DrawOverlay(Vela::Graphics& g) override
    {
        log->push_back("screen:particles");
        TGameBase::DrawOverlay(g);
    }
    std::shared_ptr<TestSupport::ProbeLog> log;
};

// The expected log puts the screen's overlay after the button, a later sibling, so particles are
// drawn on top of every widget and not only of the screen.
TEST_F(GameScreenTest, ParticlesAreDrawnAboveWidgetsOverTheScreen)
{
    TestSupport::WidgetServices services;
    auto log = std::make_shared<TestSupport::ProbeLog>();
    auto screen = std::make_shared<LoggingGameScreen>();
    screen->log = log;
    // The screen is handed its own shared pointer; attaching it to the manager is what must create
    // the particle manager, with no direct OnInit call.
    screen->Init(screen, nullptr, std::string(), {});
    screen->Resize(0, 0, 1024, 768);
    Vela::WidgetManager manager{nullptr};
    manager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
    manager.AddChild(screen.get());
    const auto button = TestSupport::ProbeWidget::Make("button", log, 100, 100, 50, 20);
    manager.AddChild(button);
    ASSERT_TRUE(screen->GetParticleManager()) << "attaching runs the first-time set-up";
    manager.MarkAllDirty();
    // Clearing drops whatever attaching and set-up logged, so only the single DrawScreen pass is
    // compared.
    log->clear();
    manager.DrawScreen();
    EXPECT_EQ(*log, (TestSupport::ProbeLog{"screen:draw", "button:draw", "screen:particles"}));
    // The manager was given a raw pointer; the screen is detached while both still exist.
    manager.RemoveChild(screen.get());
}

TEST_F(GameScreenTest, UnknownParticleEffectsSpawnNothing)
{
    // Spawning before OnInit, when there is no particle manager yet, must be harmless.
    mScreen->SpawnParticle("PARTICLE_MISSING", 10.0f, 20.0f);
    mScreen->OnInit();
    // Unknown, dotted and empty names go through both the float pair and the vector overloads;
    // none may add a particle.
    for (const char* name : {"PARTICLE_MISSING", "_root.Nothing", ""}) {
        mScreen->SpawnParticle(name, 10.0f, 20.0f);
        mScreen->SpawnParticle(name, Vela::VelaVector2{1.0f, 2.0f});
    }
    EXPECT_EQ(mScreen->GetParticleManager()->GetCount(), 0);
}

// The fixture's pointer is the only owner, so the weak pointer expiring on reset shows that
// destruction with no application running neither fails nor keeps the screen alive.
TEST_F(GameScreenTest, DestroyingWithoutAnApplicationSavesNothing)
{
    mScreen->OnInit();
    std::weak_ptr<TGameBase> gone = mScreen;
    mScreen.reset();
    EXPECT_TRUE(gone.expired());
}

} // namespace
