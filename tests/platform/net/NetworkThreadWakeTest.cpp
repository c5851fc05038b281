// The network thread sleeps in poll until a command wakes it (or a second has passed); a lost
// wake-up does not fail a load, it makes every later one wait for that second.
#include "NetTestSupport.h"

#include <platform/dispatch/Semaphore.h>
#include <platform/net/UrlLoader.h>

#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Loads that go straight to the network: no cache, no registered protocols, no cookies.
UrlLoadOptions networkOnly()
{
    UrlLoadOptions options;
    options.useUrlCache = false;
    options.consultRegisteredProtocols = false;
    options.handleCookies = false;
    return options;
}

class IgnoringClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override {}
    void urlProtocolDidFailWithError(const NetError &) override {}
};

// Starts the next load from the network thread when one ends, as a redirect starts its next hop.
class ChainClient final : public UrlProtocolClient, public std::enable_shared_from_this<ChainClient> {
public:
    ChainClient(UrlRequest request, UrlLoadOptions options, int links)
        : m_request(std::move(request))
        , m_options(std::move(options))
        , m_left(links)
    {
    }
    // The first load is started by the test's thread, the next ones from the network thread.
    void start()
    {
        auto load = UrlLoader::start(m_request, shared_from_this(), m_options);
        std::lock_guard lock(m_mutex);
        m_load = std::move(load);
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { next(); }
    void urlProtocolDidFailWithError(const NetError &) override { next(); }
    std::atomic_bool done{false};

private:
    void next()
    {
        if (--m_left > 0)
            start();
        else
            done = true;
    }

    UrlRequest m_request;
    UrlLoadOptions m_options;
    std::atomic_int m_left;
    std::mutex m_mutex;
    std::shared_ptr<UrlLoad> m_load; // under m_mutex
};

TEST(NetworkThreadWake, EveryCommandWakesTheLoopAfterABurstFromManyThreads)
{
    // A closed port of 127.0.0.1 refuses at once: each load ends within one turn of the loop.
    const QUrl closedPort = nettest::refusingUrl();
    ASSERT_TRUE(closedPort.isValid());
    const UrlRequest refused(closedPort);
    const UrlLoadOptions options = networkOnly();

    // Commands posted from several threads while the loop wakes for the ones before them.
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                UrlLoader::start(refused, std::make_shared<IgnoringClient>(), options)->cancel();
                // Uneven gaps, so that posts meet the loop at every point of its turn.
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds((i * 7 + t * 13) % 40);
                while (std::chrono::steady_clock::now() < until) {
                }
            }
        });
    }
    for (auto &poster : posters)
        poster.join();

    // Twenty loads one after the other take milliseconds; with a wake-up lost, twenty seconds.
    auto chain = std::make_shared<ChainClient>(refused, options, 20);
    QElapsedTimer timer;
    timer.start();
    chain->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain->done.load(); }, 60000));
    EXPECT_LT(timer.elapsed(), 10000);
}

// Tells when its load has ended.
class FlagClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy) override { status = response.statusCode; }
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { ended = true; }
    void urlProtocolDidFailWithError(const NetError &) override { ended = true; }
    std::atomic_int status{0};
    std::atomic_bool ended{false};
};

// A thread that starts a load and blocks in a semaphore, as a request operation does: its wait ends
// when another thread signals it, while the load stays open; and that load, left behind, is still
// read to its end by the network thread.
TEST(NetworkThreadWake, AThreadBlockedBesideItsOpenLoadWakesAtItsSignalAndTheLoadIsStillReadToItsEnd)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const UrlLoadOptions options = networkOnly();

    constexpr int kRounds = 20;
    std::mutex mutex;
    Semaphore *waiting = nullptr; // the waiter's semaphore of the round, under mutex
    Semaphore nextRound;
    std::vector<std::shared_ptr<FlagClient>> clients;
    for (int i = 0; i < kRounds; ++i)
        clients.push_back(std::make_shared<FlagClient>());
    std::atomic_int waitsOver{0};
    // From each signal to the end of its wait, summed over the rounds.
    std::chrono::steady_clock::time_point signaledAt; // under mutex
    std::atomic<qint64> wakeNanoseconds{0};
    std::atomic_bool stop{false};
    std::atomic_bool waiterDone{false};
    const auto signalWaiter = [&] {
        std::lock_guard lock(mutex);
        if (!waiting)
            return false;
        signaledAt = std::chrono::steady_clock::now();
        std::exchange(waiting, nullptr)->signal();
        return true;
    };

    // The waiter: starts a load and blocks at once, as a request operation does.
    std::thread waiter([&] {
        for (int i = 0; i < kRounds && !stop.load(); ++i) {
            const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/held/%2").arg(server.serverPort()).arg(i)));
            auto load = UrlLoader::start(request, clients[size_t(i)], options);
            Semaphore signaled;
            {
                std::lock_guard lock(mutex);
                waiting = &signaled;
            }
            signaled.wait();
            {
                std::lock_guard lock(mutex);
                wakeNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - signaledAt).count();
            }
            ++waitsOver;
            nextRound.wait();
        }
        waiterDone = true;
    });

    QList<QTcpSocket *> sockets;
    QHash<QTcpSocket *, QByteArray> received;
    bool ok = true;
    for (int i = 0; ok && i < kRounds; ++i) {
        // The load's request has left: the network thread is asleep over it.
        const QByteArray line = "GET /held/" + QByteArray::number(i) + " HTTP/1.1\r\n";
        QTcpSocket *socket = nullptr;
        ok = QTest::qWaitFor(
            [&] {
                while (QTcpSocket *pending = server.nextPendingConnection())
                    sockets.append(pending);
                for (QTcpSocket *candidate : std::as_const(sockets)) {
                    received[candidate] += candidate->readAll();
                    if (received[candidate].startsWith(line) && received[candidate].contains("\r\n\r\n"))
                        socket = candidate;
                }
                return socket != nullptr;
            },
            20000);
        EXPECT_TRUE(ok) << "no request in round " << i;
        ok = ok && QTest::qWaitFor(signalWaiter, 20000) && QTest::qWaitFor([&] { return waitsOver.load() == i + 1; }, 20000);
        EXPECT_TRUE(ok) << "the wait did not end in round " << i;
        if (!ok)
            break;
        // Answered only now, after the waiter has gone back to its own work.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->flush();
        ok = QTest::qWaitFor([&] { return clients[size_t(i)]->ended.load(); }, 20000);
        EXPECT_TRUE(ok) << "the load left open did not end in round " << i;
        EXPECT_EQ(clients[size_t(i)]->status.load(), 200);
        nextRound.signal();
    }
    if (!ok) {
        stop = true;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                signalWaiter();
                nextRound.signal();
                return waiterDone.load();
            },
            60000)) << "the waiter did not stop";
    }
    waiter.join();
    // A waiter that is not woken by its signal stays asleep for seconds over the rounds.
    EXPECT_LT(wakeNanoseconds.load() / 1000000, 2000);
}

} // namespace

namespace {

// Signals when its load has ended.
class SignalingClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { ended.signal(); }
    void urlProtocolDidFailWithError(const NetError &) override { ended.signal(); }
    Semaphore ended;
};

// A thread that waits for each load and starts the next one as soon as it has its answer, as a
// request operation's worker does in turn: the loop, awake for a moment after its last transfer
// ended, takes the command without a wake-up. A command it missed would wait until the loop woke
// for something else (a time limit of its own or of libcurl's, at most a second).
TEST(NetworkThreadWake, ALoadStartedJustAfterTheLastOneEndedIsTakenWithoutWaitingForTheLoopsRound)
{
    const QUrl closedPort = nettest::refusingUrl();
    ASSERT_TRUE(closedPort.isValid());
    const UrlRequest refused(closedPort);
    const UrlLoadOptions options = networkOnly();

    constexpr int kLoads = 600;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kLoads; ++i) {
        auto client = std::make_shared<SignalingClient>();
        auto load = UrlLoader::start(refused, client, options);
        client->ended.wait();
        // Gaps of 0 to 39 µs, so that most commands come inside the loop's waking moment.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds((i * 37) % 40);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    // A tenth of a second in all; with the commands posted in the loop's waking moment missed,
    // over ten seconds on this machine.
    EXPECT_LT(timer.elapsed(), 5000);
}

// A thread that waited for one load starts another and blocks outside any semaphore of ours: the
// second load is still carried out.
TEST(NetworkThreadWake, ALoadStartedByAThreadThatThenBlocksElsewhereIsStillCarriedOut)
{
    const QUrl closedPort = nettest::refusingUrl();
    ASSERT_TRUE(closedPort.isValid());
    const UrlRequest refused(closedPort);
    const UrlLoadOptions options = networkOnly();

    constexpr int kRounds = 10;
    std::vector<std::shared_ptr<FlagClient>> unwaited;
    for (int i = 0; i < kRounds; ++i)
        unwaited.push_back(std::make_shared<FlagClient>());
    std::atomic_int round{-1};
    // The round the test let go of; the poster blocks on it outside any semaphore of ours.
    std::mutex releaseMutex;
    std::condition_variable releaseChanged;
    int released = -1;
    const auto release = [&](int upTo) {
        {
            std::lock_guard lock(releaseMutex);
            released = upTo;
        }
        releaseChanged.notify_all();
    };
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Waits for a load of its own...
            auto waited = std::make_shared<SignalingClient>();
            auto first = UrlLoader::start(refused, waited, options);
            waited->ended.wait();
            // ...then starts one and, without waiting for it, blocks on something else.
            auto second = UrlLoader::start(refused, unwaited[size_t(i)], options);
            round = i;
            std::unique_lock lock(releaseMutex);
            releaseChanged.wait(lock, [&] { return released >= i; });
        }
    });
    bool ok = true;
    for (int i = 0; ok && i < kRounds; ++i) {
        ok = QTest::qWaitFor([&] { return round.load() == i; }, 20000)
             && QTest::qWaitFor([&] { return unwaited[size_t(i)]->ended.load(); }, 20000);
        EXPECT_TRUE(ok) << "the load nobody waited for did not end in round " << i;
        release(i);
    }
    release(kRounds);
    poster.join();
}

} // namespace
