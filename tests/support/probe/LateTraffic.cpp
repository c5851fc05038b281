// Tests that leave requests under way, which the check at each test's end must name, and tests
// that wait for what they start. CTest runs each of the leaving ones with WaitsForWhatItStarts after
// it (late_traffic_names_* in CMakeLists.txt): the check fails the first, naming its requests, and
// passes the last. One leaves its request to a fixture that cancels it as it tears down, and one
// leaves work named to the check timed to go on after the check's wait.
#include "CheckedFixture.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/net/SessionTasksUnderWay.h>
#include <platform/net/UrlSession.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace platform;
using testsupport::SandboxProcess;

namespace latetrafficprobe {

// A sandbox for the suite, and the web host pointed at it; `Fixture` is the fixture's base.
template <typename Fixture>
class Probe : public Fixture {
protected:
    static void SetUpTestSuite()
    {
        sandbox = new SandboxProcess();
        silent = new QTcpServer();
        silent->listen(QHostAddress::LocalHost);
    }
    static void TearDownTestSuite()
    {
        delete silent;
        silent = nullptr;
        delete sandbox;
        sandbox = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sandbox->isRunning());
        ASSERT_TRUE(silent->isListening());
        auto &overrides = DevelopmentOverrides::shared();
        overrides.extraCaFile = SandboxProcess::caFile();
        overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox->port())};
    }

    static QUrl url(const QString &pathAndQuery) { return QUrl(QStringLiteral("https://www.solvarkin.test") + pathAndQuery); }
    // Lives as long as the program, as what a test leaves under way may outlive the test.
    static const std::shared_ptr<UrlSession> &session()
    {
        static const auto shared = UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration());
        return shared;
    }
    static bool arrived(const QString &path)
    {
        const QJsonArray requests = sandbox->arrivedRequests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const QJsonValue &entry) { return entry.toObject().value("path").toString() == path; });
    }

    static inline SandboxProcess *sandbox = nullptr;
    // Takes connections and never answers.
    static inline QTcpServer *silent = nullptr;
};

using LateTrafficProbe = Probe<::testing::Test>;

// Cancels what its test left as it tears down, as a fixture that owns a session does.
class CancellingFixtureProbe : public Probe<testsupport::CheckedFixture> {
protected:
    void tearDownAfterCheck() override { onTheMainQueue()->invalidateAndCancel(); }

    static const std::shared_ptr<UrlSession> &onTheMainQueue()
    {
        static const auto shared = UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration(),
                                                      DelegateQueue::mainQueue());
        return shared;
    }
};

// Registered first, so that it runs before WaitsForWhatItStarts.
TEST_F(CancellingFixtureProbe, LeavesARequestToAFixtureThatCancelsIt)
{
    onTheMainQueue()->dataTask(url(QStringLiteral("/net/slow?ms=1000&left=cancelled")), [](auto, auto, auto) {})->resume();
    ASSERT_TRUE(QTest::qWaitFor([] { return arrived(QStringLiteral("/net/slow")); }, 10000));
}

TEST_F(LateTrafficProbe, LeavesARequestUnwaited)
{
    session()->dataTask(url(QStringLiteral("/net/echo?left=unwaited")), [](auto, auto, auto) {})->resume();
}

TEST_F(LateTrafficProbe, LeavesASlowRequestOpen)
{
    session()->dataTask(url(QStringLiteral("/net/slow?ms=1000&left=slow")), [](auto, auto, auto) {})->resume();
    // It has reached the sandbox, which is still working on it.
    ASSERT_TRUE(QTest::qWaitFor([] { return arrived(QStringLiteral("/net/slow")); }, 10000));
}

TEST_F(LateTrafficProbe, LeavesARequestWhoseCompletionSendsAnother)
{
    // The silent server never answers: the session gives up on the request after a moment, after
    // the test's end, and its completion then sends the next request to the sandbox.
    UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = 0.3;
    static const auto givingUp = UrlSession::create(configuration);
    const QUrl silentUrl(QStringLiteral("http://127.0.0.1:%1/?left=silent").arg(silent->serverPort()));
    givingUp
        ->dataTask(silentUrl,
                   [](auto, auto, auto) {
                       session()->dataTask(url(QStringLiteral("/net/echo?step=follow-up")), [](auto, auto, auto) {})->resume();
                   })
        ->resume();
}

// Work of the program's own, named to the check: a try timed to go again long after the check's
// wait, as an owed removal's is after its back-off.
std::atomic_bool g_tryTimed{false};
[[maybe_unused]] const bool timedTryNamed = [] {
    testsupport::waitAtEachTestsEndFor(QStringLiteral("a try timed to go again (probe)"), [] { return g_tryTimed.load(); });
    return true;
}();

TEST_F(LateTrafficProbe, LeavesWorkTimedToGoAgain)
{
    g_tryTimed = true;
    MainQueue::after(60, [] { g_tryTimed = false; });
}

TEST_F(LateTrafficProbe, WaitsForWhatItStarts)
{
    const auto done = std::make_shared<std::atomic_bool>(false);
    session()->dataTask(url(QStringLiteral("/net/echo?waited=1")), [done](auto, auto, auto) { *done = true; })->resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 10000));
}

// The network thread, completing the task, stays inside its post of the completion to the main
// queue until the test has ended: the main thread runs the completion meanwhile, and the test has
// waited for all it started, though the task still counts until the post returns.
QSemaphore g_postMayReturn;
std::atomic_bool g_holdAfterPost{false};

void holdAfterThePost()
{
    if (g_holdAfterPost.exchange(false))
        (void)g_postMayReturn.tryAcquire(1, 10000);
}

TEST_F(LateTrafficProbe, WaitsWhileItsCompletionIsStillBeingPosted)
{
    static const auto onTheMainQueue = UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration(),
                                                          DelegateQueue::mainQueue());
    g_holdAfterPost = true;
    setAfterMainQueuePostForTesting(&holdAfterThePost);
    const auto done = std::make_shared<bool>(false);
    onTheMainQueue->dataTask(url(QStringLiteral("/net/echo?waited=posting")), [done](auto, auto, auto) { *done = true; })
        ->resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_holdAfterPost; }, 10000)) << "no post was held";
    // Let go on the main queue's next turn, once the check at the test's end has looked.
    MainQueue::async([] {
        setAfterMainQueuePostForTesting(nullptr);
        g_postMayReturn.release();
    });
}

} // namespace latetrafficprobe
