#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// A serial queue on the store's own thread pool: blocks run one at a time, in the order added.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    void async(std::function<void()> block);
    // Runs `block` as the queue's next block and returns when it has run. An idle queue runs it
    // on the calling thread, which holds the queue's turn meanwhile (no hand-off to the pool and
    // back); a busy one runs it on the pool after the blocks before it, while the caller waits.
    void sync(const std::function<void()> &block);
    // True while the calling thread runs a block of this queue.
    bool isCurrent() const;

private:
    void drain();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_blocks;
    bool m_running = false;
};

} // namespace platform
