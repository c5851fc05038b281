#include "platform/location/LocationManager.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QMetaObject>
#include <QMutex>
#include <QNmeaPositionInfoSource>

#include <atomic>

namespace platform {

namespace {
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
} // namespace

QString Location::description() const
{
    return QStringLiteral("<%1,%2> +/- %3m @ %4")
        .arg(coordinate.latitude(), 0, 'f', 6)
        .arg(coordinate.longitude(), 0, 'f', 6)
        .arg(horizontalAccuracy)
        .arg(timestamp.toString(Qt::ISODate));
}

LocationManager::LocationManager(QObject *parent) : QObject(parent) {}
LocationManager::~LocationManager() = default;

AuthorizationStatus LocationManager::authorizationStatus() { return g_status.load(); }
void LocationManager::setAuthorizationStatus(AuthorizationStatus status) { g_status.store(status); }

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
    if (m_sourceMade)
        return m_source;
    m_sourceMade = true;
    const QString replay = nmeaReplayFile();
    if (!replay.isEmpty()) {
        auto *file = new QFile(replay, this);
        if (file->open(QIODevice::ReadOnly)) {
            auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
            nmea->setDevice(file);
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
            if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                location.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            m_location = location;
            Q_EMIT locationUpdated(location);
        });
    }
    return m_source;
}

void LocationManager::requestWhenInUseAuthorization()
{
    if (authorizationStatus() != AuthorizationStatus::NotDetermined)
        return;
    const bool available = source() != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, available] {
            if (authorizationStatus() != AuthorizationStatus::NotDetermined)
                return;
            setAuthorizationStatus(available ? AuthorizationStatus::AuthorizedWhenInUse : AuthorizationStatus::Denied);
            Q_EMIT authorizationChanged(authorizationStatus());
        },
        Qt::QueuedConnection);
}

std::optional<Location> LocationManager::location() const { return m_location; }

void LocationManager::startUpdatingLocation()
{
    const auto status = authorizationStatus();
    if (status != AuthorizationStatus::AuthorizedWhenInUse && status != AuthorizationStatus::AuthorizedAlways)
        return;
    if (auto *positions = source()) {
        positions->startUpdates();
        m_updating = true;
    }
}

void LocationManager::stopUpdatingLocation()
{
    if (m_source)
        m_source->stopUpdates();
    m_updating = false;
}

} // namespace platform
