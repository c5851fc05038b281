/*
 * Ties a context to its lock, its queue, and a coordinator or parent, and hands blocks and change
 * notices on to be run. A main-queue context borrows the shared main queue and leaves m_queue
 * null, while a private one owns a serial queue, so queue calls branch on the type first. The
 * search for a coordinator climbs the parents, taking each context's lock on the way up.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/store/SerialQueue.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Semaphore.h"

namespace platform {

// The context itself: how it is made, its store or parent, its queue and its observers. The rest
// of the class lives beside it: ManagedObjectContextRegistry.cpp (the objects it holds),
// ManagedObjectContextFetching.cpp, ManagedObjectContextChanges.cpp (tracking and saving) and
// ManagedObjectContextMerging.cpp (a child's changes coming in).

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type)
{
    return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(type));
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type)
    : m_type(type), m_lock(std::make_shared<std::recursive_mutex>())
{
    if (type == ConcurrencyType::PrivateQueue)
        m_queue = std::make_shared<SerialQueue>();
}

ManagedObjectContext::~ManagedObjectContext() = default;

void ManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator)
{
    Lock lock(*m_lock);
    m_coordinator = std::move(coordinator);
}

std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const
{
    Lock lock(*m_lock);
    // The context's own coordinator wins over an ancestor's. The climb gives null at a context
    // with neither, and it relies on the parents forming no cycle.
    if (m_coordinator)
        return m_coordinator;
    return m_parent ? m_parent->persistentStoreCoordinator() : nullptr;
}

void ManagedObjectContext::setParentContext(std::shared_ptr<ManagedObjectContext> parent)
{
    Lock lock(*m_lock);
    m_parent = std::move(parent);
}

bool ManagedObjectContext::isOnQueue() const
{
    return m_type == ConcurrencyType::MainQueue ? MainQueue::isCurrent() : m_queue->isCurrent();
}

void ManagedObjectContext::perform(std::function<void()> block)
{
    if (m_type == ConcurrencyType::MainQueue)
        MainQueue::async(std::move(block));
    else
        m_queue->async(std::move(block));
}

void ManagedObjectContext::performAndWait(const std::function<void()> &block)
{
    if (isOnQueue()) {
        block();
        return;
    }
    if (m_type == ConcurrencyType::PrivateQueue) {
        m_queue->sync(block);
        return;
    }
    // Shared with the queued block, since this call may return and drop its copy while signal() is
    // still finishing on the main queue.
    auto done = std::make_shared<Semaphore>(0);
    perform([block, done] {
        block();
        done->signal();
    });
    done->wait();
}

int ManagedObjectContext::addObjectsDidChangeObserver(ChangeObserver observer)
{
    Lock lock(*m_lock);
    // Tokens are not reused after a removal: add, add, remove(1), add hands out 1, 2 and then 3.
    const int token = m_nextObserver++;
    m_observers.insert(token, std::move(observer));
    return token;
}

void ManagedObjectContext::removeObjectsDidChangeObserver(int token)
{
    Lock lock(*m_lock);
    m_observers.remove(token);
}

void ManagedObjectContext::notify(const ObjectsDidChange &changes)
{
    // Copied under the lock and called without it, so an observer may add or remove observers
    // during the loop; that takes effect from the next notice.
    QList<ChangeObserver> observers;
    {
        Lock lock(*m_lock);
        observers = m_observers.values();
    }
    for (const auto &observer : observers)
        observer(changes);
}

} // namespace platform
