#include <platform/core/FatalError.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>

TEST(FatalErrorDeathTest, LogsTheTextAndAborts)
{
    EXPECT_DEATH(platform::fatalError(QStringLiteral("Unable to load the chat script")),
                 "Fatal error: Unable to load the chat script");
    EXPECT_EXIT(platform::fatalError(QStringLiteral("Databasen kunne ikke åpnes")),
                testing::KilledBySignal(SIGABRT), "Databasen kunne ikke åpnes");
}

// A death test's child ends by design: with core dumps on, each would leave a file named "core" in
// the test's build folder, over a real crash's core or taken for one. Its child dumps none.
TEST(FatalErrorDeathTest, TheChildDumpsNoCoreWhenCoreDumpsAreOn)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
    if (before.rlim_max == 0)
        GTEST_SKIP() << "core dumps cannot be turned on here";
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_CORE, &limit); }
    } restore{before};
    // Turned on here, in the test's own process; the child runs the test again from its start up to
    // the death statement, and must keep what it started with.
    if (!testing::internal::InDeathTestChild()) {
        rlimit on = before;
        on.rlim_cur = before.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &on), 0);
    }
    EXPECT_EXIT(
        {
            rlimit child{};
            std::_Exit(getrlimit(RLIMIT_CORE, &child) == 0 && child.rlim_cur == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
