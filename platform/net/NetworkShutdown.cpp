// The end of the network loop: open transfers complete with a cancellation, the loop's threads end.

#include "platform/net/NetworkShutdown.h"

#include "platform/net/NetworkThreadPrivate.h"

#include <platform/dispatch/WaitHelper.h>

#include <unistd.h>

namespace platform {

void shutDownNetwork()
{
    netdetail::NetworkThread::instance().shutDown();
}

} // namespace platform

namespace platform::netdetail {

NetworkThread::Private::~Private()
{
    if (wakeFd >= 0)
        ::close(wakeFd);
    for (CURL *easy : idleHandles)
        curl_easy_cleanup(easy);
    curl_slist_free_all(connectTo);
    for (curl_slist *list : retiredLists)
        curl_slist_free_all(list);
}

// The loop has ended (the process is ending): every transfer still open, those whose start
// was posted but not yet taken included, completes with a cancellation, so that nobody waits
// for an answer that can no longer come. A cancel posted before the end still removes its
// transfer without a word.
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
    for (auto &[id, transfer] : open) {
        retire(*transfer);
        const auto handler = transfer->handler;
        const QUrl url = transfer->request.url;
        const CompletingScope scope(transfer->starter);
        transfer.reset();
        handler->transferDidComplete(NetError(UrlErrorCode::Cancelled, url, QStringLiteral("the network has stopped")));
    }
}

void NetworkThread::shutDown()
{
    std::lock_guard once(d->shutDownMutex);
    if (std::exchange(d->shutDown, true))
        return;
    WaitHelper::install(nullptr);
    d->stopping.store(true);
    d->wakePending.store(false);
    d->wake();
    std::thread::id runningJobs;
    {
        std::unique_lock lock(d->commandMutex);
        d->roleChanged.notify_all();
        d->roleChanged.wait(lock, [this] { return d->closed; });
        runningJobs = d->runningJobs;
    }
    // A thread still in a job it took over may be in it for long: it is left to end on its own,
    // with the state it holds, and touches the loop no more.
    for (auto &thread : d->threads) {
        if (!thread.joinable())
            continue;
        if (thread.get_id() == runningJobs)
            thread.detach();
        else
            thread.join();
    }
    curl_multi_cleanup(d->multi);
    d->multi = nullptr;
}

NetworkThread::~NetworkThread()
{
    shutDown();
}

} // namespace platform::netdetail

