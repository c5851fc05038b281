/*
 * Runs a queue's blocks one after another, on a pool thread or on the thread of a sync caller.
 * m_running, guarded by m_mutex, stands for the queue's turn: whoever sets it runs a block or
 * starts a drain, and it is cleared only when no block is left. Blocks run with the mutex
 * released, so they can add further blocks.
 */
#include "platform/store/SerialQueue.h"

#include "platform/dispatch/Semaphore.h"

#include <QThreadPool>

#include <vector>

namespace platform {

namespace {

// A list, since a block of one queue can call sync on another, idle queue and then runs both.
thread_local std::vector<const SerialQueue *> t_running;

QThreadPool &storePool()
{
    // Its own pool, large enough that blocks waiting in performAndWait cannot starve the others.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(64);
        created->setObjectName(QStringLiteral("store"));
        return created;
    }();
    return *pool;
}

} // namespace

void SerialQueue::async(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_blocks.push_back(std::move(block));
    if (m_running)
        return;
    m_running = true;
    // The captured pointer keeps the queue alive until it is drained, so the queue must be owned
    // by a shared_ptr.
    storePool().start([self = shared_from_this()] { self->drain(); });
}

void SerialQueue::sync(const std::function<void()> &block)
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_running) {
            m_running = true;
            lock.unlock();
            t_running.push_back(this);
            block();
            t_running.pop_back();
            lock.lock();
            // Blocks added meanwhile waited for this one; the pool goes on with them.
            if (m_blocks.empty())
                m_running = false;
            else
                storePool().start([self = shared_from_this()] { self->drain(); });
            return;
        }
    }
    // Not to be reached from a block of this same queue, which would wait for itself. The
    // semaphore is shared so that it outlives signal() even if the caller has already returned.
    auto done = std::make_shared<Semaphore>(0);
    async([&block, done] {
        block();
        done->signal();
    });
    done->wait();
}

bool SerialQueue::isCurrent() const
{
    for (const SerialQueue *queue : t_running) {
        if (queue == this)
            return true;
    }
    return false;
}

void SerialQueue::drain()
{
    t_running.push_back(this);
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(m_mutex);
            if (m_blocks.empty()) {
                m_running = false;
                break;
            }
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        block();
    }
    t_running.pop_back();
}

} // namespace platform
