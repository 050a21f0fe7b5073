// Timed commands: delays, durations with per-update callbacks, completion,
// removal (also from inside a callback) and commands added while updating.
#include "Scene/CommandManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Vela;

namespace {

// Each case is delay, duration, update step and the seconds the progress callback should get per
// Update. Trace of the first case: the first 0.5 step spends 0.25 on the delay and passes the
// other 0.25. The next step passes 0.5. The last passes the 0.25 left of the 1.0 duration. When
// the delay ends exactly on a step (second and third cases), the callback gets 0.0 for that step.
// A zero duration gets a single 0.0 call.
TEST(SceneCommandTest, DelayThenDurationReportsTheSecondsConsumed)
{
    struct Case {
        float delay, duration, step;
        std::vector<float> consumed;
    } cases[] = {
        {0.25f, 1.0f, 0.5f, {0.25f, 0.5f, 0.25f}},
        {1.0f, 0.0f, 0.5f, {0.0f}},
        {0.5f, 0.4f, 0.5f, {0.0f, 0.4f}},
        {0.0f, 0.0f, 0.1f, {0.0f}},
        {0.0f, 0.25f, 0.1f, {0.1f, 0.1f, 0.05f}},
    };
    for (const auto& c : cases) {
        TCommandManager manager;
        std::vector<float> consumed;
        manager.AddProgressCommand([&consumed](float seconds) { consumed.push_back(seconds); }, c.duration,
                                   c.delay);
        // Ten updates are the cap, so a command that never finishes fails the size check below
        // instead of looping forever.
        for (int i = 0; i < 10 && !manager.GetCommands().empty(); ++i)
            manager.Update(c.step);
        ASSERT_EQ(consumed.size(), c.consumed.size()) << c.delay << " " << c.duration;
        for (std::size_t i = 0; i < consumed.size(); ++i)
            EXPECT_NEAR(consumed[i], c.consumed[i], 1e-5f) << c.delay << " " << c.duration << " " << i;
        EXPECT_TRUE(manager.GetCommands().empty());
    }
}

TEST(SceneCommandTest, TickRunsFromTheEndOfTheDelayToTheEndOfTheDuration)
{
    TCommandManager manager;
    int ticks = 0;
    // The returned pointer outlives the command's stay in the manager, as the IsFinished check
    // below relies on.
    const auto command = manager.AddNamedCommand([&ticks] { ++ticks; }, 0.25f, 0.2f, "blink");
    EXPECT_EQ(command->GetName(), "blink");
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(command->IsFinished());
    manager.Update(0.1f);
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(manager.GetCommands().size(), 1u);
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(manager.GetCommands().empty());
    EXPECT_TRUE(command->IsFinished());
}

// A removal is only queued, so the command still ticks in the next Update before it is dropped.
// Removing it twice, or removing a command that was never added, does no harm.
TEST(SceneCommandTest, RemovalsApplyAfterTheNextUpdate)
{
    TCommandManager manager;
    int ticks = 0;
    const auto command = manager.AddCommand([&ticks] { ++ticks; }, 10.0f, 0.0f);
    manager.RemoveCommand(command);
    manager.RemoveCommand(command);
    manager.RemoveCommand(std::make_shared<TCommand>(TCommand::Tick(), 1.0f, 0.0f));
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(manager.GetCommands().empty());
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 1);
}

// Inside the first Update, the command added by the callback does not run yet, and the removed
// second command still runs once. In the next Update the added command runs and, with its zero
// duration, ends.
TEST(SceneCommandTest, CallbacksMayAddAndRemoveCommands)
{
    TCommandManager manager;
    std::vector<std::string> order;
    TCommandManager::CommandPtr second;
    manager.AddCommand(
        [&] {
            order.push_back("first");
            manager.AddCommand([&order] { order.push_back("added"); }, 0.0f, 0.0f);
            manager.RemoveCommand(second);
        },
        0.0f, 0.0f);
    second = manager.AddCommand([&order] { order.push_back("second"); }, 5.0f, 0.0f);
    manager.Update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    manager.Update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "added"}));
    EXPECT_TRUE(manager.GetCommands().empty());

    // A command that cancels everything, itself included.
    int ticks = 0;
    // RemoveAll is called from inside a callback, yet the other command still ticks in this same
    // Update, and then both are gone.
    manager.AddCommand([&manager] { manager.RemoveAll(); }, 5.0f, 0.0f);
    manager.AddCommand([&ticks] { ++ticks; }, 5.0f, 0.0f);
    manager.Update(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(manager.GetCommands().empty());
}

// The callback destroys the manager while it is inside Update. The test expects Update to return
// without running the later command.
TEST(SceneCommandTest, CallbackMayDestroyTheManager)
{
    auto manager = std::make_unique<TCommandManager>();
    int after = 0;
    manager->AddCommand([&manager] { manager.reset(); }, 1.0f, 0.0f);
    manager->AddCommand([&after] { ++after; }, 1.0f, 0.0f);
    manager->Update(0.1f);
    EXPECT_FALSE(manager);
    EXPECT_EQ(after, 0);
}

} // namespace
