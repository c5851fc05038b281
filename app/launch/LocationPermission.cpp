/*
 * Turns the customer's answer about location use, kept or just given, into the location manager's
 * static authorization status; request and change store it under the same key that storedAnswer
 * reads.
 */
#include "app/launch/LocationPermission.h"

#include <QPointer>

namespace svk {

namespace {
void apply(bool allowed)
{
    platform::LocationManager::setAuthorizationStatus(allowed ? platform::AuthorizationStatus::AuthorizedWhenInUse
                                                              : platform::AuthorizationStatus::Denied);
}
} // namespace

std::optional<bool> LocationPermission::storedAnswer(const platform::UserDefaults &defaults)
{
    const QString key = QString::fromLatin1(ALLOWED_KEY);
    // A plain bool cannot tell a kept no from a question never answered, so the key's presence is
    // checked first.
    if (!defaults.objectForKey(key))
        return std::nullopt;
    return defaults.boolForKey(key);
}

void LocationPermission::request(platform::LocationManager *manager, platform::UserDefaults &defaults,
                                 const std::shared_ptr<LaunchPresenter> &presenter)
{
    if (const std::optional<bool> answer = storedAnswer(defaults)) {
        apply(*answer);
        return;
    }
    if (!presenter)
        return;
    // The reply may come after the manager is gone: the pointer is then null, and the answer is
    // still stored and applied without starting updates.
    QPointer<platform::LocationManager> guarded(manager);
    platform::UserDefaults *store = &defaults; // the standard defaults live as long as the process
    presenter->askLocationPermission([guarded, store](bool allowed) {
        store->setBool(allowed, QString::fromLatin1(ALLOWED_KEY));
        apply(allowed);
        if (allowed && guarded)
            guarded->startUpdatingLocation();
    });
}

void LocationPermission::change(bool allowed, platform::UserDefaults &defaults)
{
    defaults.setBool(allowed, QString::fromLatin1(ALLOWED_KEY));
    apply(allowed);
}

} // namespace svk
