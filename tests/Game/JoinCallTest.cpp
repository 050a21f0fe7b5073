// Joining two branches: the final function after both, in either order, and
// exactly once whatever the branches do.
#include "Game/JoinCall.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JoinCall, FinalRunsAfterBothBranchesInEitherOrder)
{
    // The same join is checked for both orders in which the branches can end.
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst);
        std::string trace;
        auto join = JoinCall::Create([&] { trace += "F"; });
        const auto first = join->WrapFirst([&] { trace += "1"; });
        const auto second = join->WrapSecond([&] { trace += "2"; });
        // Dropping the caller's pointer before any branch runs shows that the wrapped functions
        // alone keep the join alive until the final has run.
        join.reset();
        (firstEndsFirst ? first : second)();
        EXPECT_EQ(trace, firstEndsFirst ? "1" : "2") << "one branch alone does not end the join";
        (firstEndsFirst ? second : first)();
        EXPECT_EQ(trace, firstEndsFirst ? "12F" : "21F") << "the last branch's callback runs before the final";
    }
}

TEST(JoinCall, FinalRunsOnceWhenBranchesRepeatOrNest)
{
    int finals = 0;
    int firstCalls = 0;
    auto join = JoinCall::Create([&] { ++finals; });
    JoinCall::Function second;
    // The first branch's callback ends the second branch from inside itself, so the join must not
    // run the final twice while that call nests.
    const auto first = join->WrapFirst([&] {
        ++firstCalls;
        second(); // the other branch ends inside this callback
    });
    // The second branch is assigned after the first is wrapped. The first captures it by
    // reference, so it calls this assigned function.
    second = join->WrapSecond(nullptr);
    first();
    EXPECT_EQ(finals, 1);
    // Both branch functions are called again after the join has ended. Neither the final nor the
    // first callback runs again.
    first();
    second();
    EXPECT_EQ(finals, 1) << "a branch completes once";
    EXPECT_EQ(firstCalls, 1);
}

TEST(JoinCall, EmptyPartsAndOneBranch)
{
    // A null final and null branch callbacks are accepted. Running both branches then clears every
    // pending bit.
    auto silent = JoinCall::Create(nullptr);
    const auto a = silent->WrapFirst(nullptr);
    const auto b = silent->WrapSecond(nullptr);
    a();
    b();
    EXPECT_EQ(silent->GetPendingBits(), 0u);

    bool ended = false;
    auto single = JoinCall::Create([&] { ended = true; });
    // Only the second branch is wrapped here, so the join waits on that one alone and the final
    // follows it directly.
    const auto only = single->WrapSecond(nullptr);
    only();
    EXPECT_TRUE(ended) << "with one branch wrapped the final follows it";
}

TEST(JoinCall, LivesAsLongAsABranchFunction)
{
    std::weak_ptr<JoinCall> watch;
    JoinCall::Function branch;
    {
        auto join = JoinCall::Create(nullptr);
        watch = join;
        // The branch function outlives the scope that created the join and holds the only other
        // reference to it.
        branch = join->WrapFirst(nullptr);
    }
    EXPECT_FALSE(watch.expired());
    // Releasing the last branch function releases the join.
    branch = nullptr;
    EXPECT_TRUE(watch.expired());
}

} // namespace
