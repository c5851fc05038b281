#pragma once

#include "platform/web/BridgeCertificates.h"
#include "platform/web/BridgeForwarder.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform::web {

class LoopbackBridgeServer;

// The TLS endpoint on 127.0.0.1 that the web engine reaches for the intercepted hosts. It serves
// only connections that belong to this process (others are closed as they are accepted), and hands
// every request to its forwarder, streaming the answer back.
class LoopbackBridge {
public:
    LoopbackBridge(BridgeCertificates certificates, QStringList hosts, std::shared_ptr<BridgeForwarder> forwarder);
    ~LoopbackBridge();
    LoopbackBridge(const LoopbackBridge &) = delete;
    LoopbackBridge &operator=(const LoopbackBridge &) = delete;

    // Binds a free port on 127.0.0.1 and serves from a thread of its own.
    bool start(QString *error = nullptr);
    // Ends every open exchange (a load still waited for is cancelled) and joins the server thread,
    // and with it every worker; a worker may still hand a request it has read to the forwarder, so
    // call it while the forwarder's loading system runs. Also right after start(), before the
    // server thread has begun to listen. The destructor stops a bridge still running.
    void stop();

    // Tests: called on the server thread before it begins to listen, with the bridge's stopping
    // flag, to put the listener late on purpose. Set before start().
    void setBeforeListeningForTesting(std::function<void(const std::atomic<bool> &stopping)> hook);

    int port() const { return m_port; }
    const QStringList &hosts() const { return m_hosts; }
    const BridgeCertificates &certificates() const { return m_certificates; }

private:
    void installHandlers();

    BridgeCertificates m_certificates;
    QStringList m_hosts;
    std::shared_ptr<BridgeForwarder> m_forwarder;
    std::unique_ptr<LoopbackBridgeServer> m_server;
    std::thread m_thread;
    // Set by the server thread once its listening has ended (or never began).
    std::atomic<bool> m_listenerDone = false;
    std::function<void(const std::atomic<bool> &)> m_beforeListening;
    std::atomic<bool> m_stopping = false;
    int m_port = 0;
};

} // namespace platform::web
