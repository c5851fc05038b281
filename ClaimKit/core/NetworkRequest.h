#pragma once

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/HTTPMethod.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/RequestError.h"
#include "ClaimKit/core/Result.h"
#include "ClaimKit/core/URLRequest.h"
#include "ClaimKit/core/URLSession.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace ck {

using QueryParameters = QList<QPair<QString, QString>>;

// A body sent as it stands, in place of the encoded parameters: a multipart form, a URL-encoded form.
struct RequestBody {
    QByteArray data;
    QString contentType;
};

// A back-end request built from a route: it builds its URL request, runs a data task on its
// session and validates the answer into the body or a RequestError.
class NetworkRequest {
public:
    using Completion = std::function<void(const Result<QByteArray, RequestError> &)>;

    HTTPMethod method = HTTPMethod::GET;
    std::optional<QUrl> baseURL;
    // Relative path, its segments already percent-encoded by the route.
    QString path;
    HTTPHeaders headers;
    // Set when `headers` are the host's authentication headers: the host's session they were taken
    // under (read before them). The answer is handed over only while that session is the present one.
    std::optional<SessionMark> sessionMark;
    QJsonObject parameters;
    QueryParameters queryParameters;
    ParameterEncoding parameterEncoding = ParameterEncoding::JSON;
    std::shared_ptr<URLSession> underlyingSession;
    // The path as log lines show it when the route's path holds personal data; none: `path`.
    std::optional<QString> pathForLogs;
    // Set: sent as the body with its Content-Type, and `parameters` are not encoded.
    std::optional<RequestBody> body;

    // The statuses that count as success: 200 to 299, or any status outside 400 to 599 (the
    // one-click-claim uploads, whose routes may answer 204 or a redirect).
    enum class AcceptedStatus { Successful, NoClientOrServerError };
    AcceptedStatus acceptedStatus = AcceptedStatus::Successful;
    // The framework's session it runs on: the one for JSON answers, or the one for uploads, whose
    // answers come after a body of megabytes and so have longer limits.
    enum class Transfer { Json, Upload };
    Transfer transfer = Transfer::Json;

    Result<URLRequest, RequestError> urlRequest() const;
    // Starts the data task; the completion runs once, on the session's queue, or at once on the
    // calling thread when the URL request cannot be built. No session: no task, no completion.
    std::shared_ptr<DataTask> execute(Completion completion) const;
    // The same for a caller that only waits for the outcome on its own thread: the completion runs
    // inside the task's wait(), on the waiting thread, or at once when the URL request cannot be built.
    std::shared_ptr<WaitingDataTask> executeWaiting(Completion completion) const;
    Result<bool, RequestError> validate(const std::optional<HTTPURLResponse> &response,
                                        const std::optional<PlatformError> &error) const;
    // "GET https://host/ip-web/kunde", or "GET - NIL URL" without a base URL.
    QString description() const;

    // The request log lines; they show the method and URL, never headers or parameter values.
    void logRequest() const;
    void logFailedRequestWithError(const QString &error) const;
    void logFailedResponse(const std::optional<HTTPURLResponse> &response) const;
    void logSuccessfullRequestWithResponse(const HTTPURLResponse &response) const;

private:
    QString descriptionForLogs() const;
    // The URL request, logged; none when it cannot be built, after the completion has had the error.
    std::optional<URLRequest> startingRequest(const Completion &completion) const;
    // The data task's completion: the answer validated into the body or a RequestError.
    URLSession::DataTaskCompletion validating(Completion completion) const;
};

// The base URL with `path` appended: one "/" between them; characters that cannot stand in a path,
// and "?" and ";", are percent-encoded, so nothing in `path` starts a query. None when the result
// would hold a "." or ".." segment.
std::optional<QUrl> appendingPath(const QUrl &base, const QString &path);

// One path segment from a value of the customer or the back end: everything but unreserved
// characters is percent-encoded, so "/" cannot add segments. A value "." or ".." makes the request
// unbuildable (see appendingPath).
QString pathSegment(const QString &value);

// The case of `cases` whose raw value is exactly `raw`, or none.
template <typename Enum, typename RawValue>
std::optional<Enum> caseWithRawValue(const QString &raw, std::initializer_list<Enum> cases, RawValue rawValue)
{
    for (Enum value : cases) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// A route of the back end or the roadside partner.
class Router {
public:
    virtual ~Router() = default;
    virtual HTTPMethod method() const = 0;
    virtual std::optional<QUrl> baseURL() const = 0;
    virtual QString path() const = 0;
    virtual QJsonObject parameters() const = 0;
    virtual ParameterEncoding parameterEncoding() const { return ParameterEncoding::JSON; }
    virtual HTTPHeaders headers() const = 0;
    virtual QueryParameters queryParameters() const { return {}; }
    // The path for log lines when it holds personal data.
    virtual std::optional<QString> pathForLogs() const { return std::nullopt; }
    // Whether headers() are the host's authentication headers, so that the request carries the host's
    // session (NetworkRequest::sessionMark).
    virtual bool sendsHostSession() const { return false; }

    NetworkRequest request() const;
    Result<URLRequest, RequestError> urlRequest() const { return request().urlRequest(); }
};

// The delegate's headers with "Accept: application/json" set (the routers' common header set).
HTTPHeaders jsonHeaders();

// A route of the insurer's back end: the host's base URL and its headers with "Accept: application/json".
class BackEndRouter : public Router {
public:
    std::optional<QUrl> baseURL() const override { return delegateBaseURL(); }
    HTTPHeaders headers() const override { return jsonHeaders(); }
    bool sendsHostSession() const override { return true; }
};

} // namespace ck
