// A process that ends with loads still open: the network thread ends each of them with a
// cancellation before it goes, so that nobody is left waiting for an answer that cannot come.
#include "NetTestSupport.h"
#include "ProcessThreads.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlProtocol.h>
#include <platform/net/UrlSession.h>

#include <QTcpServer>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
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
            const UrlRequest request(nettest::silentUrl(silent));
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
            const UrlRequest request(nettest::silentUrl(silent));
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
            const QUrl url = nettest::silentUrl(silent);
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
            if (!nettest::acceptConnections(silent, kWaiters) || blocked.load() < kWaiters)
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

namespace {

// What happened, in the order it happened, from any thread.
class Events {
public:
    void note(const char *event)
    {
        std::lock_guard lock(m_mutex);
        if (!m_text.empty())
            m_text += ", ";
        m_text += event;
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// Notes an event when its load fails, on the thread that reports it.
class NotingClient final : public UrlProtocolClient {
public:
    NotingClient(Events *events, const char *event, Semaphore *told)
        : m_events(events)
        , m_event(event)
        , m_told(told)
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override {}
    void urlProtocolDidFailWithError(const NetError &) override
    {
        m_events->note(m_event);
        m_told->signal();
    }

private:
    Events *m_events;
    const char *m_event;
    Semaphore *m_told;
};

} // namespace

// A completion that is running when the end comes has returned before the end does: after it, no
// thread of the network's runs a completion while the process goes on to end. The completion holds
// on until the end is known to be under way (the end's cancellation of another load has arrived).
TEST(NetworkShutdownDeathTest, TheEndWaitsForACompletionThatIsRunning)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            const QUrl url = nettest::silentUrl(silent);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration);
            Events events;
            Semaphore running;
            Semaphore endUnderWay;
            auto task = session->dataTask(url, [&](auto, auto, auto) {
                running.signal();
                endUnderWay.wait();
                events.note("the completion returned");
            });
            // The end cancels this one from the network thread, once it has begun.
            const auto witness = UrlLoader::start(
                UrlRequest(url), std::make_shared<NotingClient>(&events, "the end was under way", &endUnderWay),
                withoutCacheOrCookies());
            task->resume();
            if (!nettest::acceptConnections(silent, 2))
                std::_Exit(4);
            task->cancel();
            running.wait();
            ::alarm(30);
            shutDownNetwork();
            events.note("the end returned");
            std::fprintf(stderr, "%s\n", events.text().c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the end was under way, the completion returned, the end returned\n$");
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
            const QUrl url = nettest::silentUrl(silent);
            UrlProtocol::registerClass<QueueingForwarder>();
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            configuration.consultRegisteredProtocols = true;
            const auto session = UrlSession::create(configuration);
            std::atomic_bool cancelled{false};
            auto task = session->dataTask(url,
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

// A session dropped by its owner while a task is under way (a map closed while its tiles load): the
// task's completion is the last holder of the session's own queue, which then closes without
// waiting for that completion; its threads end, and the end finds nothing left to wait for. An end
// that still counted the task would wait out its 5 s limit for it; a bound of 3 s tells that apart
// from an end that waited for nothing also on a slow machine or in a sanitized build, where a
// report the sanitizer writes meanwhile can hold the end for a second.
TEST(NetworkShutdownDeathTest, ASessionDroppedWithATaskUnderWayLeavesNothingBehind)
{
    EXPECT_EXIT(
        {
            ::alarm(60);
            const QUrl refused = nettest::refusingUrl();
            if (!refused.isValid())
                std::_Exit(3);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            auto session = UrlSession::create(configuration, DelegateQueue::serialQueue(QStringLiteral("dropped-session")));
            Semaphore completed;
            auto task = session->dataTask(refused, [&completed](auto, auto, auto) { completed.signal(); });
            task->resume();
            task.reset();
            session.reset();
            if (!completed.wait(30.0))
                std::_Exit(4);
            const auto before = std::chrono::steady_clock::now();
            shutDownNetwork();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
            const bool threadsEnded = QTest::qWaitFor([] { return testsupport::threadsNamed("dropped-session") == 0; }, 20000);
            std::fprintf(stderr, "the end took %s; the queue's threads %s\n",
                         took.count() < 3.0 ? "under 3 s" : "3 s or more", threadsEnded ? "ended" : "stayed");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the end took under 3 s; the queue's threads ended\n$");
}

// A completion that tries again when its request fails, as a client that polls does: the end waits
// for the task that was open when it began, not for the tries made after it, each of which
// completes at once with a cancellation.
TEST(NetworkShutdownDeathTest, TheEndDoesNotWaitForTasksResumedAfterItBegan)
{
    EXPECT_EXIT(
        {
            ::alarm(60);
            QTcpServer silent;
            const QUrl url = nettest::silentUrl(silent);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration);
            std::atomic_bool stop{false};
            std::atomic_int tries{0};
            std::atomic_int cancelled{0};
            Semaphore stopped;
            std::function<void()> attempt = [&] {
                session
                    ->dataTask(url,
                               [&](auto, auto, std::optional<NetError> error) {
                                   ++tries;
                                   if (error && error->code == UrlErrorCode::Cancelled)
                                       ++cancelled;
                                   if (stop.load())
                                       stopped.signal();
                                   else
                                       attempt();
                               })
                    ->resume();
            };
            attempt();
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            shutDownNetwork();
            stop = true;
            if (!stopped.wait(30.0))
                std::_Exit(5);
            std::fprintf(stderr, "the end returned; %s\n",
                         tries.load() > 1 && cancelled.load() == tries.load() ? "every try completed cancelled"
                                                                              : "a try was not cancelled");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^the end returned; every try completed cancelled\n$");
}

// A completion that outlasts the end's limit: the end returns then, and its warning names the task
// it still counts, by URL (without its query) and session.
TEST(NetworkShutdownDeathTest, AtItsLimitTheEndNamesTheTasksItStillCounts)
{
    EXPECT_EXIT(
        {
            ::alarm(60);
            QTcpServer silent;
            const QUrl url = nettest::silentUrl(silent, QStringLiteral("/stuck?token=kept-out"));
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration, DelegateQueue::serialQueue(QStringLiteral("stuck-queue")));
            Semaphore running;
            Semaphore release;
            Semaphore returned;
            auto task = session->dataTask(url, [&](auto, auto, auto) {
                running.signal();
                release.wait();
                returned.signal();
            });
            task->resume();
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            task->cancel();
            running.wait();
            shutDownNetwork();
            release.signal();
            returned.wait();
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^network end: 1 task\\(s\\) not completed after 5 s, not waited for any longer: "
        "http://127.0.0.1:[0-9]+/stuck \\(session [0-9]+ on \"stuck-queue\"\\)\n$");
}

namespace {

// Where the completion of a task left open at exit went: called, or let go without a call.
struct Fate {
    std::mutex mutex;
    std::condition_variable changed;
    const char *value = nullptr;

    void settle(const char *outcome)
    {
        std::lock_guard lock(mutex);
        if (!value)
            value = outcome;
        changed.notify_all();
    }
};

Fate *g_fate = nullptr;

struct LetGoNote {
    ~LetGoNote() { g_fate->settle("let go without a call"); }
};

void reportFate()
{
    std::unique_lock lock(g_fate->mutex);
    g_fate->changed.wait_for(lock, std::chrono::seconds(20), [] { return g_fate->value != nullptr; });
    std::fprintf(stderr, "the completion was %s\n", g_fate->value ? g_fate->value : "neither called nor let go");
}

} // namespace

// A program that ends with a task open has its network ended in the exit handlers, which by then
// may have destroyed what a completion reads (statics of the caller's): the cancellation does not
// call the task's completion, and what the completion held is let go.
TEST(NetworkShutdownDeathTest, AtExitACompletionIsLetGoWithoutACall)
{
    EXPECT_EXIT(
        {
            // Runs after the network's end: registered before the network thread is made.
            g_fate = new Fate;
            std::atexit(reportFate);
            QTcpServer silent;
            const QUrl url = nettest::silentUrl(silent);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            const auto session = UrlSession::create(configuration);
            auto task = session->dataTask(url,
                                          [note = std::make_shared<LetGoNote>()](auto, auto, auto) { g_fate->settle("called"); });
            task->resume();
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            ::alarm(30);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^network: ended in the exit handlers with 1 transfer\\(s\\) open;[^\n]*\nthe completion was let go without a call\n$");
}
