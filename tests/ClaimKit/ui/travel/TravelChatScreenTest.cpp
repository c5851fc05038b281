// A customer abroad reports a travel claim in the chat screen, offscreen: emergency help on the
// map and in the list, the SMS, the incident, the process guide, saving and the claim's details;
// against the sandbox with the payloads read back from its request log, and in demo mode.
#include "TravelChatScreenDriver.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/ui/kit/TextLabel.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"
#include "platform/ui/TableView.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace ck;
using travelui::TravelChatScreenDriver;

namespace {

class TravelChatScreen : public traveltest::TravelTest {
protected:
    // The whole claim as the customer goes through it; the chosen service is the list's second.
    void reportTheClaim(TravelChatScreenDriver &chat)
    {
        const auto rows = [&] { return qPrintable(chat.transcript().join('\n')); };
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
        ASSERT_TRUE(chat.waitFor([&] { return chat.find<QAbstractButton>("actionButton-q1-a1") != nullptr; })) << rows();
        chat.settle();
        chat.shot("claim-details");
        ASSERT_TRUE(chat.answer("q1-a1")) << rows();
    }

    QJsonObject lastBody(const QString &pathPart) const
    {
        const QJsonArray found = requestsTo(pathPart);
        return found.isEmpty() ? QJsonObject() : body(found.last());
    }
};

} // namespace

TEST_F(TravelChatScreen, ACustomerAbroadReportsAClaimAgainstTheSandbox)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    TravelChatScreenDriver chat(QStringLiteral("travel"));
    reportTheClaim(chat);
    if (HasFatalFailure())
        return;

    // What the back end received, field by field.
    EXPECT_EQ(requestsTo("/ip-web/skader/sos/providerTypes").size(), 2); // checked before the question, then its answers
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
