/*
 * Drives the shared location manager through its permission alert, the search from an address to a
 * coordinate, and the look-up from a coordinate to an address. The fixture's set-up points the
 * static geocoder at the sandbox before each test. Look-ups answer through callbacks while the
 * event loop runs, so each test stores the answer in an optional or next to a done flag and waits
 * for that. The authorization status is static too, and the alert test sets it before each request
 * that depends on it.
 */
#include "QtPrinters.h"
#include "SandboxFixture.h"

#include <ClaimKit/core/LocationManager.h>
#include <platform/location/Geocoder.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

using namespace ck;
using platform::AuthorizationStatus;

namespace locationmanagertest {

// Searches the children of the widget, so it finds a box only if the manager made the screen its
// parent; null means no alert.
QMessageBox *shownAlert(QWidget &screen)
{
    return screen.findChild<QMessageBox *>();
}

void press(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    // Reached only when no button has the title, so a renamed button fails the test instead of
    // passing without a click.
    ADD_FAILURE() << "no button " << title.toStdString();
}

class LocationManagerTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::Geocoder::setBaseUrl(QUrl("https://www.solvarkin.test/geocoder/"));
        // With no minimum interval, look-ups that follow each other closely are not held back, and
        // the cleared cache makes the first query of a test go to the sandbox.
        platform::Geocoder::setMinimumInterval(0);
        platform::Geocoder::clearCache();
    }
};

TEST_F(LocationManagerTest, PermissionAlertOnlyWhenDenied)
{
    auto &manager = LocationManager::sharedManager();
    EXPECT_FALSE(manager.canProvideUserLocation());
    EXPECT_FALSE(manager.userLocation());

    for (auto status : {AuthorizationStatus::Restricted, AuthorizationStatus::AuthorizedWhenInUse, AuthorizationStatus::NotDetermined}) {
        // A new screen for each status, so a box shown for one cannot be mistaken for the next
        // one's.
        QWidget screen;
        platform::LocationManager::setAuthorizationStatus(status);
        manager.requestLocationAuthorizationIfNeeded(&screen);
        EXPECT_FALSE(shownAlert(screen)) << int(status);
    }

    platform::LocationManager::setAuthorizationStatus(AuthorizationStatus::Denied);
    QWidget screen;
    manager.requestLocationAuthorizationIfNeeded(&screen);
    QMessageBox *alert = shownAlert(screen);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Tilgang til din lokasjon");
    EXPECT_TRUE(alert->informativeText().startsWith("For å kunne finne verksted som er nærmest der du er nå"));
    press(alert, "Instillinger");
    EXPECT_EQ(host->opened(), QList<QUrl>{LocationManager::settingsURL()});

    setFrameworkDelegate(nullptr);
    manager.requestLocationAuthorizationIfNeeded(&screen);
    // The first alert closed and goes on a later turn of the loop; then the new one is the only one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.findChildren<QMessageBox *>().size() == 1; }));
    alert = shownAlert(screen);
    ASSERT_TRUE(alert);
    press(alert, "Instillinger"); // no host: nothing to open, the alert just closes
    EXPECT_EQ(host->opened().size(), 1);
}

TEST_F(LocationManagerTest, CoordinateSearchAndAddressLookUp)
{
    auto &manager = LocationManager::sharedManager();
    // The outer optional tells whether the callback has run, the inner one whether a coordinate
    // was found. A plain optional could not tell "still waiting" from "nothing found".
    std::optional<std::optional<QGeoCoordinate>> coordinate;
    manager.fetchCordinate("Thorvald Meyers gate 58", "Oslo", "0552", [&](std::optional<QGeoCoordinate> c) { coordinate = c; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinate.has_value(); }, kWaitMs));
    ASSERT_TRUE(coordinate->has_value());
    EXPECT_NEAR((*coordinate)->latitude(), 59.922707, 1e-6);
    // for, with, in: street, postal code, city.
    EXPECT_TRUE(sandbox.requests().last().toObject().value("query").toString().contains("q=Thorvald%20Meyers%20gate%2058%200552%20Oslo"));

    std::optional<std::optional<platform::Placemark>> none;
    manager.performPlacemarkSearch("Ingen slik plass", [&](std::optional<platform::Placemark> p) { none = p; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return none.has_value(); }, kWaitMs));
    EXPECT_FALSE(none->has_value());

    struct Address {
        std::optional<QString> street, city, zip;
        bool done = false;
    } address;
    platform::Location preikestolen;
    preikestolen.coordinate = QGeoCoordinate(58.98634, 6.19042);
    manager.fetchAddress(preikestolen, [&](auto street, auto city, auto zip) { address = {street, city, zip, true}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return address.done; }, kWaitMs));
    EXPECT_EQ(address.street, QString("Preikestolstien"));
    EXPECT_EQ(address.city, QString("Jørpeland"));
    // A part the answer lacks arrives empty while the others are still passed on.
    EXPECT_FALSE(address.zip);

    // Also clears the done flag; otherwise the next wait would end at once on the previous answer.
    address = {};
    platform::Location sea;
    sea.coordinate = QGeoCoordinate(0, 0);
    manager.fetchAddress(sea, [&](auto street, auto city, auto zip) { address = {street, city, zip, true}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return address.done; }, kWaitMs));
    EXPECT_FALSE(address.street || address.city || address.zip);
    // A place without an address is an ordinary outcome and is logged at Debug, whereas the failed
    // look-up below is an Error.
    EXPECT_TRUE(log->messages(LogLevel::Debug).filter("No placemark for location ").size() == 1);

    address = {};
    platform::Geocoder::setBaseUrl(QUrl("https://127.0.0.1:1/"));
    // This location was answered earlier in the test, so the failure also shows that the old
    // answer is not reused after the base address changes.
    manager.fetchAddress(preikestolen, [&](auto street, auto city, auto zip) { address = {street, city, zip, true}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return address.done; }, kWaitMs));
    EXPECT_FALSE(address.street);
    EXPECT_EQ(log->messages(LogLevel::Error).filter("Failed to reverse geocode location ").size(), 1);
}

} // namespace locationmanagertest
