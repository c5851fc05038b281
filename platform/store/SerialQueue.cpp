#include "platform/store/SerialQueue.h"

#include <QThreadPool>

#include <vector>

namespace platform {

namespace {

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
    storePool().start([self = shared_from_this()] { self->drain(); });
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
