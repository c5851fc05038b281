/*
 * Describes back-end requests as values that yield an HTTP method, path, query and body. In the
 * car and travel routers a factory sets the case and the fields that case needs, and method() and
 * path() later switch on the case to read them back, so a factory and its branches must change
 * together. Texts from callers pass through pathSegment before they enter a path. The subsystem
 * prefixes end in a slash, so the next part is appended directly.
 */
#include "ClaimKit/core/ChatRouters.h"

#include "ClaimKit/core/FrameworkConfig.h"

#include <charconv>

namespace ck {

QString CIChatNetworkRouter::rawValue(SubSystem subSystem)
{
    // Any value other than IPWeb takes the PSV prefix, so a further enumerator would need its own
    // branch.
    return subSystem == SubSystem::IPWeb ? QStringLiteral("ip-web/") : QStringLiteral("ip-web/skader/psv/");
}

std::optional<CIChatNetworkRouter::SubSystem> CIChatNetworkRouter::subSystemFromRawValue(const QString &raw)
{
    // The candidates are listed by hand: a further subsystem has to be added here as well as in
    // rawValue.
    return caseWithRawValue(raw, {SubSystem::IPWeb, SubSystem::PSV}, &CIChatNetworkRouter::rawValue);
}

CIChatNetworkRouter CIChatNetworkRouter::FetchGlassWorkshopsUsingZipCode(QString zipCode)
{
    CIChatNetworkRouter route(Case::FetchGlassWorkshopsUsingZipCode);
    route.m_first = std::move(zipCode);
    return route;
}

CIChatNetworkRouter CIChatNetworkRouter::FetchGlassWorkshopsUsingGeolocation(QString latitude, QString longitude)
{
    // The coordinates arrive as finished text and are not reformatted, unlike in the travel
    // router's SearchProviders, so the caller decides how they are written.
    CIChatNetworkRouter route(Case::FetchGlassWorkshopsUsingGeolocation);
    route.m_first = std::move(latitude);
    route.m_second = std::move(longitude);
    return route;
}

CIChatNetworkRouter CIChatNetworkRouter::CreatePSVCase(QString insuranceNumber, QString runningNumber, QJsonObject payload)
{
    CIChatNetworkRouter route(Case::CreatePSVCase);
    route.m_first = std::move(insuranceNumber);
    route.m_second = std::move(runningNumber);
    route.m_payload = std::move(payload);
    return route;
}

CIChatNetworkRouter CIChatNetworkRouter::ConfirmPSVWorkshop(QString insuranceNumber, QString runningNumber,
                                                            QString caseId, QJsonObject payload)
{
    // The only car route with a third identifier; path() puts the case id between the running
    // number and "/verksted".
    CIChatNetworkRouter route(Case::ConfirmPSVWorkshop);
    route.m_first = std::move(insuranceNumber);
    route.m_second = std::move(runningNumber);
    route.m_caseId = std::move(caseId);
    route.m_payload = std::move(payload);
    return route;
}

CIChatNetworkRouter CIChatNetworkRouter::OrderRoadsideAssistance(QString insuranceNumber, QString runningNumber,
                                                                 QJsonObject payload)
{
    CIChatNetworkRouter route(Case::OrderRoadsideAssistance);
    route.m_first = std::move(insuranceNumber);
    route.m_second = std::move(runningNumber);
    route.m_payload = std::move(payload);
    return route;
}

HTTPMethod CIChatNetworkRouter::method() const
{
    switch (m_case) {
    case Case::FetchGlassWorkshopsUsingZipCode:
    case Case::FetchGlassWorkshopsUsingGeolocation:
        return HTTPMethod::GET;
    // A case not listed above is sent as POST, so a further read-only route must be added to the
    // GET labels.
    default:
        return HTTPMethod::POST;
    }
}

QString CIChatNetworkRouter::path() const
{
    // Shared by four of the five cases; roadside assistance starts from the shorter IPWeb prefix
    // instead.
    const QString psv = rawValue(SubSystem::PSV);
    switch (m_case) {
    case Case::FetchGlassWorkshopsUsingZipCode:
        return psv + QStringLiteral("glasskade/") + pathSegment(m_first);
    case Case::FetchGlassWorkshopsUsingGeolocation:
        // The number of segments after "glasskade/" tells the two searches apart: one for a zip
        // code, two for latitude and longitude, in that order.
        return psv + QStringLiteral("glasskade/") + pathSegment(m_first) + u'/' + pathSegment(m_second);
    case Case::CreatePSVCase:
        return psv + pathSegment(m_first) + u'/' + pathSegment(m_second) + QStringLiteral("/mv");
    case Case::ConfirmPSVWorkshop:
        return psv + pathSegment(m_first) + u'/' + pathSegment(m_second) + u'/' + pathSegment(m_caseId)
            + QStringLiteral("/verksted");
    case Case::OrderRoadsideAssistance:
        return rawValue(SubSystem::IPWeb) + QStringLiteral("skader/veihjelp/") + pathSegment(m_first) + u'/'
            + pathSegment(m_second);
    }
    // Reached only when m_case holds a value without a label above. Having no default lets the
    // compiler warn when an enumerator is not handled.
    return {};
}

QueryParameters CIChatNetworkRouter::queryParameters() const
{
    if (m_case == Case::CreatePSVCase)
        return {{QStringLiteral("handleWorkshops"), QStringLiteral("true")}};
    return {};
}

QString coordinateText(double value)
{
    // to_chars is %g of the C locale whatever the process's locale: the application object takes
    // the C number locale from the environment, where a Norwegian one writes a decimal comma.
    char buffer[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3". The longest result, with
    // sign, point and a three-digit exponent, is under 30 characters, so the buffer cannot run out
    // and the error code is not read.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    // to_chars writes no terminating zero, so the length must come from the end pointer.
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 1e20 is written "1e+20" and stays so because of its "e". The "n" test covers "nan" and
    // "inf", which a ".0" would garble.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += QStringLiteral(".0");
    return text;
}

QString TIChatNetworkRouter::rawValue(SubSystem subSystem)
{
    switch (subSystem) {
    case SubSystem::SOS: return QStringLiteral("ip-web/skader/sos/");
    case SubSystem::ClaimCalculator: return QStringLiteral("ip-web/skader/erstatningskalkulator/");
    case SubSystem::ClaimDetails: return QStringLiteral("ip-web/skader/");
    }
    return {};
}

std::optional<TIChatNetworkRouter::SubSystem> TIChatNetworkRouter::subSystemFromRawValue(const QString &raw)
{
    // As in the car router, this list must follow the enum by hand.
    return caseWithRawValue(raw, {SubSystem::SOS, SubSystem::ClaimCalculator, SubSystem::ClaimDetails},
                            &TIChatNetworkRouter::rawValue);
}

TIChatNetworkRouter TIChatNetworkRouter::SearchProviders(qint64 type, double latitude, double longitude)
{
    // The coordinates are kept as numbers and become text in pathWithLastSegment, through
    // coordinateText.
    TIChatNetworkRouter route(Case::SearchProviders);
    route.m_type = type;
    route.m_latitude = latitude;
    route.m_longitude = longitude;
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::ClaimCalculator(QString insuranceNumber, QString riscNumber, QString runningNumber)
{
    TIChatNetworkRouter route(Case::ClaimCalculator);
    route.m_insuranceNumber = std::move(insuranceNumber);
    route.m_riscNumber = std::move(riscNumber);
    route.m_runningNumber = std::move(runningNumber);
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::ClaimCalculatorCalculation(QString insuranceNumber, QString riscNumber,
                                                                    QString runningNumber, QJsonObject payload)
{
    // Borrows the ClaimCalculator factory for the three identifiers and then replaces the case.
    // Without that replacement the request would be a GET to the plain calculator path.
    TIChatNetworkRouter route = ClaimCalculator(std::move(insuranceNumber), std::move(riscNumber), std::move(runningNumber));
    route.m_case = Case::ClaimCalculatorCalculation;
    route.m_payload = std::move(payload);
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::SaveCalculator(QString insuranceNumber, QString riscNumber,
                                                        QString runningNumber, QJsonObject payload)
{
    TIChatNetworkRouter route = ClaimCalculator(std::move(insuranceNumber), std::move(riscNumber), std::move(runningNumber));
    // The path stays that of ClaimCalculator, since both cases share a branch; the new case turns
    // the GET into a POST.
    route.m_case = Case::SaveCalculator;
    route.m_payload = std::move(payload);
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::SendSMS(QString insuranceNumber, QString riscNumber, QString phoneNumber,
                                                 QJsonObject payload)
{
    TIChatNetworkRouter route(Case::SendSMS);
    route.m_insuranceNumber = std::move(insuranceNumber);
    route.m_riscNumber = std::move(riscNumber);
    // Only this factory sets the phone number. On the other routes path() passes on an empty one,
    // which their branches ignore.
    route.m_phoneNumber = std::move(phoneNumber);
    route.m_payload = std::move(payload);
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::FetchClaimDetails(QString insuranceNumber, QString runningNumber)
{
    TIChatNetworkRouter route(Case::FetchClaimDetails);
    route.m_insuranceNumber = std::move(insuranceNumber);
    route.m_runningNumber = std::move(runningNumber);
    return route;
}

TIChatNetworkRouter TIChatNetworkRouter::FetchProviderTypes() { return TIChatNetworkRouter(Case::FetchProviderTypes); }

HTTPMethod TIChatNetworkRouter::method() const
{
    switch (m_case) {
    case Case::ClaimCalculatorCalculation:
    case Case::SaveCalculator:
    case Case::SendSMS:
        return HTTPMethod::POST;
    // The default is the reverse of the car router's: a case not listed above is sent as GET, so a
    // further route that submits a payload must join the POST labels.
    default:
        return HTTPMethod::GET;
    }
}

// Builds the path for both path() and pathForLogs(), so the two differ only in `last`, which the
// SMS branch alone reads. It is appended as given, so the caller must encode it first: path() runs
// the phone number through pathSegment, and the log form passes a plain word.
QString TIChatNetworkRouter::pathWithLastSegment(const QString &last) const
{
    // Prepared for every case at once; a route that lacks one of these identifiers simply does not
    // use the result.
    const QString ins = pathSegment(m_insuranceNumber);
    const QString risc = pathSegment(m_riscNumber);
    const QString running = pathSegment(m_runningNumber);
    const QString calculator = rawValue(SubSystem::ClaimCalculator);
    switch (m_case) {
    case Case::SearchProviders:
        // Type 3 at latitude 60 and longitude 10.75 gives the parts 3, 60.0 and 10.75 after
        // "search/".
        return rawValue(SubSystem::SOS) + QStringLiteral("search/") + QString::number(m_type) + u'/'
            + pathSegment(coordinateText(m_latitude)) + u'/' + pathSegment(coordinateText(m_longitude));
    case Case::ClaimCalculator:
    case Case::SaveCalculator:
        return calculator + QStringLiteral("re/") + ins + u'/' + risc + u'/' + running;
    case Case::ClaimCalculatorCalculation:
        return calculator + QStringLiteral("calculation/re/") + ins + u'/' + risc + u'/' + running;
    case Case::SendSMS:
        return rawValue(SubSystem::SOS) + ins + u'/' + risc + QStringLiteral("/bekreft/") + last;
    case Case::FetchClaimDetails:
        return rawValue(SubSystem::ClaimDetails) + ins + u'/' + running;
    case Case::FetchProviderTypes:
        return rawValue(SubSystem::SOS) + QStringLiteral("providerTypes");
    }
    return {};
}

QString TIChatNetworkRouter::path() const { return pathWithLastSegment(pathSegment(m_phoneNumber)); }

std::optional<QString> TIChatNetworkRouter::pathForLogs() const
{
    // nullopt means that the route has no separate form for logs.
    if (m_case != Case::SendSMS)
        return std::nullopt;
    return pathWithLastSegment(QStringLiteral("redacted"));
}

// The parameter is unnamed because the enum has a single value. path() adds "create" to this
// prefix, giving "ws/rest/Case/create".
QString FalckAPIRouter::rawValue(SubSystem) { return QStringLiteral("ws/rest/Case/"); }

std::optional<FalckAPIRouter::SubSystem> FalckAPIRouter::subSystemFromRawValue(const QString &raw)
{
    return caseWithRawValue(raw, {SubSystem::Case}, &FalckAPIRouter::rawValue);
}

FalckAPIRouter FalckAPIRouter::CreateCase(QJsonObject caseBody) { return FalckAPIRouter(std::move(caseBody)); }

std::optional<QUrl> FalckAPIRouter::baseURL() const { return FrameworkConfig::FalckIntegration::networkingBaseURL(); }

HTTPHeaders FalckAPIRouter::headers() const
{
    return {{FrameworkConfig::Headers::ACCEPT_KEY(), FrameworkConfig::Headers::APPLICATION_JSON_VALUE()}};
}

} // namespace ck
