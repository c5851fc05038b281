// The network thread and its loop: one thread owns the multi handle and runs every transfer call;
// other threads post commands (a start, a cancel) and wake it with curl_multi_wakeup. The thread is
// made here (the constructor); its end is in NetworkShutdown.cpp: shutDown(), the loop's last work
// (cancelEverythingOpen), and the destructors of the thread and of its private state.

#include "platform/net/NetworkThread.h"

#include "platform/net/NetworkThreadPrivate.h"

namespace platform::netdetail {

TransferHandler::~TransferHandler() = default;

NetworkThread &NetworkThread::instance()
{
    static NetworkThread thread;
    return thread;
}

NetworkThread::NetworkThread()
    : d(std::make_unique<Private>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d->multi = curl_multi_init();
    // Like a browser, a handful of connections per server; further requests wait for one of them
    // (servers give each connection a worker of their own and keep it while it is open).
    curl_multi_setopt(d->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    d->thread = std::thread([d = d.get()] { d->run(); });
}

quint64 NetworkThread::start(TransferRequest request, std::shared_ptr<TransferHandler> handler)
{
    const quint64 id = d->nextId.fetch_add(1);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->handler = std::move(handler);
    // std::function needs a copyable callable; the transfer travels in a shared holder.
    auto holder = std::make_shared<std::unique_ptr<Transfer>>(std::move(transfer));
    if (!d->post([d = d.get(), id, holder] { d->add(id, std::move(*holder)); })) {
        // The network thread has gone: there is no thread left to answer on, so the caller's.
        const auto &dropped = *holder;
        dropped->handler->transferDidComplete(
            NetError(UrlErrorCode::Cancelled, dropped->request.url, QStringLiteral("the network has stopped")));
    }
    return id;
}

void NetworkThread::cancel(quint64 id)
{
    d->post([d = d.get(), id] { d->remove(id); });
}

// False once the loop has closed: the command is dropped. The loop takes every command waiting
// at once, so only the first of a batch wakes it. The wake is made under the lock, which the
// loop's end takes before the multi handle goes.
bool NetworkThread::Private::post(std::function<void()> command)
{
    std::lock_guard lock(commandMutex);
    if (closed)
        return false;
    const bool first = commands.empty();
    commands.push_back(std::move(command));
    commandsWaiting.store(true, std::memory_order_release);
    if (first && !lingering)
        curl_multi_wakeup(multi);
    return true;
}

// Right after the last open transfer has completed, the next command is often close behind: a
// caller that waited for its answer starts its next request. Waking a thread asleep in poll costs
// more than a small request's own work where an idle core sleeps deeply (a virtual machine's
// halted CPU), so the loop stays awake for kLinger first, yielding its core to any thread that
// needs it, and a command posted meanwhile needs no wake-up. True when a command came; the loop
// then runs it without sleeping. At most kLinger of a core per burst of requests.
bool NetworkThread::Private::lingerForCommands()
{
    {
        std::lock_guard lock(commandMutex);
        if (!commands.empty())
            return true;
        lingering = true;
    }
    const auto end = Clock::now() + kLinger;
    while (!commandsWaiting.load(std::memory_order_acquire) && !stopping.load() && Clock::now() < end)
        std::this_thread::yield();
    // A command posted while lingering did not wake the loop: it is found here, under the lock
    // that post() checks the mark under.
    std::lock_guard lock(commandMutex);
    lingering = false;
    return !commands.empty();
}

// The network thread's whole life: commands, transfers and time limits in turn, asleep in poll
// between rounds, until shutDown() stops it; then the end (NetworkShutdown.cpp).
void NetworkThread::Private::run()
{
    while (!stopping.load()) {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(commandMutex);
            pending.swap(commands);
            commandsWaiting.store(false, std::memory_order_relaxed);
        }
        for (auto &command : pending)
            command();

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        bool completed = false;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            quint64 *id = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &id);
            const CURLcode result = message->data.result;
            if (id) {
                complete(*id, result);
                completed = true;
            }
        }
        const int waitMs = checkTimeouts();
        if (completed && transfers.empty() && lingerForCommands())
            continue;
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    cancelEverythingOpen();
}

} // namespace platform::netdetail
