#pragma once

#include <platform/location/Geocoder.h>
#include <platform/location/LocationManager.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace svk {

// Finds the country the phone is in once per activation: the first fresh fix (less than 30 s from
// now, either way) stops the updates and is reverse-geocoded; the first placemark's country code,
// named in English, is posted as "LOCATION_UPDATE" (userInfo "object"; none when the code has no
// name). Main thread: the manager's updates and the geocoder's answers arrive there.
class CountryLocator : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit CountryLocator(platform::LocationManager *manager, Clock now = &QDateTime::currentDateTimeUtc,
                            QObject *parent = nullptr);

    static constexpr double FRESH_SECONDS = 30.0;
    static bool isFresh(const QDateTime &timestamp, const QDateTime &now);

    // The manager's delivery, newest last.
    void didUpdateLocations(const QList<platform::Location> &locations);
    // The geocoder's answer for the fix.
    void didReverseGeocode(const QList<platform::Placemark> &placemarks);

private:
    QPointer<platform::LocationManager> m_manager;
    Clock m_now;
};

} // namespace svk
