/*
 * Builds a response-cache store from scratch: it clears the target path, opens a new SQLite store
 * with the cache's own object model, inserts one object per entry and saves them together. Opening
 * and saving share one result flag and one error object, so the caller sees a single outcome
 * whichever step failed.
 */
#include "app/cache/SeedWriter.h"

#include "app/cache/CacheModel.h"

#include <platform/store/ManagedObjectContext.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QFile>

namespace svk {

bool writeSeedDatabase(const QString &path, const std::vector<SeedEntry> &entries, QString *error)
{
    using A = CachedURLResponseEntity::Attributes;
    // SQLite can leave -wal and -shm files beside a database; old ones must not be paired with the
    // new file.
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::remove(file);
    auto coordinator = std::make_shared<platform::PersistentStoreCoordinator>(cacheObjectModel());
    platform::StoreError storeError;
    bool written = coordinator->addSQLiteStore(path, &storeError);
    if (written) {
        auto context = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(coordinator);
        context->performAndWait([&]() {
            for (const SeedEntry &entry : entries) {
                const auto item = context->insertNewObject(CachedURLResponseEntity::name());
                item->setValue(QString::fromLatin1(A::url), entry.url);
                item->setValue(QString::fromLatin1(A::data), entry.data);
                // A missing MIME type or encoding is stored as a null value, not as an empty
                // string.
                item->setValue(QString::fromLatin1(A::mimeType), entry.mimeType ? QVariant(*entry.mimeType) : QVariant());
                item->setValue(QString::fromLatin1(A::encoding), entry.encoding ? QVariant(*entry.encoding) : QVariant());
                item->setValue(QString::fromLatin1(A::statusCode), qint64(entry.statusCode));
                item->setValue(QString::fromLatin1(A::timestamp), entry.timestamp);
                item->setValue(QString::fromLatin1(A::kundedata), entry.kundedata);
            }
            written = context->save(&storeError);
        });
    }
    // Reached after a failure as well, once the context has gone out of scope.
    coordinator->close();
    if (!written && error)
        *error = storeError.localizedDescription();
    return written;
}

} // namespace svk
