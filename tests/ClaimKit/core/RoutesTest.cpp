/*
 * Checks how a route becomes an HTTP request and which response statuses that request accepts. A
 * router factory yields a route, request() turns it into a NetworkRequest whose fields can still
 * be edited, and urlRequest() builds the final request or returns an error. Base URL and shared
 * headers come from the installed host, so the fixture installs one before each test and clears
 * the delegate afterwards. Time zone and C locale are also process-wide, so the tests that depend
 * on them hold a scoped guard during the calls.
 */
#include "QtPrinters.h"
#include "ScopedLocale.h"
#include "TestHost.h"

#include <ClaimKit/core/ChatRouters.h>
#include <ClaimKit/core/NetworkRequest.h>
#include <ClaimKit/core/SVKAPIRouter.h>

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ck;

namespace routestest {
// Use this only for routes that build: the optional from value() is dereferenced unchecked, so a
// failing route must be tested through error() instead. The encoded form keeps escapes such as %2F
// visible for comparison.
std::string encodedUrl(const Router &route)
{
    return route.urlRequest().value()->url.toEncoded().toStdString();
}

// Keeps the installed host within reach, because routes read its headers and base URL when asked,
// so a test can change them midway. TearDown clears the global delegate to keep one test's host
// from serving the next.
class RoutesTest : public testing::Test {
protected:
    void SetUp() override { host = TestHost::install(); }
    void TearDown() override { setFrameworkDelegate(nullptr); }
    std::shared_ptr<TestHost> host;
};

TEST_F(RoutesTest, InsurerRoutesMethodsPathsAndBodies)
{
    const QJsonObject payload{{"skadedato", "2026-10-02"}};
    // The body column says whether parameters() is non-empty, which does not follow from the
    // method: both claim-form routes are POST and receive the payload, yet expose no parameters.
    // The payload must be non-empty, or the rows expecting a body would fail.
    const struct {
        SVKAPIRouter route;
        HTTPMethod method;
        const char *path;
        bool body;
    } cases[] = {
        {SVKAPIRouter::FetchRisc("72380951", "83027465"), HTTPMethod::GET, "ip-web/forsikringer/72380951/risikoer/83027465", false},
        {SVKAPIRouter::FetchProcessguide("1", "2", "AR1000", "PG7"), HTTPMethod::GET, "ip-web/skader/1/2/prosessguide/AR1000/PG7", false},
        {SVKAPIRouter::CreateIncident("1", "2", "AR1000", "PG7", payload), HTTPMethod::POST, "ip-web/skader/1/2/prosessguide/AR1000/PG7", true},
        {SVKAPIRouter::CreateIncidentWithoutProcessguide("1", "2", "AR9100", payload), HTTPMethod::POST, "ip-web/skader/1/2/AR9100", true},
        {SVKAPIRouter::ArchiveIncident("1", "3", payload), HTTPMethod::POST, "ip-web/skader/skademelding/arkiv/1/3", true},
        {SVKAPIRouter::CreateOCCDamagedCar("1", "3", payload), HTTPMethod::POST, "ip-web/skader/one-click-claim/1/3/damaged-car?processImage=false", true},
        {SVKAPIRouter::CreateOCCDamagedCarWithoutInsurance(payload), HTTPMethod::POST, "ip-web/skader/one-click-claim/damaged-car", true},
        {SVKAPIRouter::CreateOCCDamageReport("1", "3", payload), HTTPMethod::POST, "ip-web/skader/one-click-claim/1/3/claim-form", false},
        {SVKAPIRouter::CreateOCCDamageReportWithoutInsurance(payload), HTTPMethod::POST, "ip-web/skader/one-click-claim/claim-form", false},
        {SVKAPIRouter::GetCSRFToken(), HTTPMethod::GET, "ip-web/kunde/csrf-token", false},
        {SVKAPIRouter::FetchCustomer(), HTTPMethod::GET, "ip-web/kunde", false},
        {SVKAPIRouter::FetchDynamicText(), HTTPMethod::GET, "ip-web/kunde", false},
        {SVKAPIRouter::FetchInsurances(), HTTPMethod::GET, "ip-web/forsikringer", false},
        {SVKAPIRouter::FetchClaims(), HTTPMethod::GET, "ip-web/skader", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.route.method(), c.method) << c.path;
        EXPECT_EQ(c.route.path(), QString::fromLatin1(c.path));
        EXPECT_EQ(!c.route.parameters().isEmpty(), c.body) << c.path;
    }
    // An empty id keeps its slashes, so the later segments do not shift position.
    EXPECT_EQ(SVKAPIRouter::FetchRisc("", "9").path(), "ip-web/forsikringer//risikoer/9");
}

TEST_F(RoutesTest, HeaderSetsAndNoDelegate)
{
    // The host now supplies an Accept header of its own, to show which side wins. JSON routes
    // replace it with application/json, while the CSRF route sets only Content-Type and lets the
    // host's text/html through.
    host->headers.insert("Accept", "text/html");
    const HTTPHeaders json = SVKAPIRouter::FetchClaims().headers();
    EXPECT_EQ(json.value("Accept"), "application/json");
    EXPECT_EQ(json.value("token"), "hemmelig-token-123");
    const HTTPHeaders xml = SVKAPIRouter::GetCSRFToken().headers();
    EXPECT_EQ(xml.value("Accept"), "text/html");
    EXPECT_EQ(xml.value("Content-Type"), "application/xml");
    EXPECT_EQ(CIChatNetworkRouter::FetchGlassWorkshopsUsingZipCode("0150").headers().value("Accept"), "application/json");
    EXPECT_EQ(TIChatNetworkRouter::FetchProviderTypes().headers().value("devid"), "enhet-42");

    // Without a delegate only the route's own headers remain and there is no base URL. Building
    // then fails with invalidRequest, and the description prints NIL URL in place of an address.
    setFrameworkDelegate(nullptr);
    EXPECT_EQ(SVKAPIRouter::FetchClaims().headers(), (HTTPHeaders{{"Accept", "application/json"}}));
    EXPECT_EQ(SVKAPIRouter::GetCSRFToken().headers(), (HTTPHeaders{{"Content-Type", "application/xml"}}));
    EXPECT_FALSE(SVKAPIRouter::FetchClaims().baseURL());
    const NetworkRequest request = SVKAPIRouter::FetchClaims().request();
    EXPECT_EQ(request.urlRequest().error(), RequestError::invalidRequest());
    EXPECT_EQ(request.description(), "GET - NIL URL");
}

TEST_F(RoutesTest, ValuesFromOutsideStayOneSegment)
{
    // A zip code, phone number or number from the back end cannot add or climb path segments.
    EXPECT_EQ(encodedUrl(CIChatNetworkRouter::FetchGlassWorkshopsUsingZipCode("01/50")),
              "https://www.solvarkin.test/ip-web/skader/psv/glasskade/01%2F50");
    // A lone dot or double dot has no character to escape, and URL resolution would treat it as a
    // step within the path. Such a value therefore makes the whole request fail to build.
    for (const char *dots : {".", ".."}) {
        const auto request = CIChatNetworkRouter::FetchGlassWorkshopsUsingZipCode(dots).request();
        EXPECT_EQ(request.urlRequest().error(), RequestError::invalidRequest()) << dots;
        EXPECT_EQ(request.description(), "GET - NIL URL");
    }
    // Dots inside a longer value may stay, because the slashes around them are escaped and the
    // value is no longer a dot segment. Plus, space and question mark are escaped as well.
    EXPECT_EQ(encodedUrl(TIChatNetworkRouter::SendSMS("1", "2", "+47 412/../x?y", {})),
              "https://www.solvarkin.test/ip-web/skader/sos/1/2/bekreft/%2B47%20412%2F..%2Fx%3Fy");
    EXPECT_EQ(encodedUrl(SVKAPIRouter::FetchRisc("../kunde", "1")),
              "https://www.solvarkin.test/ip-web/forsikringer/..%2Fkunde/risikoer/1");
    // Ordinary decimal points must pass: only a segment made up entirely of dots, as above, is
    // refused.
    EXPECT_EQ(encodedUrl(CIChatNetworkRouter::FetchGlassWorkshopsUsingGeolocation("59.91", "10.75")),
              "https://www.solvarkin.test/ip-web/skader/psv/glasskade/59.91/10.75");
}

TEST_F(RoutesTest, UrlRequestBuilding)
{
    // A path on the base URL is kept, and the result is the same with or without its trailing
    // slash: neither a doubled slash nor a lost "api".
    host->baseURL = QUrl("https://www.solvarkin.test/api");
    EXPECT_EQ(encodedUrl(SVKAPIRouter::FetchClaims()), "https://www.solvarkin.test/api/ip-web/skader");
    host->baseURL = QUrl("https://www.solvarkin.test/api/");
    EXPECT_EQ(encodedUrl(SVKAPIRouter::FetchClaims()), "https://www.solvarkin.test/api/ip-web/skader");

    // "?" in a path is escaped; only query parameters make a query.
    const auto occ = SVKAPIRouter::CreateOCCDamagedCar("1", "3", {}).urlRequest().value();
    EXPECT_EQ(occ->url.toEncoded(), "https://www.solvarkin.test/api/ip-web/skader/one-click-claim/1/3/damaged-car%3FprocessImage=false");
    EXPECT_FALSE(occ->url.hasQuery());
    const auto psv = CIChatNetworkRouter::CreatePSVCase("1", "3", {{"damage", "true"}}).urlRequest().value();
    EXPECT_EQ(psv->url.query(), "handleWorkshops=true");

    // request() gives a value that can be changed before building. The query set here is
    // percent-encoded, with the space as %20, and the same object gains parameters further down.
    NetworkRequest request = SVKAPIRouter::FetchClaims().request();
    request.queryParameters = {{"navn", "Ola Nordmann"}};
    EXPECT_EQ(request.urlRequest().value()->url.toEncoded(), "https://www.solvarkin.test/api/ip-web/skader?navn=Ola%20Nordmann");

    // Every method gets a JSON body when it has parameters; none without.
    request.parameters = {{"a", 1}};
    const auto get = request.urlRequest().value();
    EXPECT_EQ(get->httpMethod, "GET");
    EXPECT_EQ(get->value("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(get->httpBody).object(), request.parameters);
    // A POST with an empty payload has neither body nor Content-Type, but the host's token header
    // is still added.
    const auto empty = SVKAPIRouter::CreateIncident("1", "2", "3", "4", {}).urlRequest().value();
    EXPECT_FALSE(empty->value("Content-Type"));
    EXPECT_TRUE(empty->httpBody.isEmpty());
    EXPECT_EQ(empty->value("token"), "hemmelig-token-123");
}

TEST_F(RoutesTest, ARequestsOwnBodyAndTheStatusesItAccepts)
{
    // Both parameters and an explicit body are set to show that the body wins. Its content type
    // must arrive untouched, since the boundary named there is what splits the multipart data.
    NetworkRequest request = SVKAPIRouter::CreateOCCDamageReportWithoutInsurance({}).request();
    request.parameters = {{"a", 1}};
    request.body = RequestBody{"--grense\r\nbilde\r\n--grense--\r\n", "multipart/form-data; boundary=grense"};
    const auto built = request.urlRequest().value();
    EXPECT_EQ(built->httpBody, request.body->data) << "the body as it stands, the parameters not encoded";
    EXPECT_EQ(built->value("Content-Type"), "multipart/form-data; boundary=grense");

    // The two policies part ways at 302 and 600: Successful rejects them, while
    // NoClientOrServerError accepts them because they lie outside 400 to 599.
    struct Case {
        int status;
        bool successful;            // 200 to 299
        bool noClientOrServerError; // outside 400 to 599
    };
    for (const Case c : {Case{200, true, true}, Case{204, true, true}, Case{302, false, true}, Case{400, false, false},
                         Case{404, false, false}, Case{500, false, false}, Case{599, false, false}, Case{600, false, true}}) {
        // One request is validated twice per status, which works because acceptedStatus is read
        // when validate() runs.
        const HTTPURLResponse response{QUrl("https://www.solvarkin.test/"), c.status, {}};
        request.acceptedStatus = NetworkRequest::AcceptedStatus::Successful;
        EXPECT_EQ(request.validate(response, std::nullopt).isSuccess(), c.successful) << c.status;
        request.acceptedStatus = NetworkRequest::AcceptedStatus::NoClientOrServerError;
        const auto accepted = request.validate(response, std::nullopt);
        EXPECT_EQ(accepted.isSuccess(), c.noClientOrServerError) << c.status;
        if (!accepted.isSuccess()) {
            EXPECT_EQ(accepted.error()->httpResponseError()->statusCode(), c.status);
        }
    }
    // No status at all is no answer, whatever is accepted.
    EXPECT_FALSE(request.validate(HTTPURLResponse{QUrl("https://www.solvarkin.test/"), 0, {}}, std::nullopt).isSuccess());
}

TEST_F(RoutesTest, IncidentPickerDateIsTheLocalDay)
{
    // Just after midnight in Oslo is still the previous day in UTC.
    const QDateTime justAfterMidnight(QDate(2026, 6, 1), QTime(0, 30), QTimeZone("Europe/Oslo"));
    // Fixes the local zone so the expected day does not depend on the machine. It must stay in
    // scope until the path has been built.
    const testsupport::ScopedTimeZone oslo("Europe/Oslo");
    EXPECT_EQ(SVKAPIRouter::FetchIncidentPicker("1", "2", justAfterMidnight).path(), "ip-web/skader/1/2/prosessguide/2026-06-01");
}

TEST_F(RoutesTest, TravelRoutesAndCoordinates)
{
    // Whole numbers gain ".0", so 10 is sent as 10.0.
    EXPECT_EQ(TIChatNetworkRouter::SearchProviders(3, 59.5, 10).path(), "ip-web/skader/sos/search/3/59.5/10.0");
    EXPECT_EQ(coordinateText(60), "60.0");
    // Output is cut to 15 significant digits, and very small values switch to exponent form
    // without an added ".0".
    EXPECT_EQ(coordinateText(-15.449012345678912345), "-15.4490123456789");
    EXPECT_EQ(coordinateText(1e-7), "1e-07");
    {
        // A Norwegian C locale writes "59,9138" with printf; the wire keeps the decimal point.
        const testsupport::ScopedCLocale norwegian;
        // This is an assertion that stops the test, because without the locale the checks below
        // would pass while proving nothing about the decimal comma.
        ASSERT_TRUE(norwegian.ok()) << "the locale nb_NO.UTF-8 is missing (scripts/setup makes it)";
        EXPECT_EQ(coordinateText(59.9138), "59.9138");
        EXPECT_EQ(coordinateText(-15.5), "-15.5");
        EXPECT_EQ(coordinateText(10), "10.0");
        EXPECT_EQ(TIChatNetworkRouter::SearchProviders(1, 59.9138, 10.7522).path(), "ip-web/skader/sos/search/1/59.9138/10.7522");
    }
    // Loading and saving a calculator share one path, so the save route has to be told apart by
    // its POST method.
    EXPECT_EQ(TIChatNetworkRouter::ClaimCalculator("1", "2", "3").path(), TIChatNetworkRouter::SaveCalculator("1", "2", "3", {{"x", 1}}).path());
    EXPECT_EQ(TIChatNetworkRouter::SaveCalculator("1", "2", "3", {{"x", 1}}).method(), HTTPMethod::POST);
    EXPECT_EQ(TIChatNetworkRouter::ClaimCalculatorCalculation("1", "2", "3", {}).path(),
              "ip-web/skader/erstatningskalkulator/calculation/re/1/2/3");
    EXPECT_EQ(TIChatNetworkRouter::SendSMS("1", "2", "", {}).path(), "ip-web/skader/sos/1/2/bekreft/");
    EXPECT_EQ(TIChatNetworkRouter::FetchClaimDetails("1", "3").path(), "ip-web/skader/1/3");
    EXPECT_EQ(TIChatNetworkRouter::FetchProviderTypes().path(), "ip-web/skader/sos/providerTypes");
    EXPECT_EQ(CIChatNetworkRouter::ConfirmPSVWorkshop("1", "3", "PSV-9", {}).path(), "ip-web/skader/psv/1/3/PSV-9/verksted");
    EXPECT_EQ(CIChatNetworkRouter::OrderRoadsideAssistance("1", "3", {}).path(), "ip-web/skader/veihjelp/1/3");
    EXPECT_TRUE(CIChatNetworkRouter::OrderRoadsideAssistance("1", "3", {}).queryParameters().isEmpty());
    // Raw values are matched whole: "ip-web" is not accepted although the insurer paths start with
    // it.
    EXPECT_EQ(TIChatNetworkRouter::subSystemFromRawValue("ip-web/skader/"), TIChatNetworkRouter::SubSystem::ClaimDetails);
    EXPECT_FALSE(SVKAPIRouter::subSystemFromRawValue("ip-web"));
    EXPECT_FALSE(FalckAPIRouter::subSystemFromRawValue("ws/rest/case/"));
    // The SMS route's log form leaves the phone number out.
    EXPECT_FALSE(TIChatNetworkRouter::SendSMS("1", "2", "41234567", {}).request().pathForLogs->contains("41234567"));
}

TEST(HTTPMethod, RawValues)
{
    // Matching is case-sensitive, and an unknown spelling gives an empty result instead of a
    // default method.
    EXPECT_EQ(httpMethodFromRawValue("GET"), HTTPMethod::GET);
    EXPECT_FALSE(httpMethodFromRawValue("get"));
    EXPECT_FALSE(httpMethodFromRawValue("Get"));
    EXPECT_EQ(rawValue(HTTPMethod::CONNECT), "CONNECT");
}

} // namespace routestest
