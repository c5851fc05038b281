#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <platform/analytics/EventQueue.h>
#include <platform/analytics/HttpAnalyticsSender.h>
#include <platform/analytics/TrackingCollector.h>
#include <platform/core/DevelopmentOverrides.h>
#include <platform/net/CookieStore.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform::analytics;
using testsupport::SandboxProcess;

namespace collectortest {

// The real sender, counting its attempts so that a test can wait for a failed one.
class CountingSender : public AnalyticsSender {
public:
    Outcome send(const QUrl &endpoint, const QByteArray &jsonBody) override
    {
        // The count rises only after the whole attempt is over, and only for Failed: a Rejected
        // outcome leaves it alone, so a wait on failures sees just the attempts that ended in
        // Failed.
        const Outcome outcome = m_sender.send(endpoint, jsonBody);
        if (outcome == Outcome::Failed)
            ++failures;
        return outcome;
    }
    // The wrapped sender does the transfer, so a cancel that stopped here would leave it running.
    void cancel() override { m_sender.cancel(); }
    // Atomic, so a test can poll it while send() runs on another thread.
    std::atomic<int> failures = 0;

private:
    HttpAnalyticsSender m_sender;
};

// The sandbox on a port of the test's choosing, so that a test can let it come up after the app
// has tried to reach it.
class SandboxOnPort {
public:
    explicit SandboxOnPort(int port)
        : m_port(port)
    {
        SandboxProcess::endWithThisProcess(m_process);
        m_process.start(qEnvironmentVariable("SVK_SANDBOX"),
                        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--cert-dir"),
                         SandboxProcess::caDir(), QStringLiteral("--cert-name"), QStringLiteral("server")});
        m_process.waitForStarted(10000);
        // A first full line of output is taken as the sign that the sandbox is up. The state check
        // ends the loop if the process exits or never started, as no line would come then.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(10000);
    }
    ~SandboxOnPort()
    {
        m_process.terminate();
        // The process gets 5 seconds to end by itself before it is killed. The wait after that
        // lets a killed process finish before its QProcess is destroyed.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QJsonArray requests() const
    {
        // Fetched anew on each call, so callers can poll it. A body that isn't a JSON array gives
        // an empty list.
        const auto result = testsupport::httpsFetch(QStringLiteral("https://127.0.0.1:%1/__sandbox/requests").arg(m_port),
                                                    SandboxProcess::caFile());
        return QJsonDocument::fromJson(result.body).array();
    }

private:
    int m_port;
    QProcess m_process;
};

// A port of 127.0.0.1 that refuses connections: bound, so that no other test can take it, but not
// listening. release() frees it for a sandbox.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The port is left at zero, which makes bind pick a free one; getsockname then tells
        // which. If either call fails, m_port stays 0, and the tests check for that before they go
        // on.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { release(); }
    int port() const { return m_port; }
    void release()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        // Makes a second release harmless: the destructor calls it again after a test has done so,
        // and by then the descriptor number could belong to another socket. The port number stays
        // readable.
        m_socket = -1;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The tracking requests that reached the collector route, in order of arrival.
QList<QUrlQuery> trackedRequests(const QJsonArray &log)
{
    // One POST carries several events, so the batches are flattened here: three POSTs of 2, 2 and
    // 1 events give a list of five.
    QList<QUrlQuery> tracked;
    for (const auto &entry : log) {
        const QJsonObject request = entry.toObject();
        if (request.value("path").toString() != QLatin1String("/matomo.php"))
            continue;
        const QByteArray body = QByteArray::fromBase64(request.value("bodyBase64").toString().toLatin1());
        // Each entry starts with a question mark, which mid(1) drops. With it, "?idsite=7&rec=1"
        // would give a first key named "?idsite", and a lookup of idsite would find nothing.
        for (const auto &query : QJsonDocument::fromJson(body).object().value("requests").toArray())
            tracked.append(QUrlQuery(query.toString().mid(1)));
    }
    return tracked;
}

QString value(const QUrlQuery &query, const char *key)
{
    // Full decoding lets tests compare with plain text: "Forside%20bil" comes back as "Forside
    // bil". A missing key gives an empty string.
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

TrackingEvent errorEvent(int n)
{
    // One arg() call fills both places in the last pattern: n = 2 gives "DB02_Feil_2". The name
    // holds n as well, so a test can tell the events apart and check their order.
    return {QStringLiteral("/solvarkin/error/DB0%1").arg(n), QStringLiteral("Error DB0%1").arg(n), QString(),
            Parameters{{"wa_error", QStringLiteral("DB0%1_Feil_%1").arg(n)}}};
}

class CollectorTest : public testing::Test {
protected:
    // The sender is built without a CA argument, so the sandbox's CA is set in the shared
    // overrides before each test body runs.
    void SetUp() override { platform::DevelopmentOverrides::shared().extraCaFile = SandboxProcess::caFile(); }

    TrackingCollector::Configuration configuration(int port) const
    {
        TrackingCollector::Configuration c;
        c.endpoint = QUrl(QStringLiteral("https://127.0.0.1:%1/matomo.php").arg(port));
        c.siteId = QStringLiteral("7");
        // The same file on each call within a test, which is how a second collector finds what the
        // first one left.
        c.databasePath = dir.filePath(QStringLiteral("analytics.sqlite"));
        c.batchSize = 2;
        c.dispatchDelay = std::chrono::milliseconds(50);
        // Short enough for several failed attempts to fit in the 10 seconds that the tests wait.
        c.retryInterval = std::chrono::milliseconds(200);
        return c;
    }

    // GoogleTest builds a new fixture for each test, so no queue carries over. As a member, the
    // folder also outlives the collectors that are local to a test body.
    QTemporaryDir dir;
};

TEST_F(CollectorTest, SendsEverythingInBatchesOfTheConfiguredSize)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    // A session cookie of the web login for the same host.
    platform::HttpCookie sessionCookie;
    sessionCookie.name = QStringLiteral("PD-S-SESSION-ID");
    sessionCookie.value = QStringLiteral("hemmelig");
    sessionCookie.domain = QStringLiteral("127.0.0.1");
    sessionCookie.hostOnly = true;
    platform::CookieStore::shared().setCookie(sessionCookie);
    // Shows that the store does offer the cookie for the tracking address. Without this, the check
    // below for a missing cookie header could pass for the wrong reason.
    ASSERT_TRUE(platform::CookieStore::shared().cookieHeaderForUrl(QUrl(sandbox.baseUrl() + "/matomo.php")));

    TrackingCollector collector(configuration(sandbox.port()), std::make_shared<HttpAnalyticsSender>());
    const TrackingEvent view{QStringLiteral("/solvarkin/bil/forside"), QStringLiteral("Forside bil"),
                             QStringLiteral("view"), Parameters{{"wa_app", "app_tarnvik_ios"}}};
    collector.trackScreenView(view, QStringLiteral("forside"));
    for (int n = 1; n <= 3; ++n)
        collector.trackEvent(errorEvent(n));
    collector.trackApplicationEnd(QStringLiteral("Solvarkin"), Parameters{{"wa_sta", "0"}});

    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.pendingCount() == 0; }, 10000));
    const QJsonArray log = sandbox.requests();
    int bulkPosts = 0;
    // Counts each logged request whatever its path, so a stray one would show in the total.
    for (const auto &entry : log) {
        const QJsonObject request = entry.toObject();
        EXPECT_EQ(request.value("method").toString(), "POST");
        // Nothing of the app's web sessions travels to the analytics service.
        EXPECT_FALSE(request.value("headers").toObject().contains("cookie"));
        ++bulkPosts;
    }
    EXPECT_EQ(bulkPosts, 3); // 5 events, 2 a batch

    const auto tracked = trackedRequests(log);
    ASSERT_EQ(tracked.size(), 5);
    EXPECT_EQ(value(tracked.at(0), "action_name"), "Forside bil");
    EXPECT_EQ(value(tracked.at(0), "url"), "app://solvarkin/solvarkin/bil/forside");
    EXPECT_EQ(value(tracked.at(0), "content_group"), "forside");
    EXPECT_EQ(value(tracked.at(0), "idsite"), "7");
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(value(tracked.at(n), "e_a"), QStringLiteral("/solvarkin/error/DB0%1").arg(n));
        EXPECT_EQ(value(tracked.at(n), "wa_error"), QStringLiteral("DB0%1_Feil_%1").arg(n));
    }
    EXPECT_EQ(value(tracked.at(4), "e_c"), "application");
    EXPECT_EQ(value(tracked.at(4), "e_a"), "end");
}

TEST_F(CollectorTest, CallersOnSeveralThreadsLoseNothing)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    auto c = configuration(sandbox.port());
    // With 100 events, batches of 2 would take 50 requests; batches of 50 need far fewer.
    c.batchSize = 50;
    TrackingCollector collector(c, std::make_shared<HttpAnalyticsSender>());
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&collector, t] {
            for (int i = 0; i < 25; ++i)
                collector.trackEvent({QStringLiteral("/t%1/%2").arg(t).arg(i), QString(), QString(), std::nullopt});
        });
    }
    // Joined before the wait: the queue could be empty for a moment while callers are still adding
    // events, and destroying a joinable thread ends the program.
    for (auto &caller : callers)
        caller.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.pendingCount() == 0; }, 10000));
    // Threads interleave freely, so order is not checked. The 4 × 25 paths, /t0/0 to /t3/24, are
    // all different, and a set keeps an event sent twice from hiding a lost one.
    QSet<QString> paths;
    for (const auto &query : trackedRequests(sandbox.requests()))
        paths.insert(value(query, "e_a"));
    EXPECT_EQ(paths.size(), 100);
}

TEST_F(CollectorTest, EventsQueuedWithoutNetworkGoOutWhenItReturns)
{
    RefusingPort offline;
    ASSERT_GT(offline.port(), 0);
    const int port = offline.port();
    auto sender = std::make_shared<CountingSender>();
    TrackingCollector collector(configuration(port), sender);
    for (int n = 1; n <= 3; ++n)
        collector.trackEvent(errorEvent(n));

    // Two failures show that the collector tried again by itself after the first. The events must
    // all still be pending then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender->failures >= 2; }, 10000));
    EXPECT_EQ(collector.pendingCount(), 3);

    // The port has to be free before the sandbox starts, or the sandbox could not bind it. The
    // collector keeps its configuration and is not told of the change.
    offline.release();
    SandboxOnPort sandbox(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.pendingCount() == 0; }, 10000));
    const auto tracked = trackedRequests(sandbox.requests());
    ASSERT_EQ(tracked.size(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(value(tracked.at(n - 1), "e_n"), QStringLiteral("Error DB0%1").arg(n));
}

TEST_F(CollectorTest, ARestartKeepsWhatWasNotSent)
{
    // Held for the whole test, so the first collector can't reach anything. The second one gets
    // the sandbox's own port but the same queue file.
    RefusingPort port;
    ASSERT_GT(port.port(), 0);
    {
        auto sender = std::make_shared<CountingSender>();
        TrackingCollector offline(configuration(port.port()), sender);
        offline.trackApplicationStart(QStringLiteral("Solvarkin"), Parameters{{"wa_uid", "abc123"}});
        offline.trackEvent(errorEvent(1));
        // Waits for a real failed attempt, so the events kept are ones that a send has already
        // tried. The end of this scope destroys the collector before another opens its file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sender->failures >= 1; }, 10000));
    }

    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    TrackingCollector restarted(configuration(sandbox.port()), std::make_shared<HttpAnalyticsSender>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarted.pendingCount() == 0; }, 10000));
    const auto tracked = trackedRequests(sandbox.requests());
    ASSERT_EQ(tracked.size(), 2);
    // The order of queuing survives the restart: the start event first, then the error.
    EXPECT_EQ(value(tracked.at(0), "e_a"), "start");
    EXPECT_EQ(value(tracked.at(0), "wa_uid"), "abc123");
    EXPECT_EQ(value(tracked.at(1), "e_n"), "Error DB01");
}

TEST_F(CollectorTest, AnEndpointThatIsNotThereLosesNothing)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    auto c = configuration(sandbox.port());
    c.endpoint.setPath(QStringLiteral("/ukjent.php")); // answered with 404
    auto sender = std::make_shared<CountingSender>();
    TrackingCollector collector(c, sender);
    collector.trackEvent(errorEvent(1));
    // A 404 counts as Failed, not Rejected, so the event is tried again and stays in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender->failures >= 2; }, 10000));
    EXPECT_EQ(collector.pendingCount(), 1);
}

TEST_F(CollectorTest, StoppingDuringASendThatGetsNoAnswerKeepsTheEventsAndDoesNotWait)
{
    // Takes the connection and never answers, not even the TLS handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer stopping;
    {
        TrackingCollector collector(configuration(silent.serverPort()), std::make_shared<HttpAnalyticsSender>());
        collector.trackEvent(errorEvent(1));
        collector.dispatch();
        // A pending connection shows that the send is under way, so the collector is destroyed in
        // the middle of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 10000));
        // Started as the last statement of the scope, so what is timed is the collector's
        // destruction.
        stopping.start();
    }
    EXPECT_LT(stopping.elapsed(), 3000);
    // Opens the file afresh once the collector is gone, so the count is of what was stored on
    // disk.
    EXPECT_EQ(EventQueue(dir.filePath(QStringLiteral("analytics.sqlite"))).count(), 1);
}

TEST_F(CollectorTest, AQueueFileThatCannotServeStillSendsThisRunsEvents)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    auto c = configuration(sandbox.port());
    // A folder, not a database file; inside the test's own folder, whose mode the queue may set (it
    // makes the folder of its file private: the temporary folder's own, were it there).
    c.databasePath = dir.filePath(QStringLiteral("queue"));
    // The path must exist as a folder before the collector is built, so that no database file can
    // be opened there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("queue")));
    TrackingCollector collector(c, std::make_shared<HttpAnalyticsSender>());
    collector.trackEvent(errorEvent(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackedRequests(sandbox.requests()).size() == 1; }, 10000));
    // The sandbox logs the request before its answer leaves; the collector counts it sent once
    // the answer is in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return collector.pendingCount() == 0; }, 10000));
}

TEST(AnalyticsSender, OutcomeOfAnHttpStatus)
{
    using Outcome = AnalyticsSender::Outcome;
    // Only 400, 413 and 422 count as Rejected. A redirect is no delivery, and 401, 403, 404, 429
    // and the 5xx codes are Failed, the outcome after which the tests above find their events
    // still queued.
    const std::pair<long, Outcome> cases[] = {
        {200, Outcome::Accepted}, {204, Outcome::Accepted}, {0, Outcome::Failed},     {301, Outcome::Failed},
        {400, Outcome::Rejected}, {413, Outcome::Rejected}, {422, Outcome::Rejected}, {401, Outcome::Failed},
        {403, Outcome::Failed},   {404, Outcome::Failed},   {429, Outcome::Failed},   {500, Outcome::Failed},
        {503, Outcome::Failed},
    };
    for (const auto &[status, outcome] : cases)
        EXPECT_EQ(AnalyticsSender::outcomeForStatus(status), outcome) << status;
}

} // namespace collectortest
