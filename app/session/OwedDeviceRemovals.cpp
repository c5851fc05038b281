#include "app/session/OwedDeviceRemovals.h"

#include "app/session/CurrentDevice.h"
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

// With the gate's lock held: one more removal of `device` on its way, on disk (durably) before it goes:
// the process may end before its answer, and the back end may carry it out after that.
void noteRemovalSent(const QString &device)
{
    StoredPreferences preferences;
    QMap<QString, int> unanswered = preferences.unansweredDeviceRemovals();
    unanswered.insert(device, unanswered.value(device) + 1);
    preferences.setUnansweredDeviceRemovals(unanswered);
    platform::UserDefaults::standard().synchronize(platform::UserDefaults::Sync::Durable);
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

QString OwedDeviceRemovals::oweRegistration(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    // A removal of the device that the back end may still carry out would take this registration.
    const QString registered =
        preferences.unansweredDeviceRemovals().value(device) > 0 ? CurrentDevice::makeDeviceIdentifier() : device;
    // The note of an earlier registration's removal may have counted failures: this registration
    // replaces that one at the back end, and its removal gets every try.
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (owed.value(registered, -1) != 0) {
        owed.insert(registered, 0);
        preferences.setOwedDeviceRemovals(owed);
    }
    // On disk before the registration request goes, as owe().
    platform::UserDefaults::standard().synchronize(platform::UserDefaults::Sync::Durable);
    return registered;
}

void OwedDeviceRemovals::removalSent(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    noteRemovalSent(device);
}

void OwedDeviceRemovals::removalHeard(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    QMap<QString, int> unanswered = preferences.unansweredDeviceRemovals();
    const int left = unanswered.value(device) - 1;
    if (left < 0)
        return;
    if (left == 0)
        unanswered.remove(device);
    else
        unanswered.insert(device, left);
    preferences.setUnansweredDeviceRemovals(unanswered);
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
    noteRemovalSent(device);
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
