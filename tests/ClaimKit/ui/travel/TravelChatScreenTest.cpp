// A customer abroad reports a travel claim in the chat screen, offscreen: emergency help on the
// map and in the list, the SMS, the incident, the process guide, saving, the expenses entered on
// the calculator's grid, the claim's details and its summary card; against the sandbox with the
// payloads read back from its request log, and in demo mode.
#include "TravelChatScreenDriver.h"
#include "../../hostile/GivenAnswer.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/ui/processguide/AddGridAnswerDropDownPickerTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerViewController.h"
#include "ClaimKit/ui/processguide/GridAnswerCell.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "ClaimKit/ui/processguide/GridViewController.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"
#include "ClaimKit/ui/travel/TravelInsuranceSummaryCardView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>

#include <map>

using namespace ck;
using travelui::TravelChatScreenDriver;

namespace travelchatscreentest {

// The doctor's-visit calculators' template ids (the sandbox's and the demo data's): the grid's
// columns and header question are named after them.
const QString kMedicalCalculator = QStringLiteral("08ea4ff8-6b56-56d1-a568-a1fd980a0a61");
const QString kCurrency = QStringLiteral("81e25da3-7b97-59da-b24f-627e771a08b7");
const QString kDate = QStringLiteral("993d1422-ddfa-591d-bad4-9424de4ba6a6");
const QString kKind = QStringLiteral("c65e40b2-110c-5533-b82c-f22bb5246c44");
const QString kDescription = QStringLiteral("24613373-2140-5fa7-8c36-fe9542554171");
const QString kAmount = QStringLiteral("4cea3f47-0e68-5911-9035-f52ffce7aa52");

// The travel chat is made here without the flow's install: it has its calculator step all the same.
class TravelChatScreen : public traveltest::TravelTest {
protected:
    template <class Screen>
    static Screen *presented(TravelChatScreenDriver &chat)
    {
        auto *navigation = qobject_cast<platform::NavigationController *>(chat.screen->presentedViewController());
        return navigation && !navigation->isTransitioning() ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
    }

    // Picks the `row`th alternative of a drop-down cell: open, choose, close.
    static void pick(GridAnswerCell *cell, int row)
    {
        auto *dropDown = qobject_cast<AddGridAnswerDropDownPickerTableViewCell *>(cell);
        ASSERT_TRUE(dropDown);
        QTest::mouseClick(dropDown, Qt::LeftButton, {}, QPoint(dropDown->width() / 2, 5));
        ASSERT_TRUE(dropDown->isPickerOpen());
        dropDown->picker()->setCurrentRow(row);
        QTest::mouseClick(dropDown, Qt::LeftButton, {}, QPoint(dropDown->width() / 2, 5));
    }

    // "Ja" to the medical expenses: one doctor's visit in euros on the grid screen, then done.
    void enterTheDoctorsBill(TravelChatScreenDriver &chat)
    {
        const auto rows = [&] { return chat.transcript().join('\n').toStdString(); };
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-MEDISINSK-affermative") != nullptr; })) << rows();
        chat.settle();
        chat.shot("calculator-question");
        ASSERT_TRUE(chat.answer("MEDISINSK-affermative")) << rows();
        ASSERT_TRUE(chat.waitFor([&] { return presented<GridViewController>(chat) && presented<GridViewController>(chat)->isAppeared(); }))
            << rows();
        GridViewController *grid = presented<GridViewController>(chat);
        auto *navigation = grid->navigationController();
        ASSERT_TRUE(grid->headerCells() && grid->headerCells()->cellAt(0));
        ASSERT_NO_FATAL_FAILURE(pick(grid->headerCells()->cellAt(0), 1)); // EUR

        QTest::mouseClick(grid->addButton(), Qt::LeftButton);
        auto form = [&] {
            return navigation->isTransitioning() ? nullptr : qobject_cast<AddGridAnswerViewController *>(navigation->topViewController());
        };
        ASSERT_TRUE(chat.waitFor([&] { return form() != nullptr && form()->viewIfLoaded() && form()->viewIfLoaded()->isVisible(); }));
        auto cell = [&](const QString &code) { return form()->cellsView()->findChild<GridAnswerCell *>("answerCell-" + code); };
        for (const QString &code : {kDate, kKind, kDescription, kAmount})
            ASSERT_TRUE(cell(code)) << qPrintable(code);
        QTest::mouseClick(cell(kDate), Qt::LeftButton, {}, QPoint(cell(kDate)->width() / 2, 5)); // today, from the picker
        ASSERT_NO_FATAL_FAILURE(pick(cell(kKind), 0));                                             // Legebesøk
        QTest::keyClicks(cell(kDescription)->findChild<QLineEdit *>("inputTextField"), "Legevakt");
        QTest::keyClicks(cell(kAmount)->findChild<QLineEdit *>("inputTextField"), "1 250,50");
        chat.shot("calculator-row");
        form()->navigationItem()->rightBarButtonItem()->trigger();
        ASSERT_TRUE(chat.waitFor([&] { return !navigation->isTransitioning() && navigation->topViewController() == grid; }));
        EXPECT_EQ(grid->model().table().values().size(), 1u);
        chat.shot("calculator-grid");
        QTest::mouseClick(grid->doneButton(), Qt::LeftButton);
        ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); })) << rows();
        ASSERT_TRUE(chat.answer("TRANSPORT-negative")) << rows();
    }

    // The whole claim as the customer goes through it; the chosen service is the list's second.
    void reportTheClaim(TravelChatScreenDriver &chat)
    {
        const auto rows = [&] { return chat.transcript().join('\n').toStdString(); };
        ASSERT_TRUE(chat.answer("q1-a1")) << rows();
        ASSERT_TRUE(chat.answer("q2-a2")) << rows();
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-provider-14") != nullptr; })) << rows();
        chat.shot("kinds-of-help");
        ASSERT_TRUE(chat.answer("provider-14")) << rows();

        // The nearest hospital on the map, with its distance.
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q5-a2") != nullptr; })) << rows();
        auto *suggestion = chat.window.findChild<SuggestedTravelEmergencyServiceView *>();
        ASSERT_TRUE(suggestion);
        EXPECT_EQ(suggestion->messageLabel()->text(),
                  "Nærmest deg er Hospiten Roca, Calle Mar Mediterráneo 7.\n\nDet er 0,1 km unna.");
        EXPECT_EQ(suggestion->mapView()->annotations().size(), 1);
        EXPECT_EQ(suggestion->mapView()->height(), 175);
        EXPECT_EQ(chat.find<QAbstractButton>("actionButton-q5-a1")->text(), "Velg Hospiten Roca");
        chat.shot("nearest-hospital");

        // All of them in the list; the customer picks the second.
        ASSERT_TRUE(chat.answer("q5-a2")) << rows();
        EmergencyServiceListViewController *list = nullptr;
        ASSERT_TRUE(chat.waitFor([&] {
            auto *presented = qobject_cast<platform::NavigationController *>(chat.screen->presentedViewController());
            list = presented && !presented->viewControllers().empty()
                       ? dynamic_cast<EmergencyServiceListViewController *>(presented->viewControllers().front())
                       : nullptr;
            return list && list->chooseButton() && list->chooseButton()->isVisible();
        })) << rows();
        // The list has slid up over the chat.
        chat.waitFor([&] {
            QWidget *shown = list->viewIfLoaded();
            return shown && shown->mapTo(&chat.window, QPoint(0, 0)).y() <= 0;
        }, 5000);
        EXPECT_EQ(list->topLabel()->text(), "Sykehus i nærheten");
        ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
        EXPECT_EQ(list->mapView()->annotations().size(), 1);
        const QGeoCoordinate first = list->mapView()->annotations().front()->coordinate();
        EXPECT_DOUBLE_EQ(first.latitude(), 27.7595);
        chat.waitFor([&] { return !list->mapView()->isAnimating(); }, 5000);
        chat.shot("emergency-services");
        auto *second = list->tableView()->cellForRow(platform::IndexPath::forRow(1));
        ASSERT_TRUE(second);
        QTest::mouseClick(second, Qt::LeftButton);
        // The pin follows the selection; still one.
        ASSERT_EQ(list->mapView()->annotations().size(), 1);
        EXPECT_DOUBLE_EQ(list->mapView()->annotations().front()->coordinate().latitude(), 28.1183);
        chat.waitFor([&] { return !list->mapView()->isAnimating(); }, 5000);
        chat.shot("emergency-services-second");
        ASSERT_TRUE(chat.press("chooseButton"));

        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q6-a2") != nullptr; })) << rows();
        chat.shot("sms-confirmation");
        ASSERT_TRUE(chat.answer("q6-a2")) << rows();
        ASSERT_TRUE(chat.answer("RE110")) << rows();
        ASSERT_TRUE(chat.answer("SYKDOM_TYPE:AKUTT")) << rows();
        ASSERT_TRUE(chat.type("Feber og magesmerter")) << rows();
        ASSERT_TRUE(chat.answer("BEHANDLINGSDATO-show-date-action")) << rows();
        ASSERT_TRUE(chat.press("datePickerCompleteButton")) << rows();
        ASSERT_TRUE(chat.answer("INNLAGT:NEI")) << rows();
        ASSERT_TRUE(chat.answer("q2-a1")) << rows();
        ASSERT_NO_FATAL_FAILURE(enterTheDoctorsBill(chat));
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q1-a1") != nullptr; })) << rows();
        chat.settle();
        chat.shot("claim-details");
        ASSERT_TRUE(chat.answer("q1-a1")) << rows();

        // The claim ends with its summary card.
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<TravelInsuranceSummaryCardView>("TravelInsuranceSummaryCardView") != nullptr; }))
            << rows();
        chat.settle();
        chat.shot("summary-card");
    }

    QJsonObject lastBody(const QString &pathPart) const
    {
        const QJsonArray found = requestsTo(pathPart);
        return found.isEmpty() ? QJsonObject() : body(found.last());
    }
};

TEST_F(TravelChatScreen, ACustomerAbroadReportsAClaimAgainstTheSandbox)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    TravelChatScreenDriver chat(QStringLiteral("travel"));
    reportTheClaim(chat);
    if (HasFatalFailure())
        return;

    // What the back end received, field by field.
    EXPECT_EQ(requestsTo("/ip-web/skader/sos/providerTypes").size(), 1); // the check before the question serves its answers too
    const QJsonArray searches = requestsTo("/ip-web/skader/sos/search/");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].toObject().value("path").toString(), "/ip-web/skader/sos/search/14/27.76/-15.57");
    const QJsonArray sms = requestsTo("/bekreft/");
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms[0].toObject().value("path").toString(), "/ip-web/skader/sos/72380952/83027466/bekreft/+4791234567");
    EXPECT_EQ(body(sms[0]), QJsonDocument::fromJson(R"({"name": "Hospital Universitario Dr. Negrín",
        "address": "Plaza Barranco de la Ballena", "country": "Spania", "city": "Las Palmas de Gran Canaria",
        "postalCode": "35010", "phoneNumber": "+34928450000"})").object());

    const QJsonObject created = lastBody("/prosessguide/re/PG-RE110");
    const QJsonObject answers = created.value("besvarelse").toObject();
    EXPECT_EQ(answers.value("hendelsekode").toString(), "RE1000");
    EXPECT_EQ(answers.value("ulykkeskode").toString(), "RE110");
    EXPECT_EQ(answers.value("ulykkesgruppe").toString(), "SYKDOM");
    EXPECT_EQ(answers.value("skadedato").toString(), QDate::currentDate().toString(Qt::ISODate));
    const QJsonArray guide = answers.value("answers").toArray();
    ASSERT_EQ(guide.size(), 4) << qPrintable(QJsonDocument(created).toJson());
    EXPECT_EQ(guide[0].toObject().value("values").toArray(), QJsonArray{"AKUTT_SYKDOM"});
    EXPECT_EQ(guide[1].toObject().value("values").toArray(), QJsonArray{"Feber og magesmerter"});
    EXPECT_EQ(guide[2].toObject().value("questionCode").toString(), "BEHANDLINGSDATO");
    EXPECT_EQ(guide[3].toObject().value("values").toArray(), QJsonArray{"false"});
    int details = 0;
    for (const auto &entry : backEndRequests())
        details += QRegularExpression("^/ip-web/skader/72380952/[^/]+$").match(entry.toObject().value("path").toString()).hasMatch();
    EXPECT_EQ(details, 1);

    // The calculator's results, saved locked for the created claim.
    const QJsonArray saves = requestsTo("/ip-web/skader/erstatningskalkulator/re/");
    QStringList methods;
    for (const auto &entry : saves)
        methods << entry.toObject().value("method").toString();
    EXPECT_EQ(methods, (QStringList{"GET", "POST"}));
    ASSERT_EQ(saves.size(), 2);
    EXPECT_TRUE(QRegularExpression("^/ip-web/skader/erstatningskalkulator/re/72380952/83027466/[^/]+$")
                    .match(saves[1].toObject().value("path").toString())
                    .hasMatch())
        << qPrintable(saves[1].toObject().value("path").toString());
    const QJsonObject saved = body(saves[1]);
    EXPECT_EQ(saved.value("isLocked"), QJsonValue(true));
    const QJsonArray results = saved.value("calculatorTypeResults").toArray();
    ASSERT_EQ(results.size(), 1) << qPrintable(QJsonDocument(saved).toJson()); // "Nei" to transport saves no table
    EXPECT_EQ(results[0].toObject().value("calculatorTypeId").toString(), kMedicalCalculator);
    const QJsonArray rows = results[0].toObject().value("rows").toArray();
    ASSERT_EQ(rows.size(), 3) << qPrintable(QJsonDocument(saved).toJson());
    // Each row: its kind (2 header, 0 expense, 1 summary), its number and template id -> value;
    // every cell points at its own row.
    struct Row {
        int type;
        int number;
        std::map<QString, QJsonValue> values;
    };
    const Row expected[] = {
        {2, 0, {{kCurrency, "dd88bb72-7500-5f0c-b7ac-226387410fe8"}}}, // EUR
        {0, 1,
         {{kDate, QDate::currentDate().toString(Qt::ISODate)},
          {kKind, "d8b1caae-d922-5049-8048-77bb4d091fd9"}, // Legebesøk
          {kDescription, "Legevakt"},
          {kAmount, "1250.50"},
          {"483f58b6-4d1e-5e58-8559-328284ddd3c4", QJsonValue::Null}}}, // the case handler's note
        {1, 0, {{"6f0a1ab4-0b69-5f84-85c7-49c72fcae161", QJsonValue::Null}}}, // the sum, the back end's to fill
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row.value("type").toInt(-1), expected[i].type) << i;
        EXPECT_EQ(row.value("number").toInt(-1), expected[i].number) << i;
        std::map<QString, QJsonValue> values;
        for (const QJsonValue &cell : row.value("values").toArray()) {
            values[cell.toObject().value("calculatorTemplateId").toString()] = cell.toObject().value("value");
            EXPECT_EQ(cell.toObject().value("calculatorResultRowId").toString(), row.value("id").toString()) << i;
            EXPECT_FALSE(cell.toObject().value("id").toString().isEmpty()) << i;
        }
        EXPECT_EQ(values, expected[i].values) << i;
    }
    // The claim is archived with the same results, after they were saved.
    const QJsonArray archives = requestsTo("/skademelding/arkiv");
    ASSERT_EQ(archives.size(), 1);
    const QJsonObject archived = body(archives[0]);
    EXPECT_EQ(archived.value("calculatorResult").toObject().value("calculatorTypeResults"), saved.value("calculatorTypeResults"));
    EXPECT_EQ(archived.value("besvarelse").toObject().value("answers").toArray(), guide);
    int savedAt = -1, archivedAt = -1;
    for (int i = 0; i < backEndRequests().size(); ++i) {
        const QString path = backEndRequests()[i].toObject().value("path").toString();
        if (path.contains("/erstatningskalkulator/") && backEndRequests()[i].toObject().value("method").toString() == "POST")
            savedAt = i;
        if (path.contains("/skademelding/arkiv"))
            archivedAt = i;
    }
    EXPECT_LT(savedAt, archivedAt);
    EXPECT_GE(savedAt, 0);

    // The summary card: approved, with only today's payouts summed (the sandbox's are from
    // other days) and the handling time.
    auto *card = chat.find<TravelInsuranceSummaryCardView>("TravelInsuranceSummaryCardView");
    ASSERT_TRUE(card && card->dataSource());
    EXPECT_TRUE(card->acceptedClaimView()->isVisible());
    EXPECT_FALSE(card->rejectedClaimView()->isVisible());
    EXPECT_EQ(card->paymentValueLabel()->text(), "0 kr");
    EXPECT_EQ(card->processingTimeLabel()->text(), "1,6 sekunder");

    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    ASSERT_TRUE(report && report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, "Hospital Universitario Dr. Negrín");
}

TEST_F(TravelChatScreen, DemoModeGoesTheSameWayWithoutARequest)
{
    host->demo = true;
    ASSERT_TRUE(travelui::locateTheTraveller());
    TravelChatScreenDriver chat(QStringLiteral("travel-demo"));
    reportTheClaim(chat);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(backEndRequests().isEmpty()); // the map's tiles are no back-end requests
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    ASSERT_TRUE(report && report->createdIncidentResponse);
    auto *card = chat.find<TravelInsuranceSummaryCardView>("TravelInsuranceSummaryCardView");
    ASSERT_TRUE(card && card->dataSource());
    // The demo payout: approved, the demo data's amount.
    EXPECT_TRUE(card->acceptedClaimView()->isVisible());
    EXPECT_EQ(card->paymentValueLabel()->text(), "960 kr");
}

// When the back end cannot help, the customer is told so and offered a call to the emergency
// centre, never left at a question without answers or told that an SMS went out.
TEST_F(TravelChatScreen, WhenTheBackEndCannotHelpTheCustomerIsToldAndOfferedACall)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    struct Case {
        const char *scenario;
        QStringList answers;
        const char *shown; // the first line the customer reads instead
        const char *offered;
    };
    const Case cases[] = {
        {"types-fail", {"q1-a1", "q2-a2"}, "Beklager, vi klarte ikke å hente behandlingsstedene akkurat nå.",
         "q4-no-provider-types-call-sos"},
        {"no-providers", {"q1-a1", "q2-a2", "provider-14"},
         "Vi fant dessverre ingen behandlingssteder av den typen i nærheten av deg.", "no-emergency-providers-call-sos"},
        {"sms-fails", {"q1-a1", "q2-a2", "provider-14", "q5-a1"},
         "Vi fikk dessverre ikke sendt deg SMS akkurat nå. Skriv gjerne ned navn og adresse: {name}, {address}.",
         "q6-sms-failed-a1"},
    };
    for (const Case &c : cases) {
        useScenario(c.scenario);
        TravelChatScreenDriver chat(QStringLiteral("travel-%1").arg(QLatin1String(c.scenario)));
        for (const QString &answer : c.answers)
            ASSERT_TRUE(chat.answer(answer)) << c.scenario << qPrintable(chat.transcript().join('\n'));
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>(QStringLiteral("actionButton-") + c.offered) != nullptr; }))
            << c.scenario << qPrintable(chat.transcript().join('\n'));
        EXPECT_TRUE(chat.transcript().join('\n').contains(QString::fromUtf8(c.shown))) << c.scenario;
        EXPECT_FALSE(chat.transcript().join('\n').contains("Vi har sendt deg en SMS")) << c.scenario;
        chat.shot("told");
    }
    const int before = int(travelHost->opened().size());
    TravelChatScreenDriver chat(QStringLiteral("travel-call"));
    useScenario("types-fail");
    for (const char *answer : {"q1-a1", "q2-a2", "q4-no-provider-types-call-sos"})
        ASSERT_TRUE(chat.answer(answer));
    EXPECT_EQ(travelHost->opened().size(), before + 1);
    EXPECT_EQ(travelHost->opened().last(), FrameworkConfig::SOSInternational::callURL());
}

// After emergency help the chat asks only which kind of damage it was ("Hva slags skade gjelder
// det?"), for the incident the intro registered. A picker answer that gives that incident nothing
// to pick ends at the error step, with its call in view, never at the question without answers.
TEST_F(TravelChatScreen, APickerWithNothingToPickForTheIncidentEndsAtTheErrorStep)
{
    struct Case {
        const char *name;
        const char *answer;
    };
    const Case cases[] = {
        {"empty", "[]"},
        {"without-re1000", R"([{"kode": "RE2000", "tekst": "Bagasje", "valgbar": true, "ulykkestyper": [
            {"kode": "RE210", "tekst": "Forsinket", "valgbar": true, "ulykkesgruppe": "BAGASJE"}]}])"},
        {"re1000-unavailable", R"([{"kode": "RE1000", "tekst": "Sykdom", "valgbar": false, "ulykkestyper": [
            {"kode": "RE110", "tekst": "Akutt sykdom", "valgbar": true, "ulykkesgruppe": "SYKDOM"}]}])"},
        {"re1000-nothing-available", R"([{"kode": "RE1000", "tekst": "Sykdom", "valgbar": true, "ulykkestyper": [
            {"kode": "RE110", "tekst": "Akutt sykdom", "valgbar": false, "ulykkesgruppe": "SYKDOM"},
            {"kode": "RE120", "tekst": "Innleggelse", "valgbar": false, "ulykkesgruppe": "SYKDOM"}]}])"},
        {"re1000-nothing-below", R"([{"kode": "RE1000", "tekst": "Sykdom", "valgbar": true, "ulykkestyper": []},
            {"kode": "RE2000", "tekst": "Bagasje", "valgbar": true, "ulykkestyper": [
                {"kode": "RE210", "tekst": "Forsinket", "valgbar": true, "ulykkesgruppe": "BAGASJE"}]}])"},
    };
    const auto cleared = qScopeGuard([&] { testsupport::clearHostile(sandbox); });
    const QString question = QStringLiteral("bot: Hva slags skade gjelder det?");
    const QString told = QStringLiteral("bot: ") + ChatController::errorEvent()->messageLines.join(u' ');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::clearHostile(sandbox);
        // The picker is the first of the claim's requests below /prosessguide/.
        ASSERT_TRUE(hostiletest::answerWith(sandbox, QStringLiteral("/prosessguide/"), QStringLiteral("GET"), c.answer));
        IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc());
        TravelChatScreenDriver chat(QStringLiteral("travel-picker-%1").arg(QLatin1String(c.name)));
        const auto rows = [&] { return chat.transcript().join('\n').toStdString(); };
        // "Jeg trenger hjelp nå" registers RE1000; "Nei, jeg vil melde skaden" goes on to the claim.
        ASSERT_TRUE(chat.answer("q1-a1")) << rows();
        ASSERT_TRUE(chat.answer("q2-a1")) << rows();
        const QString call = QStringLiteral("actionButton-") + ChatController::errorActionId();
        if (!chat.waitFor([&] { return chat.find<QAbstractButton>(call) != nullptr; })) {
            ADD_FAILURE() << "no call offered:\n" << rows();
            continue;
        }
        chat.settle();
        // The call lies inside the window, under the text that offers it.
        auto *button = chat.find<QAbstractButton>(call);
        ASSERT_TRUE(chat.waitFor([&] {
            return button->isVisible() && chat.window.rect().contains(QRect(button->mapTo(&chat.window, QPoint(0, 0)), button->size()));
        })) << rows();
        EXPECT_EQ(button->text(), QStringLiteral("Ja, jeg vil ringe."));
        EXPECT_EQ(chat.transcript().last(), told) << rows();
        EXPECT_FALSE(chat.transcript().contains(question)) << rows();
        EXPECT_EQ(testsupport::hostileHits(sandbox), 1);
        chat.shot(QStringLiteral("error-step"));
    }
}

// Closing the list steps back to the suggestion, whose answers are offered again.
TEST_F(TravelChatScreen, ClosingTheListStepsBackToTheSuggestion)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    TravelChatScreenDriver chat(QStringLiteral("travel-close"));
    for (const char *answer : {"q1-a1", "q2-a2", "provider-10", "q5-a2"})
        ASSERT_TRUE(chat.answer(answer)) << qPrintable(chat.transcript().join('\n'));
    ASSERT_TRUE(chat.press("dismissButton"));
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
    ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q5-a1") != nullptr; }))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_EQ(chat.find<QAbstractButton>("actionButton-q5-a1")->text(), "Velg Clínica Dental y Médica Noruega");
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    EXPECT_FALSE(report->selectedEmergencyService);
    chat.shot("list-closed");
    ASSERT_TRUE(chat.answer("q5-a1"));
    ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q6-a1") != nullptr; }));
    ASSERT_TRUE(report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, "Clínica Dental y Médica Noruega");
    // The route goes to the chosen clinic in the maps app the host has.
    ASSERT_TRUE(chat.answer("q6-a1"));
    EXPECT_EQ(travelHost->opened().last(), QUrl("comgooglemaps://?saddr=&daddr=27.7615,-15.5735&directionsmode=driving"));
}

} // namespace travelchatscreentest
