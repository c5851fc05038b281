#pragma once

#include "platform/web/PeerCheck.h"

#include <httplib.h>

#include <string>

namespace platform::web {

// The loopback bridge's HTTPS server. Every accepted connection is checked first, on the worker
// that takes it: one whose client end is not a socket of this process is closed at once, before any
// TLS or HTTP work, so another local process cannot hold a worker with idle or slow connections.
// The connections of this process get the TLS handshake and then their requests, one after the
// other while the connection is kept alive, each through the handlers installed on this server.
class LoopbackBridgeServer final : public httplib::SSLServer {
public:
    LoopbackBridgeServer(const std::string &chainFile, const std::string &keyFile);

    // Binds a free port on 127.0.0.1 and listens with the system's longest queue of connections
    // not yet accepted (the library's own is 5: a process opening connections in a loop would fill
    // it, and the engine's connections would wait for a second try of their handshake). Returns the
    // port, or 0.
    int bindLoopback();

private:
    // Runs on a worker of the library's pool for each accepted connection, and closes it.
    bool process_and_close_socket(socket_t socket) override;
    bool isOwnConnection(int socket);
    bool serveOwnConnection(int socket);
    // True when the next request has begun to arrive within the keep-alive time-out; false when
    // that passes, the client leaves or the server is stopping.
    bool waitForNextRequest(int socket, SSL *ssl) const;

    PeerCheck m_peerCheck;
};

} // namespace platform::web
