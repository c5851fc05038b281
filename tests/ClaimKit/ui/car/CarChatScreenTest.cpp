#include "../chat/ChatScreenDriver.h"
#include "../../core/SandboxFixture.h"
#include "../../hostile/GivenAnswer.h"

#include "ClaimKit/car/CIIntroChatEventStore.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/car/SelectDamageAreaCarView.h"
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"
#include "ClaimKit/ui/car/SuggestedWorkshopView.h"
#include "ClaimKit/capture/CameraInputViewViewModel.h"
#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"
#include "ClaimKit/ui/camera/CameraPreviewView.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "platform/ui/TableView.h"

#include <platform/location/LocationManager.h>

#include <platform/camera/FakeCaptureDeviceProvider.h>
#include <platform/camera/FakeFrameSource.h>
#include <platform/photos/PhotoLibrary.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

using chatui::ChatScreenDriver;
using namespace ck;

namespace carchatscreentest {

// The fake back camera the camera screens start while it is installed.
struct FakeBackCamera {
    FakeBackCamera() : source(platform::FakeCaptureDeviceProvider::installBackCamera()) {}
    ~FakeBackCamera() { platform::CaptureDeviceProvider::install(nullptr); }
    std::shared_ptr<platform::FakeFrameSource> source;
};

// The car chat in the chat screen, driven like a customer against the sandbox back end (or in
// demo mode), with screenshots of every step. The damage journey takes both photos through the
// camera screens with the fake camera; the others skip the photo step.
class CarChatScreen : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        installCarFlow();
    }

    // A chat on a Volvo of Kari Nordmann's, the car flow's master store behind it.
    std::unique_ptr<ChatScreenDriver> openChat(const QString &prefix)
    {
        auto risc = chatui::carRisc();
        auto chat = std::make_unique<ChatScreenDriver>(ChatEventStoreController::eventStore(risc, IncidentReporter::currentReporter()), prefix);
        auto prepared = std::dynamic_pointer_cast<CIRisc>(IncidentReporter::currentReporter().preparedRisc());
        prepared->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
        prepared->setValue(QStringLiteral("model"), QStringLiteral("V70"));
        prepared->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2012"));
        for (const auto &customer : Customer::fetchAll(DataManager::sharedManager().managedObjectContext())) {
            customer->setValue(QStringLiteral("firstName"), QStringLiteral("Kari"));
            customer->setValue(QStringLiteral("lastName"), QStringLiteral("Nordmann"));
            customer->setValue(QStringLiteral("mobilPhoneNumber"), QStringLiteral("98765432"));
            customer->setValue(QStringLiteral("zipCode"), QStringLiteral("0150"));
        }
        return chat;
    }

    template <typename Screen>
    Screen *modal(ChatScreenDriver &chat)
    {
        Screen *found = nullptr;
        chat.waitFor([&] {
            auto *presented = chat.screen->presentedViewController();
            found = presented ? presented->template findChild<Screen *>() : nullptr;
            // Up over the chat: the slide-in has ended.
            return found && found->viewIfLoaded() && found->viewIfLoaded()->isVisible()
                && found->viewIfLoaded()->mapTo(&chat.window, QPoint(0, 0)).y() <= 50;
        });
        return found;
    }

    // Picks the row and taps "Velg verksted" on the workshop list.
    bool chooseWorkshop(ChatScreenDriver &chat, int row)
    {
        auto *list = modal<CarServiceCenterViewController>(chat);
        if (!list || !chat.waitFor([&] { return list->dataSource() && list->tableView()->numberOfRowsInSection(0) > row; }))
            return false;
        list->tableView()->selectRow(platform::IndexPath::forRow(row), false, platform::TableView::ScrollPosition::None);
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), platform::IndexPath::forRow(row));
        if (!chat.waitFor([&] { return list->mapView()->annotations().size() == 1 && !list->mapView()->isAnimating(); }))
            return false;
        chat.shot(QStringLiteral("workshop-list"));
        auto *choose = chat.window.findChild<QAbstractButton *>(QStringLiteral("chooseWorkshopButton"));
        QTest::mouseClick(choose, Qt::LeftButton);
        return chat.waitFor([&] { return !chat.screen->presentedViewController(); });
    }

    // Takes a photo with the fake camera on the camera screen the chat presented, and uses it:
    // `taken` gets the JPEG the screen holds for the upload.
    template <typename Screen>
    bool photograph(ChatScreenDriver &chat, const QString &step, QByteArray &taken)
    {
        auto *screen = modal<Screen>(chat);
        if (!screen || !chat.waitFor([&] { return screen->isAppeared() && screen->previewView()->frameCount() > 0; }))
            return false;
        QTest::mouseClick(screen->takePhotoButton(), Qt::LeftButton);
        if (!chat.waitFor([&] { return screen->photoPreviewView()->isVisible() && screen->acceptPhotoButton()->isEnabled(); }))
            return false;
        const auto files = screen->cameraInputViewViewModel()->imageFiles();
        if (files.size() != 1)
            return false;
        taken = files.front().data;
        chat.shot(step);
        QTest::mouseClick(screen->acceptPhotoButton(), Qt::LeftButton);
        return chat.waitFor([&] { return !chat.screen->presentedViewController(); });
    }

    // The bodies of the POST requests whose path contains `part` (or is `part`, when `whole`).
    QList<QJsonObject> bodies(const QString &part, bool whole = false) const
    {
        QList<QJsonObject> found;
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            const QString path = object.value("path").toString();
            if (object.value("method").toString() == "POST" && (whole ? path == part : path.contains(part)))
                found << QJsonDocument::fromJson(object.value("body").toString().toUtf8()).object();
        }
        return found;
    }
};

#define ANSWER(chat, id) ASSERT_TRUE((chat).answer(QStringLiteral(id))) << qPrintable((chat).transcript().join('\n'))

TEST_F(CarChatScreen, DamageWithBothPhotosAndAWorkshopOrder)
{
    FakeBackCamera camera;
    auto chat = openChat(QStringLiteral("car-damage"));
    ANSWER(*chat, "q1-a1");
    // "Ja, vis hvor skaden er": the damage is marked on the car, then photographed.
    ANSWER(*chat, "q1-a1");
    auto *area = modal<SelectDamageAreaViewController>(*chat);
    ASSERT_TRUE(area);
    QTest::mouseClick(area->carView(), Qt::LeftButton, {}, area->carView()->rect().center());
    ASSERT_TRUE(area->carView()->selectedArea());
    chat->shot(QStringLiteral("damage-area"));
    QTest::mouseClick(chat->window.findChild<QAbstractButton *>(QStringLiteral("doneButton")), Qt::LeftButton);
    ASSERT_TRUE(chat->waitFor([&] { return !chat->screen->presentedViewController(); }));
    ANSWER(*chat, "q2-a1");
    QByteArray carPhoto;
    ASSERT_TRUE(photograph<CameraInputDamagedCarViewController>(*chat, QStringLiteral("damaged-car"), carPhoto));
    // The back end's word on the photo is the chat's next row.
    ASSERT_TRUE(chat->waitFor([&] { return chat->transcriptHas(QStringLiteral("bot: {message}")); }))
        << qPrintable(chat->transcript().join('\n'));
    EXPECT_EQ(IncidentReporter::currentReporter().occDamagedCarResponse(), QStringLiteral("Takk, vi har mottatt bildet."));
    const auto savedCarPhoto = IncidentReporter::currentReporter().occDamagedCarImage();
    ASSERT_TRUE(savedCarPhoto) << "the photo is saved for the claim's archive";

    ANSWER(*chat, "AR2000");
    ANSWER(*chat, "MV020");
    chat->shot(QStringLiteral("incident"));
    ANSWER(*chat, "STED:PARKERINGSPLASS");
    ANSWER(*chat, "KJENT_SKADEVOLDER:NEI");
    ANSWER(*chat, "q2-a1");
    chat->shot(QStringLiteral("claim-saved"));
    ANSWER(*chat, "q1-a2");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("suggested-workshop"));
    ANSWER(*chat, "q3-a2");
    ASSERT_TRUE(chooseWorkshop(*chat, 1));
    ANSWER(*chat, "q4-a1");
    // The order is confirmed; the damage-report photo is offered next.
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q1-a1")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("workshop-ordered"));
    ANSWER(*chat, "q1-a1");
    QByteArray formPhoto;
    ASSERT_TRUE(photograph<CameraInputDamageReportViewController>(*chat, QStringLiteral("damage-report"), formPhoto));

    // The chat ends with the claim's status card and its last words, no error step.
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("end-chat-action")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("summary"));
    QStringList ids;
    for (int row = 0; row < chat->model().elementCount(); ++row)
        ids << chat->model().elementAt(row)->id;
    EXPECT_TRUE(ids.contains(QStringLiteral("end-of-chat-status-card"))) << qPrintable(ids.join(','));
    EXPECT_FALSE(ids.contains(QStringLiteral("error-event"))) << qPrintable(chat->transcript().join('\n'));
    bool cardShown = false;
    for (const QWidget *widget : chat->window.findChildren<QWidget *>())
        cardShown |= widget->inherits("ck::NextStepWorkshopFareStatusCardView") && widget->isVisible();
    EXPECT_TRUE(cardShown);
    EXPECT_TRUE(chat->transcriptHas(QStringLiteral("bot: Trenger du leiebil mens bilen står hos {workshop}?")));

    const auto cases = bodies(QStringLiteral("/ip-web/skader/psv/80001/"));
    ASSERT_EQ(cases.size(), 2) << qPrintable(QJsonDocument(backEndRequests()).toJson());
    const QJsonObject created = cases[0];
    EXPECT_EQ(created.value("hendelsekode").toString(), QStringLiteral("MV020"));
    EXPECT_EQ(created.value("carDrivable").toString(), QStringLiteral("true"));
    EXPECT_EQ(created.value("damage").toString(), QStringLiteral("true"));
    EXPECT_EQ(created.value("zipCode").toString(), QStringLiteral("0150"));
    const QJsonObject order = cases[1];
    EXPECT_EQ(order.value("workshopId").toString(), QStringLiteral("W-1044"));
    EXPECT_EQ(order.value("driverFirstName").toString(), QStringLiteral("Kari"));
    EXPECT_EQ(order.value("driverPhone").toString(), QStringLiteral("98765432"));
    EXPECT_EQ(order.value("rentalClass").toString(), QStringLiteral("P"));
    EXPECT_FALSE(order.contains("useOtherWorkshop"));

    // The photos as the back end received them: the car before the claim existed, with the car and
    // the marked zone; the form to the created claim and then to the archive; each the very JPEG
    // the screen took, sent once (no photo of an earlier claim).
    auto report = IncidentReporter::currentReporter().currentReport();
    ASSERT_TRUE(report && report->createdIncidentResponse);
    const QString running = report->createdIncidentResponse->claimRunningNumber;
    const QJsonObject carFields{{"brand", "Volvo"}, {"model", "V70"}, {"licensePlate", "AB12345"}, {"year", "2012"}, {"position", "7"}};
    const struct {
        QString path;
        QJsonObject fields;
        QByteArray photo;
    } uploads[] = {
        {QStringLiteral("/ip-web/skader/one-click-claim/damaged-car"), carFields, carPhoto},
        {QStringLiteral("/ip-web/skader/one-click-claim/80001/%1/claim-form").arg(running), QJsonObject(), formPhoto},
        // The form screen's second upload: the insurer's archive, once the claim has it.
        {QStringLiteral("/ip-web/skader/one-click-claim/claim-form"), QJsonObject(), formPhoto},
    };
    for (const auto &upload : uploads) {
        SCOPED_TRACE(qPrintable(upload.path));
        const auto sent = bodies(upload.path, true);
        ASSERT_EQ(sent.size(), 1) << qPrintable(QJsonDocument(backEndRequests()).toJson());
        EXPECT_EQ(sent[0].value("fields").toObject(), upload.fields);
        const QJsonArray files = sent[0].value("files").toArray();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].toObject().value("name").toString(), QStringLiteral("image"));
        EXPECT_EQ(files[0].toObject().value("contentType").toString(), QStringLiteral("image/jpeg"));
        EXPECT_EQ(QByteArray::fromBase64(files[0].toObject().value("base64").toString().toLatin1()), upload.photo);
    }

    // The created claim archived its answers and the car photo saved before it, read back from the
    // photo library; the form photo came after the claim and went to it directly.
    const QString archivedCar = QStringLiteral("/ip-web/skader/one-click-claim/80001/%1/damaged-car").arg(running);
    ASSERT_TRUE(chat->waitFor([&] { return !bodies(archivedCar, true).isEmpty(); }))
        << qPrintable(QJsonDocument(backEndRequests()).toJson());
    EXPECT_EQ(bodies(QStringLiteral("/skademelding/arkiv/80001/") + running).size(), 1);
    const auto archived = bodies(archivedCar, true);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0].value("fields").toObject(), carFields);
    const QJsonArray archivedFiles = archived[0].value("files").toArray();
    ASSERT_EQ(archivedFiles.size(), 1);
    const QImage archivedImage = QImage::fromData(QByteArray::fromBase64(archivedFiles[0].toObject().value("base64").toString().toLatin1()));
    const auto saved = platform::PhotoLibrary::shared()->image(*savedCarPhoto);
    ASSERT_TRUE(saved);
    EXPECT_EQ(archivedImage.size(), saved->size());
}

TEST_F(CarChatScreen, GlassWithTheWorkshopSearch)
{
    auto chat = openChat(QStringLiteral("car-glass"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("suggested-glass-workshop"));
    ANSWER(*chat, "q2-a2");
    ASSERT_TRUE(chooseWorkshop(*chat, 1));
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a1")) != nullptr; }));
    chat->settle();
    chat->shot(QStringLiteral("chosen-glass-workshop"));
    EXPECT_EQ(chat->answerButton(QStringLiteral("q3-a1"))->text(), QStringLiteral("Ring 22071400"));
    const QStringList beforeCall = chat->transcript();
    ANSWER(*chat, "q3-a1");
    ASSERT_TRUE(chat->waitFor([&] { return !host->opened().isEmpty(); }));
    EXPECT_EQ(host->opened(), QList<QUrl>{QUrl(QStringLiteral("tel:22071400"))});
    // The call is no answer: no bubble, and both buttons stay for the customer.
    chat->settle();
    chat->shot(QStringLiteral("called"));
    EXPECT_EQ(chat->transcript(), beforeCall);
    EXPECT_TRUE(chat->answerButton(QStringLiteral("q3-a1")));
    ANSWER(*chat, "q3-a2");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a3-fq1-a1")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    EXPECT_EQ(chat->transcript().mid(beforeCall.size(), 1), QStringList{"customer: Ikke nå"});
    bool searched = false;
    for (const auto &entry : backEndRequests())
        searched |= entry.toObject().value("path").toString() == QLatin1String("/ip-web/skader/psv/glasskade/0150");
    EXPECT_TRUE(searched);
}

// The app located the customer at its start with a location manager of its own; the framework's,
// which nobody started, reads the same position, as a phone's do: the glass workshops are searched
// around it rather than in the customer's post code.
TEST_F(CarChatScreen, GlassWorkshopsAroundThePositionTheAppHas)
{
    const auto status = platform::LocationManager::authorizationStatus();
    platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_CAR_UI_FIXTURES "/oslo-sentrum.nmea"));
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    platform::LocationManager::forgetLastLocation();
    auto forget = qScopeGuard([status] {
        platform::LocationManager::forgetLastLocation();
        platform::LocationManager::setNmeaReplayFile(QString());
        platform::LocationManager::setAuthorizationStatus(status);
    });
    platform::LocationManager app;
    app.startUpdatingLocation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.location().has_value(); }, kWaitMs));
    app.stopUpdatingLocation();

    auto chat = openChat(QStringLiteral("car-glass-position"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    QStringList searches;
    for (const auto &entry : backEndRequests()) {
        const QString path = entry.toObject().value("path").toString();
        if (path.startsWith(QLatin1String("/ip-web/skader/psv/glasskade/")))
            searches << path;
    }
    EXPECT_EQ(searches.join(' ').toStdString(), "/ip-web/skader/psv/glasskade/59.9138/10.7522");
}

// A search that finds no glass workshop: the chat never asks for a call without offering one; its
// error step comes with the call answer, which phones the insurer.
TEST_F(CarChatScreen, GlassWithoutWorkshopsOffersTheCall)
{
    auto chat = openChat(QStringLiteral("car-glass-none"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    // The workshop service answers the search from here on with an empty list.
    host->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/odd-car-answers/empty/"));
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(ChatController::errorActionId()) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    // The call answer lies inside the window, under the text that offers it.
    ASSERT_TRUE(chat->waitFor([&] {
        QWidget *area = chat->table().tableFooterView();
        return area && !chat->table().isScrollAnimating()
            && chat->window.rect().contains(QRect(area->mapTo(&chat->window, QPoint(0, 0)), area->size()));
    }));
    chat->shot(QStringLiteral("no-glass-workshop"));
    // The suggestion that could not be made leaves no row behind, and every earlier message stays,
    // the intro's of the same id among them.
    for (auto *suggestion : chat->window.findChildren<SuggestedWorkshopView *>())
        EXPECT_FALSE(suggestion->isVisible());
    const QStringList introLines = CIIntroChatEventStore(IncidentReporter::currentReporter()).event(QStringLiteral("q2"))->messageLines;
    EXPECT_TRUE(chat->transcriptHas(QStringLiteral("bot: ") + introLines.join(u' '))) << qPrintable(chat->transcript().join('\n'));
    EXPECT_EQ(chat->answerButton(ChatController::errorActionId())->text(), QStringLiteral("Ja, jeg vil ringe."));
    const QStringList transcript = chat->transcript();
    EXPECT_EQ(transcript.last(), QStringLiteral("bot: ") + ChatController::errorEvent()->messageLines.join(u' '));
    for (const QString &row : transcript)
        EXPECT_FALSE(row.contains(QStringLiteral("Ring oss"))) << qPrintable(row);
    bool searched = false;
    for (const auto &entry : sandbox.requests())
        searched |= entry.toObject().value("path").toString() == QLatin1String("/odd-car-answers/empty/ip-web/skader/psv/glasskade/0150");
    EXPECT_TRUE(searched);
    ANSWER(*chat, "error-event-action");
    ASSERT_TRUE(chat->waitFor([&] { return !host->opened().isEmpty(); }));
    EXPECT_EQ(host->opened().front().scheme(), QStringLiteral("tel"));
}

// A kind of incident with nothing to pick below it is not offered, as an unavailable one is not:
// the customer sees only the kinds that lead on and the way out, which leads to the call.
TEST_F(CarChatScreen, AKindWithNothingToPickBelowItIsNotOffered)
{
    const auto cleared = qScopeGuard([&] { testsupport::clearHostile(sandbox); });
    // The picker is the first of the claim's requests below /prosessguide/.
    ASSERT_TRUE(hostiletest::answerWith(sandbox, QStringLiteral("/prosessguide/"), QStringLiteral("GET"), R"([
        {"kode": "AR1000", "tekst": "Skade på bilen", "valgbar": true, "ulykkestyper": [
            {"kode": "MV004", "tekst": "Utforkjøring", "valgbar": true, "ulykkesgruppe": "G1"}]},
        {"kode": "AR9000", "tekst": "Glasskade", "valgbar": true, "ulykkestyper": []},
        {"kode": "AR9100", "tekst": "Veihjelp", "valgbar": true, "ulykkestyper": [
            {"kode": "MV050", "tekst": "Motorstopp", "valgbar": false, "ulykkesgruppe": "G9"}]}])"));
    auto chat = openChat(QStringLiteral("car-picker-nothing-below"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("AR1000")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerAreaRestsInView(ChatInputControllType::ButtonInput); }));
    chat->shot(QStringLiteral("kinds"));
    QStringList offered;
    for (auto *button : chat->model().chatInputView()->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->objectName().startsWith(QStringLiteral("actionButton-")))
            offered << button->objectName().mid(int(qstrlen("actionButton-")));
    }
    EXPECT_EQ(offered.join(u',').toStdString(), "AR1000,q1-a1");
    EXPECT_EQ(chat->answerButton(QStringLiteral("q1-a1"))->text(), QStringLiteral("Ingen av disse passer"));
    ANSWER(*chat, "q1-a1");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q1-a1-fq1-a2")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    ANSWER(*chat, "q1-a1-fq1-a1");
    ASSERT_TRUE(chat->waitFor([&] { return !host->opened().isEmpty(); }));
    EXPECT_EQ(host->opened().front().scheme(), QStringLiteral("tel"));
}

TEST_F(CarChatScreen, RoadsideToASearchedPlace)
{
    auto chat = openChat(QStringLiteral("car-roadside"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9100");
    ANSWER(*chat, "MV050");
    ANSWER(*chat, "q1-a1");
    auto *roadside = modal<RoadsideAssistanceViewController>(*chat);
    ASSERT_TRUE(roadside);
    auto *field = roadside->searchTextField()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("Thorvald Meyers gate 58 Oslo"));
    QTest::mouseClick(chat->window.findChild<QAbstractButton *>(QStringLiteral("searchButton")), Qt::LeftButton);
    ASSERT_TRUE(chat->waitFor([&] { return roadside->isShowingCustomLocation() && roadside->zipAndCityLabel()->text() == "0552 Oslo"; }));
    chat->shot(QStringLiteral("roadside-place"));
    QTest::mouseClick(chat->window.findChild<QAbstractButton *>(QStringLiteral("orderAssistanceButton")), Qt::LeftButton);
    // While the order runs, the busy overlay darkens to half over 0.2 s, then its indicator runs.
    auto *overlay = chat->window.findChild<QWidget *>(QStringLiteral("activityIndicatorContainer"));
    ASSERT_TRUE(overlay && overlay->isVisible());
    auto *darkening = overlay->findChild<QWidget *>(QStringLiteral("dimView"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(darkening);
    EXPECT_EQ(ck::alpha(darkening), 0.0);
    chat->installed.clock->advance(0.1);
    EXPECT_GT(ck::alpha(darkening), 0.0);
    EXPECT_LT(ck::alpha(darkening), 0.5);
    EXPECT_FALSE(overlay->findChild<SVKFFActivityIndicator *>()->isAnimating());
    chat->installed.clock->advance(0.1);
    EXPECT_DOUBLE_EQ(ck::alpha(darkening), 0.5);
    EXPECT_TRUE(overlay->findChild<SVKFFActivityIndicator *>()->isAnimating());
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q3-a1")) != nullptr; }))
        << qPrintable(chat->transcript().join('\n'));
    chat->settle();
    chat->shot(QStringLiteral("roadside-ordered"));

    const auto created = bodies(QStringLiteral("/ip-web/skader/80001/2/mv"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].value("besvarelse").toObject().value("hendelsekode").toString(), QStringLiteral("AR9100"));
    const auto orders = bodies(QStringLiteral("/ip-web/skader/veihjelp/80001/"));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0], (QJsonObject{{"lokasjonFra", "Thorvald Meyers gate 58, 0552 Oslo. Koordinater: 59.922707, 10.758994"}}));
}

TEST_F(CarChatScreen, DemoModeSendsNothing)
{
    host->demo = true;
    auto chat = openChat(QStringLiteral("car-demo"));
    ANSWER(*chat, "q1-a1");
    ANSWER(*chat, "q1-a2");
    ANSWER(*chat, "AR9000");
    ANSWER(*chat, "MV060");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a3")) != nullptr; }));
    chat->settle();
    const int rows = chat->model().elementCount();
    ANSWER(*chat, "q2-a1");
    ASSERT_TRUE(chat->waitFor([&] { return !host->opened().isEmpty(); }));
    EXPECT_EQ(host->opened(), QList<QUrl>{QUrl(QStringLiteral("tel:23370600"))});
    // The suggestion stays with all its buttons: another workshop, or "Ikke nå".
    chat->shot(QStringLiteral("glass-called"));
    EXPECT_EQ(chat->model().elementCount(), rows);
    EXPECT_TRUE(chat->answerButton(QStringLiteral("q2-a2")));
    ANSWER(*chat, "q2-a3");
    ASSERT_TRUE(chat->waitFor([&] { return chat->answerButton(QStringLiteral("q2-a3-fq1-a1")) != nullptr; }));
    EXPECT_TRUE(backEndRequests().isEmpty()) << qPrintable(QJsonDocument(backEndRequests()).toJson());
}

} // namespace carchatscreentest
