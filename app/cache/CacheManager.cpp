/*
 * Looks up, stores and deletes cached answers, with reads and edits run on the queue of one
 * managed object context. A lookup turns a URL into a predicate, asks for matches newest first and
 * takes the first; when the exact address has none, the version number in the URL can be widened
 * to a wildcard for a second lookup. Methods that change the cache do their fetching, editing and
 * saving within one block on that queue. Removing customer data goes a step further and has the
 * store's log erased, with retries that share a flag with the manager.
 */
#include "app/cache/CacheManager.h"

#include "app/cache/CacheManagedObjectContext.h"
#include "app/cache/CacheModel.h"
#include "app/cache/CachedResponseBuilder.h"
#include "app/session/CustomerDataStores.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QRegularExpression>

#include <algorithm>

namespace svk {

namespace {
void trackError(const char *code, const QString &message)
{
    Tracking::sharedInstance().trackError(QString::fromLatin1(code), message);
}

const QString timestampKey = QString::fromLatin1(CachedURLResponseEntity::Attributes::timestamp);

// Without sort descriptors the order of the matches is left open, which is enough for deleting
// them; the newest-first lookups have to pass the timestamp key.
platform::FetchRequest requestFor(const CachePredicate &predicate,
                                  const std::optional<std::vector<platform::SortDescriptor>> &sortDescriptors)
{
    platform::FetchRequest request(CachedURLResponseEntity::name());
    request.predicate = predicate.storePredicate;
    if (sortDescriptors)
        request.sortDescriptors = *sortDescriptors;
    return request;
}

// The first wait before an erase that found the store's log held is tried again, and the longest;
// each try doubles it.
constexpr double kEraseRetryFirstSeconds = 1;
constexpr double kEraseRetryLongestSeconds = 60;

// Erases what deleted rows left in the store's log once the connection that reads the store lets go:
// tried on a global queue (it never waits for that connection, nor holds the main thread), again
// after a growing wait for as long as the log is held, until it is done, the store has gone or has
// closed. `pending` says a try is on its way: sign-outs while the log is held start no second one.
// `clearing` holds the sign-out's note until then, so that a process that ends first leaves the
// erase to the next start (CustomerDataStores).
void eraseDeletedRowsLater(std::weak_ptr<platform::PersistentStoreCoordinator> coordinator,
                           std::shared_ptr<std::atomic_bool> pending, double wait, CustomerDataStores::Hold clearing)
{
    // The main queue serves only as the timer; the erase itself runs on the global queue. The weak
    // pointer lets the store go away during the wait, and the shared flag stays valid even if the
    // manager is gone first.
    platform::MainQueue::after(wait, [coordinator, pending, wait, clearing] {
        platform::GlobalQueue::async(platform::QueuePriority::Utility, [coordinator, pending, wait, clearing] {
            const auto store = coordinator.lock();
            platform::StoreError error;
            if (!store || store->eraseDeletedRows(&error)) {
                *pending = false;
                // A store gone first (the app's end) erased nothing: the next start does.
                *clearing = store != nullptr;
                return;
            }
            if (platform::PersistentStoreCoordinator::isBusy(error)) {
                // The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, as min(64, 60) caps the
                // doubling. `pending` stays true here, so this chain remains the only one.
                eraseDeletedRowsLater(coordinator, pending, std::min(wait * 2, kEraseRetryLongestSeconds), clearing);
                return;
            }
            *pending = false;
            *clearing = true; // nothing more comes of it
            logError(QStringLiteral("Could not erase the deleted customer data: ") + error.localizedDescription(),
                     "clearKundedata()");
        });
    });
}

// A failed read of the cache, as every read reports it.
void reportFetchFailure(const platform::StoreError &error)
{
    // Value reads through mostRecentValues() are logged under this method name too, so the tag
    // alone does not tell which kind of read failed.
    logError(QStringLiteral("ERROR: occured while trying to fetch from predicate"),
             "getCachedResponseItemFromPredicate(_:sortDescriptors:)");
    trackError(GA_ERROR_CODES::DB05, error.localizedDescription());
}
} // namespace

// Built on first use. If the shared context is null the manager still exists, but its reads find
// nothing and addResponse() returns false.
CacheManager &CacheManager::sharedInstance()
{
    static CacheManager manager(CacheManagedObjectContext::sharedInstance().managedObjectContext());
    return manager;
}

// The callback asks for sharedInstance() when it runs, so installing it does not itself build the
// manager.
void CacheManager::clearKundedataOnLogout()
{
    // Installed for the process, like the shared cache.
    static const CustomerDataStores::Installation installation = CustomerDataStores::install(
        CustomerDataStores::Store::ResponseCache, [] { sharedInstance().clearKundedata(); });
    Q_UNUSED(installation);
}

CacheManager::CacheManager(std::shared_ptr<platform::ManagedObjectContext> context)
    : managedObjectContext(std::move(context))
{
}

// Skips `work` altogether without a context. Blocks passed here may therefore use
// managedObjectContext unchecked, and callers must preset their result to what a skipped block
// should yield, such as false or an empty list. Blocks also nest: addResponse() and
// clearKundedata() call lookups that come through here again, so the context has to accept a
// performAndWait from its own queue.
void CacheManager::performAndWait(const std::function<void()> &work)
{
    if (managedObjectContext)
        managedObjectContext->performAndWait(work);
}

// Returns only after `work` has run, so locals captured by reference stay valid.
void CacheManager::perform(const std::function<void()> &work)
{
    performAndWait(work);
}

// Uses the context without a check, so it belongs inside a performAndWait block. Reporting is left
// to the caller because deleteOldPublicData() has an error code of its own.
std::optional<CachedItems> CacheManager::fetchMatching(const CachePredicate &predicate,
                                                       const std::optional<std::vector<platform::SortDescriptor>> &sortDescriptors,
                                                       platform::StoreError &error)
{
    return managedObjectContext->fetch(requestFor(predicate, sortDescriptors), &error);
}

// An empty vector means that the fetch worked and matched nothing; none means that it failed or
// that there is no context. clearKundedata() relies on the difference.
std::optional<CachedItems> CacheManager::getCachedResponseItemFromPredicate(
    const CachePredicate &predicate, std::optional<std::vector<platform::SortDescriptor>> sortDescriptors)
{
    if (!managedObjectContext)
        return std::nullopt;
    std::optional<CachedItems> result;
    performAndWait([&]() {
        platform::StoreError error;
        result = fetchMatching(predicate, sortDescriptors, error);
        if (!result)
            reportFetchFailure(error);
    });
    return result;
}

CachedItem CacheManager::getMostRecentCachedResponse(const CachePredicate &predicate)
{
    // The false asks for descending timestamps, which makes the front item the newest.
    const std::optional<CachedItems> items = getCachedResponseItemFromPredicate(predicate, {{{timestampKey, false}}});
    if (!items || items->empty())
        return nullptr;
    return items->front();
}

CachedItem CacheManager::cachedExactVersionForUrl(const QString &url)
{
    return getMostRecentCachedResponse(CachePredicates::urlEqualsPredicate(url));
}

std::optional<QString> CacheManager::olderVersionPattern(const QString &url)
{
    static const QRegularExpression version(QStringLiteral("(\\d\\.\\d\\.\\d)"));
    if (!version.isValid()) {
        trackError(GA_ERROR_CODES::GEN1, version.errorString());
        return std::nullopt;
    }
    const QRegularExpressionMatch match = version.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    QString pattern = url;
    // Replaces by position, not by text, so the same version further along in the URL stays
    // literal.
    pattern.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("*"));
    return pattern;
}

// The wildcard accepts later versions as well, and the timestamp decides, not the version number:
// if 1.2.3 is asked for and 1.2.2 was stored after 1.2.4, the 1.2.2 item is returned.
CachedItem CacheManager::fetchOlderVersionForUrl(const QString &url)
{
    const std::optional<QString> pattern = olderVersionPattern(url);
    if (!pattern)
        return nullptr;
    return getMostRecentCachedResponse(CachePredicates::urlLikePredicate(*pattern));
}

CachedItem CacheManager::cachedResponseForUrl(const QString &url)
{
    if (CachedItem exact = cachedExactVersionForUrl(url))
        return exact;
    return fetchOlderVersionForUrl(url);
}

// Sorting newest first is what makes the limit of one row pick the latest item. No match, a failed
// read and a missing context all come back as none; only the failed read is reported.
std::optional<platform::FetchedValues> CacheManager::mostRecentValues(const CachePredicate &predicate)
{
    if (!managedObjectContext)
        return std::nullopt;
    std::optional<platform::FetchedValues> result;
    performAndWait([&]() {
        platform::FetchRequest request = requestFor(predicate, {{{timestampKey, false}}});
        request.fetchLimit = 1;
        platform::StoreError error;
        std::optional<std::vector<platform::FetchedValues>> values = managedObjectContext->fetchValues(request, &error);
        if (!values) {
            reportFetchFailure(error);
            return;
        }
        if (!values->empty())
            result = std::move(values->front());
    });
    return result;
}

std::optional<platform::FetchedValues> CacheManager::cachedValuesForUrl(const QString &url, bool orOlderVersion)
{
    if (std::optional<platform::FetchedValues> exact = mostRecentValues(CachePredicates::urlEqualsPredicate(url)))
        return exact;
    // An exact read that failed also ends up here, so the wildcard read is still tried when older
    // versions are allowed.
    if (!orOlderVersion)
        return std::nullopt;
    const std::optional<QString> pattern = olderVersionPattern(url);
    if (!pattern)
        return std::nullopt;
    return mostRecentValues(CachePredicates::urlLikePredicate(*pattern));
}

bool CacheManager::addResponse(const QUrl &url, const QByteArray &data, const platform::HttpResponse &response)
{
    if (!managedObjectContext)
        return false;
    bool stored = false;
    performAndWait([&]() {
        // Looked up before the insert, so that the new item cannot be found as its own
        // predecessor. Since the lookup falls back to other versions, storing a 2.0.0 page drops
        // the stored 1.9.0 one if there is no 2.0.0 yet.
        const CachedItem replaced = cachedResponseForUrl(url.toString(QUrl::FullyEncoded));
        const CachedItem created = CachedResponseBuilder::createCachedResponse(url, data, response, *managedObjectContext);
        // The answer was refused, and the item found above stays in place.
        if (!created)
            return;
        if (replaced)
            managedObjectContext->deleteObject(replaced);
        // Set ahead of the save: an item counts as stored once it is in the context.
        stored = true;
        // Saved at once: the page is on disk whatever ends the process next. One that cannot be
        // saved stays in the context for the save timer's next try.
        platform::StoreError error;
        if (!managedObjectContext->save(&error)) {
            logError(QStringLiteral("Unresolved error ") + error.message, "addResponse(_:data:response:)");
            trackError(GA_ERROR_CODES::DB01, error.localizedDescription());
        }
    });
    return stored;
}

// An empty list stands for an empty cache, a failed fetch and a missing context alike; of these,
// only the failed fetch is tracked.
CachedItems CacheManager::getAllCachedItems()
{
    CachedItems items;
    performAndWait([&]() {
        platform::StoreError error;
        std::optional<CachedItems> fetched = managedObjectContext->fetch(platform::FetchRequest(CachedURLResponseEntity::name()), &error);
        if (!fetched) {
            trackError(GA_ERROR_CODES::DB06, error.localizedDescription());
            return;
        }
        items = std::move(*fetched);
    });
    return items;
}

void CacheManager::deleteOldPublicData()
{
    performAndWait([&]() {
        platform::StoreError error;
        const std::optional<CachedItems> items = fetchMatching(CachePredicates::oldPublicCardsPredicate(), std::nullopt, error);
        // One flag and one `error` serve both steps, so a failed fetch and a failed save end in
        // the same report, and a failed fetch skips the save.
        bool didFail = !items;
        if (!didFail) {
            logInfo(QStringLiteral("Will delete ") + QString::number(items->size()) + QStringLiteral(" items"),
                    "deleteOldPublicData()");
            for (const CachedItem &item : *items)
                managedObjectContext->deleteObject(item);
            didFail = !managedObjectContext->save(&error);
        }
        if (didFail) {
            logError(QStringLiteral("Error occured while deleting old objects"), "deleteOldPublicData()");
            trackError(GA_ERROR_CODES::DB12, error.localizedDescription());
        }
    });
}

// Marks the entries deleted one by one and saves once at the end, so the deletions go to the store
// in a single save.
void CacheManager::clearCache()
{
    performAndWait([&]() {
        platform::StoreError error;
        const std::optional<CachedItems> items = managedObjectContext->fetch(platform::FetchRequest(CachedURLResponseEntity::name()), &error);
        bool didFail = !items;
        if (!didFail) {
            for (const CachedItem &item : *items)
                managedObjectContext->deleteObject(item);
            didFail = !managedObjectContext->save(&error);
        }
        if (didFail) {
            trackError(GA_ERROR_CODES::DB03, error.localizedDescription());
            logError(QStringLiteral("Could not clear cache properly"), "clearCache()");
        }
    });
}

// The order matters: the items are deleted, the deletion is saved, and only then is the log
// erased, because the erase concerns rows already deleted in the store. A failed fetch or save
// ends the method before the erase.
void CacheManager::clearKundedata()
{
    performAndWait([&]() {
        const std::optional<CachedItems> items = getCachedResponseItemFromPredicate(CachePredicates::kundedataPredicate(), {});
        // The lookup has already reported the failure. An empty result is not one and goes on to
        // the save and the erase.
        if (!items)
            return;
        for (const CachedItem &item : *items)
            managedObjectContext->deleteObject(item);
        platform::StoreError error;
        if (!managedObjectContext->save(&error)) {
            logError(QStringLiteral("Could not save cache"), "clearKundedata()");
            trackError(GA_ERROR_CODES::DB04, error.localizedDescription());
            return;
        }
        // The deleted answers' pages stay in the write-ahead log until SQLite copies it back. Another
        // connection that reads the store holds the log: it is emptied once that one lets go.
        const auto coordinator = managedObjectContext->persistentStoreCoordinator();
        if (!coordinator || coordinator->eraseDeletedRows(&error))
            return;
        // Only a busy log is worth waiting for; another error is logged and the erase is given up.
        if (!platform::PersistentStoreCoordinator::isBusy(error)) {
            logError(QStringLiteral("Could not erase the deleted customer data: ") + error.localizedDescription(),
                     "clearKundedata()");
            return;
        }
        logInfo(QStringLiteral("The store's log is held by another reader; its deleted customer data is erased later"),
                "clearKundedata()");
        // exchange() returns the old value, so only the call that turns the flag from false to
        // true starts a chain and takes a hold. A second sign-out during the wait leaves the erase
        // to the chain already running.
        if (!m_eraseRetryPending->exchange(true))
            eraseDeletedRowsLater(coordinator, m_eraseRetryPending, kEraseRetryFirstSeconds,
                                  CustomerDataStores::holdClearing());
    });
}

} // namespace svk
