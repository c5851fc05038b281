/*
 * Sorts raw HTTP status codes and platform error codes into a small set of failure kinds, and
 * gives each failure a text and an equality. A status code or platform error is first classified
 * into an inner error, which a RequestError factory then wraps. RequestError::description() puts
 * its own prefix before the inner text, so a wrapped 404 reads "Response Validation failed with
 * error: 404 - Not Found". Equality works the same way, comparing the kind first and then only the
 * payload that belongs to it.
 */
#include "ClaimKit/core/RequestError.h"

#include <platform/net/NetError.h>

namespace {
// Transport failures the platform has no name for.
constexpr long kDNSLookupFailed = -1006;
constexpr long kCallIsActive = -1019;
constexpr long kCannotLoadFromNetwork = -2000;

// Being constexpr, the result can stand as a case label, and it has the type of
// PlatformError::code, which the switch in fromError() tests.
constexpr long code(platform::UrlErrorCode value)
{
    return long(value);
}
} // namespace

namespace ck {

// The single codes must be tested before the 400 to 499 range, which would otherwise take them:
// 404 gives NotFound, while 403 gives ClientError with 403 kept. Success is not recognised here,
// so 200 would become UnspecifiedError; the caller decides beforehand that the status is a
// failure.
HTTPResponseError HTTPResponseError::fromStatusCode(int statusCode)
{
    if (statusCode == 0)
        return HTTPResponseError(Kind::InvalidResponse, 0);
    if (statusCode == 400)
        return HTTPResponseError(Kind::BadRequest, statusCode);
    if (statusCode == 401)
        return HTTPResponseError(Kind::Unauthorized, statusCode);
    if (statusCode == 404)
        return HTTPResponseError(Kind::NotFound, statusCode);
    if (statusCode >= 400 && statusCode <= 499)
        return HTTPResponseError(Kind::ClientError, statusCode);
    if (statusCode >= 500 && statusCode <= 599)
        return HTTPResponseError(Kind::ServerError, statusCode);
    return HTTPResponseError(Kind::UnspecifiedError, statusCode);
}

QString HTTPResponseError::description() const
{
    switch (m_kind) {
    case Kind::InvalidResponse: return QStringLiteral("The URLResponse was invalid");
    case Kind::BadRequest: return QStringLiteral("400 - Bad Request");
    case Kind::Unauthorized: return QStringLiteral("401 - Unauthorized");
    case Kind::NotFound: return QStringLiteral("404 - Not Found");
    case Kind::ClientError: return QString::number(m_statusCode) + QStringLiteral(" - Client Error");
    case Kind::ServerError: return QString::number(m_statusCode) + QStringLiteral(" - Server Error");
    case Kind::UnspecifiedError:
        return QStringLiteral("Unspecified HTTP Status Code: ") + QString::number(m_statusCode);
    }
    return {};
}

// Only these three kinds span several codes, so 403 and 409 differ although both are ClientError.
// For the other kinds the kind already fixes the code. A new kind that covers a range needs its
// own case, or its codes would compare equal.
bool operator==(const HTTPResponseError &a, const HTTPResponseError &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case HTTPResponseError::Kind::ClientError:
    case HTTPResponseError::Kind::ServerError:
    case HTTPResponseError::Kind::UnspecifiedError:
        return a.m_statusCode == b.m_statusCode;
    default:
        return true;
    }
}

// Only the code is examined; the domain is not checked. A timeout drops the platform error, so two
// timeouts are equal whatever their texts, while the other kinds keep it and also compare its
// domain, code and text.
URLErrorDomainError URLErrorDomainError::fromError(const PlatformError &error)
{
    switch (error.code) {
    case code(platform::UrlErrorCode::TimedOut):
        return URLErrorDomainError(Kind::RequestTimeout, std::nullopt);
    case code(platform::UrlErrorCode::CannotFindHost):
    case code(platform::UrlErrorCode::CannotConnectToHost):
    case code(platform::UrlErrorCode::NetworkConnectionLost):
    case kDNSLookupFailed:
    case code(platform::UrlErrorCode::NotConnectedToInternet):
    case kCallIsActive:
    case kCannotLoadFromNetwork:
        return URLErrorDomainError(Kind::NetworkError, error);
    default:
        return URLErrorDomainError(Kind::UnspecifiedULRDomainError, error);
    }
}

QString URLErrorDomainError::description() const
{
    // A timeout carries no platform error, so the optional must be tested before its text is read.
    const QString text = m_error ? m_error->localizedDescription : QString();
    switch (m_kind) {
    case Kind::RequestTimeout: return QStringLiteral("The Request timed out");
    case Kind::NetworkError: return QStringLiteral("Network Error: ") + text;
    case Kind::UnspecifiedULRDomainError: return QStringLiteral("Unspecified URLError: ") + text;
    }
    return {};
}

bool operator==(const URLErrorDomainError &a, const URLErrorDomainError &b)
{
    return a.m_kind == b.m_kind && a.m_error == b.m_error;
}

// The constructor is private and each factory fills the payload of its kind in the same step.
// description() relies on this pairing when it dereferences the optionals without a test, so a new
// factory must set its payload too.
RequestError RequestError::serialization(PlatformError error)
{
    RequestError e(Kind::Serialization);
    e.m_platformError = std::move(error);
    return e;
}

RequestError RequestError::httpResponse(HTTPResponseError error)
{
    RequestError e(Kind::HTTPResponse);
    e.m_httpError = std::move(error);
    return e;
}

RequestError RequestError::dataTaskError(URLErrorDomainError error)
{
    RequestError e(Kind::DataTaskError);
    e.m_urlError = std::move(error);
    return e;
}

RequestError RequestError::badData(std::optional<QByteArray> data)
{
    RequestError e(Kind::BadData);
    e.m_data = std::move(data);
    return e;
}

RequestError RequestError::modelJSONParsingError(QString text)
{
    RequestError e(Kind::ModelJSONParsingError);
    e.m_text = std::move(text);
    return e;
}

RequestError RequestError::invalidRequest() { return RequestError(Kind::InvalidRequest); }
RequestError RequestError::tokenParseError() { return RequestError(Kind::TokenParseError); }
RequestError RequestError::sessionEnded() { return RequestError(Kind::SessionEnded); }

QString RequestError::description() const
{
    switch (m_kind) {
    case Kind::InvalidRequest:
        return QStringLiteral("Invalid request. URLRequest could not be constructed");
    case Kind::Serialization:
        return QStringLiteral("Serialization failed with error: ") + m_platformError->localizedDescription;
    case Kind::HTTPResponse:
        return QStringLiteral("Response Validation failed with error: ") + m_httpError->description();
    case Kind::DataTaskError:
        return QStringLiteral("DataTaskWithRequest failed with error: ") + m_urlError->description();
    case Kind::BadData:
        // Absent and empty data are told apart here and in operator==, where an absent body does
        // not equal an empty one.
        if (!m_data)
            return QStringLiteral("Bad Data: Data was nil");
        if (m_data->isEmpty())
            return QStringLiteral("Bad Data: Data had length less than 1 (0)");
        return QStringLiteral("Bad Data: ");
    case Kind::ModelJSONParsingError:
        return QStringLiteral("Failed to parse model from json. ") + m_text;
    case Kind::TokenParseError:
        return QStringLiteral("Failed to parse token");
    case Kind::SessionEnded:
        return QStringLiteral("The answer belongs to a session that has ended");
    }
    return {};
}

bool operator==(const RequestError &a, const RequestError &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case RequestError::Kind::Serialization: return a.m_platformError == b.m_platformError;
    case RequestError::Kind::HTTPResponse: return a.m_httpError == b.m_httpError;
    case RequestError::Kind::DataTaskError: return a.m_urlError == b.m_urlError;
    case RequestError::Kind::BadData: return a.m_data == b.m_data;
    case RequestError::Kind::ModelJSONParsingError: return a.m_text == b.m_text;
    // The remaining kinds have no payload, so equal kinds are enough. A new kind with a payload
    // needs a case above, or two different failures would count as equal.
    default: return true;
    }
}

} // namespace ck
