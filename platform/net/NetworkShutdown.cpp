// The end of the network: the network thread cancels what is open and ends, it is joined, and the
// completions its cancellations handed to the sessions' queues have run.

#include "platform/net/NetworkShutdown.h"

#include "platform/net/NetworkThreadPrivate.h"
#include "platform/net/SessionCompletions.h"

#include <platform/core/FatalError.h>

#include <cstdio>

namespace platform {

void shutDownNetwork()
{
    netdetail::NetworkThread::instance().shutDown();
    netdetail::waitForSessionCompletions();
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

// A program that did not end the network itself ends it here, among the static destructors, where
// the queues that take the cancellations' completions may have gone already: said on stderr when it
// had anything to cancel.
NetworkThread::~NetworkThread()
{
    bool endedBefore = false;
    {
        std::lock_guard once(d->shutDownMutex);
        endedBefore = d->shutDown;
    }
    shutDown();
    if (!endedBefore && d->cancelledAtEnd > 0)
        std::fprintf(stderr, "network: ended in the exit handlers with %d transfer(s) open; platform::shutDownNetwork() "
                             "was not called before the application object went\n", d->cancelledAtEnd);
}

} // namespace platform::netdetail
