/*
 * Checks how the launch finds the customer's country and asks to use the location. Fixes and
 * placemarks are handed straight to the locator's callbacks. What comes out is read from the posts
 * CountryPosts gathers and from whether the location manager still runs. The permission test plays
 * two runs of the app over one set of defaults, with a recorded presenter in place of the dialog.
 * The authorization status and the replay file belong to the whole process, so the tests that
 * change them put them back at the end.
 */
#include "LaunchTestSupport.h"
#include "SessionTestSupport.h"

#include <app/launch/CountryLocator.h>
#include <app/launch/CountryTranslator.h>
#include <app/launch/LocationPermission.h>
#include <app/shell/NotificationNames.h>

#include <platform/notifications/NotificationCenter.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using launchtest::RecordedPresenter;
using launchtest::TemporaryDefaults;

namespace {

// The country names posted as "LOCATION_UPDATE" ("(none)" for a post without one).
struct CountryPosts {
    // The observer's lambda holds this, so the object must stay where it was built; a copy or a
    // move would leave the posts going to the old address.
    CountryPosts()
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            Notification::LOCATION_UPDATE, nullptr, [this](const platform::Notification &n) {
                const QVariant name = n.userInfo.value(Notification::OBJECT_KEY);
                names << (name.isValid() ? name.toString() : QStringLiteral("(none)"));
            });
    }
    // Without the removal, a post from a later test would write into a names list that is gone.
    ~CountryPosts() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    QStringList names;
    platform::NotificationCenter::Token token;
};

// An empty code gives a placemark with no CountryCode entry at all, not one with an empty value.
platform::Placemark place(const QString &code)
{
    platform::Placemark p;
    if (!code.isEmpty())
        p.addressDictionary.insert("CountryCode", code);
    return p;
}

platform::Location fixAt(const QDateTime &time)
{
    platform::Location location;
    location.coordinate = QGeoCoordinate(59.9227070, 10.7589940); // Grünerløkka, Oslo
    location.timestamp = time;
    return location;
}

} // namespace

TEST(Country, FreshFixAndEnglishName)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The number is the fix's age in seconds, negative for a time ahead of now. The limit is
    // exclusive and holds in both directions: 29 is fresh and 30 is not, and a fix 40 seconds
    // ahead is refused as well.
    for (const auto &[seconds, fresh] : {std::pair{0, true}, {29, true}, {-29, true}, {30, false}, {31, false}, {-40, false}})
        EXPECT_EQ(CountryLocator::isFresh(now.addSecs(-seconds), now), fresh) << seconds;
    EXPECT_FALSE(CountryLocator::isFresh(QDateTime(), now));

    EXPECT_EQ(CountryTranslator::countryNameInEnglish("NO"), QStringLiteral("Norway"));
    EXPECT_EQ(CountryTranslator::countryNameInEnglish("se"), QStringLiteral("Sweden"));
    for (const char *unknown : {"XX", "", "NOR", "1"})
        EXPECT_FALSE(CountryTranslator::countryNameInEnglish(unknown)) << unknown;

    CountryPosts posts;
    CountryLocator locator(nullptr);
    // Four calls give two posts: the empty list and the placemark without a code post nothing, SE
    // before NO gives Sweden, and XX gives a post without a name.
    locator.didReverseGeocode({});
    locator.didReverseGeocode({place({})});
    locator.didReverseGeocode({place("SE"), place("NO")});
    locator.didReverseGeocode({place("XX")});
    EXPECT_EQ(posts.names, QStringList({"Sweden", "(none)"})) << "the first placemark only; a code without a name posts none";
}

TEST(Country, OneLookupFromTheFirstFreshFix)
{
    sessiontest::Backend::shared(); // the geocoder is the sandbox's
    platform::Geocoder::setMinimumInterval(0);
    platform::LocationManager::setNmeaReplayFile(QStringLiteral(OSLO_NMEA));
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    platform::LocationManager manager;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock stands still at now, so a fix made 29 seconds old stays 29 seconds old however
    // slowly the test runs.
    CountryLocator locator(&manager, [now] { return now; });
    manager.startUpdatingLocation();
    manager.stopUpdatingLocation();
    manager.startUpdatingLocation();
    // Had the manager not been running, finding it stopped further down would prove nothing.
    ASSERT_TRUE(manager.isUpdating());

    CountryPosts posts;
    locator.didUpdateLocations({fixAt(now.addSecs(-5)), fixAt(now.addSecs(-31))});
    EXPECT_TRUE(manager.isUpdating()) << "only the last fix counts, and it is stale";
    locator.didUpdateLocations({fixAt(now.addSecs(40))});
    EXPECT_TRUE(manager.isUpdating()) << "a fix from the future is not fresh either";
    // The manager is stopped within this call, while the name arrives later through the event
    // loop, hence the wait.
    locator.didUpdateLocations({fixAt(now.addSecs(-29))});
    EXPECT_FALSE(manager.isUpdating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posts.names.isEmpty(); }, 10000));
    EXPECT_EQ(posts.names, QStringList{"Norway"});
    platform::LocationManager::setNmeaReplayFile({});
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
}

TEST(Country, PermissionIsAskedOnceAndRemembered)
{
    TemporaryDefaults defaults;
    for (const bool allowed : {true, false}) {
        // The round before left its answer under this key, and with it the second round would not
        // ask.
        defaults->removeObjectForKey(LocationPermission::ALLOWED_KEY);
        platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
        auto first = std::make_shared<RecordedPresenter>();
        LocationPermission::request(nullptr, *defaults, first);
        ASSERT_EQ(first->calls(), QStringList{"ask location"});
        EXPECT_EQ(platform::LocationManager::authorizationStatus(), platform::AuthorizationStatus::NotDetermined);
        // Plays the customer's tap: this is the callback the presenter kept when it was asked.
        // Until it runs, the status stays undetermined.
        first->pendingPermission(allowed);
        const auto expected = allowed ? platform::AuthorizationStatus::AuthorizedWhenInUse : platform::AuthorizationStatus::Denied;
        EXPECT_EQ(platform::LocationManager::authorizationStatus(), expected);

        // The next run takes the kept answer without asking.
        platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
        auto later = std::make_shared<RecordedPresenter>();
        LocationPermission::request(nullptr, *defaults, later);
        EXPECT_TRUE(later->calls().isEmpty());
        EXPECT_EQ(platform::LocationManager::authorizationStatus(), expected);
    }
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
}
