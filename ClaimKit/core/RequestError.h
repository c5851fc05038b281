#pragma once

#include "ClaimKit/core/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace ck {

// Why an HTTP answer is not a success.
class HTTPResponseError {
public:
    enum class Kind { InvalidResponse, BadRequest, Unauthorized, NotFound, ClientError, ServerError, UnspecifiedError };

    static HTTPResponseError invalidResponse() { return HTTPResponseError(Kind::InvalidResponse, 0); }
    static HTTPResponseError fromStatusCode(int statusCode);

    Kind kind() const { return m_kind; }
    // The status code for ClientError, ServerError and UnspecifiedError.
    int statusCode() const { return m_statusCode; }
    QString description() const;

    friend bool operator==(const HTTPResponseError &a, const HTTPResponseError &b);

private:
    HTTPResponseError(Kind kind, int statusCode) : m_kind(kind), m_statusCode(statusCode) {}
    Kind m_kind;
    int m_statusCode;
};

// Why a data task ended without an answer.
class URLErrorDomainError {
public:
    enum class Kind { RequestTimeout, NetworkError, UnspecifiedULRDomainError };

    static URLErrorDomainError fromError(const PlatformError &error);

    Kind kind() const { return m_kind; }
    // The platform error, kept for NetworkError and UnspecifiedULRDomainError.
    const std::optional<PlatformError> &error() const { return m_error; }
    QString description() const;

    friend bool operator==(const URLErrorDomainError &a, const URLErrorDomainError &b);

private:
    URLErrorDomainError(Kind kind, std::optional<PlatformError> error) : m_kind(kind), m_error(std::move(error)) {}
    Kind m_kind;
    std::optional<PlatformError> m_error;
};

// A failed back-end request.
class RequestError {
public:
    enum class Kind {
        Serialization,
        HTTPResponse,
        DataTaskError,
        BadData,
        ModelJSONParsingError,
        InvalidRequest,
        TokenParseError,
        SessionEnded,
    };

    static RequestError serialization(PlatformError error);
    static RequestError httpResponse(HTTPResponseError error);
    static RequestError dataTaskError(URLErrorDomainError error);
    // `data` absent: the answer had no body at all.
    static RequestError badData(std::optional<QByteArray> data);
    static RequestError modelJSONParsingError(QString text);
    static RequestError invalidRequest();
    static RequestError tokenParseError();
    // The answer was asked under a session of the host that is no longer the present one: it is
    // neither kept nor shown. Not retried.
    static RequestError sessionEnded();

    Kind kind() const { return m_kind; }
    bool isDataTaskError() const { return m_kind == Kind::DataTaskError; }

    // Payload accessors; each is set only for its own case.
    const std::optional<PlatformError> &serializationError() const { return m_platformError; }
    const std::optional<HTTPResponseError> &httpResponseError() const { return m_httpError; }
    const std::optional<URLErrorDomainError> &urlError() const { return m_urlError; }
    const std::optional<QByteArray> &badData() const { return m_data; }
    const QString &parsingText() const { return m_text; }

    QString description() const;

    friend bool operator==(const RequestError &a, const RequestError &b);

private:
    explicit RequestError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::optional<PlatformError> m_platformError;
    std::optional<HTTPResponseError> m_httpError;
    std::optional<URLErrorDomainError> m_urlError;
    std::optional<QByteArray> m_data;
    QString m_text;
};

} // namespace ck
