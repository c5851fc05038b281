#include "app/session/DeviceRegistrations.h"

#include "app/session/CurrentDevice.h"
#include "app/session/KeychainManager.h"
#include "app/session/KnownSessionItems.h"
#include "app/session/StoredPreferences.h"
#include "app/session/TokenStore.h"
#include "app/shell/Logging.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/keychain/SecretStore.h>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace svk {

namespace {
const QString devidKey = QStringLiteral("devid");
const QString registrationKind = QStringLiteral("register");
const QString removalKind = QStringLiteral("remove");

// The owed removals on their way and the sign-ins under way, which keep each other back, and the
// removals sent again in this process. Its lock is also over the notes in the user defaults, which
// are read, changed and written whole.
struct Gate {
    std::mutex mutex;
    int registrations = 0;
    quint64 registrationsBegun = 0; // every one this process began
    std::set<QString> removing;     // the devices whose owed removal is on its way
    std::vector<std::function<void()>> waiting;
    // A removal of a device whose registration is in doubt: the next try's number, and whether it
    // is timed.
    std::map<QString, int> tries;
    std::set<QString> timed;
    std::optional<DeviceRegistrations::Backoff> backoff =
        DeviceRegistrations::Backoff{DeviceRegistrations::firstRetryMs, DeviceRegistrations::longestRetryMs};
};

Gate &gate()
{
    static Gate *instance = new Gate; // lives for the process
    return *instance;
}

// The session this process registered, and the device its registration named; and the device the
// process last named a session by.
struct SessionDevice {
    std::mutex mutex;
    QString token;
    QString device;
    std::optional<QString> lastNamed;
};

SessionDevice &sessionDevice()
{
    static SessionDevice *session = new SessionDevice; // lives for the process
    return *session;
}

using InDoubt = QMap<QString, QStringList>;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString noteOf(const QString &kind, qint64 sent)
{
    return kind + QLatin1Char('@') + QString::number(sent);
}

// Whether the note of a request that went at its time may still be carried out at `at`. A time
// after `at` (the clock was set back) counts as now.
bool stillInDoubt(const QString &note, qint64 at)
{
    bool number = false;
    const qint64 sent = note.section(QLatin1Char('@'), 1).toLongLong(&number);
    return number && at - std::min(sent, at) < DeviceRegistrations::requestsInDoubtForMs;
}

bool isRegistration(const QString &note)
{
    return note.section(QLatin1Char('@'), 0, 0) == registrationKind;
}

// Under the gate's lock: the requests in doubt now. The notes that have run their time are dropped,
// and an earlier version's note of removals never answered is taken in as removals sent now; the
// note is written again when either changed it.
InDoubt requestsInDoubt(StoredPreferences &preferences)
{
    const qint64 at = now();
    const InDoubt stored = preferences.deviceRequestsInDoubt();
    const QMap<QString, int> earlier = preferences.unansweredDeviceRemovals();
    InDoubt current;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        for (const QString &note : it.value()) {
            if (stillInDoubt(note, at))
                current[it.key()].append(note);
        }
    }
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        for (int removal = 0; removal < it.value(); ++removal)
            current[it.key()].append(noteOf(removalKind, at));
    }
    if (current != stored || !earlier.isEmpty())
        preferences.setDeviceRequestsInDoubt(current);
    return current;
}

// Under the gate's lock: a request of `kind` naming `device` noted in doubt (its note returned);
// written, not yet durably.
QString noteInDoubt(StoredPreferences &preferences, const QString &device, const QString &kind)
{
    InDoubt current = requestsInDoubt(preferences);
    const QString note = noteOf(kind, now());
    current[device].append(note);
    preferences.setDeviceRequestsInDoubt(current);
    return note;
}

// Under the gate's lock: the request's decision came.
void decided(StoredPreferences &preferences, const QString &device, const QString &note)
{
    InDoubt current = requestsInDoubt(preferences);
    auto found = current.find(device);
    if (found == current.end() || !found->removeOne(note))
        return; // its time had run out
    if (found->isEmpty())
        current.erase(found);
    preferences.setDeviceRequestsInDoubt(current);
}

// Under the gate's lock: `device` owed a removal, its failures so far kept.
void noteOwed(StoredPreferences &preferences, const QString &device)
{
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (!owed.contains(device)) {
        owed.insert(device, 0);
        preferences.setOwedDeviceRemovals(owed);
    }
}

// Under the gate's lock.
void settleOwed(StoredPreferences &preferences, const QString &device)
{
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (owed.remove(device) > 0)
        preferences.setOwedDeviceRemovals(owed);
}

// Under the gate's lock: the back end refused an owed removal of `device`.
void countFailure(StoredPreferences &preferences, const QString &device)
{
    QMap<QString, int> owed = preferences.owedDeviceRemovals();
    if (!owed.contains(device))
        return; // settled meanwhile
    const int failures = owed.value(device) + 1;
    if (failures >= DeviceRegistrations::maximumFailures) {
        owed.remove(device);
        logError(QStringLiteral("The back end refused an owed device removal %1 times; it is not tried again").arg(failures),
                 "DeviceRegistrations");
    } else {
        owed.insert(device, failures);
    }
    preferences.setOwedDeviceRemovals(owed);
}

// What was noted must be on disk before the request goes, after a power loss too.
void makeDurable()
{
    platform::UserDefaults::standard().synchronize(platform::UserDefaults::Sync::Durable);
}

// The keychain names `device` as "devid"; false when it could not be made to.
bool storeDevice(const QString &device)
{
    platform::SecretStore &keychain = KeychainManager::sharedManager();
    return keychain.text(devidKey) == device || keychain.setText(device, devidKey) == platform::SecretStore::Outcome::Done;
}

// Under the gate's lock: a removal of `device` about to go, in doubt, durably on disk.
DeviceRegistrations::Request removalOf(StoredPreferences &preferences, const QString &device)
{
    DeviceRegistrations::Request removal;
    removal.device = device;
    // A registration of the device in doubt may land after this removal.
    const QStringList notes = requestsInDoubt(preferences).value(device);
    removal.earlier = std::any_of(notes.cbegin(), notes.cend(), isRegistration);
    removal.note = noteInDoubt(preferences, device, removalKind);
    makeDurable();
    return removal;
}

// The device the session of `token` goes by, when the process can tell: the one this process
// registered it under, else the keychain's "devid" (or, where none names a device, the installation's
// identity, which the session's requests then name and store). None while either cannot be read.
std::optional<QString> sessionDeviceOf(const QString &token)
{
    {
        SessionDevice &session = sessionDevice();
        std::lock_guard lock(session.mutex);
        if (session.token == token)
            return session.device;
    }
    auto error = platform::SecretStore::ReadError::NotFound;
    const std::optional<QString> stored = KeychainManager::sharedManager().text(devidKey, &error);
    if (stored && CurrentDevice::namesADevice(*stored))
        return stored;
    if (error == platform::SecretStore::ReadError::Unreadable)
        return std::nullopt;
    return CurrentDevice::installationIdentifier();
}

// What an owed removal must not take: the present session's device. Read before the gate's lock (the
// keychain may take its time), with the sign-ins begun until then, so that one begun since keeps
// the removal back.
struct PresentSession {
    bool known = false;            // else no removal may go: its device may be any
    std::optional<QString> device; // none: signed out
    quint64 registrationsBegun = 0;
};

PresentSession presentSession()
{
    PresentSession present;
    {
        Gate &g = gate();
        std::lock_guard lock(g.mutex);
        present.registrationsBegun = g.registrationsBegun;
    }
    auto state = TokenStore::State::NotKnown;
    const std::optional<QString> token = TokenStore::getToken(&state);
    if (state == TokenStore::State::Absent) {
        present.known = true;
    } else if (token) {
        present.device = sessionDeviceOf(*token);
        present.known = present.device.has_value();
    }
    return present;
}

// Under the gate's lock: whether an owed removal of `device` may go now: owed, none of it already on
// its way, no sign-in under way or begun since `present` was read, and not the present session's.
bool mayGo(const Gate &g, const QMap<QString, int> &owed, const QString &device, const PresentSession &present)
{
    return present.known && g.registrations == 0 && g.registrationsBegun == present.registrationsBegun
        && !g.removing.contains(device) && owed.contains(device) && present.device != device;
}

void registrationEnded()
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    --g.registrations;
}

void removalEnded(const QString &device)
{
    Gate &g = gate();
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(g.mutex);
        g.removing.erase(device);
        if (g.removing.empty())
            waiting.swap(g.waiting);
    }
    for (const auto &registration : waiting)
        registration();
}
} // namespace

bool DeviceRegistrations::isDecided(const std::optional<platform::HttpResponse> &response)
{
    if (!response)
        return false;
    const int status = response->statusCode;
    // 408 and 429 come from what stands in front of the back end as well (a gateway, a limit), as
    // every 5xx may.
    return (status >= 200 && status < 300) || (status >= 400 && status < 500 && status != 408 && status != 429);
}

bool DeviceRegistrations::removes(const std::optional<platform::HttpResponse> &response)
{
    if (!response)
        return false;
    const int status = response->statusCode;
    return (status >= 200 && status < 300) || status == 404;
}

QStringList DeviceRegistrations::owedDevices()
{
    std::lock_guard lock(gate().mutex);
    return StoredPreferences().owedDeviceRemovals().keys();
}

bool DeviceRegistrations::isOwed(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    return StoredPreferences().owedDeviceRemovals().contains(device);
}

bool DeviceRegistrations::isInDoubt(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    return requestsInDoubt(preferences).contains(device);
}

QString DeviceRegistrations::deviceOfSession(const std::optional<QString> &token)
{
    SessionDevice &session = sessionDevice();
    if (token && !token->isEmpty()) {
        std::lock_guard lock(session.mutex);
        if (session.token == *token) {
            session.lastNamed = session.device;
            return session.device;
        }
    }
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    std::lock_guard lock(session.mutex);
    session.lastNamed = device;
    return device;
}

std::optional<QString> DeviceRegistrations::knownDeviceOfSession()
{
    SessionDevice &session = sessionDevice();
    std::lock_guard lock(session.mutex);
    return session.lastNamed;
}

std::shared_ptr<void> DeviceRegistrations::beginRegistration(std::function<void()> registration)
{
    Gate &g = gate();
    std::shared_ptr<void> ticket(nullptr, [](void *) { registrationEnded(); });
    {
        std::lock_guard lock(g.mutex);
        ++g.registrations;
        ++g.registrationsBegun;
        if (!g.removing.empty()) {
            g.waiting.push_back(std::move(registration));
            return ticket;
        }
    }
    registration();
    return ticket;
}

DeviceRegistrations::Request DeviceRegistrations::registrationGoes(const std::optional<QString> &token)
{
    // Read before the lock: the keychain may take its time.
    QStringList candidates{deviceOfSession(token)};
    if (const std::optional<QString> installation = CurrentDevice::installationIdentifier())
        candidates.append(*installation);
    {
        std::lock_guard lock(gate().mutex);
        StoredPreferences preferences;
        const InDoubt inDoubt = requestsInDoubt(preferences);
        QMap<QString, int> owed = preferences.owedDeviceRemovals();
        candidates += owed.keys();
        Request registration;
        for (const QString &candidate : std::as_const(candidates)) {
            if (!inDoubt.contains(candidate) && CurrentDevice::namesADevice(candidate)) {
                registration.device = candidate;
                break;
            }
        }
        if (registration.device.isEmpty())
            registration.device = CurrentDevice::makeDeviceIdentifier();
        // The note of an earlier registration's removal may have counted failures: this registration
        // replaces that one at the back end, and its removal gets every try.
        registration.earlier = owed.contains(registration.device);
        if (owed.value(registration.device, -1) != 0) {
            owed.insert(registration.device, 0);
            preferences.setOwedDeviceRemovals(owed);
        }
        registration.note = noteInDoubt(preferences, registration.device, registrationKind);
        makeDurable();
        return registration;
    }
}

void DeviceRegistrations::registrationAnswered(const Request &registration,
                                               const std::optional<platform::HttpResponse> &response)
{
    if (!isDecided(response))
        return;
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    decided(preferences, registration.device, registration.note);
    // Refused: the back end made no registration, and one owed before is still there.
    const int status = response->statusCode;
    if (status >= 400 && !registration.earlier)
        settleOwed(preferences, registration.device);
}

bool DeviceRegistrations::sessionBegins(const Request &registration, const QString &token)
{
    const QString device = registration.device;
    {
        SessionDevice &session = sessionDevice();
        std::lock_guard lock(session.mutex);
        session.token = token;
        session.device = device;
        session.lastNamed = device;
    }
    // Heard before any later change of the token, and again when a write the keychain did not keep
    // at once is kept later (made again at a read, or when the keyring is back). A token the keychain
    // does not keep lasts as long as this process; its registration stays owed, for a later start.
    // The device's write runs first whenever the token's write is made, and only then: a write a
    // later change refused runs neither, and so tells it apart from one the keychain did not keep
    // (the write keeps it, to make again later, so what it marks is shared, not this frame's).
    const auto made = std::make_shared<std::atomic_bool>(false);
    TokenStore::storeToken(
        token,
        [device](bool kept) {
            if (!kept)
                return;
            // The registration replaced any earlier one of the device, which is no longer owed.
            std::lock_guard lock(gate().mutex);
            StoredPreferences preferences;
            settleOwed(preferences, device);
        },
        [device, made] {
            *made = true;
            return storeDevice(device);
        });
    return made->load();
}

void DeviceRegistrations::signOutBegins()
{
    const std::optional<QString> device = knownDeviceOfSession();
    std::lock_guard lock(gate().mutex);
    QMap<QString, int> owed = StoredPreferences().owedDeviceRemovals();
    if (device && !owed.contains(*device))
        owed.insert(*device, 0);
    KnownSessionItems::shared().signOutBegins(owed);
}

DeviceRegistrations::Request DeviceRegistrations::removalGoes(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    noteOwed(preferences, device);
    return removalOf(preferences, device);
}

void DeviceRegistrations::owe(const QString &device)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    noteOwed(preferences, device);
    makeDurable();
}

void DeviceRegistrations::removalAnswered(const Request &removal, const std::optional<platform::HttpResponse> &response)
{
    std::lock_guard lock(gate().mutex);
    StoredPreferences preferences;
    if (isDecided(response))
        decided(preferences, removal.device, removal.note);
    // Otherwise the registration may still be there: owed (as noted when the removal went) for a
    // start signed out.
    if (removes(response) && !removal.earlier)
        settleOwed(preferences, removal.device);
}

QStringList DeviceRegistrations::removableDevices()
{
    const PresentSession present = presentSession();
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    const QMap<QString, int> owed = StoredPreferences().owedDeviceRemovals();
    QStringList devices;
    for (const QString &device : owed.keys()) {
        if (mayGo(g, owed, device, present))
            devices.append(device);
    }
    return devices;
}

std::optional<DeviceRegistrations::Request> DeviceRegistrations::beginRemoval(const QString &device)
{
    const PresentSession present = presentSession();
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    StoredPreferences preferences;
    if (!mayGo(g, preferences.owedDeviceRemovals(), device, present))
        return std::nullopt;
    g.removing.insert(device);
    return removalOf(preferences, device);
}

void DeviceRegistrations::owedRemovalAnswered(const Request &removal, const std::optional<platform::HttpResponse> &response)
{
    {
        std::lock_guard lock(gate().mutex);
        StoredPreferences preferences;
        if (isDecided(response))
            decided(preferences, removal.device, removal.note);
        // A registration in doubt as it went may land after it: it stays owed (removalRetry()).
        if (removes(response) && !removal.earlier)
            settleOwed(preferences, removal.device);
        else if (isDecided(response) && !removes(response))
            countFailure(preferences, removal.device);
        // Otherwise the back end may not have taken it at all: owed, however many times that happens.
    }
    removalEnded(removal.device);
}

std::optional<qint64> DeviceRegistrations::removalRetry(const QString &device, bool earlier, bool decided)
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    StoredPreferences preferences;
    const QStringList notes = requestsInDoubt(preferences).value(device);
    // Settled or given up: nothing more goes. Not decided by the back end: again, however long the
    // outage lasts, one try at a time. Once more after the registration's time ran out, when the
    // removal that ended went within it: the registration may have landed after that one.
    if (!g.backoff || !preferences.owedDeviceRemovals().contains(device)
        || (decided && !earlier && std::none_of(notes.cbegin(), notes.cend(), isRegistration))) {
        g.tries.erase(device);
        return std::nullopt;
    }
    if (!g.timed.insert(device).second)
        return std::nullopt; // a try is timed already
    const int tried = g.tries[device]++;
    return std::min(g.backoff->firstMs << std::min(tried, 20), g.backoff->longestMs);
}

void DeviceRegistrations::retryDue(const QString &device)
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    g.timed.erase(device);
}

void DeviceRegistrations::setRetryForTesting(std::optional<Backoff> backoff)
{
    Gate &g = gate();
    std::lock_guard lock(g.mutex);
    g.backoff = backoff;
}

} // namespace svk
