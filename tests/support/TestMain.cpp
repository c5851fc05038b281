#include "TestMain.h"

#include "LateTrafficCheck.h"
#include "NetworkEnd.h"

#include <platform/core/DevelopmentOverrides.h>

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

// A program that ran no test says nothing, yet GoogleTest calls it a success: a file whose tests
// dropped out of the build (behind an #ifdef, out of the source list), or a test renamed away from
// the filter a run names it by (GTEST_FILTER, --gtest_filter, an exclusion as much as a choice),
// would pass unseen. So a run of no test fails, whatever its filter, unless the run says that none
// is expected (SVK_NO_TEST_EXPECTED=1). A share of a split program counts its own tests: GoogleTest
// deals the tests to the shares in turn, so a share is empty only when the program has fewer tests
// than shares, which means it lost tests or its share count is stale (cmake/Svk.cmake); either
// wants a look. A death test's child runs the one test it was started for and never gets here.
int refuseEmptyRun()
{
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    if (run.test_to_run_count() > 0 || GTEST_FLAG_GET(list_tests) || qgetenv("SVK_NO_TEST_EXPECTED") == "1")
        return 0;
    const QByteArray shards = qgetenv("GTEST_TOTAL_SHARDS");
    if (shards.isEmpty())
        std::fprintf(stderr, "%s ran no test (filter \"%s\", %d tests in the program, %d of them disabled)\n",
                     qPrintable(QCoreApplication::applicationName()), GTEST_FLAG_GET(filter).c_str(), run.total_test_count(),
                     run.disabled_test_count());
    else
        std::fprintf(stderr, "%s ran no test: its share %s of %s is empty (filter \"%s\", %d tests in the program)\n",
                     qPrintable(QCoreApplication::applicationName()), qgetenv("GTEST_SHARD_INDEX").constData(),
                     shards.constData(), GTEST_FLAG_GET(filter).c_str(), run.total_test_count());
    return 1;
}

} // namespace

int runTests(int &argc, char **argv)
{
    // A share of a program's tests (CTest runs a slow program as several, cmake/Svk.cmake) runs
    // beside the other shares: under a name of its own it keeps its own keychain items, settings,
    // stores and caches, as another program would.
    const QByteArray shard = qgetenv("GTEST_SHARD_INDEX");
    if (!shard.isEmpty() && qEnvironmentVariableIsSet("GTEST_TOTAL_SHARDS"))
        QCoreApplication::setApplicationName(QCoreApplication::applicationName() + QStringLiteral("-shard")
                                             + QString::fromLatin1(shard));
    // Tests run as a development build does: they point hosts at the sandbox.
    platform::DevelopmentOverrides::setEnabled(true);
    // A death test's child (the program started again to run one death statement, named by a flag
    // that GoogleTest's start takes away) ends by design: it dumps no core, which would land in the
    // build folder over a real crash's, or be taken for one.
    if (std::any_of(argv, argv + argc, [](const char *argument) {
            return std::strncmp(argument, "--gtest_internal_run_death_test=", 32) == 0;
        })) {
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = 0;
            setrlimit(RLIMIT_CORE, &core);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // After the result printer: a listener's test end runs before those added earlier, so what
    // the check finds is printed with the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LateTrafficCheck);
    // The program's fixtures and helper programs are named relative to its build folder
    // (svk_test_paths in cmake/Svk.cmake), where CTest runs it; run by hand from elsewhere, it
    // moves there. After GoogleTest's start: a death test's child goes back to the folder the
    // program was started in to start it again.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const int result = RUN_ALL_TESTS();
    // The network ends as the app's does, while the application object and the queues that take
    // the last completions are still there, not among the static destructors; one that does not
    // end fails the program at once, naming the failed tests.
    shutDownNetworkOrFail();
    return result != 0 ? result : refuseEmptyRun();
}

} // namespace testsupport
