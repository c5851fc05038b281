// The end of the network (the network thread's shutDown() and destructor, and the loop's last work):
// the network thread cancels what is open and ends, it is joined, and the completions of the
// sessions' tasks that were open when the end began have run.

#include "platform/net/NetworkShutdown.h"

#include "platform/net/NetworkThreadPrivate.h"
#include "platform/net/SessionCompletions.h"

#include <platform/core/FatalError.h>

#include <cstdio>

namespace platform {

void shutDownNetwork()
{
    // What is open now is what this end waits for: a task resumed from here on completes with a
    // cancellation without holding it (a completion that tries again does not keep the end going).
    netdetail::awaitTasksOpenNow();
    netdetail::NetworkThread::instance().shutDown();
    netdetail::waitForAwaitedTasks();
}

} // namespace platform

namespace platform::netdetail {

NetworkThread::Private::~Private()
{
    for (CURL *easy : idleHandles)
        curl_easy_cleanup(easy);
    curl_slist_free_all(connectTo);
    for (curl_slist *list : retiredLists)
        curl_slist_free_all(list);
}

// On the network thread, as its last work: the loop closes, so that a later start completes with
// a cancellation at once and nobody wakes the multi handle again; the commands already posted are
// taken (a cancel posted before the end still removes its transfer without a word), and every
// transfer still open completes with a cancellation, so that nobody waits for an answer that can
// no longer come.
void NetworkThread::Private::cancelEverythingOpen()
{
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard lock(commandMutex);
        closed = true;
        pending.swap(commands);
    }
    for (auto &command : pending)
        command();
    std::map<quint64, std::unique_ptr<Transfer>> open;
    open.swap(transfers);
    cancelledAtEnd = int(open.size());
    for (auto &[id, transfer] : open) {
        retire(*transfer);
        const auto handler = transfer->handler;
        const QUrl url = transfer->request.url;
        transfer.reset();
        handler->transferDidComplete(NetError(UrlErrorCode::Cancelled, url, QStringLiteral("the network has stopped")));
    }
}

void NetworkThread::shutDown()
{
    std::lock_guard once(d->shutDownMutex);
    if (std::exchange(d->shutDown, true))
        return;
    if (std::this_thread::get_id() == d->thread.get_id())
        fatalError(QStringLiteral("the network was shut down from a transfer call"));
    d->stopping.store(true);
    {
        std::lock_guard lock(d->commandMutex);
        if (!d->closed)
            curl_multi_wakeup(d->multi);
    }
    d->thread.join();
    // The thread has gone and the loop is closed: nothing touches the handles any more.
    for (CURL *easy : std::exchange(d->idleHandles, {}))
        curl_easy_cleanup(easy);
    curl_multi_cleanup(d->multi);
    d->multi = nullptr;
}

// Among the static destructors, so the exit handlers have begun: what a completion would read may
// already have been destroyed, and the destructors after this one go on destroying. So from here on
// no session's completion is called (those running are waited for, at most
// kCompletionTimeLimit), and then the loop ends as shutDown() ends it (its transfer calls run while
// this thread joins it). A program that did not end the network itself is told on stderr when it
// had anything to cancel.
NetworkThread::~NetworkThread()
{
    bool endedBefore = false;
    {
        std::lock_guard once(d->shutDownMutex);
        endedBefore = d->shutDown;
    }
    dropCompletionsFromNowOn();
    shutDown();
    if (!endedBefore && d->cancelledAtEnd > 0)
        std::fprintf(stderr, "network: ended in the exit handlers with %d transfer(s) open; platform::shutDownNetwork() "
                             "was not called before the application object went\n", d->cancelledAtEnd);
}

} // namespace platform::netdetail
