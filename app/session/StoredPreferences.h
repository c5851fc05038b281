#pragma once

#include "app/session/UserModel.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {
class UserDefaults;
}

namespace svk {

// The app's typed user defaults; no caller spells a key. Values of an unexpected type read as absent.
class StoredPreferences {
public:
    // The standard user defaults.
    StoredPreferences();
    explicit StoredPreferences(platform::UserDefaults &defaults);

    // The stored customer; the empty user when none (or a malformed value) is stored.
    UserModel getUserModel() const;
    void storeUserModel(const UserModel &user);

    std::optional<QString> getUniqueIdentifier() const;
    void storeUniqueIdentifier(const QString &identifier);

    bool hasStoredWebAppVersionNumberPreviously() const;
    void storeWebAppVersionNumberToUserDefaults(const QString &version);

    bool hasLaunchedPreviously() const;
    void setHasLaunchedPreviously();

    // The app version for which the response-cache database was last prepared.
    std::optional<QString> currentDatabaseVersion() const;
    // Records the app's short version; nothing when the bundle has none.
    void setCurrentDatabaseVersion();

    bool hasDeletedOldPublicData() const;
    void setHasDeletedOldPublicData();

    // The keys of the session's keychain items whose deletion (a sign-out, an ended session) the
    // keychain has not confirmed: they are to go before anything reads them again, in a later
    // process too. A note of an earlier version, one flag for every item, reads as `everyItem`.
    QStringList sessionItemsDeletionOwed(const QStringList &everyItem) const;
    void setSessionItemsDeletionOwed(const QStringList &items);

    // The device registrations the back end may still hold that no session of the app's goes by:
    // each registration's device identifier (no secret without its token) with the removals of it
    // that have failed since. A later start that is signed out removes them (DeviceRegistrations).
    QMap<QString, int> owedDeviceRemovals() const;
    void setOwedDeviceRemovals(const QMap<QString, int> &owed);
    bool deviceRemovalOwed() const { return !owedDeviceRemovals().isEmpty(); }

    // The requests to the devices' address whose answer was not the back end's own decision (none
    // came, a gateway's came, the app ended first), by device: each "register@MS" or "remove@MS",
    // MS the time it went, in milliseconds since 1970 (UTC). The back end may still carry any of
    // them out (DeviceRegistrations).
    QMap<QString, QStringList> deviceRequestsInDoubt() const;
    // Writes the note whole, and drops an earlier version's (below) in the same write.
    void setDeviceRequestsInDoubt(const QMap<QString, QStringList> &requests);
    // An earlier version's note of the removals sent and never answered: device -> their number.
    QMap<QString, int> unansweredDeviceRemovals() const;

    // A sign-out's two notes as it begins, in one change (UserDefaults::setObjects): the deletion
    // of `items` owed, and the device removals `owed`. No write of the file holds one without the
    // other.
    void setSignOutNotes(const QStringList &items, const QMap<QString, int> &owed);

    // Whether the back end's logout page is owed for a web session that a sign-out ended (the device's
    // part of it done, the back end's not answered): a later start sends it (WebSessionEnd). The
    // session's cookies, which that request needs, are kept in the keychain only, never here.
    bool webSessionEndOwed() const;
    void setWebSessionEndOwed(bool owed);

    // Whether a sign-out's clearing of the customer's stores (CustomerDataStores) has begun and not
    // ended: a process cut off meanwhile leaves the next start to finish it. Noted, durably, before
    // the first store is cleared; the stored customer, which the clearing forgets first, cannot say
    // so then.
    bool customerDataClearingOwed() const;
    void setCustomerDataClearingOwed(bool owed);

    void setIntentionToOpenCardAfterLogin(const QUrl &url);
    void clearIntentionToOpenCardAfterLogin();
    std::optional<QUrl> getIntentionToOpenCardAfterLogin() const;

private:
    // A note of device identifier -> count; entries that are not a count of at least 0 read as absent.
    QMap<QString, int> deviceCounts(const QString &name) const;

    platform::UserDefaults &m_defaults;
};

} // namespace svk
