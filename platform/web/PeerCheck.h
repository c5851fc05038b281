#pragma once

#include <mutex>
#include <unordered_map>

namespace platform::web {

// Tells whether the client end of a loopback TCP connection is a socket of this very process. The
// kernel's socket-diagnostics interface gives the inode and owner of the client socket (by its
// 4-tuple), and the socket counts as ours when it belongs to our user and one of our file
// descriptors refers to that inode. The set of our
// socket inodes is cached and read again on a miss; a cached entry is confirmed against its file
// descriptor before it counts.
class PeerCheck {
public:
    // clientPort: the peer's port; serverPort: our listening port; both on 127.0.0.1.
    bool isOwnConnection(int clientPort, int serverPort);

private:
    bool ownsInode(unsigned long inode);
    void rescan();

    std::mutex m_mutex;
    // socket inode -> file descriptor that referred to it at the last scan
    std::unordered_map<unsigned long, int> m_ownSockets;
};

} // namespace platform::web
