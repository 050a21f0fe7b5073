// Requests through their time line (delay, activation, ticks, service count-
// down, completion, rearm, finish, cancel) and the bubble of visual requests.
#include "World/TVisualRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every notification in order as "event" or "tick:<seconds>".
struct Recorder {
    std::vector<std::string> events;

    void Attach(const std::shared_ptr<TVisualRequest>& request)
    {
        // Each notification setter gets a lambda that checks it was passed a request and logs its
        // own name.
        const auto note = [this](const char* name) {
            return [this, name](const std::shared_ptr<TRequest>& r) {
                EXPECT_TRUE(r != nullptr);
                events.push_back(name);
            };
        };
        request->SetOnActivated(note("activated"));
        request->SetOnCompleted(note("completed"));
        request->SetOnRearmed(note("rearmed"));
        request->SetOnCancelled(note("cancelled"));
        request->SetOnFinished(note("finished"));
        request->SetOnShown(note("shown"));
        request->SetOnHidden(note("hidden"));
        request->SetOnTick([this](const std::shared_ptr<TRequest>&, float seconds) {
            // std::to_string gives "0.500000"; keeping three characters turns it into "0.5" or
            // "1.0".
            events.push_back("tick:" + std::to_string(seconds).substr(0, 3));
        });
    }
};

std::shared_ptr<TVisualRequest> MakeRequest(float delay)
{
    auto request = std::make_shared<TVisualRequest>();
    // Init gets the request itself as owner, null for the next three arguments, and the start
    // delay.
    EXPECT_TRUE(request->Init(request, nullptr, nullptr, nullptr, delay));
    return request;
}

TEST(Request, TimeLinesOfDelayAndSpeed)
{
    struct Case {
        const char* name;
        float delay;
        float speed;
        float serviceTime;
        int updates;
        // State after each update of 0.5 s, and the events of the whole run.
        std::vector<int> states;
        std::vector<std::string> events;
    };
    // In these cases, state 0 is delayed, 1 active and 2 satisfied. With a 2 s delay, the fourth
    // 0.5 s update reaches 2.0 s and activates, and the first tick comes only on the update after.
    // Doubled speed makes each 0.5 s count as 1.0 s, both for the delay and for the tick. The
    // activation update never ticks. The update that uses up a 1 s service time ticks first, then
    // completes.
    const Case cases[] = {
        {"NoDelayActivatesOnFirstUpdateWithoutTick", 0.0f, 1.0f, 0.0f, 2, {1, 1}, {"activated", "tick:0.5"}},
        {"DelayTwoSeconds", 2.0f, 1.0f, 0.0f, 5, {0, 0, 0, 1, 1}, {"activated", "tick:0.5"}},
        {"DoubleSpeed", 2.0f, 2.0f, 0.0f, 3, {0, 1, 1}, {"activated", "tick:1.0"}},
        {"ServiceTimeZeroNeverCompletes", 0.0f, 1.0f, 0.0f, 4, {1, 1, 1, 1},
         {"activated", "tick:0.5", "tick:0.5", "tick:0.5"}},
        {"ServiceTimeCompletesWhenItRunsOut", 0.0f, 1.0f, 1.0f, 4, {1, 1, 2, 2},
         {"activated", "tick:0.5", "tick:0.5", "completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = MakeRequest(c.delay);
        Recorder recorder;
        recorder.Attach(request);
        request->SetSpeed(c.speed);
        request->SetServiceTime(c.serviceTime);
        EXPECT_EQ(request->GetState(), c.delay > 0.0f ? 0 : 1);
        for (int i = 0; i < c.updates; ++i) {
            request->Update(0.5f);
            EXPECT_EQ(request->GetState(), c.states[static_cast<std::size_t>(i)]) << "after update " << i + 1;
        }
        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST(Request, ServiceTimeCountsServesAndRearms)
{
    const auto request = MakeRequest(0.0f);
    request->SetServiceTime(3.0f);
    // The activating update does not count down; the three 1 s updates use up the 3 s.
    request->Update(0.1f);
    for (int i = 0; i < 3; ++i)
        request->Update(1.0f);
    EXPECT_EQ(request->GetState(), 2);
    EXPECT_EQ(request->GetServeCount(), 1);
    EXPECT_EQ(request->GetServiceTimeLeft(), 0.0f) << "a satisfied request reports no time left";
    request->AddServiceTime(1.0f);
    // The 1 s addition raises the service time to 4 s, and the -5 s leaves it there.
    request->AddServiceTime(-5.0f);
    // Rearm returns a satisfied request to active with the whole service time left again.
    request->Rearm();
    EXPECT_EQ(request->GetState(), 1);
    EXPECT_FLOAT_EQ(request->GetServiceTime(), 4.0f);
    EXPECT_FLOAT_EQ(request->GetServiceTimeLeft(), 4.0f);
    // A negative service time is clamped to 0.
    request->SetServiceTime(-2.0f);
    EXPECT_EQ(request->GetServiceTime(), 0.0f);
}

TEST(Request, StateChangesAllowedOnlyFromTheirStates)
{
    struct Case {
        const char* name;
        float delay;
        std::vector<std::string> calls;
        int state;
        std::vector<std::string> events;
    };
    // Complete works only while active, and Rearm does nothing while active. Finish (state 3)
    // works even while delayed, and nothing after it has any effect. Cancel from satisfied gives
    // state 4, after which Finish does nothing.
    const Case cases[] = {
        {"CompleteWhileDelayed", 2.0f, {"complete"}, 0, {}},
        {"CompleteWhileActive", 0.0f, {"complete"}, 2, {"completed"}},
        {"RearmWhileActive", 0.0f, {"rearm"}, 1, {}},
        {"CancelAfterFinish", 0.0f, {"finish", "cancel"}, 3, {"finished"}},
        {"FinishWhileDelayed", 2.0f, {"finish", "complete", "rearm"}, 3, {"finished"}},
        {"CancelSatisfied", 0.0f, {"complete", "cancel", "finish"}, 4, {"completed", "cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = MakeRequest(c.delay);
        Recorder recorder;
        recorder.Attach(request);
        for (const std::string& call : c.calls) {
            if (call == "complete")
                request->Complete();
            else if (call == "rearm")
                request->Rearm();
            else if (call == "finish")
                request->Finish();
            else
                request->Cancel();
        }
        EXPECT_EQ(request->GetState(), c.state);
        EXPECT_EQ(recorder.events, c.events);
        // One more update; once the request is over, it must emit no tick or other event.
        request->Update(1.0f);
        if (request->IsOver()) {
            EXPECT_EQ(recorder.events, c.events) << "a request that is over hears nothing more";
        }
    }
}

TEST(Request, BubbleShowsOnActivationAndHidesAtTheEnd)
{
    struct Case {
        const char* name;
        bool showOnActivate;
        bool hideOnEnd;
        bool cancelInActivated;
        std::vector<std::string> events;
        bool visibleAtEnd;
    };
    // With hide-on-end, Finish hides the bubble before announcing finished. A request cancelled
    // inside its activation callback is never shown, and the later Finish does nothing.
    const Case cases[] = {
        {"ShowThenHideBeforeFinished", true, true, false, {"activated", "shown", "hidden", "finished"}, false},
        {"StaysVisibleWithoutHideOnEnd", true, false, false, {"activated", "shown", "finished"}, true},
        {"CancelledInItsActivationStaysHidden", true, true, true, {"activated", "cancelled"}, false},
        {"NoBubbleWithoutShowOnActivate", false, true, false, {"activated", "finished"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = MakeRequest(0.0f);
        Recorder recorder;
        recorder.Attach(request);
        request->SetShowOnActivate(c.showOnActivate);
        request->SetHideOnEnd(c.hideOnEnd);
        // Replaces the recorder's activation callback with one that also cancels.
        if (c.cancelInActivated)
            request->SetOnActivated([&recorder](const std::shared_ptr<TRequest>& r) {
                recorder.events.push_back("activated");
                r->Cancel();
            });
        request->Update(0.1f);
        request->Finish();
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(request->IsVisible(), c.visibleAtEnd);
    }
}

TEST(Request, ShowingTwiceAnnouncesOnce)
{
    const auto request = MakeRequest(0.0f);
    Recorder recorder;
    recorder.Attach(request);
    // The second SetVisible(true) changes nothing and announces nothing.
    request->SetVisible(true);
    request->SetVisible(true);
    request->SetVisible(false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"shown", "hidden"}));
}

TEST(Request, CallbacksOfAGoneRequestGetAnEmptyPointer)
{
    auto request = std::make_shared<TRequest>();
    {
        auto owner = std::make_shared<TRequest>();
        // The owner passed to Init is a different request and is destroyed right after.
        request->Init(owner, nullptr, nullptr, nullptr, 0.0f);
    }
    bool called = false;
    request->SetOnCompleted([&called](const std::shared_ptr<TRequest>& r) {
        called = true;
        // Callbacks are given the owner from Init, not the request they are set on, so once that
        // owner is gone they get a null pointer.
        EXPECT_EQ(r, nullptr);
    });
    request->Complete();
    EXPECT_TRUE(called);
}

} // namespace
