/*
 * Ends the network on the calling thread while a second thread keeps the time. The two share one
 * flag under a mutex: either the shutdown returns and sets it, and the watch thread leaves
 * quietly, or the limit passes and the watch thread reports and ends the process. The report's
 * text is built before either begins.
 */
#include "NetworkEnd.h"

#include <platform/net/NetworkShutdown.h>

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

namespace {

// What the run's result comes to, for a program that cannot end otherwise: the failed tests by
// name, as GoogleTest's summary names them.
std::string failedTests()
{
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    QStringList failed;
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *run.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(j);
            // Tests left out by a filter are skipped. Two failures give "2 tests failed: A.x,
            // B.y".
            if (test.should_run() && test.result()->Failed())
                failed.append(QString::fromUtf8(suite.name()) + QLatin1Char('.') + QString::fromUtf8(test.name()));
        }
    }
    QString text = failed.isEmpty() ? QStringLiteral("no test failed")
                                    : QStringLiteral("%1 failed: %2")
                                          .arg(failed.size() == 1 ? QStringLiteral("1 test") : QStringLiteral("%1 tests").arg(failed.size()),
                                               failed.join(QStringLiteral(", ")));
    if (run.ad_hoc_test_result().Failed())
        text += QStringLiteral(", and a check outside the tests failed");
    return text.toStdString();
}

} // namespace

void shutDownNetworkOrFail()
{
    const std::string name = QCoreApplication::applicationName().toStdString();
    // Taken before the watch thread starts, which then only reads finished strings and leaves
    // GoogleTest's state alone.
    const std::string failed = failedTests();
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        // The predicate covers a shutdown that ends before this wait begins, and wake-ups without
        // a cause.
        if (changed.wait_for(lock, std::chrono::seconds(kNetworkEndLimitSeconds), [&] { return ended; }))
            return;
        std::fprintf(stderr, "%s: the network did not end within %d s after the tests; %s\n", name.c_str(),
                     kNetworkEndLimitSeconds, failed.c_str());
        // std::_Exit() runs no exit handlers or static destructors, which could hang on the stuck
        // thread, and need not flush streams; so they are flushed first.
        std::fflush(nullptr);
        std::_Exit(1);
    });
    platform::shutDownNetwork();
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    changed.notify_all();
    // Returns only when the shutdown was in time; otherwise the process has ended.
    watch.join();
}

} // namespace testsupport
