/*
 * Decides whether the client end of a loopback TCP connection belongs to this process by comparing
 * socket inodes. isOwnConnection hands both ports to clientSocket, which asks the kernel over
 * netlink, and passes the inode it gets to ownsInode. That looks in the cached map under the mutex
 * and falls back on rescan, which rebuilds the map from /proc/self/fd. A failed query or an
 * unreadable directory ends in false.
 */
#include "platform/web/PeerCheck.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <optional>

namespace platform::web {

namespace {

struct ClientSocket {
    unsigned long inode = 0;
    uid_t owner = 0;
};

// Asks the kernel for the inode and owner of the TCP socket 127.0.0.1:clientPort -> 127.0.0.1:serverPort.
std::optional<ClientSocket> clientSocket(int clientPort, int serverPort)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without NLM_F_DUMP the kernel looks up this one connection and answers with a single
    // message, so one recv is enough.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    // Both ends of a loopback connection are sockets of this kernel, and the source port picks the
    // client's. For client 50000 and server 8080 the accepted socket has 8080 as its source, so
    // swapped ports would find the server's end.
    message.request.id.idiag_sport = htons(uint16_t(clientPort));
    message.request.id.idiag_dport = htons(uint16_t(serverPort));
    message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
    message.request.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
    // These values tell the kernel not to compare its own cookie for the socket, which is not
    // known here.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_if = 0;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<ClientSocket> found;
    if (::sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr *>(&kernel), sizeof(kernel))
        == ssize_t(sizeof(message))) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t length = ::recv(fd, buffer, sizeof(buffer), 0);
        int remaining = int(length);
        // NLMSG_OK, with the signs of its comparison made plain (clang warns on the macro's own).
        const auto whole = [&](const nlmsghdr *reply) {
            // The signed test comes first: a failed recv leaves remaining at -1, which the
            // unsigned cast below would turn into a huge length.
            return remaining >= int(sizeof(nlmsghdr)) && reply->nlmsg_len >= sizeof(nlmsghdr)
                   && reply->nlmsg_len <= unsigned(remaining);
        };
        for (auto *reply = reinterpret_cast<nlmsghdr *>(buffer); length > 0 && whole(reply);
             reply = NLMSG_NEXT(reply, remaining)) {
            if (reply->nlmsg_type != SOCK_DIAG_BY_FAMILY)
                break;   // NLMSG_ERROR: no such socket
            const auto *diag = static_cast<const inet_diag_msg *>(NLMSG_DATA(reply));
            if (ntohs(diag->id.idiag_sport) == clientPort && ntohs(diag->id.idiag_dport) == serverPort) {
                found = ClientSocket{diag->idiag_inode, diag->idiag_uid};
                break;
            }
        }
    }
    ::close(fd);
    return found;
}

std::optional<unsigned long> socketInodeOf(int directoryFd, const char *name)
{
    // readlinkat adds no terminator, so one byte is kept for it. A longer target is cut, but a
    // socket link with a 20-digit inode takes only 29 characters.
    char target[64];
    const ssize_t length = ::readlinkat(directoryFd, name, target, sizeof(target) - 1);
    if (length <= 0)
        return std::nullopt;
    target[length] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) != 1)
        return std::nullopt;
    return inode;
}

} // namespace

bool PeerCheck::isOwnConnection(int clientPort, int serverPort)
{
    // The uint16_t casts in clientSocket would wrap larger numbers: 65537 would ask about port 1.
    if (clientPort <= 0 || clientPort > 65535 || serverPort <= 0 || serverPort > 65535)
        return false;
    // Inode 0 is what the kernel reports for a socket no longer tied to a file, such as one in
    // TIME_WAIT.
    const auto client = clientSocket(clientPort, serverPort);
    // Another user's socket is never ours: no need to look through our descriptors for it.
    return client && client->inode != 0 && client->owner == ::geteuid() && ownsInode(client->inode);
}

bool PeerCheck::ownsInode(unsigned long inode)
{
    std::lock_guard lock(m_mutex);
    // The descriptor may have been closed and reused since the scan: confirm it.
    if (const auto cached = m_ownSockets.find(inode); cached != m_ownSockets.end()) {
        const std::string name = std::to_string(cached->second);
        // A descriptor closed meanwhile gives nullopt, which equals no inode, so the lookup goes
        // on to the rescan.
        if (socketInodeOf(AT_FDCWD, ("/proc/self/fd/" + name).c_str()) == inode)
            return true;
    }
    rescan();
    return m_ownSockets.count(inode) != 0;
}

// Call with m_mutex held. If the directory cannot be opened the map stays empty, and the next
// lookup scans again.
void PeerCheck::rescan()
{
    m_ownSockets.clear();
    DIR *directory = ::opendir("/proc/self/fd");
    if (!directory)
        return;
    const int directoryFd = ::dirfd(directory);
    while (const dirent *entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        // Descriptor 42 linking to socket:[98765] is stored as 98765 -> 42. Of duplicated
        // descriptors the last one read stays, and one is enough to confirm the inode.
        if (const auto inode = socketInodeOf(directoryFd, entry->d_name))
            m_ownSockets[*inode] = std::atoi(entry->d_name);
    }
    ::closedir(directory);
}

} // namespace platform::web
