#include "app/session/CustomerDataStores.h"

#include "app/session/CookieHandler.h"
#include "app/session/StoredPreferences.h"
#include "app/session/UserModel.h"
#include "app/shell/Logging.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/net/UrlCache.h>

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <utility>

namespace svk {

namespace {

using Store = CustomerDataStores::Store;

struct Installed {
    quint64 id = 0;
    CustomerDataStores::Action action;
};

QMutex installedMutex;
quint64 lastInstallation = 0;

// Each store's actions, in the order installed: a store may have more than one owner (a test's
// card store beside the app's).
std::map<Store, std::vector<Installed>> &installed()
{
    static std::map<Store, std::vector<Installed>> actions;
    return actions;
}

// The session's own stores: cleared by the list itself, never installed.
CustomerDataStores::Action ownAction(Store store)
{
    switch (store) {
    case Store::UserDefaults:
        // The stored customer: until the logout it tells an activation without a token to end the
        // session (a signed-out deck never takes its place).
        return [] { StoredPreferences().storeUserModel(*UserModel::anonymousUser()); };
    case Store::Cookies:
        // The jar is the web engine's too (CookieSync): the web host's session cookies leave the
        // pages with it.
        return [] { CookieHandler::deleteAllCookies(); };
    case Store::UrlCache:
        // The customer's answers are kept in memory only (the launch's storage rule): the public
        // pages on disk, which the offline mode reads, stay.
        return [] {
            if (const std::shared_ptr<platform::UrlCache> cache = platform::UrlCache::shared())
                cache->removeMemoryOnlyCachedResponses();
        };
    default:
        return {};
    }
}

// The clearings under way in the process: lists running, and stores' work that goes on after them.
// The note is written and settled under this lock, so that a list that begins is never settled by
// one that ends.
QMutex noteMutex;
int listsRunning = 0;
int holdsLeft = 0;

void clearingBegins()
{
    QMutexLocker lock(&noteMutex);
    ++listsRunning;
    StoredPreferences().setCustomerDataClearingOwed(true);
    // On disk before any store is cleared, after a power loss too.
    platform::UserDefaults::standard().synchronize(platform::UserDefaults::Sync::Durable);
}

// One list, or one hold, has ended: the note goes once nothing of a clearing is left, and only
// when this one's work was done.
void clearingEnds(int &count, bool done)
{
    QMutexLocker lock(&noteMutex);
    --count;
    StoredPreferences preferences;
    if (done && listsRunning == 0 && holdsLeft == 0 && preferences.customerDataClearingOwed())
        preferences.setCustomerDataClearingOwed(false);
}

} // namespace

const std::vector<CustomerDataStores::Entry> &CustomerDataStores::list()
{
    static const std::vector<Entry> entries = {
        {Store::Keychain, "keychain", "the session token and the CSRF token deleted as the sign-out begins; \"devid\" kept"},
        {Store::UserDefaults, "user defaults", "the stored customer (\"userModel\") made anonymous"},
        {Store::Cookies, "cookies", "every cookie of the jar and the web engine deleted"},
        {Store::UrlCache, "URL cache", "the customer's answers, kept in memory only, dropped"},
        {Store::ResponseCache, "response cache", "every answer holding customer data deleted"},
        {Store::DeckFile, "deck file", "the signed-in deck's file deleted"},
        {Store::PageStorage, "pages' storage", "the pages' local storage emptied but the install identifier; "
                                               "values waiting for a page dropped"},
        {Store::ClaimsStore, "claims store", "the framework's screens closed, then its database reset"},
    };
    return entries;
}

CustomerDataStores::Installation CustomerDataStores::install(Store store, Action action)
{
    QMutexLocker lock(&installedMutex);
    const quint64 id = ++lastInstallation;
    installed()[store].push_back({id, std::move(action)});
    return Installation(nullptr, [store, id](void *) {
        QMutexLocker lock(&installedMutex);
        std::erase_if(installed()[store], [id](const Installed &entry) { return entry.id == id; });
    });
}

CustomerDataStores::Hold CustomerDataStores::holdClearing()
{
    {
        QMutexLocker lock(&noteMutex);
        ++holdsLeft;
    }
    return Hold(new std::atomic_bool(false), [](std::atomic_bool *done) {
        clearingEnds(holdsLeft, done->load());
        delete done;
    });
}

void CustomerDataStores::clearAtSignOut()
{
    clearingBegins();
    // Copied under the lock and run outside it: an owner that goes meanwhile waits for no action.
    std::vector<std::pair<const Entry *, std::vector<Action>>> actions;
    {
        QMutexLocker lock(&installedMutex);
        for (const Entry &entry : list()) {
            std::vector<Action> forStore;
            if (Action own = ownAction(entry.store))
                forStore.push_back(std::move(own));
            for (const Installed &each : installed()[entry.store])
                forStore.push_back(each.action);
            actions.emplace_back(&entry, std::move(forStore));
        }
    }
    for (const auto &[entry, forStore] : actions) {
        if (forStore.empty() && entry->store != Store::Keychain)
            logError(QStringLiteral("Nothing installed clears the %1 at sign-out (%2)")
                         .arg(QString::fromLatin1(entry->name), QString::fromUtf8(entry->atSignOut)),
                     "clearAtSignOut()");
        for (const Action &action : forStore)
            action();
    }
    clearingEnds(listsRunning, true);
}

} // namespace svk
