/*
 * Sends the car chat's requests to the sandbox back end and checks the answers, the recorded
 * routes and what the log holds. Workshop cases and orders go through the insurer's routes after a
 * token fetch, the glass workshop list is fetched directly, and the roadside partner's case goes
 * to a separate service without the host's headers. Answers are turned into types by reader
 * functions that the caller supplies, for which small ones are defined here. Live requests
 * complete later and need a wait, whereas demo answers are there when the call returns.
 */
#include "../core/QtPrinters.h"
#include "../core/SandboxFixture.h"

#include <ClaimKit/car/CarChatRequests.h>
#include <ClaimKit/car/RoadsidePartnerRequest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace ck;

namespace {

struct Workshop {
    QString id;
    QString name;
};
// An empty result marks an entry as unreadable, which makes the reading code leave it out of the
// list instead of failing the whole answer.
std::optional<Workshop> readWorkshop(const QJsonObject &json)
{
    if (!json.value("id").isString() || !json.value("name").isString())
        return std::nullopt;
    return Workshop{json.value("id").toString(), json.value("name").toString()};
}
// Also demands the list of rental classes, although its content is not returned, so that an object
// with the flag alone is not accepted as rental information.
std::optional<bool> readRental(const QJsonObject &json)
{
    if (!json.value("carPlusCoverage").isBool() || !json.value("availableRentalClasses").isArray())
        return std::nullopt;
    return json.value("carPlusCoverage").toBool();
}

template <typename Done>
void waitFor(Done &&done)
{
    // A fatal assertion needs a function that returns void and leaves just that function. Tests
    // therefore check the value themselves where the wait alone would not be enough. The limit is
    // 15000 ms, during which events keep being processed.
    ASSERT_TRUE(QTest::qWaitFor(done, 15000));
}

} // namespace

TEST_F(SandboxTest, PSVCaseAndWorkshopOrdersGoCsrfFirst)
{
    std::optional<CarChatRequests::PSVCaseAnswer> answer;
    const QJsonObject caseBody{{"forsikringsnummer", "72380951"}, {"lopenummer", "3"},       {"risikonr", "83027465"},
                               {"hendelsekode", "AR1010"},       {"damage", "true"},        {"carDrivable", "false"},
                               {"alreadyAtWorkshop", "false"},   {"latitude", "59.9138"}, {"longitude", "10.0"}};
    CarChatRequests::createPSVCase("72380951", "3", caseBody, [&](const auto &a, const auto &error) {
        EXPECT_FALSE(error);
        answer = a;
    });
    waitFor([&] { return answer.has_value(); });
    // The raw answer is read into this test's own types: the workshop struct and, for the rental
    // information, a plain bool.
    const auto psv = CarChatRequests::read<Workshop, bool>(*answer, readWorkshop, readRental);
    EXPECT_EQ(psv.caseId, QString("PSV-2026-118734"));
    ASSERT_TRUE(psv.workshops);
    EXPECT_EQ(psv.workshops->size(), 3);
    EXPECT_EQ(psv.rentalInfo, true);
    EXPECT_EQ(psv.chooseWorkshop, true);
    QJsonArray requests = backEndRequests();
    // Exactly two requests: the token fetch and then the case, whose path is built from the claim
    // number 72380951 and the running number 3.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).toObject().value("path").toString(), "/ip-web/kunde/csrf-token");
    EXPECT_EQ(requests.at(1).toObject().value("path").toString(), "/ip-web/skader/psv/72380951/3/mv");
    EXPECT_EQ(requests.at(1).toObject().value("query").toString(), "handleWorkshops=true");

    std::optional<bool> confirmed;
    const QJsonObject order{{"driverFirstName", "Kari"}, {"driverLastName", "Nordmann"}, {"driverPhone", "41234567"},
                            {"extraRequirements", QJsonArray()}, {"useOtherWorkshop", true}};
    CarChatRequests::confirmPSVWorkshopOrder("72380951", "3", "PSV-2026-118734", order,
                                             [&](bool success, const auto &) { confirmed = success; });
    waitFor([&] { return confirmed.has_value(); });
    EXPECT_TRUE(*confirmed);
    // The order's route adds the case id to the same two numbers. The last request is taken
    // because others were recorded before it.
    EXPECT_EQ(backEndRequests().last().toObject().value("path").toString(), "/ip-web/skader/psv/72380951/3/PSV-2026-118734/verksted");
    // The driver's phone number is sent in the order's body and must not turn up in any log line.
    EXPECT_FALSE(log->allText().contains("41234567"));

    // A case answer whose workshops hold one without a name reads as one workshop.
    CarChatRequests::PSVCaseAnswer handMade;
    handMade.workshops = QJsonArray{QJsonObject{{"id", "W-1"}, {"name", "Bilverksted"}}, QJsonObject{{"id", "W-2"}}};
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument. Of the two entries, W-2 has no name, which leaves 1.
    EXPECT_EQ((CarChatRequests::read<Workshop, bool>(handMade, readWorkshop, readRental).workshops->size()), 1);
}

TEST_F(SandboxTest, GlassWorkshopsAndRoadsideInDemoAndLive)
{
    std::optional<QJsonArray> workshops;
    CarChatRequests::fetchGlassWorkshops("0150", [&](const QJsonArray &list, const auto &error) {
        EXPECT_FALSE(error);
        workshops = list;
    });
    waitFor([&] { return workshops.has_value(); });
    EXPECT_EQ(workshops->size(), 2);
    EXPECT_EQ(backEndRequests().last().toObject().value("path").toString(), "/ip-web/skader/psv/glasskade/0150");

    // Cleared so that the count at the end of the test starts from zero and would include any
    // request the demo calls let through.
    sandbox.clearRequests();
    host->demo = true;
    bool ordered = false;
    CarChatRequests::orderRoadsideAssistance("72380951", "3", {{"lokasjonFra", "Oslo"}}, [&](bool success, const auto &error) {
        ordered = success && !error;
    });
    // Checked without a wait: in demo mode the callback has to run before the call returns.
    EXPECT_TRUE(ordered);
    // Emptied first, or the list from the live fetch would satisfy the next assertion even if the
    // demo call never answered.
    workshops.reset();
    // This overload takes a latitude and a longitude where the other one takes a zip code.
    CarChatRequests::fetchGlassWorkshops("59.91", "10.75", [&](const QJsonArray &list, const auto &) { workshops = list; });
    ASSERT_TRUE(workshops);
    EXPECT_EQ(workshops->first().toObject().value("name").toString(), "Mobile Bilglass Oslo");
    std::optional<CarChatRequests::PSVCaseAnswer> demoCase;
    CarChatRequests::createPSVCase("1", "2", {}, [&](const auto &a, const auto &) { demoCase = a; });
    ASSERT_TRUE(demoCase);
    EXPECT_EQ(demoCase->caseId, QString("PSV-2026-118734"));
    // Nothing of the demo reached the back end: once a live request made after it has its answer,
    // that request is all the back end has seen.
    host->demo = false;
    std::optional<QJsonArray> live;
    CarChatRequests::fetchGlassWorkshops("0150", [&](const QJsonArray &list, const auto &) { live = list; });
    waitFor([&] { return live.has_value(); });
    const QJsonArray seen = backEndRequests();
    // One request in total also shows that fetching glass workshops needs no token fetch ahead of
    // it, unlike creating a case.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().toObject().value("path").toString(), "/ip-web/skader/psv/glasskade/0150");
}

TEST_F(SandboxTest, RoadsidePartnerCaseGoesToStagingWithoutHostHeaders)
{
    // The test environment is what leads to the partner's staging path checked below.
    host->env = ClaimKitEnvironment::Test;
    host->demo = true; // the partner order has no demo answer
    struct Outcome {
        std::optional<FalckCreateCaseRequestResponse> response;
        std::optional<RequestError> error;
        // Set by the callback whatever the outcome, so the wait also ends when the order fails.
        bool done = false;
    } outcome;
    const QJsonObject caseBody{{"createCaseRequest", QJsonObject{{"PartnerReference", "DemoRSAVendorKey"}, {"CaseObject", QJsonObject{{"RegNo", "EL12345"}}}}}};
    RoadsidePartnerRequest::orderFalckRoadsideAssistance(caseBody, [&](const auto &response, const auto &error) {
        outcome = {response, error, true};
    });
    waitFor([&] { return outcome.done; });
    ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->description().toStdString() : std::string());
    EXPECT_TRUE(outcome.response->success);
    EXPECT_EQ(outcome.response->caseNumber, QString("NO-2026-448120"));
    const QJsonObject sent = sandbox.requests().last().toObject();
    EXPECT_EQ(sent.value("path").toString(), "/partner-staging/ws/rest/Case/create");
    // A header that was not sent reads as empty. The insurer's token and device id are meant for
    // its own back end and must not reach the partner.
    EXPECT_TRUE(header(sent, "token").isEmpty());
    EXPECT_TRUE(header(sent, "devid").isEmpty());
    EXPECT_EQ(header(sent, "Accept"), "application/json");
    EXPECT_FALSE(log->allText().contains("DemoRSAVendorKey"));

    // A failed case is still a response; its error text is logged once.
    outcome = {};
    RoadsidePartnerRequest::orderFalckRoadsideAssistance({{"createCaseRequest", QJsonObject{}}}, [&](const auto &response, const auto &error) {
        outcome = {response, error, true};
    });
    waitFor([&] { return outcome.done; });
    ASSERT_TRUE(outcome.response);
    // The partner's refusal arrives as a response with success false and no error, so callers have
    // to look at both to know whether help was ordered.
    EXPECT_FALSE(outcome.response->success);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(log->messages(LogLevel::Error).count("Kjøretøy mangler i saken"), 1);

    // A reply that is valid JSON but a list, not an object, is as unreadable as an object of the
    // wrong shape.
    for (const QByteArray &reply : {QByteArray(R"([{"createCaseResponse": {"Success": "true", "Code": "OK"}}])"), QByteArray("[]"),
                                   QByteArray(R"({"createCaseResponse": []})")}) {
        SCOPED_TRACE(reply.toStdString());
        // The reply is queued before the order is placed, and its status is checked so that a
        // reply the sandbox did not accept cannot be mistaken for a parsing result.
        ASSERT_EQ(testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/partner/next-answer", testsupport::SandboxProcess::caFile(),
                                          "PUT", reply)
                      .status,
                  200);
        outcome = {};
        RoadsidePartnerRequest::orderFalckRoadsideAssistance(caseBody, [&](const auto &response, const auto &error) {
            outcome = {response, error, true};
        });
        waitFor([&] { return outcome.done; });
        EXPECT_FALSE(outcome.response);
        ASSERT_TRUE(outcome.error);
        // A reply that cannot be read becomes an error without a response, the opposite of a
        // refused case, which has a response without an error.
        EXPECT_EQ(outcome.error->kind(), RequestError::Kind::ModelJSONParsingError);
        EXPECT_TRUE(outcome.error->description().contains("Failed to parse json to FalckCreateCaseRequestResponse"))
            << qPrintable(outcome.error->description());
    }

    EXPECT_FALSE(FalckCreateCaseRequestResponse::fromJSON({{"annet", 1}}));
    // Success is a JSON boolean here, not the string "true" as in the list reply above, and the
    // object is rejected rather than converted.
    EXPECT_FALSE(FalckCreateCaseRequestResponse::fromJSON({{"createCaseResponse", QJsonObject{{"Success", true}, {"Code", "1"}}}}));
}
