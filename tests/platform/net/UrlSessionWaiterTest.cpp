// A caller that only waits for its request: the answer comes to its own thread straight from the
// thread that completed the task, and the completion runs there, never on the session's queue or
// on the network thread.
#include "NetTestSupport.h"

#include <platform/dispatch/OperationQueue.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/UrlSessionWaiter.h>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;
using nettest::hostUrl;

namespace urlsessionwaitertest {

// What a waiting thread saw of its request.
struct WaitedOutcome {
    nettest::Outcome outcome;
    int calls = 0;
    bool ranOnTheWaitingThread = false;
    // The completion's captures went on the waiting thread too, and before wait() returned.
    bool capturesWentOnTheWaitingThread = false;
};

class UrlSessionWaiterTest : public nettest::SandboxTest {
protected:
    // The main queue as delegate queue: a completion that went there instead of to its waiter would
    // run on the main thread, which the test pumps while it waits.
    void SetUp() override
    {
        SandboxTest::SetUp();
        configuration.useUrlCache = false;
        session = UrlSession::create(configuration, DelegateQueue::mainQueue());
    }
    // What a test left running is named before it is cancelled (CheckedFixture.h).
    void tearDownAfterCheck() override { session->invalidateAndCancel(); }

    // On a thread of its own: makes the task, hands it to `started` (on that thread), resumes it
    // and waits; meanwhile the main thread runs `meanwhile` and then pumps its queue.
    WaitedOutcome waitOnAThread(const UrlRequest &request,
                                const std::function<void(const std::shared_ptr<UrlSessionTask> &)> &started = {},
                                const std::function<void()> &meanwhile = {})
    {
        WaitedOutcome seen;
        std::atomic_bool done{false};
        std::thread waiting([&] {
            const auto self = std::this_thread::get_id();
            std::atomic<std::thread::id> capturesWentOn;
            std::shared_ptr<int> capture(new int(0), [&](int *value) {
                capturesWentOn = std::this_thread::get_id();
                delete value;
            });
            auto waiter = std::make_shared<UrlSessionWaiter>();
            auto task = session->waitingDataTask(request, waiter,
                                                 [&, capture = std::move(capture)](auto data, auto response, auto error) {
                                                     ++seen.calls;
                                                     seen.outcome = nettest::Outcome{data, response, error, MainQueue::isCurrent()};
                                                     seen.ranOnTheWaitingThread = std::this_thread::get_id() == self;
                                                 });
            if (started)
                started(task);
            task->resume();
            waiter->wait();
            seen.capturesWentOnTheWaitingThread = capturesWentOn.load() == self;
            task->cancel(); // after its end: changes nothing
            done = true;
        });
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
        if (!done)
            session->invalidateAndCancel();
        waiting.join();
        return seen;
    }

    UrlSessionConfiguration configuration;
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlSessionWaiterTest, TheAnswerOrFailureIsHandedToTheWaitingThread)
{
    const QUrl refused = nettest::refusingUrl();
    ASSERT_TRUE(refused.isValid());
    const struct {
        const char *name;
        QUrl url;
        int status; // 0: a transport failure
        std::optional<UrlErrorCode> error;
    } cases[] = {
        {"answer", hostUrl(QStringLiteral("/net/echo?n=svar")), 200, std::nullopt},
        {"error status", hostUrl(QStringLiteral("/net/echo?status=404")), 404, std::nullopt},
        {"refused", refused, 0, UrlErrorCode::CannotConnectToHost},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WaitedOutcome seen = waitOnAThread(UrlRequest(c.url));
        EXPECT_EQ(seen.calls, 1);
        EXPECT_TRUE(seen.ranOnTheWaitingThread);
        EXPECT_FALSE(seen.outcome.onMainThread);
        EXPECT_TRUE(seen.capturesWentOnTheWaitingThread);
        if (c.error) {
            ASSERT_TRUE(seen.outcome.error);
            EXPECT_EQ(seen.outcome.error->code, *c.error);
            EXPECT_FALSE(seen.outcome.response);
            continue;
        }
        ASSERT_FALSE(seen.outcome.error) << seen.outcome.error->debugDescription().toStdString();
        ASSERT_TRUE(seen.outcome.response && seen.outcome.data);
        EXPECT_EQ(seen.outcome.response->statusCode, c.status);
        if (c.status == 200) {
            EXPECT_EQ(seen.outcome.json().value("params").toObject().value("n").toString(), "svar");
        }
    }
}

TEST_F(UrlSessionWaiterTest, ACancelledWaiterIsAnsweredOnItsOwnThread)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));

    // From the main thread while the request waits for an answer that never comes.
    std::shared_ptr<UrlSessionTask> running;
    std::mutex mutex;
    const WaitedOutcome cancelled = waitOnAThread(
        request,
        [&](const auto &task) {
            std::lock_guard lock(mutex);
            running = task;
        },
        [&] {
            ASSERT_TRUE(silent.waitForNewConnection(10000));
            std::lock_guard lock(mutex);
            running->cancel();
            running->cancel();
        });
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_TRUE(cancelled.ranOnTheWaitingThread);
    ASSERT_TRUE(cancelled.outcome.error);
    EXPECT_EQ(cancelled.outcome.error->code, UrlErrorCode::Cancelled);
    EXPECT_EQ(running->state(), UrlSessionTask::State::Completed);

    // Cancelled before it was resumed: the wait ends at once.
    const WaitedOutcome early = waitOnAThread(request, [](const auto &task) { task->cancel(); });
    EXPECT_EQ(early.calls, 1);
    EXPECT_TRUE(early.ranOnTheWaitingThread);
    ASSERT_TRUE(early.outcome.error);
    EXPECT_EQ(early.outcome.error->code, UrlErrorCode::Cancelled);
}

// Threads blocked on their waiters when the end comes: the end cancels their requests, each
// completion runs on its own waiting thread and has returned when the end returns; a request made
// after the end is answered at once.
TEST(UrlSessionWaiterDeathTest, WaitersAreAnsweredOnTheirOwnThreadsBeforeTheEndReturns)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            const QUrl url = nettest::silentUrl(silent);
            UrlSessionConfiguration configuration;
            configuration.useUrlCache = false;
            // A delegate queue that never runs anything: the waiters' completions must not need it.
            const auto held = std::make_shared<OperationQueue>(QStringLiteral("held"));
            held->setSuspended(true);
            const auto session = UrlSession::create(configuration, DelegateQueue::operationQueue(held));
            constexpr int kWaiters = 4;
            std::atomic_int answered{0};
            std::atomic_int elsewhere{0};
            std::atomic_int waiting{0};
            auto wait = [&] {
                const auto self = std::this_thread::get_id();
                auto waiter = std::make_shared<UrlSessionWaiter>();
                session->waitingDataTask(UrlRequest(url), waiter, [&](auto, auto, std::optional<NetError> error) {
                    if (std::this_thread::get_id() != self)
                        ++elsewhere;
                    if (error && error->code == UrlErrorCode::Cancelled)
                        ++answered;
                })->resume();
                ++waiting;
                waiter->wait();
            };
            std::vector<std::thread> waiters;
            for (int i = 0; i < kWaiters; ++i)
                waiters.emplace_back(wait);
            if (!nettest::acceptConnections(silent, kWaiters) || waiting.load() < kWaiters)
                std::_Exit(4);
            // An end that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            shutDownNetwork();
            const int beforeTheEndReturned = answered.load();
            for (auto &waiter : waiters)
                waiter.join();
            wait();
            std::fprintf(stderr, "answered before the end returned: %d of %d; after it: %d; elsewhere: %d\n",
                         beforeTheEndReturned, kWaiters, answered.load() - beforeTheEndReturned, elsewhere.load());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^answered before the end returned: 4 of 4; after it: 1; elsewhere: 0\n$");
}

} // namespace urlsessionwaitertest
