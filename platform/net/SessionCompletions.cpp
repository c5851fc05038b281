/*
 * Keeps one process-wide registry of resumed tasks and running completions, so that an end can
 * wait for them within a time limit. Each ResumeToCompletion enters itself when made and leaves
 * when its last owner lets go. An end marks the open tasks with awaitTasksOpenNow(), then blocks
 * in waitForAwaitedTasks(); dropCompletionsFromNowOn() closes the gate that completionMayBegin()
 * checks. One mutex guards all of this, including the flags in each task.
 */
#include "platform/net/SessionCompletions.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace platform::netdetail {

namespace {

struct Registry {
    std::mutex mutex;
    // Serves two waits, for awaited at 0 and for running at 0, so wakers use notify_all and each
    // waiter tests its own count.
    std::condition_variable changed;
    std::set<ResumeToCompletion *> open; // under mutex
    quint64 resumed = 0;                  // under mutex: how many tasks have been resumed
    std::set<std::vector<SessionTaskUnderWay> *> notes; // under mutex: ResumedSessionTasks' lists
    int awaited = 0;                      // under mutex: how many of them an end waits for
    bool dropping = false;                // under mutex: completions are no longer called
    int running = 0;                      // under mutex: completions being called
};

// Lives for the process: a task's completion may go after the static destructors have run.
Registry &registry()
{
    static auto *const shared = new Registry;
    return *shared;
}

} // namespace

std::shared_ptr<ResumeToCompletion> ResumeToCompletion::make(const QString &method, const QUrl &url, const QString &session)
{
    return std::shared_ptr<ResumeToCompletion>(new ResumeToCompletion(method, url, session));
}

ResumeToCompletion::ResumeToCompletion(const QString &method, const QUrl &url, const QString &session)
{
    m_task.method = method;
    m_task.url = url;
    m_task.session = session;
    std::lock_guard lock(registry().mutex);
    m_task.number = ++registry().resumed;
    registry().open.insert(this);
    for (std::vector<SessionTaskUnderWay> *notes : registry().notes)
        notes->push_back(m_task);
}

ResumeToCompletion::~ResumeToCompletion()
{
    std::lock_guard lock(registry().mutex);
    // Runs before the members are destroyed, so whoever walks `open` under the mutex finds each
    // m_task whole.
    registry().open.erase(this);
    // Unmarked tasks leave the count alone. With two marked, the first to go makes it 1 and the
    // second 0, which wakes the waiter.
    if (m_awaited && --registry().awaited == 0)
        registry().changed.notify_all();
}

void awaitTasksOpenNow()
{
    std::lock_guard lock(registry().mutex);
    for (ResumeToCompletion *task : registry().open) {
        if (!std::exchange(task->m_awaited, true))
            ++registry().awaited;
    }
}

void waitForAwaitedTasks()
{
    Registry &tasks = registry();
    std::unique_lock lock(tasks.mutex);
    const auto limit = std::chrono::duration<double>(kCompletionTimeLimit);
    // Waiting releases the mutex, which the destructors need to lower the count. It is held again
    // on return, so the pointers in `open` stay valid below.
    if (tasks.changed.wait_for(lock, limit, [&] { return tasks.awaited == 0; }))
        return;
    // Named without query, fragment or user info, as the network's errors name their URLs.
    constexpr int kNamed = 10;
    QStringList named;
    for (const ResumeToCompletion *task : tasks.open) {
        if (task->m_awaited && named.size() < kNamed)
            named.append(task->m_task.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                         + QStringLiteral(" (") + task->m_task.session + u')');
    }
    // With 13 still awaited, ten are named and this adds "and 3 more".
    if (tasks.awaited > kNamed)
        named.append(QStringLiteral("and %1 more").arg(tasks.awaited - kNamed));
    qWarning("network end: %d task(s) not completed after %.0f s, not waited for any longer: %s", tasks.awaited,
             kCompletionTimeLimit, qPrintable(named.join(QStringLiteral(", "))));
}

bool completionMayBegin(ResumeToCompletion *task)
{
    std::lock_guard lock(registry().mutex);
    if (registry().dropping)
        return false;
    // Counted under the same lock as the test of `dropping`, so a completion is either refused or
    // seen by the wait in dropCompletionsFromNowOn(). Each true needs one completionReturned(); a
    // refusal needs none.
    ++registry().running;
    if (task)
        task->m_task.completionBegun = true;
    return true;
}

void completionHandedToMainQueue(ResumeToCompletion *task)
{
    std::lock_guard lock(registry().mutex);
    task->m_task.completionHandedToMainQueue = true;
}

void completionReturned()
{
    std::lock_guard lock(registry().mutex);
    if (--registry().running == 0)
        registry().changed.notify_all();
}

void dropCompletionsFromNowOn()
{
    Registry &tasks = registry();
    std::unique_lock lock(tasks.mutex);
    tasks.dropping = true;
    const auto limit = std::chrono::duration<double>(kCompletionTimeLimit);
    // Called from inside a completion, this would last the full limit, since that completion
    // counts as running itself.
    if (!tasks.changed.wait_for(lock, limit, [&] { return tasks.running == 0; }))
        qWarning("network end: %d completion(s) still running after %.0f s, not waited for any longer", tasks.running,
                 kCompletionTimeLimit);
}

} // namespace platform::netdetail

namespace platform {

std::vector<SessionTaskUnderWay> sessionTasksUnderWay()
{
    using netdetail::registry;
    std::vector<SessionTaskUnderWay> tasks;
    {
        std::lock_guard lock(registry().mutex);
        for (const netdetail::ResumeToCompletion *task : registry().open)
            tasks.push_back(task->m_task);
    }
    // The set is ordered by address, so the numbers restore the order of resuming. Only the copies
    // are sorted, which needs no lock.
    std::sort(tasks.begin(), tasks.end(), [](const auto &a, const auto &b) { return a.number < b.number; });
    return tasks;
}

ResumedSessionTasks::ResumedSessionTasks()
{
    std::lock_guard lock(netdetail::registry().mutex);
    // New tasks write through this address, so the destructor has to take it out before the vector
    // goes.
    netdetail::registry().notes.insert(&m_resumed);
}

ResumedSessionTasks::~ResumedSessionTasks()
{
    std::lock_guard lock(netdetail::registry().mutex);
    netdetail::registry().notes.erase(&m_resumed);
}

std::vector<SessionTaskUnderWay> ResumedSessionTasks::resumed() const
{
    std::lock_guard lock(netdetail::registry().mutex);
    return m_resumed;
}

} // namespace platform
