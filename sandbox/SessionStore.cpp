/*
 * Holds the sandbox's sessions and registered devices in memory, with a JSON file as an optional
 * copy that outlives the process. useFile replaces the sessions and devices with the file's; after
 * that, opening or ending a session and registering or removing a device rewrite the whole file.
 * Session ties and noted removals live in memory only. Public methods that touch this state take
 * m_mutex, while load and save take no lock and rely on their caller holding it.
 */
#include "SessionStore.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace sandbox {

namespace {
// The newest sessions kept; older ones have expired.
constexpr size_t kMaxSessions = 1000;
} // namespace

// One instance for all callers, built on the first call; C++ makes that safe when several threads
// arrive at once.
SessionStore &SessionStore::shared()
{
    static SessionStore instance;
    return instance;
}

void SessionStore::useFile(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_file = path;
    m_sessions.clear();
    m_devices.clear();
    load();
}

// Call with m_mutex held and the containers emptied, since it only adds. A file that does not
// exist yet is a normal start and gives no message.
void SessionStore::load()
{
    QFile file(m_file);
    if (!file.exists())
        return;
    QJsonParseError error{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
        std::fprintf(stderr, "sandbox: %s cannot be read; starting with no sessions or devices\n", qPrintable(m_file));
        return;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue &session : root.value(QStringLiteral("sessions")).toArray()) {
        if (!session.toString().isEmpty())
            m_sessions.push_back(session.toString().toStdString());
    }
    const QJsonObject devices = root.value(QStringLiteral("devices")).toObject();
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        const QJsonObject device = it.value().toObject();
        const QString token = device.value(QStringLiteral("token")).toString();
        // Devices come back with no tied sessions, as save does not write them; noteRemoval
        // reports false for them until a session is tied again.
        if (!token.isEmpty())
            m_devices[it.key().toStdString()] = {token.toStdString(), device.value(QStringLiteral("name")).toString().toStdString(), {}};
    }
}

// Call with m_mutex held. Without a file name the store works in memory only. A failed write is
// reported on stderr and leaves the state in memory as it is.
void SessionStore::save() const
{
    if (m_file.isEmpty())
        return;
    QJsonArray sessions;
    for (const std::string &session : m_sessions)
        sessions.append(QString::fromStdString(session));
    QJsonObject devices;
    for (const auto &[id, device] : m_devices)
        devices.insert(QString::fromStdString(id), QJsonObject{{"token", QString::fromStdString(device.token)},
                                                               {"name", QString::fromStdString(device.name)}});
    QSaveFile file(m_file);
    // The chain stops at the first step that fails. Permissions are narrowed to the owner before
    // the tokens are written, and only commit puts the new file in place, so a failure earlier on
    // leaves the old one whole.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write(QJsonDocument(QJsonObject{{"sessions", sessions}, {"devices", devices}}).toJson()) >= 0
                         && file.commit();
    if (!written)
        std::fprintf(stderr, "sandbox: cannot write %s: %s\n", qPrintable(m_file), qPrintable(file.errorString()));
}

bool SessionStore::hasSession(const std::string &session) const
{
    std::lock_guard lock(m_mutex);
    return !session.empty() && std::find(m_sessions.begin(), m_sessions.end(), session) != m_sessions.end();
}

std::string SessionStore::openSession()
{
    QByteArray raw(16, Qt::Uninitialized);
    // Sixteen bytes from the system's random source become 32 hex digits.
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const std::string session = raw.toHex().toStdString();
    std::lock_guard lock(m_mutex);
    m_sessions.push_back(session);
    // New sessions go in at the back, so the front is the oldest: the 1001st pushes out the first.
    // A loop, because load may have brought in more than the limit.
    while (m_sessions.size() > kMaxSessions)
        m_sessions.pop_front();
    save();
    return session;
}

// An unknown session changes nothing, so the file is not rewritten. Devices keep their tie to an
// ended session.
void SessionStore::endSession(const std::string &session)
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find(m_sessions.begin(), m_sessions.end(), session);
    if (found == m_sessions.end())
        return;
    m_sessions.erase(found);
    save();
}

int SessionStore::sessionCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sessions.size());
}

// An empty token is refused before the search, so it can never count as known.
bool SessionStore::knowsToken(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    return !token.empty() && std::any_of(m_devices.begin(), m_devices.end(),
                                         [&token](const auto &entry) { return entry.second.token == token; });
}

void SessionStore::registerDevice(const std::string &device, const std::string &name, const std::string &token,
                                  const std::string &session)
{
    std::lock_guard lock(m_mutex);
    // Registering a known device again replaces its entry: the former token and its tied sessions
    // are dropped.
    m_devices[device] = {token, name, {}};
    if (!session.empty())
        m_devices[device].sessions.insert(session);
    save();
}

// Nothing is saved here, because ties are not part of the file.
void SessionStore::tieSession(const std::string &token, const std::string &session)
{
    std::lock_guard lock(m_mutex);
    for (auto &[id, device] : m_devices) {
        if (!token.empty() && device.token == token)
            device.sessions.insert(session);
    }
}

// Must run before removeDevice: the flag is true only if the device is still registered and the
// session is tied to it. An unknown device or an empty session is still recorded, with false.
void SessionStore::noteRemoval(const std::string &device, const std::string &session)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_devices.find(device);
    m_removals.push_back({device, found != m_devices.end() && !session.empty() && found->second.sessions.count(session) > 0});
}

std::vector<SessionStore::Removal> SessionStore::removals() const
{
    std::lock_guard lock(m_mutex);
    return m_removals;
}

// Sessions tied to the device stay open; only its token and ties go.
void SessionStore::removeDevice(const std::string &device)
{
    std::lock_guard lock(m_mutex);
    if (m_devices.erase(device))
        save();
}

std::map<std::string, std::string> SessionStore::deviceNames() const
{
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> names;
    for (const auto &[id, device] : m_devices)
        names[id] = device.name;
    return names;
}

// Saving the empty state clears the file as well, so a restart does not bring the old sessions
// back.
void SessionStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
    m_devices.clear();
    m_removals.clear();
    save();
}

} // namespace sandbox
