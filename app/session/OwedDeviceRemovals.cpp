#include "app/session/OwedDeviceRemovals.h"

#include "app/session/KnownSessionItems.h"
#include "app/session/StoredPreferences.h"
#include "app/session/TokenStore.h"
#include "app/shell/Logging.h"

#include <platform/defaults/UserDefaults.h>

#include <mutex>
#include <vector>

namespace svk {

namespace {
struct Gate {
    std::mutex mutex; // also over the user defaults' note, which is read, changed and written
    int registrations = 0;
    int removals = 0;
    std::vector<std::function<void()>> waiting;
};

Gate &gate()
{
    static Gate *instance = new Gate; // lives for the process
    return *instance;
}

void registrationEnded()
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    --g.registrations;
}
} // namespace

QStringList OwedDeviceRemovals::devices()
{
    std::lock_guard lock(gate().mutex);
    return StoredPreferences().owedDeviceRemovals().keys();
}

bool OwedDeviceRemovals::isOwed(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    return StoredPreferences().owedDeviceRemovals().contains(device);
}

void OwedDeviceRemovals::owe(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (!owed.contains(device)) {
        owed.insert(device, 0);
        preferences.setOwedDeviceRemovals(owed);
    }
    // On disk at once, and durably even when noted already (that write may not be yet): a sign-in
    // notes it before its registration request, and the process may end any moment after (a kill,
    // a crash, a power loss) without writing its defaults.
    platform::UserDefaults::standard().synchronize(platform::UserDefaults::Sync::Durable);
}

void OwedDeviceRemovals::signOutBegins(const std::optional<QString> &device)
{
    std::lock_guard lock(gate().mutex);
    QMap<QString, int> owed = StoredPreferences().owedDeviceRemovals();
    if (device && !owed.contains(*device))
        owed.insert(*device, 0);
    KnownSessionItems::shared().signOutBegins(owed);
}

void OwedDeviceRemovals::settle(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (owed.remove(device) > 0)
        preferences.setOwedDeviceRemovals(owed);
}

void OwedDeviceRemovals::failed(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (!owed.contains(device))
        return; // settled meanwhile
    const int failures = owed.value(device) + 1;
    if (failures >= maximumFailures) {
        owed.remove(device);
        logError(QStringLiteral("An owed device removal failed %1 times; it is not tried again").arg(failures),
                 "OwedDeviceRemovals::failed");
    } else {
        owed.insert(device, failures);
    }
    preferences.setOwedDeviceRemovals(owed);
}

bool OwedDeviceRemovals::settles(const std::optional<platform::HttpResponse> &response)
{
    if (!response)
        return false;
    const int status = response->statusCode;
    return (status >= 200 && status < 300) || status == 404;
}

std::shared_ptr<void> OwedDeviceRemovals::beginRegistration(std::function<void()> registration)
{
    Gate &g = gate();
    std::shared_ptr<void> ticket(nullptr, [](void *) { registrationEnded(); });
    {
        std::lock_guard lock(g.mutex);
        ++g.registrations;
        if (g.removals > 0) {
            g.waiting.push_back(std::move(registration));
            return ticket;
        }
    }
    registration();
    return ticket;
}

bool OwedDeviceRemovals::beginRemoval(const QString &device)
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    if (g.registrations > 0 || !StoredPreferences().owedDeviceRemovals().contains(device)
        || TokenStore::knownTokenState() != TokenStore::State::Absent)
        return false;
    ++g.removals;
    return true;
}

void OwedDeviceRemovals::removalEnded()
{
    Gate &g = gate();
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(g.mutex);
        if (--g.removals == 0)
            waiting.swap(g.waiting);
    }
    for (const auto &registration : waiting)
        registration();
}

} // namespace svk
