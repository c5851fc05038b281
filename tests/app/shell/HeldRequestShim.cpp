// Loaded into the app by a test (LD_PRELOAD), it holds the app's loopback bridge between reading a
// request and handling it, until the bridge closes its listening socket: the request is then
// handled as the bridge stops, wherever in the program's end that is.
//
// SVK_HELD_REQUEST: what the head of a request held holds (e.g. "GET /favicon.ico "); nothing is
// held without it. SVK_HELD_MARK: a file made once a request is held, so the test knows when to end the
// app. Only the server side of a TLS connection is held; the app's own requests are not.
#include <openssl/ssl.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

std::mutex mutex;
std::condition_variable closed;
std::set<int> closedPorts; // the local ports of the listening sockets shut down so far

int localPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0 || address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

bool isListening(int socket)
{
    int listening = 0;
    socklen_t length = sizeof(listening);
    return ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

void mark()
{
    const char *path = std::getenv("SVK_HELD_MARK");
    if (!path)
        return;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0)
        ::close(file);
}

// The app's web engine starts helper processes, which are not to load this library.
__attribute__((constructor)) void leaveOutOfChildren()
{
    ::unsetenv("LD_PRELOAD");
}

} // namespace

// The bridge reads a request's head a byte at a time; its last byte is handed over only once the
// bridge's listening socket has been shut down.
extern "C" int SSL_read(SSL *ssl, void *data, int size)
{
    using Read = int (*)(SSL *, void *, int);
    static const auto real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "SSL_read"));
    // What this worker has read on its connection since the last request's head (a body, if
    // any, and the current request's head so far).
    thread_local SSL *connection = nullptr;
    thread_local std::string head;
    const int read = real(ssl, data, size);
    const char *held = std::getenv("SVK_HELD_REQUEST");
    if (read <= 0 || !held || !*held || !SSL_is_server(ssl))
        return read;
    if (std::exchange(connection, ssl) != ssl)
        head.clear();
    head.append(static_cast<const char *>(data), size_t(read));
    if (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0)
        return read;
    const bool holds = head.find(held) != std::string::npos;
    head.clear();
    if (!holds)
        return read;
    const int port = localPort(SSL_get_fd(ssl));
    mark();
    std::unique_lock lock(mutex);
    closed.wait(lock, [port] { return closedPorts.count(port) > 0; });
    return read;
}

extern "C" int shutdown(int socket, int how)
{
    using Shutdown = int (*)(int, int);
    static const auto real = reinterpret_cast<Shutdown>(::dlsym(RTLD_NEXT, "shutdown"));
    if (isListening(socket)) {
        const int port = localPort(socket);
        std::lock_guard lock(mutex);
        closedPorts.insert(port);
        closed.notify_all();
    }
    return real(socket, how);
}
