#include "WebBridgeEnvironment.h"

#include <platform/web/LoopbackBridge.h>
#include <platform/web/NetForwarder.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using webtest::bridge;
using webtest::sandbox;

namespace {

QString authorityFile()
{
    return bridge().certificates().folder + QStringLiteral("/authority.pem");
}

QString bridgeUrl(const QString &host, const QString &path)
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(bridge().port()).arg(path);
}

int sandboxHits(const QString &path)
{
    int hits = 0;
    for (const auto &entry : sandbox().requests())
        hits += entry.toObject().value(QStringLiteral("path")).toString() == path;
    return hits;
}

// A libcurl handle of this process, resolving the intercepted hosts to the bridge; one handle keeps
// its connection alive across requests.
class InProcessClient {
public:
    InProcessClient()
        : m_curl(curl_easy_init(), &curl_easy_cleanup)
    {
        m_resolve = curl_slist_append(nullptr, QStringLiteral("www.solvarkin.test:%1:127.0.0.1").arg(bridge().port()).toUtf8());
    }
    ~InProcessClient() { curl_slist_free_all(m_resolve); }

    struct Answer {
        CURLcode code = CURLE_OK;
        long status = 0;
        long newConnections = 0;
        QByteArray headers;
        QByteArray body;
        // Milliseconds from the start of the request to each piece of the body.
        QList<qint64> bodyTimes;
    };

    Answer fetch(const QString &url, const char *method = "GET", const QList<QByteArray> &headers = {})
    {
        Answer answer;
        CURL *curl = m_curl.get();
        const QByteArray address = url.toUtf8();
        const QByteArray caFile = authorityFile().toUtf8();
        curl_slist *fields = nullptr;
        for (const QByteArray &header : headers)
            fields = curl_slist_append(fields, header.constData());
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_RESOLVE, m_resolve);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
        curl_easy_setopt(curl, CURLOPT_NOBODY, long(qstrcmp(method, "HEAD") == 0));
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, qstrcmp(method, "HEAD") == 0 ? nullptr : method);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        struct Sink {
            Answer *answer;
            QElapsedTimer clock;
        } sink{&answer, {}};
        sink.clock.start();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *target) {
            auto *sink = static_cast<Sink *>(target);
            sink->answer->body.append(data, qsizetype(size * count));
            sink->answer->bodyTimes.append(sink->clock.elapsed());
            return size * count;
        });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &append);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
        answer.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &answer.newConnections);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(fields);
        return answer;
    }

private:
    static size_t append(char *data, size_t size, size_t count, void *target)
    {
        static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
        return size * count;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_curl;
    curl_slist *m_resolve = nullptr;
};

} // namespace

TEST(LoopbackBridge, ServesThisProcessAndRefusesEveryOtherOne)
{
    sandbox().clearRequests();
    const QString url = bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/card.html"));

    // Another process, with the bridge's own authority and the right host: its connection is closed
    // before the TLS handshake, so it gets no answer at all, and nothing is forwarded.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{http_code}"), QStringLiteral("--cacert"), authorityFile(), QStringLiteral("--resolve"),
                QStringLiteral("www.solvarkin.test:%1:127.0.0.1").arg(bridge().port()), url});
    ASSERT_TRUE(curl.waitForFinished(20000));
    EXPECT_EQ(curl.readAllStandardOutput(), "000");
    EXPECT_NE(curl.exitCode(), 0);
    EXPECT_EQ(sandboxHits(QStringLiteral("/test-cards/card.html")), 0);

    InProcessClient client;
    const auto own = client.fetch(url);
    ASSERT_EQ(own.code, CURLE_OK) << curl_easy_strerror(own.code);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, webtest::testCardFile(QStringLiteral("card.html")));
    EXPECT_EQ(sandboxHits(QStringLiteral("/test-cards/card.html")), 1);

    // A host the bridge does not stand in for, on a connection to one it does.
    const auto misdirected = client.fetch(url, "GET", {"Host: evil.solvarkin.test"});
    EXPECT_EQ(misdirected.status, 421);
}

TEST(LoopbackBridge, KeepsTheConnectionCleanAcrossBodilessAndPartialAnswers)
{
    InProcessClient client;
    const QByteArray card = webtest::testCardFile(QStringLiteral("card.html"));
    const QString cardUrl = bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/card.html"));

    const auto empty = client.fetch(bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/no-content")));
    ASSERT_EQ(empty.code, CURLE_OK) << curl_easy_strerror(empty.code);
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.isEmpty());
    EXPECT_FALSE(empty.headers.toLower().contains("transfer-encoding"));

    const auto head = client.fetch(cardUrl, "HEAD");
    ASSERT_EQ(head.code, CURLE_OK) << curl_easy_strerror(head.code);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.newConnections, 0);

    // The server slices the body once; the bridge must not slice it again.
    const auto slice = client.fetch(cardUrl, "GET", {"Range: bytes=10-19"});
    ASSERT_EQ(slice.code, CURLE_OK) << curl_easy_strerror(slice.code);
    EXPECT_EQ(slice.status, 206);
    EXPECT_EQ(slice.body, card.mid(10, 10));

    // Whatever the client accepts, the bridge sends the body as it is.
    const auto whole = client.fetch(cardUrl, "GET", {"Accept-Encoding: gzip, br"});
    ASSERT_EQ(whole.code, CURLE_OK) << curl_easy_strerror(whole.code);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, card);
    EXPECT_FALSE(whole.headers.toLower().contains("content-encoding"));
    EXPECT_EQ(whole.newConnections, 0);
}


TEST(LoopbackBridge, StreamsAnAnswerAsItArrives)
{
    InProcessClient client;
    const auto answer = client.fetch(bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/slow-stream")));
    ASSERT_EQ(answer.code, CURLE_OK) << curl_easy_strerror(answer.code);
    EXPECT_EQ(answer.body, "first\nsecond\n");
    ASSERT_GE(answer.bodyTimes.size(), 2);
    // The first part is passed on long before the server sends the second.
    EXPECT_GT(answer.bodyTimes.last() - answer.bodyTimes.first(), 1000) << answer.bodyTimes.first();
}

namespace {

// The bridge_foreign_clients helper: another local process holding connections to the bridge.
class ForeignClients {
public:
    ForeignClients(int idle, int slow)
    {
        m_process.start(QStringLiteral(FOREIGN_CLIENTS),
                        {QString::number(bridge().port()), QString::number(idle), QString::number(slow)});
    }
    ~ForeignClients()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    int connected() { return read(), m_connected; }
    long closed() { return read(), m_closed; }

private:
    void read()
    {
        while (m_process.canReadLine()) {
            const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
            if (words.size() == 2 && words[0] == "connected")
                m_connected = words[1].toInt();
            if (words.size() == 2 && words[0] == "closed")
                m_closed = words[1].toLong();
        }
    }

    QProcess m_process;
    int m_connected = -1;
    long m_closed = 0;
};

// Page requests of this process, each on a connection of its own (so each needs a worker of the
// bridge and a TLS handshake), made one after the other until `enough` holds.
struct OwnRequests {
    int made = 0;
    qint64 slowest = 0; // milliseconds
    qint64 total = 0;
};
OwnRequests makeOwnRequests(const std::function<bool(const OwnRequests &)> &enough)
{
    const QString url = bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/card.html"));
    OwnRequests requests;
    while (!enough(requests)) {
        QElapsedTimer clock;
        clock.start();
        const auto answer = InProcessClient().fetch(url);
        requests.slowest = std::max(requests.slowest, clock.elapsed());
        requests.total += clock.elapsed();
        ++requests.made;
        if (answer.code != CURLE_OK || answer.status != 200) {
            ADD_FAILURE() << "request " << requests.made << ": " << curl_easy_strerror(answer.code) << ", status "
                          << answer.status << ", after " << clock.elapsed() << " ms";
            break;
        }
        QCoreApplication::processEvents();
    }
    return requests;
}

} // namespace

// Another local process must not be able to hold the bridge's workers: its connections are closed
// as they are accepted, before any TLS or HTTP, and the app's own requests stay fast meanwhile.
TEST(LoopbackBridge, ForeignConnectionsAreClosedAtOnceAndCannotStallTheApp)
{
    constexpr int kIdle = 100;
    constexpr int kSlow = 100;
    constexpr int kRequests = 20;
    makeOwnRequests([](const OwnRequests &made) { return made.made >= 1; }); // the first loads the authority
    const OwnRequests alone = makeOwnRequests([](const OwnRequests &made) { return made.made >= kRequests; });

    ForeignClients foreign(kIdle, kSlow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return foreign.connected() >= 0; }, 20000));
    ASSERT_EQ(foreign.connected(), kIdle + kSlow);
    QElapsedTimer clock;
    clock.start();
    // Well under the bridge's read time-out (30 s), which is what freed a worker before.
    EXPECT_TRUE(QTest::qWaitFor([&] { return foreign.closed() >= kIdle + kSlow; }, 10000)) << foreign.closed();
    const qint64 allClosed = clock.elapsed();

    // The helper opens every closed connection again each second; the app's requests go on through
    // two more such rounds at least.
    const long rounds = foreign.closed() + 2 * (kIdle + kSlow);
    const OwnRequests beside = makeOwnRequests(
        [&](const OwnRequests &made) { return made.made >= kRequests && foreign.closed() >= rounds; });
    // Held workers would keep an own request waiting for a foreign connection's read time-out (30 s);
    // a bound by that, not by how fast the machine was when the requests went alone (a loaded
    // machine took 2.4 s beside against 14 ms alone, with every foreign connection closed at once).
    EXPECT_LT(beside.slowest, 15000) << "alone, the slowest took " << alone.slowest << " ms";
    std::printf("[ measured ] own requests alone: %d in %lld ms, slowest %lld ms; beside %d idle and %d slow "
                "foreign connections: %d in %lld ms, slowest %lld ms; the first %d foreign ones closed within "
                "%lld ms, %ld closed in all\n",
                alone.made, alone.total, alone.slowest, kIdle, kSlow, beside.made, beside.total, beside.slowest,
                kIdle + kSlow, allClosed, foreign.closed());
}

// A program that ends right after the bridge started (a screen list, a wrong screen name) stops it
// before its server thread has begun to listen: the stop still ends that thread.
TEST(LoopbackBridge, StopsWhenItsListenerHasNotBegunYet)
{
    auto *late = new platform::web::LoopbackBridge(bridge().certificates(), {QStringLiteral("www.solvarkin.test")},
                                                   std::make_shared<platform::web::NetForwarder>());
    // The listener begins only once the stop is under way, and a moment later (the stop's own
    // steps take microseconds): the situation of a loaded machine whose listener thread has not
    // run yet when the program ends.
    late->setBeforeListeningForTesting([](const std::atomic<bool> &stopping) {
        while (!stopping)
            std::this_thread::yield();
        const auto late = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < late)
            std::this_thread::yield();
    });
    ASSERT_TRUE(late->start());
    std::atomic_bool stopped{false};
    std::thread stopper([&] {
        late->stop();
        stopped = true;
    });
    const bool ended = QTest::qWaitFor([&] { return stopped.load(); }, 20000);
    EXPECT_TRUE(ended) << "the stop waits for a listener blocked in accept()";
    if (!ended) {
        // Left hanging: the process must still end.
        stopper.detach();
        return;
    }
    stopper.join();
    delete late;
}
