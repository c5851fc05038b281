/*
 * Checks how the logger builds its call-site prefix, picks the outputs for a message and avoids
 * building text that no output wants. Outputs sit in one process-wide list, so the tests that
 * register any clear the list first and again at their end. Recording outputs show what arrived,
 * and the console output is checked through captured standard output.
 */
#include "QtPrinters.h"
#include "RecordingLogOutput.h"

#include <ClaimKit/core/Logger.h>

#include <gtest/gtest.h>

using namespace ck;

TEST(Logger, PrefixNamesTheCallSite)
{
    EXPECT_EQ(Logger::prefix("/src/ClaimKit/core/TaskManager.cpp", "resume()", 12), "([TaskManager.cpp resume()] line: 12)");
    EXPECT_EQ(Logger::prefix("Plain.swift", "f", 0), "([Plain.swift f] line: 0)");
    // A trailing slash does not leave the name empty: the last non-empty part, "Folder", is used.
    // The line number is printed as given, even when negative.
    EXPECT_EQ(Logger::prefix("/a/b/Folder/", "f", -4), "([Folder f] line: -4)");
}

TEST(Logger, OutputsByIdentifierAndConsoleFormat)
{
    Logger::removeAllOutputsForTesting();
    CK_LOG_ERROR("nobody listens"); // no output: no effect

    auto first = std::make_shared<RecordingLogOutput>(QStringLiteral("Console Logger"));
    auto second = std::make_shared<RecordingLogOutput>(QStringLiteral("Console Logger"));
    auto other = std::make_shared<RecordingLogOutput>(QStringLiteral("Annen"));
    Logger::addOutput(first);
    // Has the same identifier as the first output, so it is not added: three calls leave two
    // outputs, and the earlier one stays.
    Logger::addOutput(second);
    Logger::addOutput(other);
    ASSERT_EQ(Logger::outputs().size(), 2u);
    EXPECT_EQ(Logger::outputs().front(), first);

    // Without an identifier the message goes to every output; with one, as below, only to the
    // output of that name.
    Logger::debug("til alle", "/x/File.cpp", "f()", 7);
    Logger::warn("bare annen", "/x/File.cpp", "f()", 8, QStringLiteral("Annen"));
    // An identifier that no output has drops the message; it does not fall back to all outputs.
    Logger::error("ingen", "/x/File.cpp", "f()", 9, QStringLiteral("Finnes ikke"));
    EXPECT_EQ(first->messages(), QStringList{"til alle"});
    EXPECT_EQ(other->messages(), (QStringList{"til alle", "bare annen"}));
    EXPECT_EQ(first->lines().front().prefix, "([File.cpp f()] line: 7)");

    EXPECT_EQ(ConsoleLoggerOutput::line("([F.cpp f()] line: 1)", "", LogLevel::Error), "([F.cpp f()] line: 1) ERROR: ");
    Logger::removeAllOutputsForTesting();
}

TEST(Logger, ConsolePrintsOnlyErrorLines)
{
    ConsoleLoggerOutput console;
    EXPECT_EQ(console.identifier(), "Console Logger");
    testing::internal::CaptureStdout();
    console.log("([F.cpp f] line: 1)", "feil", LogLevel::Error);
    console.log("([F.cpp f] line: 2)", "debug", LogLevel::Debug);
    console.log("([F.cpp f] line: 3)", "advarsel", LogLevel::Warn);
    // The whole captured text is compared, so a single character from the Debug or Warn call would
    // fail this.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "([F.cpp f] line: 1) ERROR: feil\n");
}

TEST(Logger, LevelRawValues)
{
    EXPECT_EQ(logLevelFromRawValue("Info"), LogLevel::Info);
    // Raw values match by exact case; another spelling gives an empty optional, not a default
    // level.
    EXPECT_FALSE(logLevelFromRawValue("info"));
    EXPECT_FALSE(logLevelFromRawValue("ERROR"));
    EXPECT_EQ(rawValue(LogLevel::Warn), "Warn");
}

// The text of a line is built only when an output wants its level: with the console alone (errors
// only), a debug line costs nothing, however large what it would print.
TEST(Logger, TextIsBuiltOnlyForAnOutputThatWantsTheLevel)
{
    Logger::removeAllOutputsForTesting();
    Logger::addOutput(std::make_shared<ConsoleLoggerOutput>());
    int built = 0;
    auto text = [&built] {
        ++built;
        return QStringLiteral("svar");
    };
    CK_LOG_DEBUG(text());
    CK_LOG_WARN(text());
    CK_LOG_DEBUG_IN("f()", text());
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(Logger::wants(LogLevel::Debug));
    EXPECT_TRUE(Logger::wants(LogLevel::Error));

    auto recorder = std::make_shared<RecordingLogOutput>();
    Logger::addOutput(recorder);
    CK_LOG_DEBUG(text());
    // The count goes from 0 to 1: two outputs are registered, but the text is built once for the
    // call.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(recorder->messages(LogLevel::Debug), QStringList{"svar"});
    // With an identifier only that output is asked, so the recorder's interest in Debug does not
    // count here.
    EXPECT_FALSE(Logger::wants(LogLevel::Debug, QStringLiteral("Console Logger")));
    Logger::removeAllOutputsForTesting();
}
