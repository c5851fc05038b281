#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

TEST(MainQueue, WorkFromOtherThreadsRunsOnTheMainThreadInPostingOrder)
{
    EXPECT_TRUE(MainQueue::isCurrent());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic_int offMain{0};
    std::atomic_int ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (MainQueue::isCurrent())
                ++offMain;
            for (int i = 0; i < kPerThread; ++i) {
                MainQueue::async([&, t, i] {
                    if (!MainQueue::isCurrent())
                        ++offMain;
                    seen[t].push_back(i); // only the main thread touches `seen`
                    ++ran;
                });
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran == kThreads * kPerThread; }, 5000));
    EXPECT_EQ(offMain, 0);
    for (const auto &fromOneThread : seen) {
        ASSERT_EQ(fromOneThread.size(), size_t(kPerThread));
        EXPECT_TRUE(std::is_sorted(fromOneThread.begin(), fromOneThread.end()));
    }
}

TEST(MainQueue, AsyncNeverRunsInline)
{
    bool ran = false;
    MainQueue::async([&] { ran = true; });
    MainQueue::after(0, [&] {});
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
}

TEST(MainQueue, AfterWaitsAtLeastTheDelayFromAnyThread)
{
    QElapsedTimer clock;
    clock.start();
    qint64 fromMain = -1;
    qint64 fromWorker = -1;
    bool workerOnMain = false;
    MainQueue::after(0.2, [&] { fromMain = clock.elapsed(); });
    std::thread worker([&] {
        after(0.1, [&] {
            workerOnMain = MainQueue::isCurrent();
            fromWorker = clock.elapsed();
        });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromMain >= 0 && fromWorker >= 0; }, 3000));
    EXPECT_GE(fromMain, 200);
    EXPECT_GE(fromWorker, 100);
    EXPECT_LT(fromWorker, fromMain);
    EXPECT_TRUE(workerOnMain);
}

TEST(GlobalQueue, RunsOffTheMainThreadAndPrefersHigherPriority)
{
    // One pool thread, held busy, so the queued work starts in priority order once it is let go.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    Semaphore started;
    Semaphore release;
    std::mutex mutex;
    std::vector<QueuePriority> order;
    bool onMain = true;
    GlobalQueue::async(QueuePriority::Default, [&] {
        onMain = MainQueue::isCurrent();
        started.signal();
        release.wait();
    });
    ASSERT_TRUE(started.wait(5.0));
    for (auto priority : {QueuePriority::Background, QueuePriority::Utility, QueuePriority::UserInteractive,
                          QueuePriority::Default, QueuePriority::UserInitiated}) {
        GlobalQueue::async(priority, [&, priority] {
            std::lock_guard lock(mutex);
            order.push_back(priority);
        });
    }
    release.signal();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(order, (std::vector<QueuePriority>{QueuePriority::UserInteractive, QueuePriority::UserInitiated,
                                                 QueuePriority::Default, QueuePriority::Utility,
                                                 QueuePriority::Background}));
}

TEST(Semaphore, CountsSignalsAndTimesOut)
{
    Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.wait(0));      // the initial value
    EXPECT_FALSE(semaphore.wait(0.05));  // nothing left
    EXPECT_FALSE(semaphore.wait(-1));    // a negative timeout does not block
    std::thread signaller([&] {
        semaphore.signal();
        semaphore.signal();
    });
    semaphore.wait();
    EXPECT_TRUE(semaphore.wait(5.0));
    signaller.join();
    EXPECT_FALSE(semaphore.wait(0));
}
