#include "CarCustomer.h"
#include "CarFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/car/CIMasterChatEventStore.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <BuildSettings.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace ck;
using cartest::CarCustomer;

namespace carchatruntest {

const QDateTime pickedDate(QDate(2026, 11, 30), QTime(9, 0));

// A whole car chat, headless, against the sandbox back end: the customer's answers, what the chat
// said, and what the back end received.
class CarChatRun : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        installCarFlow();
        IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc());
    }

    // Runs the chat until the customer leaves it (or is stuck, or a screen failed).
    void run(CarCustomer &customer, ChatController &controller)
    {
        controller.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck || !customer.modalFailures.isEmpty(); }, 30000))
            << qPrintable(customer.transcript.join('\n'));
        ASSERT_TRUE(customer.leftChat) << qPrintable(customer.transcript.join('\n') + "\nfailed: " + customer.modalFailures.join(','));
    }

    // The chat sends the created claim to the archive without waiting for the answer; a test that
    // creates a claim waits until the answer has been handled, so that the request can reach no
    // later test's log. True once it was handled, whether it was accepted or not.
    bool archiveAnswered() const
    {
        return QTest::qWaitFor([&] {
            const QString text = log->allText();
            return text.contains(QLatin1String("Incident successfully archived")) || text.contains(QLatin1String("Failed to archive incident"));
        }, kWaitMs);
    }

    // The bodies the back end got on routes whose path contains `part`, in order.
    QList<QJsonObject> bodies(const QString &method, const QString &part) const
    {
        QList<QJsonObject> found;
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == method && object.value("path").toString().contains(part))
                found << QJsonDocument::fromJson(object.value("body").toString().toUtf8()).object();
        }
        return found;
    }
    QStringList paths() const
    {
        QStringList found;
        for (const auto &entry : backEndRequests())
            found << entry.toObject().value("method").toString() + u' ' + entry.toObject().value("path").toString();
        return found;
    }
};

TEST_F(CarChatRun, DamageWithPhotosAndAWorkshopOrder)
{
    ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
    CarCustomer customer(controller,
                         {"q1-a1", "q1-a1", "q2-a1", "AR2000", "MV020", "STED:PARKERINGSPLASS", "KJENT_SKADEVOLDER:NEI", "q2-a1",
                          "q1-a1", "q1-a1-fq3-a2", "q1-a1-fq3-a2-fq1-a2", "q3-a2", "q4-a1", "q1-a1", "end-chat-action"},
                         pickedDate);
    customer.workshopToPick = QStringLiteral("W-1044");
    run(customer, controller);

    const QString transcript = customer.transcript.join('\n');
    EXPECT_TRUE(transcript.contains("bot q1: Hei Kari!\n\nJeg skal hjelpe deg med å melde skade på Volvoen din med registreringsnummer AB12345."))
        << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("bot q5: Takk, vi har mottatt bildet.")) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("bot q4: Trenger du leiebil mens bilen står hos Bilxtra Verksted Ensjø?")) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("ringe dem på 22675500.")) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("card end-of-chat-status-card")) << qPrintable(transcript);

    // The claim, with the answers and the car.
    const auto created = bodies("POST", "/prosessguide/");
    ASSERT_EQ(created.size(), 1) << qPrintable(paths().join('\n'));
    const QJsonObject answers = created[0].value("besvarelse").toObject();
    EXPECT_EQ(answers.value("hendelsekode").toString(), QStringLiteral("AR2000"));
    EXPECT_EQ(answers.value("ulykkeskode").toString(), QStringLiteral("MV020"));
    EXPECT_EQ(answers.value("regnr").toString(), QStringLiteral("AB12345"));
    auto report = IncidentReporter::currentReporter().currentReport();
    ASSERT_TRUE(report && report->createdIncidentResponse);
    const QString running = report->createdIncidentResponse->claimRunningNumber;
    EXPECT_EQ(dynamic_cast<CISelectDamageAreable &>(*report).damagedArea->id, 7);

    // The workshop case: every value a string, the position as the customer's zip code.
    const auto cases = bodies("POST", "/ip-web/skader/psv/80001/" + running + "/mv");
    ASSERT_EQ(cases.size(), 1) << qPrintable(paths().join('\n'));
    EXPECT_EQ(cases[0], (QJsonObject{{"forsikringsnummer", "80001"}, {"lopenummer", running}, {"risikonr", "2"},
                                     {"hendelsekode", "MV020"}, {"damage", "true"}, {"carDrivable", "false"},
                                     {"alreadyAtWorkshop", "false"}, {"zipCode", "0150"}}));
    // The order: the driver, the workshop picked in the list, the car-plus rental class.
    const auto orders = bodies("POST", "/PSV-2026-118734/verksted");
    ASSERT_EQ(orders.size(), 1) << qPrintable(paths().join('\n'));
    EXPECT_EQ(orders[0], (QJsonObject{{"driverFirstName", "Kari"}, {"driverLastName", "Nordmann"}, {"driverPhone", "98765432"},
                                      {"extraRequirements", QJsonArray()}, {"workshopId", "W-1044"},
                                      {"workshopName", "Bilxtra Verksted Ensjø"}, {"rentalClass", "P"}}));
    // Both photos reached the back end: the car before the claim existed, the form after.
    const QStringList sent = paths();
    EXPECT_TRUE(sent.contains("POST /ip-web/skader/one-click-claim/damaged-car")) << qPrintable(sent.join('\n'));
    EXPECT_TRUE(sent.contains("POST /ip-web/skader/one-click-claim/80001/" + running + "/claim-form")) << qPrintable(sent.join('\n'));
}

TEST_F(CarChatRun, GlassWithTheWorkshopSearch)
{
    ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
    // The customer calls the suggested workshop, still looks at them all, picks one, calls it and
    // leaves with "Ikke nå".
    CarCustomer customer(controller, {"q1-a1", "q1-a2", "AR9000", "MV060", "q2-a2", "q3-a2", "q2-a3-fq1-a1"}, pickedDate);
    customer.calls = QStringList{"q2-a1", "q3-a1"};
    customer.workshopToPick = QStringLiteral("G-214");
    run(customer, controller);

    const QString transcript = customer.transcript.join('\n');
    EXPECT_TRUE(transcript.contains("offered q2 [q2-a1,q2-a2,q2-a3]\ncalled with q2-a1\nscreen CarServiceCenterViewController"))
        << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("bot q3: Du har valgt Ryds Bilglass Alnabru.")) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("offered q3 [q3-a1,q3-a2]\ncalled with q3-a1\ncustomer: Ikke nå")) << qPrintable(transcript);
    // A call is no answer: no bubble, and the chat stayed at the question that offered it.
    EXPECT_FALSE(transcript.contains("customer: Ring")) << qPrintable(transcript);
    // Both workshops are dialled, the suggested one and then the chosen one; no claim is made for glass.
    ASSERT_EQ(host->opened().size(), 2);
    EXPECT_EQ(host->opened().back(), QUrl("tel:22071400"));
    EXPECT_TRUE(paths().contains("GET /ip-web/skader/psv/glasskade/0150")) << qPrintable(paths().join('\n'));
    EXPECT_TRUE(bodies("POST", "/prosessguide/").isEmpty());
}

TEST_F(CarChatRun, RoadsideByTheInsurerCreatesTheClaimOnce)
{
    ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
    CarCustomer customer(controller, {"q1-a1", "q1-a2", "AR9100", "MV050", "q1-a1", "q3-a1"}, pickedDate);
    customer.roadsideOrders = 2; // the customer orders again on the same claim
    run(customer, controller);

    EXPECT_TRUE(customer.transcript.join('\n').contains("bot q3: Veihjelp er bestilt")) << qPrintable(customer.transcript.join('\n'));
    // Roadside incidents have no process guide: the claim is created on its own route, once.
    const auto created = bodies("POST", "/ip-web/skader/80001/2/mv");
    ASSERT_EQ(created.size(), 1) << qPrintable(paths().join('\n'));
    EXPECT_EQ(created[0].value("besvarelse").toObject().value("hendelsekode").toString(), QStringLiteral("AR9100"));
    EXPECT_EQ(created[0].value("besvarelse").toObject().value("regnr").toString(), QStringLiteral("AB12345"));
    const QString running = IncidentReporter::currentReporter().currentReport()->createdIncidentResponse->claimRunningNumber;
    const auto orders = bodies("POST", "/ip-web/skader/veihjelp/80001/" + running);
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0], (QJsonObject{{"lokasjonFra", "Storgata 1, 0155 Oslo. Koordinater: 59.9138, 10.7522"}}));
    ASSERT_TRUE(archiveAnswered()) << qPrintable(paths().join('\n'));
    EXPECT_TRUE(log->allText().contains(QLatin1String("Incident successfully archived"))) << qPrintable(log->allText());
}

TEST_F(CarChatRun, DemoModeSendsNothing)
{
    host->demo = true;
    const struct {
        const char *name;
        QStringList choices;
        const char *lastBot;
    } journeys[] = {
        {"damage", {"q1-a1", "q1-a2", "AR2000", "MV020", "STED:HJEMME", "KJENT_SKADEVOLDER:JA", "q2-a1", "q1-a2", "q3-a1", "q4-a2",
                    "q1-a2", "end-chat-action"}, "bot q1: Det var alt!"},
        {"collision", {"q1-a1", "q1-a2", "AR1000", "MV004", "STED:KRYSS", "PERSONSKADE:NEI", "q2-a1", "q1-a1", "q1-a1-fq3-a1",
                       "q3-a1", "q4-a2", "q1-a2", "end-chat-action"}, "bot q1: Det var alt!"},
        {"glass", {"q1-a1", "q1-a2", "AR9000", "MV060", "q2-a3", "q2-a3-fq1-a1"}, "bot q2-a3-fq1: Greit!"},
        {"roadside", {"q1-a1", "q1-a2", "AR9100", "MV050", "q1-a1", "q3-a1"}, "bot q3: Veihjelp er bestilt"},
    };
    for (const auto &journey : journeys) {
        SCOPED_TRACE(journey.name);
        IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc());
        ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
        CarCustomer customer(controller, journey.choices, pickedDate);
        run(customer, controller);
        EXPECT_TRUE(customer.transcript.join('\n').contains(QString::fromUtf8(journey.lastBot))) << qPrintable(customer.transcript.join('\n'));
    }
    EXPECT_TRUE(backEndRequests().isEmpty()) << qPrintable(paths().join('\n'));
}

// The partner order (no screen places it): the case body with the deployment's partner reference
// and key, the customer and the car; the partner's answer decides the outcome.
TEST_F(CarChatRun, PartnerCaseCarriesTheConfiguredKeyAndTheCar)
{
    auto report = cartest::reportFor(QStringLiteral("AR9100"), QStringLiteral("MV050"));
    std::optional<bool> outcome;
    CIRoadsideAssistanceOrdering::orderFalckRoadAssistance(report, QStringLiteral("Storgata 1"), QStringLiteral("Oslo"),
                                                           QStringLiteral("0155"), FalckCoordinate{59.9138, 10.7522},
                                                           [&](bool success, OptionalError) { outcome = success; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_TRUE(*outcome);
    QJsonObject body;
    for (const auto &entry : sandbox.requests()) {
        if (entry.toObject().value("path").toString().endsWith(QLatin1String("/ws/rest/Case/create")))
            body = QJsonDocument::fromJson(entry.toObject().value("body").toString().toUtf8()).object();
    }
    const QJsonObject request = body.value("createCaseRequest").toObject();
    EXPECT_EQ(request.value("PartnerKey").toString(), QString::fromLatin1(svk::settings::FALCK_PARTNER_KEY));
    EXPECT_EQ(request.value("CaseInfo").toObject(), (QJsonObject{{"CaseType", "RSA"}, {"CaseOnsiteContactNumber", "98765432"}}));
    EXPECT_EQ(request.value("CaseAccount").toObject(), (QJsonObject{{"FirstName", "Kari"}, {"LastName", "Nordmann"}}));
    EXPECT_EQ(request.value("CaseLocation").toObject().value("LocationLatitude").toDouble(), 59.9138);
    EXPECT_EQ(request.value("CaseObject").toObject(), (QJsonObject{{"RegistrationNumber", "AB12345"}}));
    // The key goes to the partner only: no log line holds it.
    EXPECT_FALSE(log->messages().join(u'\n').contains(QString::fromLatin1(svk::settings::FALCK_PARTNER_KEY)));
}

// Odd answers of the workshop service: what the customer gets instead of a crash or a silent stop.
class CarChatOddAnswers : public CarChatRun {
protected:
    void answerIn(const char *shape) { host->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/odd-car-answers/%1/").arg(shape)); }
    // The odd answers start once the claim is far enough: saved (damage) or picked (glass).
    void answerInOnceReported(CarCustomer &customer, const char *shape, bool needsSavedClaim)
    {
        customer.beforePreparing = [this, shape, needsSavedClaim](const ChatEventPtr &) {
            const auto &report = IncidentReporter::currentReporter().currentReport();
            if (report && (!needsSavedClaim || report->createdIncidentResponse))
                answerIn(shape);
        };
    }
    QStringList sentTo(const QString &part) const
    {
        QStringList found;
        for (const auto &entry : sandbox.requests()) {
            if (entry.toObject().value("path").toString().contains(part))
                found << entry.toObject().value("body").toString();
        }
        return found;
    }
};

// A workshop case that is no object is no case: the failure reaches the chat, nothing is stored.
TEST_F(CarChatOddAnswers, ACaseThatIsNoObjectFails)
{
    answerIn("array");
    auto report = cartest::reportFor(QStringLiteral("AR2000"), QStringLiteral("MV020"));
    report->createdIncidentResponse = CreatedIncidentResponse{"80001", "7", std::nullopt, "80001,7"};
    std::optional<bool> outcome;
    OptionalError failure;
    CIPSVWorkshopOrdering::createPSVCase(report, [&](bool success, OptionalError error) {
        outcome = success;
        failure = error;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_FALSE(*outcome);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->description().contains(QStringLiteral("Unexpected json format"))) << qPrintable(failure->description());
    EXPECT_FALSE(dynamic_cast<CIPSVWorkshopOrderable &>(*report).psvCaseId);
}

// No workshop offered: the chat skips the suggestion, asks about the rental car without one, and
// orders "another workshop" with the rental class of the terms.
TEST_F(CarChatOddAnswers, NoWorkshopsOfferedStillOrders)
{
    ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
    CarCustomer customer(controller, {"q1-a1", "q1-a2", "AR2000", "MV028", "STED:GATE", "KJENT_SKADEVOLDER:NEI", "q2-a1", "q1-a2",
                                      "q4-no-workshop-a1", "q1-a2", "end-chat-action"},
                         pickedDate);
    answerInOnceReported(customer, "empty", true);
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, 30000)) << qPrintable(customer.transcript.join('\n'));
    const QString transcript = customer.transcript.join('\n');
    EXPECT_TRUE(transcript.contains("offered q4-no-workshop [q4-no-workshop-a1,q4-no-workshop-a2]")) << qPrintable(transcript);
    EXPECT_FALSE(transcript.contains("bot q3:")) << qPrintable(transcript);
    // No workshop, no number to call: the confirmation does not offer one.
    EXPECT_TRUE(transcript.contains("bot q4-a1-fq1: Verkstedet og leiebilen er bestilt! Verkstedet tar kontakt med deg.\n"))
        << qPrintable(transcript);
    EXPECT_FALSE(transcript.contains("ringe dem")) << qPrintable(transcript);
    const QStringList orders = sentTo(QStringLiteral("/PSV-EMPTY/verksted"));
    ASSERT_EQ(orders.size(), 1) << qPrintable(transcript);
    const QJsonObject order = QJsonDocument::fromJson(orders[0].toUtf8()).object();
    EXPECT_EQ(order.value("useOtherWorkshop"), QJsonValue(true));
    EXPECT_FALSE(order.contains("workshopId"));
    EXPECT_EQ(order.value("rentalClass").toString(), QStringLiteral("B"));
}

// Glass workshops without positions and with a "phone number" that is none: the list drops what
// cannot be read, the suggestion shows, and calling it dials nothing and ends in the chat's error
// step instead of leaving the customer waiting.
TEST_F(CarChatOddAnswers, BadGlassWorkshopsAreNeverDialled)
{
    ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
    CarCustomer customer(controller, {"q1-a1", "q1-a2", "AR9000", "MV060", "q2-a1"}, pickedDate);
    answerInOnceReported(customer, "bad", false);
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, 30000)) << qPrintable(customer.transcript.join('\n'));
    const QString transcript = customer.transcript.join('\n');
    EXPECT_TRUE(transcript.contains("customer: Ring ring oss") || transcript.contains("error-event")) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains("error-event")) << qPrintable(transcript);
    EXPECT_TRUE(host->opened().isEmpty());
    const auto *glass = dynamic_cast<AR9000Report *>(IncidentReporter::currentReporter().currentReport().get());
    ASSERT_TRUE(glass && glass->fetchedWorkshops);
    ASSERT_EQ(glass->fetchedWorkshops->size(), 2u);
    EXPECT_FALSE(glass->fetchedWorkshops->at(0).coordinate());
}

} // namespace carchatruntest
