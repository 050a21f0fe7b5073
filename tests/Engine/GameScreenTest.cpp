// Game-screen bases: no layout through the menu base, the particle manager
// shared with the screen's scene, Escape gated by the menu manager, particle
// effects fired in their clips or spawned from clips and resource ids, and
// destruction without an application.
#include "Engine/TGameBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Engine/TMenuRegistry.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleManager.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/Scene.h"
#include "Support/GameScreenSupport.h"
#include "Support/ProbeWidget.h"
#include "Support/SceneTestSupport.h"
#include "Support/WidgetServices.h"
#include "Widgets/WidgetManager.h"

#include <gtest/gtest.h>

namespace {

// Each set-up registers only the in-game menu and builds a menu manager on a stub host with no
// starting menu. It then makes a parentless game screen tied to that manager.
class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto registry = std::make_shared<TMenuRegistry>();
        RegisterMenu(*registry, kMenuIdInGame, "ID_IN_GAME", "", 0, TMenuBase::Create);
        mMenus = TMenuManager::Create(mHost, TMenuManager::kIdNone, registry);
        // A layout path is given, yet the later name check shows nothing is loaded from it.
        mScreen = std::dynamic_pointer_cast<TGameBase>(TGameBase::Create(nullptr, "properties/menu/MenuMain.xml"));
        ASSERT_TRUE(mScreen);
        mScreen->SetMenuManager(mMenus);
    }

    // True only for an in-game entry marked as a dialog; a plain in-game entry does not count.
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
    const Case cases[] = {
        {"EscapeAllowed", true, 27, true},
        {"EscapeOff", false, 27, false},
        {"OtherKey", true, 13, false},
        {"Space", true, 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again so each case starts with a fresh manager and screen, with no menu left
        // from the case before.
        SetUp();
        mMenus->SetEscapeKeyEnabled(c.escapeEnabled);
        // Keys are ASCII codes: 27 Escape, 13 Enter, 32 Space. Only Escape, with the manager's
        // Escape switch on, opens the menu.
        mScreen->KeyDown(c.key);
        EXPECT_EQ(InGameMenuOpen(), c.opens);
    }
}

TEST_F(GameScreenTest, GameScreensLoadNoLayoutAndShareTheirParticleManager)
{
    EXPECT_EQ(mScreen->GetName(), "");
    const auto plain = TMenuGame::Create(nullptr, "properties/menu/MenuMain.xml");
    EXPECT_EQ(plain->GetName(), "");
    // The particle manager exists only after OnInit, and the screen's scene is given that same
    // manager.
    EXPECT_FALSE(mScreen->GetParticleManager());
    mScreen->OnInit();
    ASSERT_TRUE(mScreen->GetParticleManager());
    EXPECT_EQ(mScreen->GetScene()->GetParticleManager(), mScreen->GetParticleManager());
    EXPECT_FALSE(mScreen->GetScene()->GetRoot()) << "nothing was loaded";
}

// Logs its own draw and the particle overlay into a probe log.
class LoggingGameScreen : public TGameBase {
public:
    // Logs before the base draws, so the entry marks the start of the screen's own drawing.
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

TEST_F(GameScreenTest, ParticlesAreDrawnAboveWidgetsOverTheScreen)
{
    TestSupport::WidgetServices services;
    auto log = std::make_shared<TestSupport::ProbeLog>();
    auto screen = std::make_shared<LoggingGameScreen>();
    screen->log = log;
    // Init takes the screen's own shared pointer, no parent and an empty layout name.
    screen->Init(screen, nullptr, std::string(), {});
    screen->Resize(0, 0, 1024, 768);
    Vela::WidgetManager manager{nullptr};
    // Screen area and view are both 1024 by 768, matching the screen's size, so the button at
    // 100,100 lies inside it.
    manager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
    manager.AddChild(screen.get());
    const auto button = TestSupport::ProbeWidget::Make("button", log, 100, 100, 50, 20);
    manager.AddChild(button);
    ASSERT_TRUE(screen->GetParticleManager()) << "attaching runs the first-time set-up";
    // Marking everything dirty and then clearing the log means only the one full redraw below is
    // recorded.
    manager.MarkAllDirty();
    log->clear();
    manager.DrawScreen();
    // The particle overlay comes after the button, a child added later, so particles are drawn
    // over the widgets.
    EXPECT_EQ(*log, (TestSupport::ProbeLog{"screen:draw", "button:draw", "screen:particles"}));
    // The screen was added by raw pointer and is taken out of the manager before the test ends.
    manager.RemoveChild(screen.get());
}

TEST_F(GameScreenTest, UnknownParticleEffectsSpawnNothing)
{
    // Before OnInit there is no particle manager, and the spawn does nothing.
    mScreen->SpawnParticle("PARTICLE_MISSING", 10.0f, 20.0f);
    mScreen->OnInit();
    // Unknown effect ids, a path to a missing clip and the empty name are tried through both the
    // x,y and the vector overloads.
    for (const char* name : {"PARTICLE_MISSING", "_root.Nothing", ""}) {
        mScreen->SpawnParticle(name, 10.0f, 20.0f);
        mScreen->SpawnParticle(name, Vela::VelaVector2{1.0f, 2.0f});
    }
    EXPECT_EQ(mScreen->GetParticleManager()->GetCount(), 0);
}

// A screen whose scene holds emitters: "_root.Room.Spark" (scale 2), a root
// clip named "_library" holding "Fx" (scale 4) and the library's "Fx" (scale 3).
class GameScreenParticleTest : public GameScreenTest {
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        // This effect emits for 0.1 s with particles living 0.2 s, so a one-second update leaves
        // it finished.
        mServices->AddParticle("PARTICLE_BURST", "nEmission = 30\nfLifetime = 0.1\nfParticleLifeMin = 0.2\n"
                                                 "fParticleLifeMax = 0.2\nfSizeStart = 1\nfSizeEnd = 1\n");
        mScreen->OnInit();
        const std::string text = "<scene><library><particle name='Fx' Path='PARTICLE_BURST' scale='3'/></library>"
                                 "<root><clip name='Room'><particle name='Spark' Path='PARTICLE_BURST' scale='2'/>"
                                 "</clip><clip name='_library'><particle name='Fx' Path='PARTICLE_BURST' scale='4'/>"
                                 "</clip><clip name='Plain'/></root></scene>";
        // Loaded after OnInit has given the scene its particle manager.
        ASSERT_TRUE(mScreen->GetScene()->LoadFromMemory({text.begin(), text.end()}, "screen.xml"));
    }

    std::shared_ptr<KPE::kpeParticleSystem> SystemAt(const std::string& path) const
    {
        // Null when the path names no particle clip.
        const auto controller = mScreen->GetScene()->GetParticle(path);
        return controller ? controller->GetSystem() : nullptr;
    }

    TestSupport::InstalledSceneServices mServices;
};

// As a spawn looks an effect up: a full scene path, else a path below the
// root (the ward fires one effect by its bare name); never the library by a
// bare name.
TEST_F(GameScreenParticleTest, FireRestartsTheEmitterOfTheClipAtAFullPathOrBelowTheRoot)
{
    struct Case {
        const char* name;
        bool fires;
    };
    const Case cases[] = {
        {"_root.Room.Spark", true}, {"Room.Spark", true}, {"_root.Plain", false}, {"Plain", false},
        {"_root.Missing", false},   {"Spark", false},     {"", false},
    };
    const auto spark = SystemAt("_root.Room.Spark");
    ASSERT_TRUE(spark);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One second runs the emitter out, so each case starts from a finished Spark. A restart
        // then shows as not finished.
        mScreen->GetScene()->Update(1.0f);
        ASSERT_TRUE(spark->IsFinished());
        mScreen->FireParticle(c.name);
        EXPECT_EQ(!spark->IsFinished(), c.fires);
    }
    // The overload with a null scene fires nothing, even for a full path that exists.
    mScreen->FireParticle(nullptr, "_root.Room.Spark");
    EXPECT_TRUE(spark->IsFinished()) << "no scene, nothing to fire";
}

TEST_F(GameScreenParticleTest, SpawnTakesACopyOfAClipsEmitterFullPathFirst)
{
    struct Case {
        const char* name;
        const char* clip;
        float scale;
    };
    // "_library.Fx" reaches the library's Fx at scale 3, while "_root._library.Fx" reaches the
    // root clip named "_library" at scale 4. "Room.Spark" falls back to the path below the root.
    const Case cases[] = {
        {"_root.Room.Spark", "_root.Room.Spark", 2.0f},
        {"Room.Spark", "_root.Room.Spark", 2.0f},
        {"_library.Fx", "_library.Fx", 3.0f},
        {"_root._library.Fx", "_root._library.Fx", 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto manager = mScreen->GetParticleManager();
        // KillAll empties the manager, so the count after one spawn is exactly 1.
        manager->KillAll();
        mScreen->SpawnParticle(c.name, Vela::VelaVector2{70.0f, 80.0f});
        ASSERT_EQ(manager->GetCount(), 1);
        const auto spawned = manager->GetSystem(0);
        EXPECT_NE(spawned, SystemAt(c.clip)) << "the clip keeps its own emitter";
        EXPECT_EQ(spawned->GetScale(), c.scale);
        EXPECT_FALSE(spawned->IsFinished());
        // The copy is placed at the spawn point, 70,80.
        EXPECT_EQ(spawned->GetTransform().GetTranslation().x, 70.0f);
        EXPECT_EQ(spawned->GetTransform().GetTranslation().y, 80.0f);
    }
    // These two spawns join the one effect left from the last case, giving 3; indexes 1 and 2 are
    // the new ones.
    mScreen->SpawnParticle(mScreen->GetScene(), "_library.Fx", 1.0f, 2.0f);
    mScreen->SpawnParticle(mScreen->GetScene(), "_library.Fx", 1.0f, 2.0f);
    ASSERT_EQ(mScreen->GetParticleManager()->GetCount(), 3);
    EXPECT_NE(mScreen->GetParticleManager()->GetSystem(1), mScreen->GetParticleManager()->GetSystem(2))
        << "every spawn is an effect of its own";
}

TEST_F(GameScreenTest, DestroyingWithoutAnApplicationSavesNothing)
{
    mScreen->OnInit();
    // The weak pointer expiring shows the fixture held the only owner, and the destructor ran with
    // no application present.
    std::weak_ptr<TGameBase> gone = mScreen;
    mScreen.reset();
    EXPECT_TRUE(gone.expired());
}

} // namespace
