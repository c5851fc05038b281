#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
    qint64 workerAsked = -1;
    bool workerOnMain = false;
    MainQueue::after(0.2, [&] { fromMain = clock.elapsed(); });
    std::thread worker([&] {
        workerAsked = clock.elapsed();
        after(0.1, [&] {
            workerOnMain = MainQueue::isCurrent();
            fromWorker = clock.elapsed();
        });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromMain >= 0 && fromWorker >= 0; }, 3000));
    EXPECT_GE(fromMain, 200);
    // The worker may start late on a loaded machine, so its delay counts from when it asked.
    EXPECT_GE(fromWorker - workerAsked, 100);
    EXPECT_TRUE(workerOnMain);
}

namespace {

// A context of one of three kinds: a QObject named by a plain pointer or by a QPointer taken on
// the main thread, or an owner that the work holds weakly.
enum class Kind { Pointer, QPointer, WeakOwner };

struct Context {
    Kind kind = Kind::Pointer;
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    QPointer<QObject> guarded = object.get();
    std::shared_ptr<int> owner = std::make_shared<int>(0);

    // A negative delay posts with async, any other with after.
    void post(double seconds, std::function<void()> work) const
    {
        switch (kind) {
        case Kind::Pointer:
            if (seconds < 0)
                MainQueue::async(object.get(), std::move(work));
            else
                after(seconds, object.get(), std::move(work));
            return;
        case Kind::QPointer:
            if (seconds < 0)
                MainQueue::async(guarded, std::move(work));
            else
                after(seconds, guarded, std::move(work));
            return;
        case Kind::WeakOwner:
            if (seconds < 0)
                MainQueue::async(std::weak_ptr<int>(owner), std::move(work));
            else
                MainQueue::after(seconds, std::weak_ptr<int>(owner), std::move(work));
            return;
        }
    }
    void destroy()
    {
        object.reset();
        owner.reset();
    }
};

void onWorker(const std::function<void()> &work)
{
    std::thread worker(work);
    worker.join();
}

// Returns once all work posted so far with at most `seconds` of delay has had its turn: a marker
// posted now with a longer delay (or, for async, behind it in the queue) has run.
void letPostedWorkRun(double seconds)
{
    bool marked = false;
    if (seconds < 0)
        MainQueue::async([&] { marked = true; });
    else
        MainQueue::after(seconds + 0.05, [&] { marked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked; }, 5000));
}

} // namespace

TEST(MainQueue, WorkForAContextThatDiesFirstIsDropped)
{
    enum class Dies { BeforeItsTurn, WhileTimed };
    for (Kind kind : {Kind::Pointer, Kind::QPointer, Kind::WeakOwner}) {
        for (double seconds : {-1.0, 0.0, 0.05}) {
            for (bool fromWorker : {false, true}) {
                for (Dies dies : {Dies::BeforeItsTurn, Dies::WhileTimed}) {
                    if (dies == Dies::WhileTimed && seconds <= 0)
                        continue;
                    SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " delay " << seconds
                                                    << (fromWorker ? " from a worker" : " from main")
                                                    << (dies == Dies::WhileTimed ? ", dies while timed" : ""));
                    Context context{kind};
                    Context survivor{kind};
                    bool ran = false;
                    bool survivorRan = false;
                    auto post = [&] {
                        context.post(seconds, [&] { ran = true; });
                        survivor.post(seconds, [&] { survivorRan = true; });
                    };
                    if (fromWorker)
                        onWorker(post);
                    else
                        post();
                    if (dies == Dies::WhileTimed)
                        letPostedWorkRun(-1); // a worker's timer is started on the main thread by now
                    context.destroy();
                    // The survivor's work was posted just after the context's, with the same
                    // delay: once it has run, the context's is due too, and a marker posted now
                    // with a longer delay runs after it. Under load a turn of the main queue may
                    // take long, so the survivor is awaited rather than given a fixed margin.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return survivorRan; }, 10000));
                    letPostedWorkRun(seconds);
                    EXPECT_FALSE(ran);
                }
            }
        }
    }
}

TEST(MainQueue, AContextAlreadyGoneRunsNothing)
{
    QPointer<QObject> cleared = new QObject;
    delete cleared.data();
    bool ran = false;
    MainQueue::async(cleared, [&] { ran = true; });
    after(0.01, cleared, [&] { ran = true; });
    onWorker([&] { after(0.01, cleared, [&] { ran = true; }); });
    MainQueue::async(static_cast<QObject *>(nullptr), [&] { ran = true; });
    MainQueue::async(std::weak_ptr<int>(), [&] { ran = true; });
    letPostedWorkRun(0.01);
    EXPECT_FALSE(ran);
}

TEST(MainQueue, WorkForLivingContextsRunsOnTheMainThreadInPostingOrder)
{
    QObject object;
    auto owner = std::make_shared<int>(0);
    std::vector<int> order;
    std::atomic_int offMain{0};
    const QPointer<QObject> guarded = &object;
    // Plain, QObject and weak-owner work interleaved, so they share one order.
    auto postAll = [&](int first) {
        for (int i = first; i < first + 30; ++i) {
            auto record = [&, i] {
                if (!MainQueue::isCurrent())
                    ++offMain;
                order.push_back(i);
            };
            switch (i % 4) {
            case 0: MainQueue::async(record); break;
            case 1: MainQueue::async(&object, record); break;
            case 2: MainQueue::async(guarded, record); break;
            case 3: MainQueue::async(std::weak_ptr<int>(owner), record); break;
            }
        }
    };
    postAll(0);
    onWorker([&] { postAll(30); });
    int timedOnMain = 0;
    onWorker([&] {
        after(0.01, &object, [&] { timedOnMain += MainQueue::isCurrent(); });
        after(0.01, guarded, [&] { timedOnMain += MainQueue::isCurrent(); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 60 && timedOnMain == 2; }, 5000));
    EXPECT_EQ(offMain, 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(MainQueue, AWeakOwnerIsHandedToItsWorkAndHeldWhileItRuns)
{
    struct Owner {
        explicit Owner(bool *flag) : destroyed(flag) {}
        ~Owner() { *destroyed = true; }
        bool *destroyed;
    };
    bool destroyed = false;
    auto owner = std::make_shared<Owner>(&destroyed);
    bool heldDuringWork = false;
    MainQueue::async(std::weak_ptr<Owner>(owner), [&](Owner &held) {
        owner.reset(); // the last outside reference goes while the work runs
        heldDuringWork = !destroyed && held.destroyed == &destroyed;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed; }, 5000));
    EXPECT_TRUE(heldDuringWork);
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
