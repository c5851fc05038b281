#pragma once

#include "app/session/UserModel.h"

#include <QString>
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

    void setIntentionToOpenCardAfterLogin(const QUrl &url);
    void clearIntentionToOpenCardAfterLogin();
    std::optional<QUrl> getIntentionToOpenCardAfterLogin() const;

private:
    platform::UserDefaults &m_defaults;
};

} // namespace svk
