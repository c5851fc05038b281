#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <vector>

namespace platform {

// The sessions' tasks under way, for a check that a piece of work has left none behind (the test
// mains' check at each test's end). A task counts from resume() until its completion has run on
// its delegate queue (a waiting caller's: on the waiting thread) and let go of what it held, or has
// been dropped with its queue; a completion for the main queue counts until it is posted (the post
// has returned). The network's end counts them so too (NetworkShutdown.h). Any thread.
struct SessionTaskUnderWay {
    quint64 number = 0; // in the order the process's tasks were resumed, from 1
    QString method;
    QUrl url;
    QString session; // as the network's end names it: "session 3 on the main queue"
    // Its completion has begun on its queue (it runs, or has run and lets go of what it held).
    bool completionBegun = false;
    // Its completion is being posted to the main queue, or has been: the main thread may run it
    // while the task still counts, before the post has returned on the completing thread.
    bool completionHandedToMainQueue = false;
};

// The tasks that count now, in the order they were resumed.
std::vector<SessionTaskUnderWay> sessionTasksUnderWay();

// Notes each task resumed while it lives (as it was at its resume()), whether or not it has ended
// since: a task that a completion starts and that ends between two looks is still seen.
class ResumedSessionTasks {
public:
    ResumedSessionTasks();
    ~ResumedSessionTasks();
    ResumedSessionTasks(const ResumedSessionTasks &) = delete;
    ResumedSessionTasks &operator=(const ResumedSessionTasks &) = delete;

    // Those resumed so far, in order.
    std::vector<SessionTaskUnderWay> resumed() const;

private:
    std::vector<SessionTaskUnderWay> m_resumed; // under the sessions' task registry's mutex
};

// For a test of what a look at the tasks under way sees while a main-queue completion is being
// posted: `hook` (none: nullptr) runs on the completing thread right after each such post, before
// the post returns and the task stops counting. Any thread.
using AfterMainQueuePost = void (*)();
void setAfterMainQueuePostForTesting(AfterMainQueuePost hook);

} // namespace platform
