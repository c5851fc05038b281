#include "platform/net/NetworkThread.h"

#include "platform/net/NetworkThreadPrivate.h"

#include <platform/dispatch/WaitHelper.h>

#include <sys/eventfd.h>

namespace platform::netdetail {

TransferHandler::~TransferHandler() = default;

// Lends the loop to threads about to block. It holds the loop's state for the rest of the process,
// so that a thread that found it just before the network thread stopped still finds it whole.
class LoopWaitHelper final : public WaitHelper {
public:
    explicit LoopWaitHelper(std::shared_ptr<NetworkThread::Private> loop)
        : m_loop(std::move(loop))
    {
    }
    void helpWhileWaiting(const std::function<bool()> &done) override { m_loop->helpWhileWaiting(done); }
    void waitMayBeOver() override { m_loop->waitMayBeOver(); }

private:
    std::shared_ptr<NetworkThread::Private> m_loop;
};

NetworkThread &NetworkThread::instance()
{
    static NetworkThread thread;
    return thread;
}

NetworkThread::NetworkThread()
    : d(std::make_shared<Private>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d->multi = curl_multi_init();
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Like a browser, a handful of connections per server; further requests wait for one of them
    // (servers give each connection a worker of their own and keep it while it is open).
    curl_multi_setopt(d->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    d->setDriving(true); // by the first thread, from the start
    d->threads[0] = std::thread([d = d] { d->threadMain(true); });
    d->threads[1] = std::thread([d = d] { d->threadMain(false); });
    // Made once: the network thread is made once per process.
    static auto *const helper = new LoopWaitHelper(d);
    WaitHelper::install(helper);
}

quint64 NetworkThread::start(TransferRequest request, std::shared_ptr<TransferHandler> handler)
{
    const quint64 id = d->nextId.fetch_add(1);
    auto transfer = std::make_unique<Transfer>();
    // A transfer started while another completes (a redirect) is asked for by that one's starter.
    transfer->starter = isNetworkThread() && t_completing != std::thread::id() ? t_completing : std::this_thread::get_id();
    transfer->request = std::move(request);
    transfer->handler = std::move(handler);
    // std::function needs a copyable callable; the transfer travels in a shared holder.
    auto holder = std::make_shared<std::unique_ptr<Transfer>>(std::move(transfer));
    if (!d->post([this, id, holder] { d->add(id, std::move(*holder)); })) {
        // The network thread has gone: there is no thread left to answer on, so the caller's.
        const auto &dropped = *holder;
        dropped->handler->transferDidComplete(
            NetError(UrlErrorCode::Cancelled, dropped->request.url, QStringLiteral("the network has stopped")));
    }
    return id;
}

void NetworkThread::cancel(quint64 id)
{
    d->post([this, id] { d->remove(id); });
}

bool NetworkThread::isNetworkThread() const
{
    return t_drivingLoop == d.get();
}

void NetworkThread::deferUntilRoundEnds(std::function<void(bool)> job)
{
    if (!isNetworkThread()) {
        job(false);
        return;
    }
    d->deferred.push_back({std::move(job), t_completing});
}

} // namespace platform::netdetail
