#include <platform/core/FatalError.h>

#include <gtest/gtest.h>

TEST(FatalErrorDeathTest, LogsTheTextAndAborts)
{
    EXPECT_DEATH(platform::fatalError(QStringLiteral("Unable to load the chat script")),
                 "Fatal error: Unable to load the chat script");
    EXPECT_EXIT(platform::fatalError(QStringLiteral("Databasen kunne ikke åpnes")),
                testing::KilledBySignal(SIGABRT), "Databasen kunne ikke åpnes");
}
