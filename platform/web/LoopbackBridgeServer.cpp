#include "platform/web/LoopbackBridgeServer.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <memory>

namespace platform::web {

namespace {

// How often a connection waiting for its next request looks whether the server is stopping.
constexpr int kStopPollMs = 100;

int milliseconds(time_t seconds, time_t microseconds)
{
    return int(std::min<long long>(seconds * 1000LL + microseconds / 1000, INT_MAX));
}

// The events that arrived on the socket within the time; 0 when none did, -1 when polling failed.
int waitFor(int socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? entry.revents : ready;
}

void setTimeout(int socket, int option, int timeoutMs)
{
    timeval value{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value));
}

// The IPv4 address and port of one end of the connection.
bool endOf(int socket, bool peer, sockaddr_in *address)
{
    socklen_t length = sizeof(*address);
    auto *generic = reinterpret_cast<sockaddr *>(address);
    const int result = peer ? ::getpeername(socket, generic, &length) : ::getsockname(socket, generic, &length);
    return result == 0 && address->sin_family == AF_INET;
}

void describeEnd(int socket, bool peer, std::string &ip, int &port)
{
    sockaddr_in address{};
    if (!endOf(socket, peer, &address))
        return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(address.sin_port);
}

// Writing to a connection whose client has gone raises SIGPIPE, whose default action ends the
// process; OpenSSL writes with write(2), which cannot be asked to leave the signal out. For the
// life of the object, this thread holds the signal back; one that a write raised is then taken.
class SigpipeHeldBack {
public:
    SigpipeHeldBack()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_pendingBefore = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeHeldBack()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_pendingBefore && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack &) = delete;
    SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_pendingBefore = false;
};

// The library's view of one TLS connection of this process. The socket is blocking, with the
// server's read and write time-outs.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(int socket, SSL *ssl, int readTimeoutMs, int writeTimeoutMs)
        : m_socket(socket)
        , m_ssl(ssl)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs)
    {
    }

    bool is_readable() const override
    {
        return SSL_pending(m_ssl) > 0 || waitFor(m_socket, POLLIN, m_readTimeoutMs) > 0;
    }

    // Also false once the client has gone, so that a streamed answer stops when nobody reads it.
    bool is_writable() const override
    {
        const int events = waitFor(m_socket, POLLOUT | POLLRDHUP, m_writeTimeoutMs);
        return events > 0 && (events & POLLOUT) && !(events & (POLLRDHUP | POLLHUP | POLLERR));
    }

    ssize_t read(char *data, size_t size) override
    {
        while (is_readable()) {
            const int read = SSL_read(m_ssl, data, int(std::min<size_t>(size, INT_MAX)));
            if (read > 0)
                return read;
            // A record without application data (a session ticket, say): wait for the next one.
            if (SSL_get_error(m_ssl, read) != SSL_ERROR_WANT_READ)
                return -1;
        }
        return -1;
    }

    ssize_t write(const char *data, size_t size) override
    {
        if (size == 0)
            return 0;
        if (!is_writable())
            return -1;
        const SigpipeHeldBack heldBack;
        const int written = SSL_write(m_ssl, data, int(std::min<size_t>(size, INT_MAX)));
        return written > 0 ? written : -1;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { describeEnd(m_socket, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { describeEnd(m_socket, false, ip, port); }
    socket_t socket() const override { return m_socket; }

private:
    int m_socket;
    SSL *m_ssl;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
};

} // namespace

LoopbackBridgeServer::LoopbackBridgeServer(const std::string &chainFile, const std::string &keyFile)
    : httplib::SSLServer(chainFile.c_str(), keyFile.c_str())
{
}

int LoopbackBridgeServer::bindLoopback()
{
    const int port = bind_to_any_port("127.0.0.1");
    // On a socket that listens already, listen() only sets the length of its queue.
    if (port > 0 && ::listen(svr_sock_, SOMAXCONN) != 0)
        return 0;
    return std::max(port, 0);
}

bool LoopbackBridgeServer::process_and_close_socket(socket_t socket)
{
    if (!isOwnConnection(socket)) {
        // Reset rather than closed in order: nothing more is read or sent, nothing lingers.
        const linger reset{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        ::close(socket);
        return false;
    }
    const bool served = serveOwnConnection(socket);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

bool LoopbackBridgeServer::isOwnConnection(int socket)
{
    sockaddr_in peer{};
    sockaddr_in local{};
    if (!endOf(socket, true, &peer) || !endOf(socket, false, &local) || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        return false;
    return m_peerCheck.isOwnConnection(ntohs(peer.sin_port), ntohs(local.sin_port));
}

bool LoopbackBridgeServer::serveOwnConnection(int socket)
{
    const int readTimeoutMs = milliseconds(read_timeout_sec_, read_timeout_usec_);
    const int writeTimeoutMs = milliseconds(write_timeout_sec_, write_timeout_usec_);
    // The handshake and every read or write end after these at the latest.
    setTimeout(socket, SO_RCVTIMEO, readTimeoutMs);
    setTimeout(socket, SO_SNDTIMEO, writeTimeoutMs);

    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ssl_context()), &SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), socket) != 1 || SSL_accept(ssl.get()) != 1)
        return false;
    TlsStream stream(socket, ssl.get(), readTimeoutMs, writeTimeoutMs);
    bool served = true;
    for (size_t remaining = keep_alive_max_count_; remaining > 0 && waitForNextRequest(socket, ssl.get());
         --remaining) {
        bool closed = false;
        served = process_request(stream, remaining == 1, closed,
                                 [&ssl](httplib::Request &request) { request.ssl = ssl.get(); });
        if (!served || closed)
            break;
    }
    if (served) {
        const SigpipeHeldBack heldBack;
        SSL_shutdown(ssl.get());
    }
    return served;
}

bool LoopbackBridgeServer::waitForNextRequest(int socket, SSL *ssl) const
{
    if (SSL_pending(ssl) > 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET) {
        const int events = waitFor(socket, POLLIN, kStopPollMs);
        // Data, or the client's end of the connection: the read that follows tells which.
        if (events != 0)
            return events > 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return false;
}

} // namespace platform::web
