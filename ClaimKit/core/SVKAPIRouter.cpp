/*
 * Turns each call to the claims API into a value that can state its HTTP method, path, parameters
 * and headers. A static factory picks the Case and moves its arguments into the fields; method(),
 * path() and headers() then work out their answers from these whenever they are asked. A route
 * fills only the fields it needs, so a new one takes a Case, a factory, a branch in path() and, if
 * it is a POST, an entry in method().
 */
#include "ClaimKit/core/SVKAPIRouter.h"

#include "ClaimKit/core/DateFormatter.h"
#include "ClaimKit/core/FrameworkConfig.h"

namespace ck {

// The text ends in a slash, so path() appends the rest of a route directly to it.
QString SVKAPIRouter::rawValue(SubSystem) { return QStringLiteral("ip-web/"); }

std::optional<SVKAPIRouter::SubSystem> SVKAPIRouter::subSystemFromRawValue(const QString &raw)
{
    // The candidate's text comes from rawValue(), so the two directions of the mapping cannot
    // drift apart.
    return caseWithRawValue(raw, {SubSystem::IPWeb}, &SVKAPIRouter::rawValue);
}

// Makes up a whole function body: declares the local route for the given Case, runs the
// assignments and returns it. The assignments are separated by semicolons; being variadic, the
// macro would also accept commas inside them.
#define CK_ROUTE(name, ...) SVKAPIRouter route(Case::name); __VA_ARGS__; return route;

SVKAPIRouter SVKAPIRouter::FetchRisc(QString insuranceNumber, QString riscNumber)
{
    CK_ROUTE(FetchRisc, route.m_insuranceNumber = std::move(insuranceNumber); route.m_riscNumber = std::move(riscNumber))
}

SVKAPIRouter SVKAPIRouter::FetchIncidentPicker(QString insuranceNumber, QString riscNumber, QDateTime incidentDate)
{
    // The date stays a QDateTime here and becomes text only in path().
    CK_ROUTE(FetchIncidentPicker, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_riscNumber = std::move(riscNumber); route.m_incidentDate = std::move(incidentDate))
}

SVKAPIRouter SVKAPIRouter::FetchProcessguide(QString insuranceNumber, QString riscNumber, QString productCode,
                                             QString processguideId)
{
    CK_ROUTE(FetchProcessguide, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_riscNumber = std::move(riscNumber); route.m_productCode = std::move(productCode);
             route.m_processguideId = std::move(processguideId))
}

SVKAPIRouter SVKAPIRouter::CreateIncident(QString insuranceNumber, QString riscNumber, QString productCode,
                                          QString proccessguideId, QJsonObject parameters)
{
    // Filled like FetchProcessguide, which gives the same path; the Case makes it a POST, and the
    // parameters are added.
    CK_ROUTE(CreateIncident, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_riscNumber = std::move(riscNumber); route.m_productCode = std::move(productCode);
             route.m_processguideId = std::move(proccessguideId); route.m_parameters = std::move(parameters))
}

SVKAPIRouter SVKAPIRouter::CreateIncidentWithoutProcessguide(QString insuranceNumber, QString riscNumber,
                                                             QString productCode, QJsonObject parameters)
{
    CK_ROUTE(CreateIncidentWithoutProcessguide, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_riscNumber = std::move(riscNumber); route.m_productCode = std::move(productCode);
             route.m_parameters = std::move(parameters))
}

SVKAPIRouter SVKAPIRouter::ArchiveIncident(QString insuranceNumber, QString runningNumber, QJsonObject payload)
{
    CK_ROUTE(ArchiveIncident, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_runningNumber = std::move(runningNumber); route.m_parameters = std::move(payload))
}

SVKAPIRouter SVKAPIRouter::CreateOCCDamagedCar(QString insuranceNumber, QString runningNumber, QJsonObject payload)
{
    CK_ROUTE(CreateOCCDamagedCar, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_runningNumber = std::move(runningNumber); route.m_parameters = std::move(payload))
}

SVKAPIRouter SVKAPIRouter::CreateOCCDamagedCarWithoutInsurance(QJsonObject payload)
{
    // Neither an insurance number nor a running number is set; path() has a shorter form for this
    // Case that needs neither.
    CK_ROUTE(CreateOCCDamagedCarWithoutInsurance, route.m_parameters = std::move(payload))
}

SVKAPIRouter SVKAPIRouter::CreateOCCDamageReport(QString insuranceNumber, QString runningNumber, QJsonObject)
{
    // The photo uploads send their own multipart body; the route's parameters stay empty.
    CK_ROUTE(CreateOCCDamageReport, route.m_insuranceNumber = std::move(insuranceNumber);
             route.m_runningNumber = std::move(runningNumber))
}

SVKAPIRouter SVKAPIRouter::CreateOCCDamageReportWithoutInsurance(QJsonObject)
{
    // The payload is dropped here as well; the empty second argument leaves just an empty
    // statement in the macro's body.
    CK_ROUTE(CreateOCCDamageReportWithoutInsurance, )
}

SVKAPIRouter SVKAPIRouter::GetCSRFToken() { return SVKAPIRouter(Case::GetCSRFToken); }
SVKAPIRouter SVKAPIRouter::FetchCustomer() { return SVKAPIRouter(Case::FetchCustomer); }
SVKAPIRouter SVKAPIRouter::FetchInsurances() { return SVKAPIRouter(Case::FetchInsurances); }
SVKAPIRouter SVKAPIRouter::FetchClaims() { return SVKAPIRouter(Case::FetchClaims); }
SVKAPIRouter SVKAPIRouter::FetchDynamicText() { return SVKAPIRouter(Case::FetchDynamicText); }

#undef CK_ROUTE

HTTPMethod SVKAPIRouter::method() const
{
    switch (m_case) {
    case Case::CreateIncident:
    case Case::CreateIncidentWithoutProcessguide:
    case Case::ArchiveIncident:
    case Case::CreateOCCDamagedCar:
    case Case::CreateOCCDamagedCarWithoutInsurance:
    case Case::CreateOCCDamageReport:
    case Case::CreateOCCDamageReportWithoutInsurance:
        return HTTPMethod::POST;
    // Every Case not listed above is a GET, so a new route that writes must be added to the list
    // or it would be sent as a read.
    default:
        return HTTPMethod::GET;
    }
}

QString SVKAPIRouter::path() const
{
    const QString ipWeb = rawValue(SubSystem::IPWeb);
    // Encoded up front for all routes; a route without one of these numbers encodes an empty
    // string and leaves the result unused.
    const QString ins = pathSegment(m_insuranceNumber);
    const QString risc = pathSegment(m_riscNumber);
    const QString running = pathSegment(m_runningNumber);
    switch (m_case) {
    // Insurance number 12 and risc number 3 give "ip-web/forsikringer/12/risikoer/3".
    case Case::FetchRisc:
        return ipWeb + "forsikringer/" + ins + "/risikoer/" + risc;
    // The date is formatted first and then encoded, so that a reserved character in its text
    // cannot split the segment.
    case Case::FetchIncidentPicker:
        return ipWeb + "skader/" + ins + "/" + risc + "/prosessguide/"
            + pathSegment(DateFormatter::serverDateFormatter().string(m_incidentDate));
    // Reading the guide and creating an incident from it share one path and differ in method().
    case Case::FetchProcessguide:
    case Case::CreateIncident:
        return ipWeb + "skader/" + ins + "/" + risc + "/prosessguide/" + pathSegment(m_productCode) + "/"
            + pathSegment(m_processguideId);
    case Case::CreateIncidentWithoutProcessguide:
        return ipWeb + "skader/" + ins + "/" + risc + "/" + pathSegment(m_productCode);
    case Case::ArchiveIncident:
        return ipWeb + "skader/skademelding/arkiv/" + ins + "/" + running;
    case Case::CreateOCCDamagedCar:
        // The query is appended as literal text: put through pathSegment(), its question mark
        // would be encoded and become part of the path.
        return ipWeb + "skader/one-click-claim/" + ins + "/" + running + "/damaged-car?processImage=false";
    case Case::CreateOCCDamagedCarWithoutInsurance:
        return ipWeb + "skader/one-click-claim/damaged-car";
    case Case::CreateOCCDamageReport:
        return ipWeb + "skader/one-click-claim/" + ins + "/" + running + "/claim-form";
    case Case::CreateOCCDamageReportWithoutInsurance:
        return ipWeb + "skader/one-click-claim/claim-form";
    case Case::GetCSRFToken:
        return ipWeb + "kunde/csrf-token";
    // Both fetches read the same path; only routeCase() tells them apart.
    case Case::FetchCustomer:
    case Case::FetchDynamicText:
        return ipWeb + "kunde";
    case Case::FetchInsurances:
        return ipWeb + "forsikringer";
    case Case::FetchClaims:
        return ipWeb + "skader";
    }
    // Each Case returns above. As the switch has no default label, compilers that check enum
    // switches can warn about a new Case without a path; at run time it would yield an empty
    // string.
    return {};
}

QJsonObject SVKAPIRouter::parameters() const { return m_parameters; }

HTTPHeaders SVKAPIRouter::headers() const
{
    // The token request alone has its own set: the delegate's authentication headers with an XML
    // content type, in place of jsonHeaders().
    if (m_case != Case::GetCSRFToken)
        return jsonHeaders();
    HTTPHeaders headers = delegateAuthenticationHeaders();
    headers.insert(FrameworkConfig::Headers::CONTENT_TYPE_KEY(), FrameworkConfig::Headers::APPLICATION_XML_VALUE());
    return headers;
}

} // namespace ck
