#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform::web {

using BridgeHeaders = QList<QPair<QByteArray, QByteArray>>;

// A request as the web engine sent it to the bridge, with the hop-by-hop fields removed.
struct BridgeRequest {
    QByteArray method;
    QUrl url;            // https://<intercepted host><path and query as sent>
    BridgeHeaders headers;
    QByteArray body;
};

struct BridgeResponseHead {
    int status = 0;
    BridgeHeaders headers;   // as the server or protocol gave them; Set-Cookie may repeat
    // The answer must not be stored by the engine's own cache.
    bool noStore = false;
};

// Where a forwarded answer goes. Any thread may call it, in this order: respond once, send any
// number of times, then finish or fail (fail may also come instead of respond).
class BridgeExchange {
public:
    virtual ~BridgeExchange() = default;
    virtual void respond(BridgeResponseHead head) = 0;
    virtual void send(QByteArray data) = 0;
    virtual void finish() = 0;
    virtual void fail(QString reason) = 0;
};

// Hands bridge requests on to the loading system. forward() returns at once; the returned
// function cancels the load (safe to call after it ended, and more than once).
class BridgeForwarder {
public:
    virtual ~BridgeForwarder() = default;
    virtual std::function<void()> forward(BridgeRequest request, std::shared_ptr<BridgeExchange> exchange) = 0;
};

} // namespace platform::web
