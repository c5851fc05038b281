#include "SandboxProcess.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/location/Geocoder.h>
#include <platform/location/LocationManager.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {
const QString kNmea = QStringLiteral(SVK_LOCATION_FIXTURES "/oslo.nmea");
}

TEST(LocationManager, ReplaysNmeaOnceWhenInUseAccessIsGranted)
{
    LocationManager::setNmeaReplayFile(kNmea);
    LocationManager::setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    LocationManager manager;
    EXPECT_FALSE(manager.location());

    manager.startUpdatingLocation(); // no access yet: nothing starts
    EXPECT_FALSE(manager.isUpdating());

    manager.requestWhenInUseAuthorization();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined); // answered later
    ASSERT_TRUE(QTest::qWaitFor([] { return LocationManager::authorizationStatus() != AuthorizationStatus::NotDetermined; }));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);

    manager.startUpdatingLocation();
    EXPECT_TRUE(manager.isUpdating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.location().has_value(); }, 10000));
    EXPECT_NEAR(manager.location()->coordinate.latitude(), 59.92270, 1e-4);
    EXPECT_NEAR(manager.location()->coordinate.longitude(), 10.75899, 1e-4);
    manager.stopUpdatingLocation();
    EXPECT_FALSE(manager.isUpdating());
    EXPECT_TRUE(manager.location()); // the last location stays readable

    // A denied or restricted state is not asked again.
    LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied);
    manager.requestWhenInUseAuthorization();
    // An answer would come on a later turn of the main loop, before a call queued after it.
    bool laterTurn = false;
    QMetaObject::invokeMethod(&manager, [&] { laterTurn = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterTurn; }));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
}

// The last location is the process's, as a phone keeps it: a manager reads the newest position any
// manager received, whether it ever started itself or stopped long ago; each manager's updates and
// reports stay its own.
TEST(LocationManager, EveryManagerReadsTheLastPositionOfTheProcess)
{
    LocationManager::setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    LocationManager::forgetLastLocation();
    LocationManager::setNmeaReplayFile(QStringLiteral(SVK_LOCATION_FIXTURES "/maspalomas.nmea"));
    LocationManager abroad; // a chat that located the customer on a journey, then stopped
    abroad.startUpdatingLocation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return abroad.location().has_value(); }, 10000));
    abroad.stopUpdatingLocation();
    EXPECT_NEAR(abroad.location()->coordinate.latitude(), 27.76, 1e-4);

    LocationManager::setNmeaReplayFile(kNmea);
    LocationManager app;       // the app's own, started at launch
    LocationManager framework; // never started
    ASSERT_TRUE(framework.location()) << "a manager that never started reads the process's position";
    EXPECT_NEAR(framework.location()->coordinate.latitude(), 27.76, 1e-4);
    QSignalSpy frameworkReports(&framework, &LocationManager::locationUpdated);
    QSignalSpy abroadReports(&abroad, &LocationManager::locationUpdated);
    app.startUpdatingLocation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framework.location() && framework.location()->coordinate.latitude() > 59; }, 10000));
    for (const LocationManager *manager : {&abroad, &app, &framework}) {
        ASSERT_TRUE(manager->location());
        EXPECT_NEAR(manager->location()->coordinate.latitude(), 59.92270, 1e-4);
        EXPECT_NEAR(manager->location()->coordinate.longitude(), 10.75899, 1e-4);
    }
    EXPECT_TRUE(app.isUpdating());
    EXPECT_FALSE(framework.isUpdating());
    EXPECT_FALSE(abroad.isUpdating());
    EXPECT_EQ(frameworkReports.size(), 0);
    EXPECT_EQ(abroadReports.size(), 0);
    app.stopUpdatingLocation();
}

// Access given later starts the updates a manager asked for while it had none; access taken away
// stops them and withholds the position until it is given again. Every manager hears the change.
TEST(LocationManager, APermissionChangeStartsAndStopsTheUpdatesAskedFor)
{
    LocationManager::setNmeaReplayFile(kNmea);
    LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied);
    LocationManager::forgetLastLocation();
    LocationManager asking;
    LocationManager done;
    LocationManager idle;
    asking.startUpdatingLocation();
    done.startUpdatingLocation();
    done.stopUpdatingLocation(); // asked, then no longer
    EXPECT_FALSE(asking.isUpdating());
    QSignalSpy heard(&idle, &LocationManager::authorizationChanged);

    LocationManager::setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_TRUE(asking.isUpdating());
    EXPECT_FALSE(done.isUpdating());
    EXPECT_FALSE(idle.isUpdating());
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().first().value<AuthorizationStatus>(), AuthorizationStatus::AuthorizedWhenInUse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.location().has_value(); }, 10000));

    LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_FALSE(asking.isUpdating());
    EXPECT_FALSE(idle.location());
    EXPECT_EQ(heard.size(), 2);
    LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied); // no change, nothing told
    EXPECT_EQ(heard.size(), 2);

    // Given again: the updates still asked for run again, and the last position is readable.
    LocationManager::setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_TRUE(asking.isUpdating());
    EXPECT_TRUE(idle.location());
    asking.stopUpdatingLocation();
}

class GeocoderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_sandbox = new testsupport::SandboxProcess; }
    static void TearDownTestSuite() { delete s_sandbox; }
    void SetUp() override
    {
        ASSERT_TRUE(s_sandbox->isRunning());
        auto &overrides = DevelopmentOverrides::shared();
        overrides.extraCaFile = testsupport::SandboxProcess::caFile();
        overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(s_sandbox->port())};
        Geocoder::setBaseUrl(QUrl("https://www.solvarkin.test/geocoder/"));
        Geocoder::clearCache();
        s_sandbox->clearRequests();
    }
    static QList<Placemark> search(const QString &query)
    {
        std::optional<QList<Placemark>> found;
        Geocoder::search(query, [&](const QList<Placemark> &places, const std::optional<GeocodingError> &error) {
            EXPECT_FALSE(error) << error->description.toStdString();
            found = places;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 10000));
        return found.value_or(QList<Placemark>{});
    }
    static QList<Placemark> reverse(double lat, double lon)
    {
        std::optional<QList<Placemark>> found;
        Geocoder::reverseGeocode(QGeoCoordinate(lat, lon), [&](const QList<Placemark> &places, const std::optional<GeocodingError> &) {
            found = places;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 10000));
        return found.value_or(QList<Placemark>{});
    }
    static testsupport::SandboxProcess *s_sandbox;
};
testsupport::SandboxProcess *GeocoderTest::s_sandbox = nullptr;

TEST_F(GeocoderTest, SearchAndReverseReadTheAddress)
{
    Geocoder::setMinimumInterval(0);
    const auto places = search(QStringLiteral("Thorvald Meyers gate 58 0552 Oslo"));
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places.first().addressDictionary.value("Street"), "Thorvald Meyers gate 58");
    EXPECT_EQ(places.first().addressDictionary.value("City"), "Oslo");
    EXPECT_EQ(places.first().addressDictionary.value("ZIP"), "0552");
    EXPECT_NEAR(places.first().coordinate.latitude(), 59.922707, 1e-6);
    EXPECT_TRUE(search(QStringLiteral("Finnes ikke")).isEmpty());
    // The query goes out as one encoded value.
    const QJsonObject first = s_sandbox->requests().first().toObject();
    EXPECT_EQ(first.value("path").toString(), "/geocoder/search");
    EXPECT_TRUE(first.value("query").toString().contains("q=Thorvald%20Meyers%20gate%2058%200552%20Oslo"));

    const auto oslo = reverse(59.92275, 10.75905);
    ASSERT_EQ(oslo.size(), 1);
    EXPECT_EQ(oslo.first().addressDictionary.value("ZIP"), "0552");
    const auto noZip = reverse(58.9863, 6.1904);
    ASSERT_EQ(noZip.size(), 1);
    EXPECT_EQ(noZip.first().addressDictionary.value("City"), "Jørpeland");
    EXPECT_FALSE(noZip.first().addressDictionary.contains("ZIP"));
    EXPECT_TRUE(reverse(0, 0).isEmpty()); // {"error": "Unable to geocode"}
}

TEST_F(GeocoderTest, OneRequestASecondAndAnswersCached)
{
    Geocoder::setMinimumInterval(1.0);
    QElapsedTimer timer;
    timer.start();
    int answered = 0;
    qint64 secondAt = 0;
    Geocoder::search("Bryggen Bergen", [&](const QList<Placemark> &, const std::optional<GeocodingError> &) { ++answered; });
    Geocoder::search("Karl Johans gate", [&](const QList<Placemark> &places, const std::optional<GeocodingError> &) {
        ++answered;
        secondAt = timer.elapsed();
        EXPECT_EQ(places.size(), 1);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 10000));
    EXPECT_GE(secondAt, 950);
    EXPECT_EQ(s_sandbox->requests().size(), 2);

    // The same question again is answered from the cache, without waiting for the interval.
    timer.restart();
    const auto cached = search("Bryggen Bergen");
    EXPECT_LT(timer.elapsed(), 500);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached.first().name, "Bryggen");
    EXPECT_EQ(s_sandbox->requests().size(), 2);
}

// The service's numbers are text; one that reads as a number off the globe is no position.
TEST(GeocoderPlacemark, APositionOffTheGlobeIsNoPlacemark)
{
    const auto read = [](const char *latitude, const char *longitude) {
        return platform::Geocoder::placemark(
            QJsonObject{{QStringLiteral("lat"), QString::fromLatin1(latitude)}, {QStringLiteral("lon"), QString::fromLatin1(longitude)}});
    };
    ASSERT_TRUE(read("59.9227070", "10.7589940"));
    EXPECT_EQ(read("59.9227070", "10.7589940")->coordinate, QGeoCoordinate(59.922707, 10.758994));
    for (const auto &[latitude, longitude] : {std::pair{"1e300", "10"}, {"59.9", "200"}, {"-90.5", "0"}, {"nan", "10"}, {"", "10"}})
        EXPECT_FALSE(read(latitude, longitude)) << latitude << " " << longitude;
}
