/*
 * Counts the posts of one named notification and keeps the latest userInfo, under a mutex shared
 * by the observer block and the readers.
 */
#include "CardsTestSupport.h"

#include <platform/notifications/NotificationCenter.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTest>

namespace cardstest {

struct Observed::Private {
    mutable QMutex mutex;
    int count = 0;
    QVariantMap userInfo;
    platform::NotificationCenter::Token token;
};

Observed::Observed(const QString &name)
    : d(std::make_shared<Private>())
{
    // The block holds a weak reference, so it does not keep the state alive and a call arriving
    // after destruction does nothing.
    std::weak_ptr<Private> weak = d;
    d->token = platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const platform::Notification &n) {
        if (auto self = weak.lock()) {
            QMutexLocker lock(&self->mutex);
            ++self->count;
            self->userInfo = n.userInfo;
        }
    });
}

Observed::~Observed()
{
    platform::NotificationCenter::defaultCenter().removeObserver(d->token);
}

int Observed::count() const
{
    QMutexLocker lock(&d->mutex);
    return d->count;
}

QVariantMap Observed::lastUserInfo() const
{
    QMutexLocker lock(&d->mutex);
    return d->userInfo;
}

bool Observed::waitFor(int times, int timeoutMs) const
{
    // Each poll takes and releases the mutex through count(), so the block can record in between.
    return QTest::qWaitFor([&]() { return count() >= times; }, timeoutMs);
}

} // namespace cardstest
