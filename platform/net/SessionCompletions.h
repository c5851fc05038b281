#pragma once

// Internal to platform/net: the sessions' tasks from resume() to the end of their completions, so
// that the network's end can wait for the ones it ended: a cancellation may reach a task through a
// protocol's threads (the app's response cache hands its loads' failures to a global queue) after
// the network thread has gone. SessionTasksUnderWay.h shows the same tasks outside.

#include "platform/net/SessionTasksUnderWay.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

namespace platform::netdetail {

// One resumed task, from resume() until its completion has run on its operation queue and let go
// of what it held, or has been dropped (with its queue, or in the exit handlers). Held by the task,
// then by its completion's work. A completion for the main queue is counted until it is posted:
// the main thread may be the one that waits.
class ResumeToCompletion {
public:
    // `session` says which session the task is of, for the end's warning.
    static std::shared_ptr<ResumeToCompletion> make(const QString &method, const QUrl &url, const QString &session);
    ~ResumeToCompletion();
    ResumeToCompletion(const ResumeToCompletion &) = delete;
    ResumeToCompletion &operator=(const ResumeToCompletion &) = delete;

private:
    ResumeToCompletion(const QString &method, const QUrl &url, const QString &session);
    friend void awaitTasksOpenNow();
    friend void waitForAwaitedTasks();
    friend std::vector<SessionTaskUnderWay> platform::sessionTasksUnderWay();
    friend bool completionMayBegin(ResumeToCompletion *task);
    friend void completionHandedToMainQueue(ResumeToCompletion *task);

    SessionTaskUnderWay m_task; // its completionBegun, completionHandedToMainQueue under the registry's mutex
    bool m_awaited = false;     // under the registry's mutex: open when an end began
};

// The end's side. Marks every task counted now as one that waitForAwaitedTasks() waits for; a task
// resumed afterwards is not waited for.
void awaitTasksOpenNow();
// Waits until every task marked so far has gone, at most kCompletionTimeLimit seconds: a completion
// that waits for the calling thread could never return. At the limit it warns, naming the tasks
// still counted (URL, session), and returns.
constexpr double kCompletionTimeLimit = 5.0;
void waitForAwaitedTasks();

// Around a completion's call on its queue: false once completions are dropped (the completion is
// not called); otherwise true, and the completion counts as running until completionReturned(), and
// `task`, when given, as one whose completion has begun (SessionTasksUnderWay.h tells those apart).
bool completionMayBegin(ResumeToCompletion *task = nullptr);
void completionReturned();
// Just before a completion is posted to the main queue: the task counts on until the post has
// returned, and shows from now on as one whose completion has been handed over
// (SessionTasksUnderWay.h), since the main thread may run it before the post returns.
void completionHandedToMainQueue(ResumeToCompletion *task);
// For the network's end in the exit handlers, where what a completion reads may already have been
// destroyed: from now on a completion that has not begun is dropped (never called; what it holds is
// let go on its queue). Returns once those running have returned, at most kCompletionTimeLimit
// seconds (then with a warning).
void dropCompletionsFromNowOn();

} // namespace platform::netdetail
