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
// tests), otherwise the system's default source (geoclue2 on a desktop). Each manager starts and
// stops its own updates and reports them to its own listeners; the last location is the
// process's, as the phone's platform keeps it: every manager reads the last position any of them
// received. Main thread only.
class LocationManager : public QObject {
    Q_OBJECT
public:
    explicit LocationManager(QObject *parent = nullptr);
    ~LocationManager() override;

    // The process's permission state. A desktop asks nobody: the request grants when-in-use access
    // when a position source exists and denies it otherwise.
    static AuthorizationStatus authorizationStatus();
    // The launch's stored answer, the app's settings page and tests set it directly. A change
    // takes effect at once on every manager: access given starts the updates that were asked for,
    // access taken away stops them; each manager then reports the new state.
    static void setAuthorizationStatus(AuthorizationStatus status);
    // Asks for when-in-use access; the answer arrives on a later turn of the main loop, as the
    // phone's permission prompt does.
    void requestWhenInUseAuthorization();

    // The last position any manager of the process received, or none; none too while the
    // process has no access to the location.
    std::optional<Location> location() const;
    // Asks for this manager's updates. They run while the process has access; asked for without
    // access, they start once access is given.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    // An NMEA file to replay instead of the system's source (empty: the system's source). Applies
    // to managers that have no source yet (a manager makes it as it starts updates or asks for
    // access; one that found none looks again the next time).
    static void setNmeaReplayFile(const QString &path);
    static QString nmeaReplayFile();
    // Forgets the process's last location, as a new process starts without one. Tests only.
    static void forgetLastLocation();

Q_SIGNALS:
    void locationUpdated(const platform::Location &location);
    void authorizationChanged(platform::AuthorizationStatus status);

private:
    QGeoPositionInfoSource *source();
    void applyAuthorization();

    QGeoPositionInfoSource *m_source = nullptr;
    bool m_updatesAsked = false;
    bool m_updating = false;
};

} // namespace platform
