#pragma once

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QGeoPositionInfoSource;

namespace platform {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

// A position with its time, as the location manager last knew it.
struct Location {
    QGeoCoordinate coordinate;
    double horizontalAccuracy = -1;
    QDateTime timestamp;
    QString description() const;
};

// The phone's location manager: when-in-use permission, the last known location and updates.
// Positions come from QtPositioning: an NMEA replay file when one is set (development and
// tests), otherwise the system's default source (geoclue2 on a desktop). Main thread only.
class LocationManager : public QObject {
    Q_OBJECT
public:
    explicit LocationManager(QObject *parent = nullptr);
    ~LocationManager() override;

    // The process's permission state. A desktop asks nobody: the request grants when-in-use access
    // when a position source exists and denies it otherwise.
    static AuthorizationStatus authorizationStatus();
    // Tests and the settings page set it directly.
    static void setAuthorizationStatus(AuthorizationStatus status);
    // Asks for when-in-use access; the answer arrives on a later turn of the main loop, as the
    // phone's permission prompt does.
    void requestWhenInUseAuthorization();

    // The last position the source reported, or none.
    std::optional<Location> location() const;
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    // An NMEA file to replay instead of the system's source (empty: the system's source). Applies
    // to managers made afterwards.
    static void setNmeaReplayFile(const QString &path);
    static QString nmeaReplayFile();

Q_SIGNALS:
    void locationUpdated(const platform::Location &location);
    void authorizationChanged(platform::AuthorizationStatus status);

private:
    QGeoPositionInfoSource *source();

    QGeoPositionInfoSource *m_source = nullptr;
    bool m_sourceMade = false;
    bool m_updating = false;
    std::optional<Location> m_location;
};

} // namespace platform
