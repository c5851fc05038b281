// A process that ends with loads still open: the network thread ends each of them with a
// cancellation before it goes, so that nobody is left waiting for an answer that cannot come.
#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlProtocol.h>
#include <platform/net/UrlSession.h>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;

namespace {

// Says on stderr how its load ended, at once, on the thread that reports it.
class ReportingClient final : public UrlProtocolClient {
public:
    explicit ReportingClient(const char *name)
        : m_name(name)
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { std::fprintf(stderr, "%s: finished\n", m_name); }
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        std::fprintf(stderr, "%s: failed %d\n", m_name, error.rawCode());
    }

private:
    const char *m_name;
};

// Hands its load's failure to a global queue, as the app's response cache does, and says there
// how the load ended.
class QueueingClient final : public UrlProtocolClient {
public:
    explicit QueueingClient(Semaphore *told)
        : m_told(told)
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override {}
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        GlobalQueue::async(QueuePriority::UserInitiated, [told = m_told, code = error.rawCode()] {
            std::fprintf(stderr, "queued: failed %d\n", code);
            told->signal();
        });
    }

private:
    Semaphore *m_told;
};

UrlLoadOptions withoutCacheOrCookies()
{
    UrlLoadOptions options;
    options.useUrlCache = false;
    options.consultRegisteredProtocols = false;
    options.handleCookies = false;
    return options;
}

} // namespace

TEST(NetworkShutdownDeathTest, LoadsStillOpenAtExitEndCancelled)
{
    EXPECT_EXIT(
        {
            // A back end that takes the connection and never answers.
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
            UrlLoadOptions options;
            options.useUrlCache = false;
            options.consultRegisteredProtocols = false;
            options.handleCookies = false;
            const auto waiting = UrlLoader::start(request, std::make_shared<ReportingClient>("waiting"), options);
            // Its connection shows that the load is under way.
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            // Another one, started as the process ends.
            const auto late = UrlLoader::start(request, std::make_shared<ReportingClient>("late"), options);
            // An exit that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "waiting: failed -999\nlate: failed -999\nnetwork: ended in the exit handlers with 2 transfer\\(s\\) open");
}

// The application's own shutdown ends the network while the queues run: an open load ends with a
// cancellation whose completion the global queues still take, a load started afterwards ends so
// at once, and the network's end at exit finds nothing left to do.
TEST(NetworkShutdownDeathTest, ShutDownEndsOpenLoadsWhileTheQueuesStillRun)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
            Semaphore told;
            const auto waiting = UrlLoader::start(request, std::make_shared<QueueingClient>(&told), withoutCacheOrCookies());
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            // A shutdown or an exit that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            shutDownNetwork();
            if (!told.wait(10.0))
                std::_Exit(5);
            const auto late = UrlLoader::start(request, std::make_shared<ReportingClient>("late"), withoutCacheOrCookies());
            shutDownNetwork();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^queued: failed -999\nlate: failed -999\n$");
}

// Threads that each started a request and block until its completion, as the framework's request
// operations do, when the end comes: the end cancels their requests, their completions have run
// when it returns, and nothing of the network is left running beside them.
TEST(NetworkShutdownDeathTest, WaitersBlockedOnTheirRequestsAreAnsweredBeforeTheEndReturns)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration);
            constexpr int kWaiters = 6;
            std::atomic_int cancelled{0};
            std::atomic_int blocked{0};
            std::vector<std::thread> waiters;
            for (int i = 0; i < kWaiters; ++i) {
                waiters.emplace_back([&] {
                    Semaphore done;
                    auto task = session->dataTask(url, [&](auto, auto, std::optional<NetError> error) {
                        if (error && error->code == UrlErrorCode::Cancelled)
                            ++cancelled;
                        done.signal();
                    });
                    task->resume();
                    ++blocked;
                    done.wait();
                });
            }
            int connections = 0;
            while (connections < kWaiters && silent.waitForNewConnection(10000)) {
                while (silent.nextPendingConnection())
                    ++connections;
            }
            if (connections < kWaiters || blocked.load() < kWaiters)
                std::_Exit(4);
            ::alarm(30);
            shutDownNetwork();
            const int answered = cancelled.load();
            for (auto &waiter : waiters)
                waiter.join();
            std::fprintf(stderr, "cancelled before the end returned: %d of %d\n", answered, kWaiters);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^cancelled before the end returned: 6 of 6\n$");
}

// A completion that is running when the end comes has returned before the end does: after it, no
// thread of the network's runs a completion while the process goes on to end.
TEST(NetworkShutdownDeathTest, TheEndWaitsForACompletionThatIsRunning)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration);
            std::atomic_bool running{false};
            std::atomic_bool ending{false};
            std::atomic_bool finished{false};
            auto task = session->dataTask(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())),
                                          [&](auto, auto, auto) {
                                              running = true;
                                              // Still at work when the end is asked for, and for a
                                              // while after.
                                              while (!ending.load())
                                                  std::this_thread::yield();
                                              std::atomic_int work{0};
                                              while (work.fetch_add(1) < 100000000) {
                                              }
                                              finished = true;
                                          });
            task->resume();
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            task->cancel();
            while (!running.load())
                std::this_thread::yield();
            ::alarm(30);
            ending = true;
            shutDownNetwork();
            std::fprintf(stderr, "the completion had %s when the end returned\n", finished ? "returned" : "not returned");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the completion had returned when the end returned\n$");
}

namespace {

// Forwards its request to the network and hands the forwarded load's failure to a global queue
// before it answers, as the app's response cache does.
class QueueingForwarder final : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static bool canInitWithRequest(const UrlRequest &request)
    {
        return !UrlProtocol::propertyForKey(QStringLiteral("forwarded"), request);
    }
    void startLoading() override
    {
        UrlRequest forwarded = request();
        UrlProtocol::setProperty(true, QStringLiteral("forwarded"), forwarded);
        m_load = UrlLoader::start(forwarded, std::make_shared<Relay>(client()), withoutCacheOrCookies());
    }
    void stopLoading() override { m_load->cancel(); }

private:
    class Relay final : public UrlProtocolClient {
    public:
        explicit Relay(std::shared_ptr<UrlProtocolClient> client)
            : m_client(std::move(client))
        {
        }
        void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
        void urlProtocolDidLoadData(const QByteArray &) override {}
        void urlProtocolDidFinishLoading() override {}
        void urlProtocolDidFailWithError(const NetError &error) override
        {
            GlobalQueue::async(QueuePriority::Utility, [client = m_client, error] { client->urlProtocolDidFailWithError(error); });
        }

    private:
        std::shared_ptr<UrlProtocolClient> m_client;
    };

    std::shared_ptr<UrlLoad> m_load;
};

} // namespace

// A cancellation that reaches a session's task through a protocol's own threads, after the
// network thread has gone, still has its completion run before the end returns.
TEST(NetworkShutdownDeathTest, TheEndWaitsForACancellationThatComesThroughAProtocol)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            UrlProtocol::registerClass<QueueingForwarder>();
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            configuration.consultRegisteredProtocols = true;
            const auto session = UrlSession::create(configuration);
            std::atomic_bool cancelled{false};
            auto task = session->dataTask(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())),
                                          [&](auto, auto, std::optional<NetError> error) {
                                              cancelled = error && error->code == UrlErrorCode::Cancelled;
                                          });
            task->resume();
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            ::alarm(30);
            shutDownNetwork();
            std::fprintf(stderr, "the task's completion had %s when the end returned\n", cancelled ? "run" : "not run");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the task's completion had run when the end returned\n$");
}
