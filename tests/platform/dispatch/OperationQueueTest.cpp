#include "ProcessThreads.h"

#include <platform/dispatch/OperationQueue.h>
#include <platform/dispatch/Semaphore.h>

#include <QScopeGuard>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Counts how many operations run at once.
struct Overlap {
    std::atomic_int now{0};
    std::atomic_int peak{0};
    void enter()
    {
        const int value = ++now;
        int seen = peak;
        while (value > seen && !peak.compare_exchange_weak(seen, value)) {
        }
    }
    void leave() { --now; }
};

} // namespace

TEST(OperationQueue, SerialQueueRunsOneAtATimeInOrder)
{
    OperationQueue queue(QStringLiteral("serial"));
    EXPECT_EQ(queue.name(), QStringLiteral("serial"));
    queue.setMaxConcurrentOperationCount(1);
    Overlap overlap;
    std::mutex mutex;
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) {
        queue.addOperation([&, i] {
            overlap.enter();
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            overlap.leave();
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(overlap.peak, 1);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(OperationQueue, ConcurrentQueueRunsUpToItsLimitTogether)
{
    constexpr int kLimit = 3;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(kLimit);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), kLimit);
    Overlap overlap;
    Semaphore allIn;
    std::atomic_int arrived{0};
    for (int i = 0; i < 4 * kLimit; ++i) {
        queue.addOperation([&] {
            overlap.enter();
            // The first kLimit operations meet here, which proves they run at the same time.
            const int arrival = ++arrived;
            if (arrival == kLimit) {
                for (int j = 0; j < kLimit; ++j)
                    allIn.signal();
            }
            if (arrival <= kLimit)
                allIn.wait(5.0);
            overlap.leave();
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(overlap.peak, kLimit);
    EXPECT_EQ(arrived, 4 * kLimit);
}

TEST(OperationQueue, SuspendedQueueStartsNothingUntilResumed)
{
    OperationQueue queue;
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic_int ran{0};
    for (int i = 0; i < 5; ++i)
        queue.addOperation([&] { ++ran; });
    EXPECT_EQ(queue.operationCount(), 5);
    EXPECT_EQ(ran, 0);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, CancelAllSkipsWaitingOperationsAndTellsTheRunningOne)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    Semaphore started;
    Semaphore release;
    auto running = std::make_shared<BlockOperation>([&] {
        started.signal();
        release.wait();
    });
    std::atomic_int waitingRan{0};
    queue.addOperation(running);
    std::vector<std::shared_ptr<Operation>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_shared<BlockOperation>([&] { ++waitingRan; }));
        queue.addOperation(waiting.back());
    }
    ASSERT_TRUE(started.wait(5.0));
    EXPECT_TRUE(running->isExecuting());
    EXPECT_EQ(queue.operationCount(), 4);

    queue.cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_EQ(queue.operationCount(), 1);
    release.signal();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(waitingRan, 0);
    EXPECT_TRUE(running->isFinished());
    for (const auto &operation : waiting)
        EXPECT_TRUE(operation->isCancelled() && operation->isFinished());

    // An operation cancelled before it starts is skipped; the queue goes on afterwards.
    auto early = std::make_shared<BlockOperation>([&] { ++waitingRan; });
    early->cancel();
    queue.addOperation(early);
    queue.addOperation([&] { waitingRan += 10; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(waitingRan, 10);
}

TEST(OperationQueue, OperationsMayAddToTheirOwnQueue)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    queue.addOperation([&] {
        order.push_back(1);
        queue.addOperation([&] { order.push_back(3); });
        order.push_back(2);
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(OperationQueue, DestructionWaitsForTheRunningOperationAndDropsTheRest)
{
    Semaphore started;
    std::atomic_bool finished{false};
    std::atomic_int laterRan{0};
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation([&] {
            started.signal();
            // Keep running for a little while so that the destructor has to wait.
            Semaphore().wait(0.1);
            finished = true;
        });
        for (int i = 0; i < 10; ++i)
            queue.addOperation([&] { ++laterRan; });
        ASSERT_TRUE(started.wait(5.0));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(laterRan, 0);
}

namespace {

// Blocks until it is released or interrupted, as a request operation waits for its answer.
class BlockingOperation final : public Operation {
public:
    explicit BlockingOperation(bool hearsInterrupt) : m_hearsInterrupt(hearsInterrupt) {}
    void main() override
    {
        started.signal();
        release.wait();
        cancelledWhenItReturned = isCancelled();
    }
    Semaphore started;
    Semaphore release;
    std::atomic_int interrupts{0};
    std::atomic_bool cancelledWhenItReturned{false};

protected:
    void interrupt() override
    {
        ++interrupts;
        if (m_hearsInterrupt)
            release.signal();
    }

private:
    const bool m_hearsInterrupt;
};

} // namespace

TEST(OperationQueue, DestructionInterruptsWhatRunsAndWaitsOnlyUpToItsLimit)
{
    // An operation that blocks is interrupted, cancelled, and returns; the destructor then returns.
    auto blocking = std::make_shared<BlockingOperation>(true);
    {
        OperationQueue queue;
        queue.addOperation(blocking);
        ASSERT_TRUE(blocking->started.wait(5.0));
    }
    EXPECT_TRUE(blocking->isFinished());
    EXPECT_TRUE(blocking->cancelledWhenItReturned);
    EXPECT_EQ(blocking->interrupts, 1);

    // One that does not hear it is left running once the limit has passed.
    auto deaf = std::make_shared<BlockingOperation>(false);
    const auto before = std::chrono::steady_clock::now();
    {
        OperationQueue queue;
        queue.addOperation(deaf);
        ASSERT_TRUE(deaf->started.wait(5.0));
    }
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(waited, OperationQueue::kCloseTimeLimit);
    EXPECT_EQ(deaf->interrupts, 1);
    EXPECT_FALSE(deaf->isFinished());
    deaf->release.signal(); // it ends on the queue's threads, which stayed
    EXPECT_TRUE(QTest::qWaitFor([&] { return deaf->isFinished(); }, 5000));
}

namespace {

std::atomic_int g_warnings{0};

} // namespace

// The last holder of a queue lets go of it inside one of the queue's own operations (a session's
// last task completing after its owner dropped the session): the queue drops what waits, returns
// without waiting for the operation that ended it (which could never return first), warns of
// nothing, and its threads end once that operation has returned.
TEST(OperationQueue, AQueueEndedByItsOwnOperationClosesWithoutWaitingForIt)
{
    const QByteArray name = "self-ending";
    auto queue = std::make_shared<OperationQueue>(QString::fromLatin1(name));
    queue->setMaxConcurrentOperationCount(1);
    g_warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
        if (type == QtWarningMsg)
            ++g_warnings;
    });
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    Semaphore go;
    Semaphore ended;
    std::atomic_bool laterRan{false};
    queue->addOperation([&] {
        go.wait();
        queue.reset();
        ended.signal();
    });
    queue->addOperation([&] { laterRan = true; });
    // The thread names itself as it starts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::threadsNamed(name) == 1; }, 20000));
    go.signal();
    ASSERT_TRUE(ended.wait(4 * OperationQueue::kCloseTimeLimit));
    EXPECT_EQ(g_warnings.load(), 0) << "the queue waited for the operation that ended it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::threadsNamed(name) == 0; }, 20000)) << "the queue's threads stayed";
    EXPECT_FALSE(laterRan);
}

// The same when the operation held the queue's last reference and is let go of once it has run.
TEST(OperationQueue, AQueueLetGoOfWithItsOwnOperationClosesWithoutWaitingForIt)
{
    const QByteArray name = "let-go"; // thread names hold 15 characters
    auto queue = std::make_shared<OperationQueue>(QString::fromLatin1(name));
    Semaphore go;
    queue->addOperation([held = queue, &go] { go.wait(); });
    queue.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::threadsNamed(name) == 1; }, 20000));
    go.signal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::threadsNamed(name) == 0; }, 20000))
        << "the queue's thread waits for itself";
}

namespace {

// The order in which operations of several threads ran.
struct Order {
    std::mutex mutex;
    std::vector<std::string> names;
    std::function<void()> note(std::string name)
    {
        return [this, name] {
            std::lock_guard lock(mutex);
            names.push_back(name);
        };
    }
    std::vector<std::string> get()
    {
        std::lock_guard lock(mutex);
        return names;
    }
};

} // namespace

TEST(OperationQueue, AnOperationWaitsForItsDependenciesOnAnyQueue)
{
    OperationQueue serial;
    serial.setMaxConcurrentOperationCount(1);
    OperationQueue other;
    Order order;
    Semaphore release;
    auto foreign = std::make_shared<BlockOperation>([&, note = order.note("foreign")] {
        release.wait();
        note();
    });
    auto dependent = std::make_shared<BlockOperation>(order.note("dependent"));
    dependent->addDependency(foreign);
    EXPECT_FALSE(dependent->isReady());
    EXPECT_EQ(dependent->dependencies(), std::vector<std::shared_ptr<Operation>>{foreign});
    serial.addOperation(dependent);
    other.addOperation(foreign);
    // What stands behind a waiting operation is not held up, on a serial queue too.
    Semaphore markerRan;
    serial.addOperation([&, note = order.note("marker")] {
        note();
        markerRan.signal();
    });
    ASSERT_TRUE(markerRan.wait(10.0));
    EXPECT_FALSE(dependent->isExecuting() || dependent->isFinished());
    release.signal();
    serial.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order.get(), (std::vector<std::string>{"marker", "foreign", "dependent"}));

    // On one queue with room for both, the dependency added last still runs first; a dependency
    // added to an operation already waiting on the queue holds it too.
    OperationQueue concurrent;
    Order second;
    Semaphore gate;
    auto first = std::make_shared<BlockOperation>(second.note("first"));
    auto late = std::make_shared<BlockOperation>([&, note = second.note("late")] {
        gate.wait();
        note();
    });
    auto last = std::make_shared<BlockOperation>(second.note("last"));
    last->addDependency(first);
    concurrent.setSuspended(true);
    concurrent.addOperation(last);
    last->addDependency(late);
    concurrent.addOperation(first);
    concurrent.setSuspended(false);
    other.addOperation(late);
    gate.signal();
    concurrent.waitUntilAllOperationsAreFinished();
    other.waitUntilAllOperationsAreFinished();
    const auto ran = second.get();
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran.back(), "last");
}

TEST(OperationQueue, CancellingEndsAWaitOnEitherSide)
{
    OperationQueue queue;
    OperationQueue never; // suspended: its operations do not run
    never.setSuspended(true);
    std::atomic_int ran{0};

    // A cancelled waiting operation is dropped at once and never runs.
    auto stuck = std::make_shared<BlockOperation>([] {});
    never.addOperation(stuck);
    auto waiting = std::make_shared<BlockOperation>([&] { ++ran; });
    waiting->addDependency(stuck);
    queue.addOperation(waiting);
    EXPECT_EQ(queue.operationCount(), 1);
    waiting->cancel();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_EQ(ran, 0);

    // A cancelled dependency releases its dependents once its queue has dropped it.
    auto dependent = std::make_shared<BlockOperation>([&] { ++ran; });
    dependent->addDependency(stuck);
    queue.addOperation(dependent);
    never.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 1);

    // A queue that goes while an operation waits drops it without waiting for the dependency.
    auto neverQueued = std::make_shared<BlockOperation>([] {});
    auto orphan = std::make_shared<BlockOperation>([&] { ++ran; });
    orphan->addDependency(neverQueued);
    {
        OperationQueue shortLived;
        shortLived.addOperation(orphan);
    }
    EXPECT_TRUE(orphan->isCancelled() && orphan->isFinished());
    EXPECT_EQ(ran, 1);
}
