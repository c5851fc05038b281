#pragma once

#include <app/cache/CacheManagedObjectContext.h>
#include <app/cache/CacheManager.h>
#include <app/cache/SeedWriter.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace cachetest {

// A response cache of its own in a temporary library folder.
struct TempCache {
    explicit TempCache(std::optional<QString> seedPath = std::nullopt, double saveInterval = 3600)
        : stack(std::make_unique<svk::CacheManagedObjectContext>(svk::CacheLocations{dir.path(), std::move(seedPath)},
                                                                  saveInterval))
        , manager(stack->managedObjectContext())
    {
    }

    QTemporaryDir dir;
    std::unique_ptr<svk::CacheManagedObjectContext> stack;
    svk::CacheManager manager;
};

inline svk::SeedEntry entry(const QString &url, const QByteArray &data, const QDateTime &when = QDateTime::currentDateTimeUtc())
{
    svk::SeedEntry made;
    made.url = url;
    made.data = data;
    made.mimeType = QStringLiteral("text/html");
    made.encoding = QStringLiteral("utf-8");
    made.timestamp = when;
    return made;
}

// The items' values of one attribute, read on the cache's queue.
inline QStringList values(svk::CacheManager &manager, const svk::CachedItems &items, const char *attribute)
{
    QStringList read;
    manager.perform([&]() {
        for (const auto &item : items)
            read.append(item->value(QString::fromLatin1(attribute)).toString());
    });
    return read;
}

// Whether an item for `url` is stored within a few seconds (the interceptor stores after it has
// answered), pumping the main loop.
inline bool storedSoon(svk::CacheManager &manager, const QString &url)
{
    return QTest::qWaitFor([&]() { return manager.cachedExactVersionForUrl(url) != nullptr; }, 5000);
}

} // namespace cachetest
