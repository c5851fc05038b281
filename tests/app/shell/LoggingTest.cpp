/*
 * Checks that log lines on standard output follow the loggingEnabled user default as it stands at
 * each call, and checks their exact text. The tests write that default through setLogging, then
 * compare what captured collects while a lambda logs. The default belongs to the whole process and
 * outlasts a test, so each test sets it before it logs.
 */
#include "app/shell/Logging.h"

#include <platform/defaults/UserDefaults.h>

#include <gtest/gtest.h>

using namespace svk;

namespace {

std::string captured(const std::function<void()> &log)
{
    testing::internal::CaptureStdout();
    log();
    return testing::internal::GetCapturedStdout();
}

// No value removes the key, so an absent setting is tested apart from a stored false.
void setLogging(std::optional<bool> enabled)
{
    auto &defaults = platform::UserDefaults::standard();
    if (enabled)
        defaults.setBool(*enabled, QStringLiteral("loggingEnabled"));
    else
        defaults.removeObjectForKey(QStringLiteral("loggingEnabled"));
}

// Its name is part of a line expected below, so renaming it means changing that text too.
void saveContext()
{
    logInfo(QStringLiteral("Saving context"));
}

} // namespace

TEST(Logging, SilentUnlessSwitchedOn)
{
    for (auto setting : {std::optional<bool>{}, std::optional<bool>{false}}) {
        setLogging(setting);
        EXPECT_EQ(captured([] {
                      logInfo(QStringLiteral("x"), "f()");
                      logError(QStringLiteral("x"), "f()");
                  }),
                  "");
    }
}

TEST(Logging, LinesWhenSwitchedOnAtRunTime)
{
    setLogging(false);
    EXPECT_EQ(captured([] { logInfo(QStringLiteral("x"), "f()"); }), "");
    setLogging(true);
    EXPECT_EQ(captured([] { logInfo(QStringLiteral("x"), "f()"); }), "f():\U0001F499 x\n");
    EXPECT_EQ(captured([] { logError(QStringLiteral("Ødelagt"), "parse"); }), "parse:\U0001F534\U0001F534\U0001F534 Ødelagt\n");
    EXPECT_EQ(captured([] { logInfo(QString(), "f()"); }), "f():\U0001F499 \n");
    // Without a function text the caller's name is used.
    EXPECT_EQ(captured([] { saveContext(); }), "saveContext():\U0001F499 Saving context\n");
    setLogging(std::nullopt);
}
