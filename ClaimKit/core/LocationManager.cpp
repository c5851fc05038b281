/*
 * Wraps the platform's location manager and geocoder behind one shared object. Position queries
 * read the last known location directly, while address and place searches answer later through a
 * completion, with empty optionals when nothing was found. The permission request may end in a
 * question to the customer, which leads through the framework delegate to the settings page.
 */
#include "ClaimKit/core/LocationManager.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/QuestionPresenter.h"

namespace ck {

namespace {
constexpr char kLogFile[] = "LocationManager";
}

LocationManager &LocationManager::sharedManager()
{
    // Created on first use and kept for the rest of the process. The class never deletes the
    // platform manager it is handed, so whoever passes one in must keep it valid as long as this
    // object is used.
    static LocationManager manager(new platform::LocationManager);
    return manager;
}

LocationManager::LocationManager(platform::LocationManager *locationManager) : m_locationManager(locationManager) {}

QUrl LocationManager::settingsURL() { return QUrl(QStringLiteral("app-settings:")); }

std::optional<platform::Location> LocationManager::userLocation() const { return m_locationManager->location(); }

std::optional<QGeoCoordinate> LocationManager::userLocationCoordinate() const
{
    const auto location = userLocation();
    if (!location)
        return std::nullopt;
    return location->coordinate;
}

// Goes through the virtual userLocationCoordinate(), which in turn uses the virtual
// userLocation(); overriding the latter in a subclass changes all three answers together.
bool LocationManager::canProvideUserLocation() const { return userLocationCoordinate().has_value(); }

bool LocationManager::hasLocationPermission() const
{
    using platform::AuthorizationStatus;
    const AuthorizationStatus status = platform::LocationManager::authorizationStatus();
    return status == AuthorizationStatus::AuthorizedWhenInUse || status == AuthorizationStatus::AuthorizedAlways;
}

void LocationManager::requestLocationAuthorizationIfNeeded(QObject *viewController)
{
    using platform::AuthorizationStatus;
    if (platform::LocationManager::authorizationStatus() == AuthorizationStatus::NotDetermined)
        m_locationManager->requestWhenInUseAuthorization();
    // The status is read again because the request above may have changed it. Every status but
    // Denied ends here, so the question appears only when access has been refused.
    if (platform::LocationManager::authorizationStatus() != AuthorizationStatus::Denied)
        return;
    CustomerQuestion question;
    question.title = QStringLiteral("Tilgang til din lokasjon");
    question.message =
        QStringLiteral("For å kunne finne verksted som er nærmest der du er nå, og kunne bestille bergingsbil, trenger vi "
                       "tilatelse til å bruke din lokasjon. Du har tidligere svart nei til å bruke lokasjonen din, men om du "
                       "vil endre det nå kan du gå til instillinger og gi tillatelse.");
    // The delegate is looked up when the answer is chosen, not when the question is built, so the
    // lambda captures nothing and does nothing if no delegate exists by then.
    question.answers.push_back({QStringLiteral("Instillinger"), [] {
                                    if (const auto delegate = frameworkDelegate())
                                        delegate->open(settingsURL());
                                }});
    // An empty action: this answer has nothing to run.
    question.answers.push_back({QStringLiteral("Avbryt"), {}});
    const auto presenter = QuestionPresenter::installed();
    if (!presenter) {
        Logger::error(QStringLiteral("No question presenter installed: the location question is not shown"), kLogFile,
                      QStringLiteral("requestLocationAuthorizationIfNeeded(in:)"), __LINE__);
        return;
    }
    presenter->present(question, viewController);
}

void LocationManager::fetchCordinate(const QString &forText, const QString &in, const QString &with,
                                     CoordinateCompletion completion)
{
    // The search text does not follow the parameter order: forText "A", in "B" and with "C" search
    // for "A C B". An empty part still leaves its space.
    performPlacemarkSearch(forText + u' ' + with + u' ' + in, [completion](std::optional<platform::Placemark> result) {
        completion(result ? std::optional<QGeoCoordinate>(result->coordinate) : std::nullopt);
    });
}

void LocationManager::performPlacemarkSearch(const QString &text, PlacemarkCompletion completion)
{
    // The geocoding error is dropped, so a failed search and one without hits both give the
    // completion nullopt.
    platform::Geocoder::search(text, [completion](const QList<platform::Placemark> &places,
                                                  const std::optional<platform::GeocodingError> &) {
        completion(places.isEmpty() ? std::nullopt : std::optional<platform::Placemark>(places.first()));
    });
}

void LocationManager::fetchAddress(const platform::Location &location, AddressCompletion completionHandler)
{
    // The location is captured by value because the log lines need it when the answer arrives,
    // when the caller's reference may no longer be valid.
    platform::Geocoder::reverseGeocode(location.coordinate, [location, completionHandler](
                                                                 const QList<platform::Placemark> &places,
                                                                 const std::optional<platform::GeocodingError> &error) {
        const QString function = QStringLiteral("fetchAddress(fromLocation:completionHandler:)");
        // Both early exits give three empty values; they differ only in the log, where a geocoder
        // error is an error and an empty result a debug line.
        if (error) {
            Logger::error(QStringLiteral("Failed to reverse geocode location ") + location.description()
                              + QStringLiteral(" with error ") + error->description,
                          kLogFile, function, __LINE__);
            completionHandler(std::nullopt, std::nullopt, std::nullopt);
            return;
        }
        if (places.isEmpty()) {
            Logger::debug(QStringLiteral("No placemark for location ") + location.description(), kLogFile, function, __LINE__);
            completionHandler(std::nullopt, std::nullopt, std::nullopt);
            return;
        }
        const auto &address = places.first().addressDictionary;
        // Looks up one part of the address. A missing key gives nullopt for that part alone, so a
        // place without "ZIP" still delivers its street and city. It refers into `places` and must
        // not outlive this callback.
        auto text = [&address](const char *key) -> std::optional<QString> {
            const auto found = address.constFind(QString::fromLatin1(key));
            if (found == address.constEnd())
                return std::nullopt;
            return *found;
        };
        completionHandler(text("Street"), text("City"), text("ZIP"));
    });
}

void LocationManager::startMonitoring() { m_locationManager->startUpdatingLocation(); }
void LocationManager::stopMonitoring() { m_locationManager->stopUpdatingLocation(); }

} // namespace ck
