#pragma once

#include <platform/location/Geocoder.h>
#include <platform/location/LocationManager.h>

#include <QGeoCoordinate>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace ck {

// The framework's one access to the position, the location permission and address look-ups.
// Positions are read from the platform's last location, the process's, whichever manager
// received it. Main thread only.
class LocationManager {
public:
    using CoordinateCompletion = std::function<void(std::optional<QGeoCoordinate> coordinate)>;
    using PlacemarkCompletion = std::function<void(std::optional<platform::Placemark> result)>;
    using AddressCompletion = std::function<void(std::optional<QString> streetAddress, std::optional<QString> city,
                                                 std::optional<QString> zip)>;

    static LocationManager &sharedManager();
    virtual ~LocationManager() = default;

    virtual std::optional<QGeoCoordinate> userLocationCoordinate() const;
    virtual std::optional<platform::Location> userLocation() const;
    virtual bool canProvideUserLocation() const;
    // Whether the customer has let the app use the location (while in use, or always). With it
    // given, a missing position is one the device has not found (yet), not one it may not read.
    virtual bool hasLocationPermission() const;
    // Asks for when-in-use access when nobody has decided yet; when access is denied, a question
    // shown over `viewController` by the installed QuestionPresenter offers the settings page.
    virtual void requestLocationAuthorizationIfNeeded(QObject *viewController);
    // Searches for `forText`, `with` and `in`, in that order, and answers the first place's position.
    virtual void fetchCordinate(const QString &forText, const QString &in, const QString &with, CoordinateCompletion completion);
    virtual void performPlacemarkSearch(const QString &text, PlacemarkCompletion completion);
    virtual void fetchAddress(const platform::Location &location, AddressCompletion completionHandler);
    virtual void startMonitoring();
    virtual void stopMonitoring();

    // The settings page's address, handed to the host's open().
    static QUrl settingsURL();

protected:
    explicit LocationManager(platform::LocationManager *locationManager);

private:
    platform::LocationManager *m_locationManager;
};

} // namespace ck
