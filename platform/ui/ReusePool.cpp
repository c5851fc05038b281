/*
 * Hands out views by identifier, using up free ones before making new ones. dequeue() takes a view
 * from the back of the identifier's free list, or calls the registered factory and stamps the
 * identifier on the result; enqueue() files the view under that stamp again. A free view keeps its
 * widget parent and can be deleted along with it, so the lists hold QPointers and dequeue() skips
 * those that have become null.
 */
#include "platform/ui/ReusePool.h"

#include "platform/ui/NibRegistry.h"
#include "platform/ui/ReusableView.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace platform {

ReusePool::~ReusePool() { clear(); }

void ReusePool::registerFactory(const QString &identifier, Factory factory)
{
    m_factories.insert(identifier, std::move(factory));
}

void ReusePool::registerNib(const QString &nibName, const QString &identifier)
{
    registerFactory(identifier, [nibName]() -> ReusableView * {
        QWidget *view = NibRegistry::instantiate(nibName);
        auto *reusable = qobject_cast<ReusableView *>(view);
        // A nib view of another type would have no owner, so it is deleted and the caller gets
        // nullptr.
        if (!reusable)
            delete view;
        return reusable;
    });
}

bool ReusePool::isRegistered(const QString &identifier) const { return m_factories.contains(identifier); }

ReusableView *ReusePool::dequeue(const QString &identifier, QWidget *parent, const ReusableView *preferred)
{
    auto &free = m_free[identifier];
    if (preferred) {
        // Taken to the back, where the next view comes from.
        const auto found = std::find_if(free.begin(), free.end(), [preferred](const QPointer<ReusableView> &view) { return view.data() == preferred; });
        // With free views A, B, C and A preferred, the list becomes B, C, A.
        if (found != free.end())
            std::rotate(found, found + 1, free.end());
    }
    while (!free.empty()) {
        ReusableView *view = free.back().data();
        free.pop_back();
        if (!view)
            continue;
        if (view->parentWidget() != parent)
            view->setParent(parent);
        view->prepareForReuse();
        return view;
    }
    const auto factory = m_factories.constFind(identifier);
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    ReusableView *view = (*factory)();
    if (!view)
        return nullptr;
    view->m_reuseIdentifier = identifier;
    view->setParent(parent);
    return view;
}

void ReusePool::enqueue(ReusableView *view)
{
    if (!view)
        return;
    view->hide();
    // A view whose identifier has no factory in this pool is deleted too.
    if (view->reuseIdentifier().isEmpty() || !m_factories.contains(view->reuseIdentifier())) {
        view->deleteLater();
        return;
    }
    m_free[view->reuseIdentifier()].push_back(view);
}

int ReusePool::freeCount() const
{
    int count = 0;
    for (const auto &free : m_free)
        count += static_cast<int>(free.size());
    return count;
}

// Registrations stay, so dequeue() can make new views afterwards.
void ReusePool::clear()
{
    for (auto &free : m_free) {
        for (const auto &view : free)
            delete view.data();
    }
    m_free.clear();
}

} // namespace platform
