#include "platform/notifications/NotificationCenter.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

// Named rather than anonymous: the centre's Private, of external linkage, holds observers.
namespace notifydetail {

struct Observer {
    QString name;
    const void *sender = nullptr;
    const void *owner = nullptr;
    NotificationCenter::Block block; // guarded by the centre's mutex; emptied on removal
    bool removed = false;
};

} // namespace notifydetail

struct NotificationCenter::Private {
    std::mutex mutex;
    // Observers per notification name, in the order they were added.
    QHash<QString, std::vector<std::shared_ptr<notifydetail::Observer>>> observers;

    // Called with the mutex held.
    void remove(const std::shared_ptr<notifydetail::Observer> &observer)
    {
        observer->removed = true;
        observer->block = nullptr; // lets go of what the block holds
        auto found = observers.find(observer->name);
        if (found == observers.end())
            return;
        auto &list = found.value();
        list.erase(std::remove(list.begin(), list.end(), observer), list.end());
        if (list.empty())
            observers.erase(found);
    }
};

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter()
    : d(std::make_unique<Private>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, const void *sender, Block block,
                                                          const void *owner)
{
    auto observer = std::make_shared<notifydetail::Observer>();
    observer->name = name;
    observer->sender = sender;
    observer->owner = owner;
    observer->block = std::move(block);
    std::lock_guard lock(d->mutex);
    d->observers[name].push_back(observer);
    return observer;
}

void NotificationCenter::removeObserver(const Token &token)
{
    if (!token)
        return;
    std::lock_guard lock(d->mutex);
    // Only tokens this centre handed out are acted on.
    for (const auto &list : std::as_const(d->observers)) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const auto &observer) { return observer == token; });
        if (found != list.end()) {
            d->remove(*found);
            return;
        }
    }
}

void NotificationCenter::removeObserver(const void *owner)
{
    if (!owner)
        return;
    std::lock_guard lock(d->mutex);
    std::vector<std::shared_ptr<notifydetail::Observer>> owned;
    for (const auto &list : std::as_const(d->observers)) {
        for (const auto &observer : list) {
            if (observer->owner == owner)
                owned.push_back(observer);
        }
    }
    for (const auto &observer : owned)
        d->remove(observer);
}

void NotificationCenter::post(const QString &name, const void *sender, const QVariantMap &userInfo)
{
    std::vector<std::shared_ptr<notifydetail::Observer>> targets;
    {
        std::lock_guard lock(d->mutex);
        const auto found = d->observers.constFind(name);
        if (found == d->observers.constEnd())
            return;
        for (const auto &observer : found.value()) {
            if (!observer->sender || observer->sender == sender)
                targets.push_back(observer);
        }
    }
    const Notification notification{name, sender, userInfo};
    for (const auto &observer : targets) {
        Block block;
        {
            // An observer removed since the list was taken (by an earlier observer of this post,
            // or by another thread) is skipped.
            std::lock_guard lock(d->mutex);
            if (observer->removed)
                continue;
            block = observer->block;
        }
        // No lock while the block runs: it may post, add or remove observers.
        if (block)
            block(notification);
    }
}

} // namespace platform
