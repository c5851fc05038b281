/*
 * Drives the shared task manager through retries, dependencies, pauses and cancellation, using
 * tasks whose outcome the test dictates. A Journal held by shared pointer gathers attempts and
 * final results, so they stay readable after the queue has copied a task. A test adds tasks, turns
 * the event loop with qWaitFor until the expected number of final results is in, then compares
 * attempt order, results and log lines. The main queue has to keep turning meanwhile, because
 * scripted answers are delivered there. The manager is a singleton, so state such as a pause would
 * carry over to the next test if tear-down did not undo it.
 */
#include "QtPrinters.h"

#include <platform/net/NetError.h>
#include "SandboxFixture.h"

#include <ClaimKit/core/TaskManager.h>

#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <utility>

using namespace ck;

namespace taskmanagertest {

// Counts attempts and final outcomes, shared by a task and all its copies; notes on the
// monotonic clock when each attempt started and when each failed.
struct Journal {
    // Not recursive: a test that holds it must not call finalCount() or takeHeld(), which lock it
    // again and would deadlock.
    QMutex mutex;
    QStringList attempts;
    QList<JSONResult> finals;
    QElapsedTimer clock;
    // Grows under the same lock as attempts, so index i in both lists is the same attempt.
    QList<qint64> startedMs;
    // Written by ScriptedTask failures alone. It lines up with startedMs by index only while the
    // journal serves one task that has failed on each attempt.
    QList<qint64> failedMs;
    TaskCompletion held; // the attempt a HeldTask has not answered yet

    Journal() { clock.start(); }
    void attempt(const QString &name)
    {
        QMutexLocker lock(&mutex);
        attempts << name;
        startedMs << clock.elapsed();
    }
    void failed()
    {
        QMutexLocker lock(&mutex);
        failedMs << clock.elapsed();
    }
    int finalCount()
    {
        QMutexLocker lock(&mutex);
        return int(finals.size());
    }
    // Swaps in an empty function, so an open attempt can be answered once at most. With nothing
    // held the result is empty, which callers test as a bool.
    TaskCompletion takeHeld()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(held, {});
    }
    // The returned function captures the bare this, so it may be called only while the journal
    // lives. HeldTask keeps a shared pointer to the journal for that reason.
    TaskCompletion recordFinal()
    {
        return [this](const JSONResult &result) {
            QMutexLocker lock(&mutex);
            finals << result;
        };
    }
};

// Fails its first `failures` attempts with `error`, then succeeds; answers on the main queue as a
// request would.
class ScriptedTask : public CopyableTask<ScriptedTask> {
public:
    // The base class is initialised before the members, so the lambda copies journal before
    // m_journal moves it away.
    ScriptedTask(std::shared_ptr<Journal> journal, QString name, int failures, RequestError error)
        : CopyableTask([journal](const JSONResult &result) {
              QMutexLocker lock(&journal->mutex);
              journal->finals << result;
          }),
          m_journal(std::move(journal)), m_name(std::move(name)), m_failures(failures), m_error(std::move(error))
    {
    }
    // The attempt number comes from the journal and not from a member, because a retry may run on
    // another copy of the task. Attempts are counted by name, so two tasks sharing a journal need
    // different names.
    void execute(TaskCompletion finalize) override
    {
        m_journal->attempt(m_name);
        int attempt = 0;
        {
            QMutexLocker lock(&m_journal->mutex);
            attempt = int(m_journal->attempts.count(m_name));
        }
        // With m_failures = 1 the first attempt gives 1 <= 1 and fails, the second gives 2 <= 1
        // and succeeds. With 0 no attempt fails.
        const bool fail = attempt <= m_failures;
        // Captures copies and not this, so the answer does not depend on the task still existing
        // when the main queue gets to it. The failure time is noted before finalize, which may set
        // off the retry whose delay is measured from it.
        platform::MainQueue::async([finalize, fail, error = m_error, journal = m_journal] {
            if (fail)
                journal->failed();
            finalize(fail ? JSONResult::failure(error) : JSONResult::success(QJsonArray()));
        });
    }
    QString typeName() const override { return m_name; }

private:
    std::shared_ptr<Journal> m_journal;
    QString m_name;
    int m_failures;
    RequestError m_error;
};

// Starts its attempt and leaves it open until the test answers it through the journal.
class HeldTask : public CopyableTask<HeldTask> {
public:
    // recordFinal() is called while the base is built, before journal is moved into the member.
    HeldTask(std::shared_ptr<Journal> journal, QString name)
        : CopyableTask(journal->recordFinal()), m_journal(std::move(journal)), m_name(std::move(name))
    {
    }
    // Returns without calling finalize, which keeps the attempt running from the queue's point of
    // view. attempt() takes the mutex itself, so it has to come before the lock here.
    void execute(TaskCompletion finalize) override
    {
        m_journal->attempt(m_name);
        QMutexLocker lock(&m_journal->mutex);
        m_journal->held = std::move(finalize);
    }
    QString typeName() const override { return m_name; }

private:
    std::shared_ptr<Journal> m_journal;
    QString m_name;
};

// Fetches the sandbox's route that breaks the connection twice before it answers.
class FlakyFetchTask : public CopyableTask<FlakyFetchTask> {
public:
    // Leaves typeName() to the base class; the test expects the log to call this task
    // FlakyFetchTask.
    FlakyFetchTask(QString key, TaskCompletion handler) : CopyableTask(std::move(handler)), m_key(std::move(key)) {}
    void execute(TaskCompletion finalize) override
    {
        NetworkRequest request;
        request.baseURL = delegateBaseURL();
        request.path = "__sandbox/claimkit/flaky/" + m_key;
        NetworkManager::executeJSON(request, finalize);
    }

private:
    QString m_key;
};

// The kind of error the queue retries. kServer, an HTTP status answer, ends a task at its first
// attempt.
const RequestError kTransport = RequestError::dataTaskError(URLErrorDomainError::fromError({"", long(platform::UrlErrorCode::NotConnectedToInternet), "Frakoblet"}));
const RequestError kServer = RequestError::httpResponse(HTTPResponseError::fromStatusCode(500));

class TaskQueueTest : public SandboxTest {
protected:
    void tearDownAfterCheck() override
    {
        // A test may end while the manager is paused, for instance at a failed assertion, and the
        // next test's tasks would then not start.
        TaskManager::sharedManager().resume();
        SandboxTest::tearDownAfterCheck();
    }
};

TEST_F(TaskQueueTest, TransportFailureIsRetriedUntilTheSandboxAnswers)
{
    std::optional<JSONResult> outcome;
    int calls = 0;
    // The handler writes to locals by reference, so the test has to wait for the answer before it
    // returns.
    TaskManager::sharedManager().add(FlakyFetchTask("flaky-1", [&](const JSONResult &result) {
        ++calls;
        outcome = result;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_TRUE(outcome->isSuccess()) << outcome->error()->description().toStdString();
    // The queue runs one task at a time: once a task added after it has its answer, no further
    // attempt of the flaky one can call its handler.
    auto journal = std::make_shared<Journal>();
    // Zero failures means the task succeeds at once and kServer goes unused.
    TaskManager::sharedManager().add(ScriptedTask(journal, "after-flaky", 0, kServer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 1; }, kWaitMs));
    EXPECT_EQ(calls, 1);
    // Two broken connections, then the answer.
    EXPECT_EQ(log->messages(LogLevel::Error).filter("flaky/flaky-1] Request failed with Error: ").size(), 2);
    EXPECT_EQ(log->messages(LogLevel::Debug).filter("flaky/flaky-1] (200)").size(), 1);
    const QStringList errors = log->messages(LogLevel::Error).filter("retry count: ");
    EXPECT_TRUE(errors.first().startsWith("retry count: 1 - RequestError: DataTaskWithRequest failed with error: "));
    EXPECT_TRUE(errors.at(1).startsWith("retry count: 2 - RequestError: "));
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("Resuming request queue"));
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("FlakyFetchTask: Succeeded."));
}

TEST_F(TaskQueueTest, AtMostFourAttemptsAndOnlyForTransportFailures)
{
    auto journal = std::make_shared<Journal>();
    // 100 failures are far more than the queue allows, so it is the retry limit that ends the
    // task: one first attempt and three retries.
    TaskManager::sharedManager().add(ScriptedTask(journal, "AlltidFrakoblet", 100, kTransport));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 1; }, kWaitMs));
    EXPECT_EQ(journal->attempts.count("AlltidFrakoblet"), 4);
    EXPECT_EQ(journal->finals.first().error(), kTransport);
    const QStringList errors = log->messages(LogLevel::Error).filter("retry count: ");
    // The fourth failure is logged with a count too, although no retry follows it.
    for (int count = 1; count <= 4; ++count)
        EXPECT_TRUE(errors.at(count - 1).startsWith(QStringLiteral("retry count: %1 - ").arg(count))) << count;
    EXPECT_EQ(log->messages(LogLevel::Error).count("Cannot retry AlltidFrakoblet. Request is lost."), 1);
    // Each retry starts no sooner than one second after the failure it follows.
    {
        // The lock ends with this block, since the next task needs the mutex to record its
        // attempt.
        QMutexLocker lock(&journal->mutex);
        ASSERT_EQ(journal->startedMs.size(), 4);
        ASSERT_EQ(journal->failedMs.size(), 4);
        // Retry 1 compares startedMs[1] with failedMs[0]. Only the lower bound is checked, as a
        // busy machine may start a retry later.
        for (int retry = 1; retry < 4; ++retry)
            EXPECT_GE(journal->startedMs.at(retry) - journal->failedMs.at(retry - 1), 1000) << "retry " << retry;
    }

    TaskManager::sharedManager().add(ScriptedTask(journal, "Serverfeil", 100, kServer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 2; }, kWaitMs));
    EXPECT_EQ(journal->attempts.count("Serverfeil"), 1);
    EXPECT_EQ(journal->finals.last().error(), kServer);
}

TEST_F(TaskQueueTest, RetryRequeuesEveryWaitingTaskInOrder)
{
    auto journal = std::make_shared<Journal>();
    auto &manager = TaskManager::sharedManager();
    // The returned operation is the dependency of the next task, which must wait through Kunde's
    // failure and its retry, not just its first attempt.
    auto customer = manager.add(ScriptedTask(journal, "Kunde", 1, kTransport));
    manager.add(ScriptedTask(journal, "Forsikringer", 0, kTransport), customer);
    manager.add(ScriptedTask(journal, "Skader", 0, kTransport));
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 3; }, kWaitMs));
    EXPECT_EQ(journal->attempts, (QStringList{"Kunde", "Kunde", "Forsikringer", "Skader"}));
    for (const auto &result : journal->finals)
        EXPECT_TRUE(result.isSuccess());
    // The count of 3 takes in the failed task itself along with the two waiting behind it.
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("Suspending request queue with 3 requests on queue."));
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("Re-enqueueing task: Kunde"));
}

TEST_F(TaskQueueTest, ADependencyOnAnotherQueueIsWaitedForThroughARetry)
{
    auto journal = std::make_shared<Journal>();
    auto &manager = TaskManager::sharedManager();
    // The dependency runs on a queue of its own and finishes only when the test lets it.
    platform::OperationQueue other;
    platform::Semaphore release;
    std::atomic_bool foreignDone{false};
    auto foreign = std::make_shared<platform::BlockOperation>([&] {
        release.wait();
        foreignDone = true;
    });
    other.addOperation(foreign);
    // Signals when the test leaves early through a failed ASSERT, so the foreign operation is not
    // left blocked. After a normal run the extra signal only raises the count.
    struct Release {
        platform::Semaphore &semaphore;
        ~Release() { semaphore.signal(); }
    } releaseAtEnd{release};

    // The first task fails once with a transport error, so every task behind it is re-queued.
    manager.add(ScriptedTask(journal, "Kunde", 1, kTransport));
    manager.add(ScriptedTask(journal, "Skader", 0, kTransport), foreign);
    manager.add(ScriptedTask(journal, "Etter", 0, kTransport));
    // Two results are Kunde and Etter: a task held back by its dependency does not block the one
    // added after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 2; }, kWaitMs));
    {
        QMutexLocker lock(&journal->mutex);
        EXPECT_EQ(journal->attempts, (QStringList{"Kunde", "Kunde", "Etter"}));
    }
    // Only the waiting one is left on the queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.taskCount() == 1; }, kWaitMs));

    release.signal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 3; }, kWaitMs));
    EXPECT_TRUE(foreignDone);
    EXPECT_EQ(journal->attempts.last(), QString("Skader"));
}

TEST_F(TaskQueueTest, CancelledTasksNeverRunAndAreNotCounted)
{
    auto journal = std::make_shared<Journal>();
    auto &manager = TaskManager::sharedManager();
    // Paused before adding, so the first task cannot start before it is cancelled.
    manager.pause();
    auto first = manager.add(ScriptedTask(journal, "Første", 0, kTransport));
    manager.add(ScriptedTask(journal, "Andre", 0, kTransport));
    first->cancel();
    EXPECT_EQ(manager.taskCount(), 1);
    // Called again for its log line: the queue still holds the cancelled operation and reports 2,
    // while taskCount() leaves it out and gives 1. One resume() is enough after both pauses.
    manager.pause();
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains("Suspending request queue with 2 requests on queue."));
    manager.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->finalCount() == 1; }, kWaitMs));
    // Lets the queue run empty, so a cancelled task that did run would show up in the journal.
    manager.waitUntilAllTasksAreFinished();
    EXPECT_EQ(journal->attempts, QStringList{"Andre"});
    EXPECT_FALSE(log->allText().contains("Første"));
    EXPECT_EQ(manager.taskCount(), 0);
}

TEST_F(TaskQueueTest, CancelAllTasksWhileAnAttemptRunsEndsItWithoutARetry)
{
    auto &manager = TaskManager::sharedManager();
    // Both outcomes are tried, since a transport failure would normally lead to a retry and a
    // success would not.
    for (const JSONResult &answer : {JSONResult::failure(kTransport), JSONResult::success(QJsonArray())}) {
        auto journal = std::make_shared<Journal>();
        manager.add(HeldTask(journal, "Løpende"));
        manager.add(ScriptedTask(journal, "Venter", 0, kTransport));
        ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker lock(&journal->mutex); return bool(journal->held); }, kWaitMs));
        manager.cancelAllTasks();
        // Already 0 although the held attempt has not ended, because cancelled operations are not
        // counted.
        EXPECT_EQ(manager.taskCount(), 0);

        // The running attempt ends after the cancel, as a request would: on the main queue.
        TaskCompletion held;
        // The assignment inside the condition is intended: takeHeld() empties the journal, so its
        // result must be kept on the call that finds it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(held = journal->takeHeld()); }, kWaitMs));
        held(answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.taskCount() == 0 && journal->finalCount() == 1; }, kWaitMs));
        QMutexLocker lock(&journal->mutex);
        EXPECT_EQ(journal->attempts, QStringList{"Løpende"});
        // The handler still receives the running attempt's own answer, whether failure or success,
        // and not a separate cancellation error.
        EXPECT_EQ(journal->finals, QList<JSONResult>{answer});
    }
    // The failure was final: no retry was scheduled for it, the queue never paused.
    EXPECT_EQ(log->messages(LogLevel::Error).count("Cannot retry Løpende. Request is lost."), 1);
    EXPECT_TRUE(log->messages(LogLevel::Debug).filter("Suspending request queue").isEmpty());
    EXPECT_FALSE(log->allText().contains("Venter"));
}

TEST(Task, NewTaskState)
{
    auto journal = std::make_shared<Journal>();
    ScriptedTask task(journal, "Ny", 0, kTransport);
    EXPECT_EQ(task.retryCount, 0);
    // The link from task to operation is a weak pointer, empty until an operation is made. The
    // operation holds the task, so a strong link back would keep both alive.
    EXPECT_FALSE(task.underlayingOperation.lock());
    auto operation = TaskOperation::make(task);
    EXPECT_EQ(operation->task()->underlayingOperation.lock(), operation);
    EXPECT_EQ(task.retryCount, 0);
    // Counts retries without the first attempt, hence the four attempts tested above.
    EXPECT_EQ(Task::maxRetryCount, 3);
}

} // namespace taskmanagertest
