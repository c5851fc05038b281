/*
 * Builds URL requests from a route's parts, sends them through a session and checks the outcome.
 * Router::request() collects the parts, urlRequest() turns them into a URL, headers and body, and
 * execute or executeWaiting starts the task. When the answer arrives, the completion made by
 * validating() checks the error, then the status, then the body, and passes on either the bytes or
 * a RequestError. Each stage logs under the request's description, in which a route can replace
 * the path.
 */
#include "ClaimKit/core/NetworkRequest.h"

#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Logger.h"

#include <cctype>
#include <string_view>

namespace ck {

namespace {
constexpr char kLogFile[] = "Networking/Request+Logging";
}

// Joins with one slash if the base has none at its end: a base ending in "/api" and the path "a
// b?c" give "/api/a%20b%3Fc". A slash at the start of `path` is kept and would make a double one.
// Gives nullopt for an empty or invalid base or result.
std::optional<QUrl> appendingPath(const QUrl &base, const QString &path)
{
    if (!base.isValid() || base.isEmpty())
        return std::nullopt;
    // Characters outside the path set, plus "?", ";" and "#", are escaped; "%" stays so that
    // segments the routes encoded are sent as they are.
    // A constant, not a static object: a request's completion may build its description while the
    // exit handlers destroy the statics.
    constexpr std::string_view kept = "/%!$&'()*+,=:@-._~";
    QByteArray encodedPath;
    // Works on UTF-8 bytes, so a character outside ASCII becomes several escapes: "ø" is sent as
    // "%C3%B8".
    for (const char byte : path.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        // isalnum depends on the locale and may accept bytes above 0x7F; the second test limits it
        // to ASCII.
        if (std::isalnum(c) && c < 0x80)
            encodedPath += char(c);
        else if (kept.find(char(c)) != std::string_view::npos)
            encodedPath += char(c);
        else
            encodedPath += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    // The base's own query and fragment are dropped; otherwise the path would be appended behind
    // them.
    QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!text.endsWith('/'))
        text += '/';
    text += encodedPath;
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // A "." or ".." segment would be resolved away on the wire and reach another resource. No route
    // has one, so it can only come from a value: such a request is not built.
    for (const QString &segment : url.path(QUrl::FullyEncoded).split(u'/')) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
    }
    return url;
}

// For a value that is to fill exactly one segment: "a/b" becomes "a%2Fb" instead of two segments.
// It must be applied before the path is put together; appendingPath leaves "%" alone, so the
// escape is not encoded a second time.
QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

Result<URLRequest, RequestError> NetworkRequest::urlRequest() const
{
    if (!baseURL)
        return Result<URLRequest, RequestError>::failure(RequestError::invalidRequest());
    auto url = appendingPath(*baseURL, path);
    if (!url)
        return Result<URLRequest, RequestError>::failure(RequestError::invalidRequest());
    if (!queryParameters.isEmpty()) {
        QByteArray query;
        // Name and value are encoded separately before being joined, so a "&" or "=" inside them
        // cannot split the query: the value "a&b" is sent as "a%26b".
        for (const auto &[name, value] : queryParameters) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url->setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    URLRequest request;
    request.url = *url;
    request.httpMethod = rawValue(method);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setValue(it.value(), it.key());
    // A ready-made body takes precedence: its bytes and content type are used and `parameters` is
    // not written into the request. Its content type is set after the route's headers.
    if (body) {
        request.setValue(body->contentType, FrameworkConfig::Headers::CONTENT_TYPE_KEY());
        request.httpBody = body->data;
        return Result<URLRequest, RequestError>::success(std::move(request));
    }
    auto encoded = encoder(parameterEncoding)->encode(std::move(request), parameters);
    if (!encoded.isSuccess())
        return Result<URLRequest, RequestError>::failure(RequestError::serialization(*encoded.error()));
    return Result<URLRequest, RequestError>::success(*encoded.value());
}

// On failure the completion is called here, before the function returns, so a caller that gets
// nullopt must not call it again.
std::optional<URLRequest> NetworkRequest::startingRequest(const Completion &completion) const
{
    const auto built = urlRequest();
    if (!built.isSuccess()) {
        logFailedRequestWithError(built.error()->description());
        completion(Result<QByteArray, RequestError>::failure(*built.error()));
        return std::nullopt;
    }
    logRequest();
    return *built.value();
}

URLSession::DataTaskCompletion NetworkRequest::validating(Completion completion) const
{
    // The closure needs a copy because this request may be gone when the answer arrives. The copy
    // gives up its session pointer, so that a completion held by the session does not in turn keep
    // that session alive.
    NetworkRequest copy = *this;
    copy.underlyingSession.reset();
    return [copy, completion](std::optional<QByteArray> data, std::optional<HTTPURLResponse> response,
                              std::optional<PlatformError> error) {
        const auto valid = copy.validate(response, error);
        if (!valid.isSuccess()) {
            completion(Result<QByteArray, RequestError>::failure(*valid.error()));
            return;
        }
        // An accepted status without a data object is still a failure; an empty but present byte
        // array is passed on as success.
        if (!data) {
            completion(Result<QByteArray, RequestError>::failure(RequestError::badData(std::nullopt)));
            return;
        }
        // Dereferencing is allowed here because validate() has already failed for a missing
        // response.
        copy.logSuccessfullRequestWithResponse(*response);
        completion(Result<QByteArray, RequestError>::success(*data));
    };
}

std::shared_ptr<DataTask> NetworkRequest::execute(Completion completion) const
{
    const auto request = startingRequest(completion);
    if (!request || !underlyingSession)
        return nullptr;
    return underlyingSession->dataTask(*request, validating(std::move(completion)));
}

std::shared_ptr<WaitingDataTask> NetworkRequest::executeWaiting(Completion completion) const
{
    const auto request = startingRequest(completion);
    if (!request || !underlyingSession)
        return nullptr;
    return underlyingSession->waitingDataTask(*request, validating(std::move(completion)));
}

Result<bool, RequestError> NetworkRequest::validate(const std::optional<HTTPURLResponse> &response,
                                                    const std::optional<PlatformError> &error) const
{
    // The transport error is checked first, so it wins even when a response came with it.
    if (error) {
        const auto urlError = URLErrorDomainError::fromError(*error);
        logFailedRequestWithError(urlError.description());
        return Result<bool, RequestError>::failure(RequestError::dataTaskError(urlError));
    }
    if (!response || response->statusCode <= 0) {
        logFailedResponse(response);
        return Result<bool, RequestError>::failure(RequestError::httpResponse(HTTPResponseError::invalidResponse()));
    }
    const int status = response->statusCode;
    // Successful takes 200 to 299 only, so 304 is refused. The other mode refuses just 400 to 599:
    // 304 passes, 404 does not.
    const bool accepted = acceptedStatus == AcceptedStatus::Successful ? status >= 200 && status <= 299
                                                                       : status < 400 || status > 599;
    if (accepted)
        return Result<bool, RequestError>::success(true);
    logFailedResponse(response);
    return Result<bool, RequestError>::failure(
        RequestError::httpResponse(HTTPResponseError::fromStatusCode(response->statusCode)));
}

QString NetworkRequest::description() const
{
    const QString method = rawValue(this->method);
    if (!baseURL)
        return method + QStringLiteral(" - NIL URL");
    const auto appended = appendingPath(*baseURL, path);
    if (!appended)
        return method + QStringLiteral(" - NIL URL");
    // The built request shows the query too. If building fails although the path is fine, for
    // instance in the parameter encoding, the URL without its query is shown. urlRequest() must
    // stay free of logging, because the log functions come through here and would call themselves
    // again.
    const auto built = urlRequest();
    if (built.isSuccess())
        return method + u' ' + built.value()->url.toString(QUrl::FullyEncoded);
    return method + u' ' + appended->toString(QUrl::FullyEncoded);
}

QString NetworkRequest::descriptionForLogs() const
{
    if (!pathForLogs)
        return description();
    // Only the path is exchanged, on a copy; the method, base and query remain those of the real
    // request.
    NetworkRequest shown = *this;
    shown.path = *pathForLogs;
    return shown.description();
}

void NetworkRequest::logRequest() const
{
    if (parameters.isEmpty()) {
        Logger::debug(u'[' + descriptionForLogs() + u']', kLogFile, QStringLiteral("logRequest()"), __LINE__);
        return;
    }
    // Parameter values may hold personal data or keys: only their names are logged.
    Logger::debug(u'[' + descriptionForLogs() + QStringLiteral(" \nParameters: \n ") + parameters.keys().join(u", ")
                      + u']',
                  kLogFile, QStringLiteral("logRequest()"), __LINE__);
}

void NetworkRequest::logFailedRequestWithError(const QString &error) const
{
    Logger::error(u'[' + descriptionForLogs() + QStringLiteral("] Request failed with Error: ") + error, kLogFile,
                  QStringLiteral("logFailedRequestWithError"), __LINE__);
}

void NetworkRequest::logFailedResponse(const std::optional<HTTPURLResponse> &response) const
{
    // Status 0 in the log stands for no response at all.
    const int status = response ? response->statusCode : 0;
    Logger::error(u'[' + descriptionForLogs() + QStringLiteral("] Request failed with status: (") + QString::number(status)
                      + u')',
                  kLogFile, QStringLiteral("logFailedResponse"), __LINE__);
}

void NetworkRequest::logSuccessfullRequestWithResponse(const HTTPURLResponse &response) const
{
    Logger::debug(u'[' + descriptionForLogs() + QStringLiteral("] (") + QString::number(response.statusCode) + u')',
                  kLogFile, QStringLiteral("logSuccessfullRequestWithResponse"), __LINE__);
}

// Asks the route for every part anew on each call. That is why a request built again after a token
// fetch can carry headers that were not available the first time.
NetworkRequest Router::request() const
{
    NetworkRequest request;
    request.method = method();
    request.baseURL = baseURL();
    request.path = path();
    // The mark before the headers: a change of session between the two leaves the mark past.
    if (sendsHostSession())
        request.sessionMark = delegateSessionMark();
    request.headers = headers();
    request.parameters = parameters();
    request.queryParameters = queryParameters();
    request.parameterEncoding = parameterEncoding();
    request.pathForLogs = pathForLogs();
    return request;
}

HTTPHeaders jsonHeaders()
{
    // Read from the delegate on each call and not kept, so a change in the host's authentication
    // shows in the next request that is built.
    HTTPHeaders headers = delegateAuthenticationHeaders();
    headers.insert(FrameworkConfig::Headers::ACCEPT_KEY(), FrameworkConfig::Headers::APPLICATION_JSON_VALUE());
    return headers;
}

} // namespace ck
