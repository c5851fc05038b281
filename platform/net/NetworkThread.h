#pragma once

// Internal to platform/net: the one libcurl multi handle and the thread that drives it.

#include "platform/net/HttpHeaders.h"
#include "platform/net/NetError.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform::netdetail {

// One HTTP exchange, no redirects followed.
struct TransferRequest {
    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // Once the answer has begun, each window of `minimumSpeedWindow` must bring at least
    // `minimumSpeed` bytes a second on average, or the transfer fails with TimedOut. 0: no check.
    double minimumSpeed = 0;
    std::chrono::milliseconds minimumSpeedWindow{0};
    // The most body bytes taken (after decoding); a larger answer fails with DataLengthExceedsMaximum,
    // from its Content-Length or while it is read. 0: no limit.
    qint64 maximumBodyBytes = 0;
};

// Receives one transfer's outcome on the network thread: the head, the (decoded) body in pieces,
// then completion (no error: the body is complete). Calls must return quickly.
class TransferHandler {
public:
    virtual ~TransferHandler();
    virtual void transferDidReceiveHead(int statusCode, const HttpHeaders &headers) = 0;
    virtual void transferDidReceiveData(const char *data, size_t length) = 0;
    virtual void transferDidComplete(const std::optional<NetError> &error) = 0;
};

class NetworkThread {
public:
    static NetworkThread &instance();
    ~NetworkThread();

    // Returns an id for cancel(). The handler is held until completion or cancel. When the thread
    // stops (shutDown(), or the process ends), every transfer still open completes with Cancelled
    // before it goes; a transfer started after that completes so at once, on the caller's thread.
    quint64 start(TransferRequest request, std::shared_ptr<TransferHandler> handler);
    // After the network thread has taken the cancel, the handler hears nothing more.
    void cancel(quint64 id);
    // True on the thread that runs the loop now (the network thread). That may be a thread that
    // blocks in Semaphore::wait(): while nobody else runs the loop, such a thread runs it until its
    // semaphore is signaled (the start of its own request is the usual case).
    bool isNetworkThread() const;
    // For a transfer call that has work to hand on (a completion for its queue): `job` is called
    // once the loop's current round is over. When no transfer is open then and the loop's other
    // thread stands by to take it up, this thread lets the loop go and calls job(true): the job
    // may run its work right here, however long it takes, as this is no longer the network
    // thread. Otherwise job(false) is called on the network thread, and the job must hand its
    // work elsewhere without blocking. From any other thread, job(false) is called at once.
    void deferUntilRoundEnds(std::function<void(bool mayRunHere)> job);
    // Stops the loop for good and waits for its threads (but one in a long job); see start().
    // Later calls return at once. Not from a transfer call. The destructor calls it.
    void shutDown();

private:
    friend class LoopWaitHelper;
    NetworkThread();
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace platform::netdetail
