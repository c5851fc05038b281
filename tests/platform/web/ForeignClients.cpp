// A local process that is not the app, holding connections to the app's loopback bridge: `idle` of
// them send nothing, `slow` of them send the start of a TLS record one byte a second. A connection
// the bridge closes is counted and opened again on the next second, so the pressure stays on.
// Prints "connected N" once all are open and "closed N" (the running total) as the bridge closes
// them; ends when its standard input closes or its parent dies.
//
// usage: bridge_foreign_clients PORT IDLE SLOW

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

struct Connection {
    int fd = -1;
    bool slow = false;
    size_t sent = 0;
};

// A handshake record that announces 16 KiB: a server reading it waits for the rest.
unsigned char slowByte(size_t index)
{
    static const unsigned char header[] = {0x16, 0x03, 0x01, 0x40, 0x00, 0x01};
    return index < sizeof(header) ? header[index] : 0x00;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    const int port = std::atoi(argv[1]);
    std::vector<Connection> connections(size_t(std::atoi(argv[2]) + std::atoi(argv[3])));
    for (size_t i = size_t(std::atoi(argv[2])); i < connections.size(); ++i)
        connections[i].slow = true;

    int open = 0;
    for (Connection &connection : connections)
        open += (connection.fd = connectTo(port)) >= 0;
    std::printf("connected %d\n", open);
    std::fflush(stdout);

    long closed = 0;
    auto nextTick = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextTick) {
            nextTick = now + std::chrono::seconds(1);
            for (Connection &connection : connections) {
                if (connection.fd < 0) {
                    connection.fd = connectTo(port);
                    connection.sent = 0;
                } else if (connection.slow) {
                    const unsigned char byte = slowByte(connection.sent);
                    connection.sent += ::send(connection.fd, &byte, 1, MSG_NOSIGNAL) == 1;
                }
            }
        }
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        std::vector<Connection *> owners{nullptr};
        for (Connection &connection : connections) {
            if (connection.fd >= 0) {
                watched.push_back({connection.fd, POLLIN, 0});
                owners.push_back(&connection);
            }
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now).count();
        if (::poll(watched.data(), watched.size(), int(std::max<long long>(wait, 1))) < 0)
            continue;
        if (watched[0].revents) {
            char ignored[64];
            if (::read(STDIN_FILENO, ignored, sizeof(ignored)) <= 0)
                return 0;
        }
        long closedNow = 0;
        for (size_t i = 1; i < watched.size(); ++i) {
            if (!watched[i].revents)
                continue;
            char ignored[256];
            const ssize_t read = ::recv(watched[i].fd, ignored, sizeof(ignored), MSG_DONTWAIT);
            if (read > 0 || (read < 0 && (errno == EAGAIN || errno == EINTR)))
                continue;
            ::close(watched[i].fd);
            owners[i]->fd = -1;
            ++closedNow;
        }
        if (closedNow) {
            closed += closedNow;
            std::printf("closed %ld\n", closed);
            std::fflush(stdout);
        }
    }
}
