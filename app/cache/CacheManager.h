#pragma once

#include "app/cache/CachePredicates.h"

#include <platform/net/HttpResponse.h>
#include <platform/store/ManagedObject.h>
#include <platform/store/ManagedObjectContext.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace svk {

using CachedItem = std::shared_ptr<platform::ManagedObject>;
using CachedItems = std::vector<CachedItem>;

// The one entry point for reading and maintaining the response cache. Every operation runs its work
// on the shared context through performAndWait, so callers on any thread are serialised with one
// another and with the periodic save. Items returned are read on the context's queue: use
// withItem() / the context's performAndWait to read them.
class CacheManager {
public:
    static CacheManager &sharedInstance();
    explicit CacheManager(std::shared_ptr<platform::ManagedObjectContext> context);
    virtual ~CacheManager() = default;

    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext;

    // The matching items, or none when the fetch failed ("DB05").
    virtual std::optional<CachedItems> getCachedResponseItemFromPredicate(const CachePredicate &predicate,
                                                                          std::optional<std::vector<platform::SortDescriptor>> sortDescriptors);
    // The matching item with the latest timestamp.
    virtual CachedItem getMostRecentCachedResponse(const CachePredicate &predicate);
    // The exact item if there is one, else the newest item of another version of the same page.
    virtual CachedItem cachedResponseForUrl(const QString &url);
    virtual CachedItem cachedExactVersionForUrl(const QString &url);
    virtual CachedItem fetchOlderVersionForUrl(const QString &url);
    // The values of the item that cachedExactVersionForUrl(), or with `orOlderVersion`
    // cachedResponseForUrl(), finds, read without keeping the item in the context: what answering
    // a request from the cache needs. None when nothing is stored or the read failed ("DB05").
    std::optional<platform::FetchedValues> cachedValuesForUrl(const QString &url, bool orOlderVersion);
    // Stores a new item and drops the one it replaces, and saves; false when nothing was stored.
    virtual bool addResponse(const QUrl &url, const QByteArray &data, const platform::HttpResponse &response);
    virtual CachedItems getAllCachedItems();
    // Deletes the stored card pages of the public web application, and saves.
    virtual void deleteOldPublicData();
    virtual void clearCache();
    // Deletes the items that hold customer data, saves, and erases them from the store's files: at
    // once, or, while another connection reads the store and holds its log, on a global queue once
    // it lets go (the caller, the main thread at a sign-out, never waits for it).
    virtual void clearKundedata();
    // From now on every sign-out runs clearKundedata() on the shared cache, as the response cache's
    // entry of the session's list (CustomerDataStores). The app calls it once at launch: the
    // session lies below the cache and knows nothing of it. Later calls change nothing.
    static void clearKundedataOnLogout();

    // Runs `work` on the context's queue (for reading items).
    void perform(const std::function<void()> &work);

    // The URL with its first "d.d.d" version replaced by "*", or none.
    static std::optional<QString> olderVersionPattern(const QString &url);

private:
    void performAndWait(const std::function<void()> &work);
    // An erase of the store's log is waiting to be tried again (clearKundedata()).
    std::shared_ptr<std::atomic_bool> m_eraseRetryPending = std::make_shared<std::atomic_bool>(false);
    std::optional<platform::FetchedValues> mostRecentValues(const CachePredicate &predicate);
    // The matching items, or none with `error` set; reports nothing. Call on the context's queue.
    std::optional<CachedItems> fetchMatching(const CachePredicate &predicate,
                                             const std::optional<std::vector<platform::SortDescriptor>> &sortDescriptors,
                                             platform::StoreError &error);
};

} // namespace svk
