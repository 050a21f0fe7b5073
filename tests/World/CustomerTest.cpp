// Customers: the wait countdown, the held gate for continuations, the chained
// steps, moving on from the desk, the trace line, and the patience meter with
// its particles and its moves between parents.
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Support/ScratchFolder.h"
#include "Support/WorldTestSupport.h"
#include "World/TCustomer.h"
#include "World/TPatience.h"
#include "World/TReception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ClipPtr = std::shared_ptr<Vela::Clip>;

// A meter of `icons` numbered children, each with an Icon; the second also has a HalfIcon.
std::string MeterXml(int icons)
{
    // For example, two icons give a Health clip at (5, -60) holding Heart1 with an Icon and Heart2
    // with an Icon and a HalfIcon.
    std::string xml = "<clip name=\"Health\" transx=\"5\" transy=\"-60\">";
    for (int i = 1; i <= icons; ++i) {
        xml += "<clip name=\"Heart" + std::to_string(i) + "\"><clip name=\"Icon\"/>";
        if (i == 2)
            xml += "<clip name=\"HalfIcon\"/>";
        xml += "</clip>";
    }
    return xml + "</clip>";
}

struct CustomerFixture {
    // Patient01 stands at (100, 200), carrying a four-heart meter and an idle clip. The Walk graph
    // has a Desk node and a Bench node, whose ids tie them to reception 0's slot 1 and its wait
    // point, with no edge between them. The customer is given a shared pointer to itself.
    CustomerFixture()
        : game(TestSupport::WorldGame::Make(TestSupport::WorldScene(
              "<clip name=\"Characters\"><clip name=\"Patient01\" transx=\"100\" transy=\"200\">" + MeterXml(4) +
              "<clip name=\"AnimIdle\"/></clip></clip><clip name=\"Room01\" transx=\"300\" transy=\"50\"/>"
              "<graph name=\"Walk\"><node name=\"Desk\" id=\"Reception00Slot01\" transx=\"10\" transy=\"20\"/>"
              "<node name=\"Bench\" id=\"Reception00Slot01Wait\" transx=\"30\" transy=\"40\"/></graph>")))
    {
        scene = game->screen->GetScene();
        customer = std::make_shared<TCustomer>();
        EXPECT_TRUE(customer->InitCustomer(customer, game, scene->GetClip("_root.Characters.Patient01"), nullptr));
    }
    ClipPtr Icon(int number) const
    {
        return scene->GetClip("_root.Characters.Patient01.Health.Heart" + std::to_string(number) + ".Icon");
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int i = 1; i <= 4; ++i)
            shown.push_back(Icon(i)->IsVisible());
        return shown;
    }

    std::shared_ptr<TestSupport::WorldGame> game;
    std::shared_ptr<Vela::Scene> scene;
    std::shared_ptr<TCustomer> customer;
};

TEST(Customer, StartsHiddenWithAFullMeter)
{
    CustomerFixture f;
    EXPECT_EQ(f.customer->GetState(), 0);
    EXPECT_FALSE(f.scene->GetClip("_root.Characters.Patient01.AnimIdle")->IsVisible());
    ASSERT_TRUE(f.customer->GetPatience());
    EXPECT_EQ(f.customer->GetPatience()->GetLevel(), 4);
    EXPECT_EQ(f.customer->GetPatience()->GetMaxLevel(), 4);
    EXPECT_FALSE(f.scene->GetClip("_root.Characters.Patient01.Health.Heart2.HalfIcon")->IsVisible());
}

TEST(Customer, WaitRunsItsFunctionWhenTheTimeIsUp)
{
    struct Case {
        float seconds;
        int updateOfCall;
    };
    // With 0.4-second updates, 1.0 is reached on update 3 (1.2), 0 on the first update, and 0.8
    // exactly on update 2. The function runs on the update where elapsed time reaches the wait.
    for (const Case& c : {Case{1.0f, 3}, Case{0.0f, 1}, Case{0.8f, 2}}) {
        SCOPED_TRACE(c.seconds);
        CustomerFixture f;
        int calledAt = 0;
        int update = 0;
        f.customer->Wait(c.seconds, [&] { calledAt = update; });
        for (update = 1; update <= 5; ++update)
            f.customer->Update(0.4f);
        EXPECT_EQ(calledAt, c.updateOfCall);
    }
    CustomerFixture chained;
    std::vector<std::string> log;
    // The inner wait starts counting on the next update. After 0.4 and 0.8 seconds it fires on
    // update 3.
    chained.customer->Wait(0.0f, [&] {
        log.push_back("first");
        chained.customer->Wait(0.5f, [&log] { log.push_back("second"); });
    });
    for (int i = 0; i < 3; ++i)
        chained.customer->Update(0.4f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(Customer, HeldContinuationsWaitForTheRelease)
{
    CustomerFixture f;
    std::vector<std::string> log;
    // While not held, a continuation runs at once.
    f.customer->RunWhenReleased([&log] { log.push_back("free"); });
    EXPECT_EQ(log, (std::vector<std::string>{"free"}));
    f.customer->SetHeld(true);
    f.customer->SetHeld(true);
    f.customer->RunWhenReleased([&log] { log.push_back("first"); });
    // Holding twice needs only one release. Each new continuation replaces the pending one.
    f.customer->RunWhenReleased([&log] { log.push_back("second"); });
    EXPECT_EQ(log.size(), 1u);
    f.customer->SetHeld(false);
    EXPECT_EQ(log, (std::vector<std::string>{"free", "second"})) << "only the last continuation survives";
    EXPECT_FALSE(f.customer->IsHeld());
    f.customer->SetHeld(false);
    EXPECT_EQ(log.size(), 2u) << "it runs once";

    // Held again while the continuation is released: it waits once more.
    f.customer->SetHeld(true);
    // The continuation holds the customer again and queues another. That one waits for the next
    // release instead of running inside this one.
    f.customer->RunWhenReleased([&] {
        log.push_back("step");
        f.customer->SetHeld(true);
        f.customer->RunWhenReleased([&log] { log.push_back("after"); });
    });
    f.customer->SetHeld(false);
    EXPECT_EQ(log.back(), "step");
    EXPECT_TRUE(f.customer->IsHeld());
    f.customer->SetHeld(false);
    EXPECT_EQ(log.back(), "after");
}

TEST(Customer, StepsChainTheirContinuations)
{
    CustomerFixture f;
    const auto graph = f.scene->GetGraphs().front();
    std::vector<std::string> log;
    // Placing sets the node and runs the continuation at once. Moving runs it when there is no
    // character or when the character is already at the target. Without an edge from Desk to
    // Bench, no path exists and the continuation is never called.
    f.customer->PlaceCharacterAt(f.customer, graph->FindNode("Desk"), [&log] { log.push_back("placed"); });
    EXPECT_EQ(f.customer->GetNode(), graph->FindNode("Desk"));
    f.customer->MoveCharacterTo(nullptr, graph->FindNode("Bench"), [&log] { log.push_back("nobody to move"); });
    f.customer->MoveCharacterTo(f.customer, graph->FindNode("Desk"), [&log] { log.push_back("already there"); });
    f.customer->MoveCharacterTo(f.customer, graph->FindNode("Bench"), [&log] { log.push_back("no path"); });
    // Empty functions are skipped; the non-empty ones still run, in order.
    TCustomer::CallAllThree([&log] { log.push_back("a"); }, {}, [&log] { log.push_back("c"); });
    TCustomer::CallBoth({}, [&log] { log.push_back("b"); });
    EXPECT_EQ(log, (std::vector<std::string>{"placed", "nobody to move", "already there", "a", "c", "b"}));
}

TEST(Customer, MovesOnFromItsPlaceToTheWaitNode)
{
    CustomerFixture f;
    // With no reception slot there is no wait point, so the node stays unset.
    f.customer->MoveToWaitPoint();
    EXPECT_FALSE(f.customer->GetNode()) << "without a place it stays where it is";
    const auto desk = TReception::Create(0, f.game);
    ASSERT_TRUE(desk);
    f.customer->SetReceptionSlot(desk->AssignSlot(f.customer));
    f.customer->MoveToWaitPoint();
    EXPECT_EQ(f.customer->GetNode()->mName, "Bench");
    // The Bench node lies at (30, 40), so the customer is placed at x 30.
    EXPECT_FLOAT_EQ(f.customer->GetClip()->GetWorldPosition().x, 30.0f);
    // Picking the customer from reception frees its slot.
    f.customer->PickFromReception(nullptr, {});
    EXPECT_TRUE(desk->HasFreeSlot());
}

TEST(Customer, TraceNamesTheCustomerAndCountsItsOwners)
{
    // Trace writes log.txt into the app data folder. It is pointed at a scratch folder until the
    // fixture is gone, so the "Destroyed" line lands there too.
    TestSupport::ScratchFolder folder;
    const std::wstring saved = Vela::GetAppDataFolder();
    Vela::SetAppDataFolder(folder.Path().wstring());
    {
        CustomerFixture f;
        const auto second = f.customer;
        const auto third = f.customer;
        f.customer->Trace(0, f.customer.get(), "Looking at %s", "the clock");
        f.customer->Trace(0, nullptr, "nobody");
    }
    Vela::SetAppDataFolder(saved);
    std::ifstream file(folder.Path() / "log.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The number in parentheses is 3 here, matching the fixture's pointer and the two copies. It
    // reads 0 once the customer is destroyed, and for a null customer.
    EXPECT_NE(text.find("Patient01( 3): Looking at the clock"), std::string::npos) << text;
    EXPECT_NE(text.find("): Created"), std::string::npos);
    EXPECT_NE(text.find("<unnamed>( 0): nobody"), std::string::npos);
    EXPECT_NE(text.find("Patient01( 0): Destroyed"), std::string::npos);
}

TEST(Patience, LevelsHideIconsFromTheLastAndFireParticles)
{
    CustomerFixture f;
    const auto meter = f.customer->GetPatience();
    const auto half = f.scene->GetClip("_root.Characters.Patient01.Health.Heart2.HalfIcon");
    // The half icon is shown by hand to prove that lowering the level hides it.
    half->Show(true);
    meter->SetLevel(2);
    EXPECT_EQ(meter->GetLevel(), 2);
    EXPECT_EQ(f.Shown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(half->IsVisible());
    // Particles fire for each lost heart, from the first lost to the last.
    EXPECT_EQ(f.game->screen->fired, (std::vector<std::string>{"_root.Characters.Patient01.Health.Heart3.Particle",
                                                               "_root.Characters.Patient01.Health.Heart4.Particle"}));
    for (const int ignored : {5, -1}) {
        // Levels outside 0..4 are ignored.
        meter->SetLevel(ignored);
        EXPECT_EQ(meter->GetLevel(), 2);
    }
    half->Show(true);
    meter->SetLevel(2);
    EXPECT_FALSE(half->IsVisible()) << "the same level still hides half icons";
    meter->SetLevel(4);
    EXPECT_EQ(f.Shown(), (std::vector<bool>{true, true, true, true}));
    meter->SetLevelQuietly(0);
    EXPECT_EQ(f.Shown(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(f.game->screen->fired.size(), 2u) << "raising and quiet levels fire nothing";
}

TEST(Patience, MovesBetweenParentsWithoutMovingOnScreen)
{
    CustomerFixture f;
    const auto meter = f.customer->GetPatience();
    // The meter sits at (100, 200) + (5, -60) = (105, 140) in the world. Reparenting keeps that
    // position.
    const auto home = meter->GetClip()->GetParent();
    const auto room = f.scene->GetClip("_root.Room01");
    meter->RestoreParent();
    // RestoreParent does nothing before any move.
    EXPECT_EQ(meter->GetClip()->GetParent(), home) << "a meter never moved stays with its customer";
    meter->Reparent(room);
    EXPECT_EQ(meter->GetClip()->GetParent(), room);
    EXPECT_FLOAT_EQ(meter->GetClip()->GetWorldPosition().x, 105.0f);
    EXPECT_FLOAT_EQ(meter->GetClip()->GetWorldPosition().y, 140.0f);
    meter->Reparent(f.scene->GetRoot());
    meter->RestoreParent();
    EXPECT_EQ(meter->GetClip()->GetParent(), home) << "the first home is remembered";
    EXPECT_FLOAT_EQ(meter->GetClip()->GetWorldPosition().y, 140.0f);
    // SetPosition places the meter in world coordinates.
    meter->SetPosition({7.0f, 8.0f});
    EXPECT_FLOAT_EQ(meter->GetClip()->GetWorldPosition().x, 7.0f);
    f.customer->LeaveReception();
    EXPECT_FALSE(meter->GetClip()->IsVisible());

    // A meter created without a clip accepts these calls and reports a maximum level of 0.
    const auto empty = TPatience::Create(nullptr, nullptr);
    empty->SetLevel(0);
    empty->Reparent(room);
    EXPECT_EQ(empty->GetMaxLevel(), 0);
}

} // namespace
