// The app's settings page, reached as a customer reaches it from a claim chat: the framework's
// "Instillinger" and "Gå til innstillinger" hand the app-settings address to the app's own host,
// which opens the page in a window of its own. A change of the location permission there is in
// force at once, in the chat that is still open. The position is replayed from the travel tests'
// NMEA file (Maspalomas), against the sandbox.
#include "travel/TravelChatScreenDriver.h"

#include <app/host/FrameworkHostDelegate.h>
#include <app/launch/LocationPermission.h>
#include <app/window/AppSettingsWindow.h>

#include <ClaimKit/core/LocationManager.h>
#include <ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/location/LocationManager.h>
#include <platform/ui/UrlOpener.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

using namespace svk;
using travelui::TravelChatScreenDriver;

namespace appsettingstest {

// The app's host as the app installs it, with the sandbox's address and the test's headers for the
// framework's requests: what the framework asks it to open goes through the app's own open().
class SandboxedAppHost : public FrameworkHostDelegate {
public:
    QUrl networkingBaseURL() const override { return QUrl(QStringLiteral("https://www.solvarkin.test/")); }
    ck::HTTPHeaders networkingAuthenticationHTTPHeaders() const override { return TestHost().headers; }
    void didUpdateCSRFToken(const QString &) override {}
};

class AppSettings : public traveltest::TravelTest {
protected:
    void SetUp() override
    {
        TravelTest::SetUp();
        ck::setFrameworkDelegate(appHost);
        // The customer once answered "Ikke tillat" to the launch's question.
        LocationPermission::change(false, defaults);
        platform::LocationManager::forgetLastLocation();
        AppSettingsWindow::install(defaults);
    }
    void tearDownAfterCheck() override
    {
        delete AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
        TravelTest::tearDownAfterCheck();
    }

    // The location question the chat asks as it opens, once it is on screen.
    static QMessageBox *locationQuestion(TravelChatScreenDriver &chat)
    {
        QMessageBox *found = nullptr;
        chat.waitFor([&] {
            found = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets() + chat.window.findChildren<QWidget *>()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                const QString title = QStringLiteral("Tilgang til din lokasjon");
                if (box && box->isVisible() && (box->windowTitle() == title || box->text() == title))
                    found = box;
            }
            return found != nullptr;
        });
        return found;
    }
    static bool press(QMessageBox *box, const QString &title)
    {
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // The settings window, once the app has opened it.
    static AppSettingsWindow *settingsPage(TravelChatScreenDriver &chat)
    {
        chat.waitFor([] { return AppSettingsWindow::shown() != nullptr; }, 5000);
        return AppSettingsWindow::shown();
    }
    static QRadioButton *choice(AppSettingsWindow *page, const char *name)
    {
        auto *button = page->findChild<QRadioButton *>(QString::fromLatin1(name));
        return button && button->isVisible() ? button : nullptr;
    }
    // A tap on the choice's round mark.
    static void pick(QRadioButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }
    static bool close(TravelChatScreenDriver &chat, AppSettingsWindow *page)
    {
        for (auto *button : page->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Ferdig") && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return chat.waitFor([] { return AppSettingsWindow::shown() == nullptr; }, 5000);
            }
        }
        return false;
    }

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    std::shared_ptr<SandboxedAppHost> appHost = std::make_shared<SandboxedAppHost>();
};

// Emergency help cannot find a customer who refused the location; "Gå til innstillinger" opens the
// app's settings, the customer allows the location there, and the same chat finds the nearest
// hospital on the next try, located by the updates it had asked for.
TEST_F(AppSettings, AllowingTheLocationLetsTheSameTravelChatFindTheCustomer)
{
    TravelChatScreenDriver chat(QStringLiteral("app-settings-travel"));
    const auto rows = [&] { return chat.transcript().join('\n').toStdString(); };
    QMessageBox *question = locationQuestion(chat);
    ASSERT_TRUE(question);
    ASSERT_TRUE(press(question, QStringLiteral("Avbryt")));

    ASSERT_TRUE(chat.answer("q1-a1")) << rows();
    ASSERT_TRUE(chat.answer("q2-a2")) << rows();
    ASSERT_TRUE(chat.answer("provider-14")) << rows();
    ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-location-go-to-settings") != nullptr; }))
        << rows();
    EXPECT_TRUE(requestsTo(QStringLiteral("/sos/search/")).isEmpty());
    chat.settle();
    chat.shot(QStringLiteral("no-location"));
    ASSERT_TRUE(chat.answer("location-go-to-settings")) << rows();

    AppSettingsWindow *page = settingsPage(chat);
    ASSERT_TRUE(page) << "the app-settings address opened nothing";
    ASSERT_TRUE(choice(page, "locationNever") && choice(page, "locationWhileUsing"));
    EXPECT_TRUE(choice(page, "locationNever")->isChecked());
    EXPECT_FALSE(choice(page, "locationWhileUsing")->isChecked());
    saveScreenshot(page, QStringLiteral("app-settings-refused"));
    pick(choice(page, "locationWhileUsing"));
    EXPECT_TRUE(choice(page, "locationWhileUsing")->isChecked());
    EXPECT_EQ(platform::LocationManager::authorizationStatus(), platform::AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(LocationPermission::storedAnswer(defaults), std::optional<bool>(true));
    saveScreenshot(page, QStringLiteral("app-settings-allowed"));
    ASSERT_TRUE(close(chat, page));

    // Back in the chat, which offers the kinds of help again.
    ASSERT_TRUE(chat.waitFor([] { return ck::LocationManager::sharedManager().userLocation().has_value(); }));
    ASSERT_TRUE(chat.answer("provider-14")) << rows();
    ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q5-a1") != nullptr; })) << rows();
    auto *suggestion = chat.window.findChild<ck::SuggestedTravelEmergencyServiceView *>();
    ASSERT_TRUE(suggestion);
    EXPECT_TRUE(suggestion->messageLabel()->text().startsWith("Nærmest deg er Hospiten Roca")) << rows();
    EXPECT_EQ(requestsTo(QStringLiteral("/sos/search/")).size(), 1);
    EXPECT_FALSE(requestsTo(QStringLiteral("/sos/search/14/27.76/-15.57")).isEmpty())
        << qPrintable(QJsonDocument(sandbox.requests()).toJson());
    chat.settle();
    chat.shot(QStringLiteral("found"));
}

// "Instillinger" in the chat's location question opens the same page; the updates the app asked
// for at its start run from the moment the customer allows the location, and stop when the
// customer takes it back, which the framework then no longer reads either.
TEST_F(AppSettings, InstillingerOpensThePageWhereTheLocationIsGivenAndTakenBack)
{
    platform::LocationManager app;
    app.startUpdatingLocation(); // the app's activation, while the location is refused
    EXPECT_FALSE(app.isUpdating());

    TravelChatScreenDriver chat(QStringLiteral("app-settings-question"));
    QMessageBox *question = locationQuestion(chat);
    ASSERT_TRUE(question);
    ASSERT_TRUE(press(question, QStringLiteral("Instillinger")));
    AppSettingsWindow *page = settingsPage(chat);
    ASSERT_TRUE(page) << "the app-settings address opened nothing";
    ASSERT_TRUE(choice(page, "locationWhileUsing"));

    pick(choice(page, "locationWhileUsing"));
    EXPECT_TRUE(app.isUpdating());
    ASSERT_TRUE(chat.waitFor([] { return ck::LocationManager::sharedManager().userLocation().has_value(); }));

    pick(choice(page, "locationNever"));
    EXPECT_EQ(platform::LocationManager::authorizationStatus(), platform::AuthorizationStatus::Denied);
    EXPECT_EQ(LocationPermission::storedAnswer(defaults), std::optional<bool>(false));
    EXPECT_FALSE(app.isUpdating());
    EXPECT_FALSE(ck::LocationManager::sharedManager().userLocation());

    // Opened again, the one page comes to the front with the choice in force.
    ck::frameworkDelegate()->open(ck::LocationManager::settingsURL());
    EXPECT_EQ(settingsPage(chat), page);
    EXPECT_TRUE(choice(page, "locationNever")->isChecked());
    ASSERT_TRUE(close(chat, page));
}

} // namespace appsettingstest
