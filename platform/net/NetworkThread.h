#pragma once

// Internal to platform/net: the one libcurl multi handle and the thread that drives it.

#include "platform/net/HttpHeaders.h"
#include "platform/net/NetError.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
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
// then completion (no error: the body is complete). Calls must return quickly and never wait for
// another thread's network work: they run on the one thread that does it.
class TransferHandler {
public:
    virtual ~TransferHandler();
    virtual void transferDidReceiveHead(int statusCode, const HttpHeaders &headers) = 0;
    virtual void transferDidReceiveData(const char *data, size_t length) = 0;
    virtual void transferDidComplete(const std::optional<NetError> &error) = 0;
};

// The one thread that drives libcurl: it owns the multi handle, sleeps in poll until a socket, a
// time limit or a command wakes it (right after its last open transfer completed, it stays awake
// for the next command a moment first), and runs every transfer call. Other threads post commands.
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
    // Stops the loop for good: open transfers complete with Cancelled on the network thread, which
    // then ends and is joined, and the multi handle is cleaned up. Later calls return at once. Not
    // from a transfer call. The destructor (a static's, in the exit handlers) stops sessions'
    // completions from being called, then calls it. Both are in NetworkShutdown.cpp.
    void shutDown();

private:
    NetworkThread();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::netdetail
