/*
 * Turns a location fix into a country notification in two asynchronous steps: the manager's signal
 * leads to didUpdateLocations, whose geocoder request answers in didReverseGeocode. A fix that
 * passes the age check stops the updates, and nothing here starts them again; AppDelegate does so
 * at the next activation.
 */
#include "app/launch/CountryLocator.h"

#include "app/launch/CountryTranslator.h"
#include "app/shell/NotificationNames.h"

#include <platform/notifications/NotificationCenter.h>

#include <cmath>

namespace svk {

CountryLocator::CountryLocator(platform::LocationManager *manager, Clock now, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_now(std::move(now))
{
    if (m_manager)
        connect(m_manager, &platform::LocationManager::locationUpdated, this,
                [this](const platform::Location &location) { didUpdateLocations({location}); });
}

bool CountryLocator::isFresh(const QDateTime &timestamp, const QDateTime &now)
{
    // Qt's msecsTo gives 0 for an invalid time, which would otherwise count as perfectly fresh.
    if (!timestamp.isValid())
        return false;
    // A fix stamped 12 s ahead of the clock gives -12.0 and passes; one exactly 30 s old does not.
    return std::abs(double(timestamp.msecsTo(now)) / 1000.0) < FRESH_SECONDS;
}

void CountryLocator::didUpdateLocations(const QList<platform::Location> &locations)
{
    // A stale newest fix leaves the updates running, so a later one can still qualify.
    if (locations.isEmpty() || !isFresh(locations.last().timestamp, m_now()))
        return;
    if (m_manager)
        m_manager->stopUpdatingLocation();
    // The delegate may delete this locator before the geocoder answers; the QPointer is then null
    // and the answer is dropped.
    QPointer<CountryLocator> self(this);
    platform::Geocoder::reverseGeocode(locations.last().coordinate,
                                       [self](const QList<platform::Placemark> &placemarks, const auto &) {
                                           if (self)
                                               self->didReverseGeocode(placemarks);
                                       });
}

void CountryLocator::didReverseGeocode(const QList<platform::Placemark> &placemarks)
{
    if (placemarks.isEmpty())
        return;
    const QString code = placemarks.first().addressDictionary.value(QStringLiteral("CountryCode"));
    if (code.isEmpty())
        return;
    QVariantMap userInfo;
    if (const std::optional<QString> name = CountryTranslator::countryNameInEnglish(code))
        userInfo.insert(QString::fromLatin1(Notification::OBJECT_KEY), *name);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOCATION_UPDATE), nullptr,
                                                       userInfo);
}

} // namespace svk
