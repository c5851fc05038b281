/*
 * Keeps the process's location permission and feeds positions from a Qt source to each manager's
 * listeners. Starting updates records the wish first and reaches the source only with access; a
 * permission change walks the live managers and starts or stops each to match. A manager makes its
 * source when first needed and keeps it. A valid position is stored as the process's last location
 * before it is signalled, so listeners that ask for location() already see it.
 */
#include "platform/location/LocationManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QNmeaPositionInfoSource>
#include <QThread>

#include <atomic>
#include <memory>

namespace platform {

namespace {
// Atomic because the status may be set away from the main thread, while the list of managers may
// not be touched there.
std::atomic<AuthorizationStatus> g_status{AuthorizationStatus::NotDetermined};

QMutex &replayMutex()
{
    static QMutex mutex;
    return mutex;
}
QString &replayFile()
{
    static QString path;
    return path;
}

// What the phone's platform keeps for the whole process: the managers alive, and the last position
// any of them received. Main thread only. Never destroyed: a manager kept by an object that the
// exit handlers destroy later (a singleton's) still leaves the list as it ends.
QList<LocationManager *> &liveManagers()
{
    static auto *managers = new QList<LocationManager *>;
    return *managers;
}
std::optional<Location> &lastLocation()
{
    static auto *location = new std::optional<Location>;
    return *location;
}

bool authorized(AuthorizationStatus status)
{
    return status == AuthorizationStatus::AuthorizedWhenInUse || status == AuthorizationStatus::AuthorizedAlways;
}
} // namespace

QString Location::description() const
{
    return QStringLiteral("<%1,%2> +/- %3m @ %4")
        .arg(coordinate.latitude(), 0, 'f', 6)
        .arg(coordinate.longitude(), 0, 'f', 6)
        .arg(horizontalAccuracy)
        .arg(timestamp.toString(Qt::ISODate));
}

LocationManager::LocationManager(QObject *parent) : QObject(parent) { liveManagers().append(this); }
LocationManager::~LocationManager() { liveManagers().removeOne(this); }

AuthorizationStatus LocationManager::authorizationStatus() { return g_status.load(); }

void LocationManager::setAuthorizationStatus(AuthorizationStatus status)
{
    // The exchange tells whether this call changed anything; setting the same status again signals
    // nobody.
    if (g_status.exchange(status) == status)
        return;
    auto apply = [status] {
        // A manager's listener may make or end managers: walk a copy, skipping the ended.
        const QList<LocationManager *> managers = liveManagers();
        for (LocationManager *manager : managers) {
            if (!liveManagers().contains(manager))
                continue;
            manager->applyAuthorization();
            Q_EMIT manager->authorizationChanged(status);
        }
    };
    // From another thread the walk is queued to the application's thread. Otherwise it runs before
    // this call returns, so listeners are called from inside it.
    auto *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, apply, Qt::QueuedConnection);
    else
        apply();
}

void LocationManager::applyAuthorization()
{
    // Losing access leaves m_updatesAsked as it was. A manager that was updating when access was
    // denied therefore starts again by itself when access is granted, while one that never asked
    // stays idle.
    if (!authorized(authorizationStatus())) {
        if (m_source)
            m_source->stopUpdates();
        m_updating = false;
    } else if (m_updatesAsked && !m_updating) {
        if (auto *positions = source()) {
            positions->startUpdates();
            m_updating = true;
        }
    }
}

void LocationManager::forgetLastLocation() { lastLocation().reset(); }

void LocationManager::setNmeaReplayFile(const QString &path)
{
    QMutexLocker lock(&replayMutex());
    replayFile() = path;
}

QString LocationManager::nmeaReplayFile()
{
    QMutexLocker lock(&replayMutex());
    return replayFile();
}

QGeoPositionInfoSource *LocationManager::source()
{
    // A manager without a source looks again each time: one may have come since (a position
    // service started), and trying again is how a customer gets a position after none was found.
    if (m_source)
        return m_source;
    const QString replay = nmeaReplayFile();
    if (!replay.isEmpty()) {
        // The pointer frees the file if it does not open. Once open, the file becomes a child of
        // the NMEA source, itself a child of this manager, so all three end together. A replay
        // file that cannot be opened leaves no source; the system's is not tried.
        auto file = std::make_unique<QFile>(replay);
        if (file->open(QIODevice::ReadOnly)) {
            auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
            file->setParent(nmea);
            nmea->setDevice(file.release());
            m_source = nmea;
        }
    } else {
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    }
    if (m_source) {
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (!info.isValid())
                return;
            Location location;
            location.coordinate = info.coordinate();
            location.timestamp = info.timestamp();
            // Without this attribute the accuracy stays at -1, which means unknown.
            if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                location.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            lastLocation() = location;
            Q_EMIT locationUpdated(location);
        });
    }
    return m_source;
}

void LocationManager::requestWhenInUseAuthorization()
{
    if (authorizationStatus() != AuthorizationStatus::NotDetermined)
        return;
    // Looking for the source here also creates and keeps it, so the updates that a grant starts
    // can use it directly.
    const bool available = source() != nullptr;
    // Queued on this manager, so the answer is dropped if the manager ends first. The status is
    // checked again because it may have been set meanwhile, or by an earlier request still in the
    // queue.
    QMetaObject::invokeMethod(
        this,
        [available] {
            if (authorizationStatus() != AuthorizationStatus::NotDetermined)
                return;
            setAuthorizationStatus(available ? AuthorizationStatus::AuthorizedWhenInUse : AuthorizationStatus::Denied);
        },
        Qt::QueuedConnection);
}

std::optional<Location> LocationManager::location() const
{
    // The stored position is only withheld, not erased: it can be read again once access returns.
    if (!authorized(authorizationStatus()))
        return std::nullopt;
    return lastLocation();
}

void LocationManager::startUpdatingLocation()
{
    m_updatesAsked = true;
    if (!authorized(authorizationStatus()))
        return;
    if (auto *positions = source()) {
        positions->startUpdates();
        m_updating = true;
    }
}

void LocationManager::stopUpdatingLocation()
{
    // Also withdraws a wish still waiting for access, so a later grant does not start updates.
    m_updatesAsked = false;
    if (m_source)
        m_source->stopUpdates();
    m_updating = false;
}

} // namespace platform
