#include "app/session/TokenController.h"

#include "app/session/AsyncRequest.h"
#include "app/session/DeviceRegistrations.h"
#include "app/session/SignInGeneration.h"
#include "app/session/SignOut.h"
#include "app/session/TokenRequests.h"
#include "app/session/TokenStore.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <atomic>

namespace svk {

namespace {
void post(const char *name)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

QMutex afterRegistrationMutex;
std::function<void()> &afterRegistration()
{
    static std::function<void()> work;
    return work;
}

// The media type of a Content-Type value, without parameters, as the server wrote it.
std::optional<QString> mimeTypeOf(const platform::HttpResponse &response)
{
    const QString contentType = response.valueForHttpHeaderField(QStringLiteral("Content-Type"));
    const QString mimeType = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    if (mimeType.isEmpty())
        return std::nullopt;
    return mimeType;
}

QString describe(const std::optional<platform::NetError> &error)
{
    return error ? error->localizedDescription() : QString();
}

std::atomic<int> owedRemovalsUnderWayCount{0};

// Counts as owed removals under way until the last reference goes; then `done`, when given, runs.
std::shared_ptr<void> owedRemovalsBegin(std::function<void()> done = {})
{
    ++owedRemovalsUnderWayCount;
    return std::shared_ptr<void>(nullptr, [done = std::move(done)](void *) {
        if (done)
            done();
        --owedRemovalsUnderWayCount;
    });
}
} // namespace

std::shared_ptr<TokenController> TokenController::create()
{
    return std::shared_ptr<TokenController>(new TokenController);
}

void TokenController::setAfterRegistration(std::function<void()> work)
{
    QMutexLocker lock(&afterRegistrationMutex);
    afterRegistration() = std::move(work);
}

void TokenController::registerDevice()
{
    // The web session is the customer's from here on: the sign-in's change begins now, so that
    // nothing decided for the signed-out state (a deck's forced logout, which would end the web
    // session and delete the items written below) can begin during the registration.
    SignInGeneration::beginChange();
    // An owed removal on its way is answered first: the back end must not take it after this
    // registration, which it would remove.
    m_registration = DeviceRegistrations::beginRegistration([self = shared_from_this()]() {
        self->getCSRFToken([self](auto data, auto response, auto error) {
            self->registerDeviceGetCSRFTokenCompletionHandler(std::move(data), std::move(response), std::move(error));
        });
    });
}

bool TokenController::shouldRegisterDevice()
{
    return !TokenStore::getToken().has_value();
}

namespace {
// The customer's sign-out's requests go with the session it began with: the jar's cookies as it
// began, carried by the request itself, which neither takes the jar's (a later customer's web
// login may have put its own there) nor stores what its answer sets. Without a sign-out under way
// (the flows' own tests), the jar's.
platform::UrlRequest withSignOutsSession(platform::UrlRequest request)
{
    const std::optional<SignOut::Begun> signOut = SignOut::current();
    if (!signOut)
        return request;
    request.httpShouldHandleCookies = false;
    if (!signOut->cookies.isEmpty())
        request.setValue(signOut->cookies, QStringLiteral("Cookie"));
    return request;
}
} // namespace

void TokenController::unregisterDevice()
{
    AsyncRequest::send(withSignOutsSession(TokenRequests::csrfTokenRequest()), platform::QueuePriority::UserInitiated,
                       [self = shared_from_this()](auto data, auto response, auto error) {
                           self->unregisterDeviceGetCSRFTokenCompletionHandler(std::move(data), std::move(response),
                                                                               std::move(error));
                       });
}

void TokenController::getCSRFToken(Reply then)
{
    AsyncRequest::send(TokenRequests::csrfTokenRequest(), platform::QueuePriority::UserInitiated, std::move(then));
}

std::optional<QString> TokenController::parseCSRFResponse(const std::optional<QByteArray> &data,
                                                          const std::optional<platform::HttpResponse> &,
                                                          const std::optional<platform::NetError> &error, CSRFTokenError *failure)
{
    const auto fail = [failure](CSRFTokenError::Type type, std::optional<platform::NetError> cause = std::nullopt) {
        if (failure)
            *failure = CSRFTokenError{type, std::move(cause)};
        return std::optional<QString>();
    };
    if (error)
        return fail(CSRFTokenError::Type::ErrorReturnedFromService, error);
    if (!data)
        return fail(CSRFTokenError::Type::NoDataRetrieved);

    QXmlStreamReader reader(*data);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("csrfToken"))
        return fail(CSRFTokenError::Type::ParseError);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("value")) {
            const QString token = reader.readElementText(QXmlStreamReader::SkipChildElements);
            if (token.isEmpty())
                break;
            return token;
        }
        reader.skipCurrentElement();
    }
    return fail(CSRFTokenError::Type::ParseError);
}

std::optional<QByteArray> TokenController::checkForErrorsAndUnwrapAuthToken(const std::optional<QByteArray> &data,
                                                                           const std::optional<platform::HttpResponse> &response,
                                                                           const std::optional<platform::NetError> &error,
                                                                           RegisterTokenError *failure)
{
    using Type = RegisterTokenError::Type;
    const auto fail = [failure](RegisterTokenError reason) {
        if (failure)
            *failure = std::move(reason);
        return std::optional<QByteArray>();
    };
    if (error)
        return fail({Type::ErrorReturnedFromService, error, 0, std::nullopt});
    if (!data)
        return fail({Type::NoDataRetrieved, std::nullopt, 0, std::nullopt});
    if (!response || response->statusCode <= 0)
        return fail({Type::NoResponse, std::nullopt, 0, std::nullopt});
    if (response->statusCode != 200)
        return fail({Type::StatusCodeNotMatching, std::nullopt, response->statusCode, std::nullopt});
    const std::optional<QString> mimeType = mimeTypeOf(*response);
    if (!mimeType || *mimeType != QLatin1String("application/xml"))
        return fail({Type::MIMETypeNotMatching, std::nullopt, 0, mimeType});
    // The body is the session token. An empty one is no token (the keychain reads an empty item
    // back as none), so announcing it would report a session that does not exist.
    if (data->isEmpty())
        return fail({Type::NoDataRetrieved, std::nullopt, 0, std::nullopt});
    return *data;
}

void TokenController::registerDeviceGetCSRFTokenCompletionHandler(std::optional<QByteArray> data,
                                                                  std::optional<platform::HttpResponse> response,
                                                                  std::optional<platform::NetError> error)
{
    CSRFTokenError failure{};
    const std::optional<QString> csrfToken = parseCSRFResponse(data, response, error, &failure);
    if (!csrfToken) {
        registrationFails();
        switch (failure.type) {
        case CSRFTokenError::Type::ErrorReturnedFromService:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK2), describe(failure.error));
            break;
        case CSRFTokenError::Type::NoDataRetrieved:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK2), QStringLiteral("CSRF-token: No data returned"));
            break;
        case CSRFTokenError::Type::ParseError:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK5), QStringLiteral("Failed to parse csrf token"));
            break;
        }
        return;
    }
    CsrfTokenStore::storeCsrfToken(*csrfToken);
    // Noted before it goes (DeviceRegistrations): the back end may register the device from the
    // moment the request goes, however late, and the app may end before it hears of it.
    m_device = DeviceRegistrations::registrationGoes(TokenStore::getToken());
    AsyncRequest::send(TokenRequests::registerDeviceRequest(*csrfToken, m_device->device), platform::QueuePriority::UserInitiated,
                       [self = shared_from_this()](auto replyData, auto replyResponse, auto replyError) {
                           self->registerDeviceResponseHandler(std::move(replyData), std::move(replyResponse),
                                                               std::move(replyError));
                       });
}

void TokenController::registerDeviceResponseHandler(std::optional<QByteArray> data,
                                                    std::optional<platform::HttpResponse> response,
                                                    std::optional<platform::NetError> error)
{
    using Type = RegisterTokenError::Type;
    if (m_device)
        DeviceRegistrations::registrationAnswered(*m_device, response);
    RegisterTokenError failure{};
    const std::optional<QByteArray> body = checkForErrorsAndUnwrapAuthToken(data, response, error, &failure);
    if (!body) {
        registrationFails();
        switch (failure.type) {
        case Type::ErrorReturnedFromService:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK1), describe(failure.error));
            break;
        case Type::NoDataRetrieved:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK6), QStringLiteral("Token service: No data returned"));
            break;
        case Type::NoResponse:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK7), QStringLiteral("Token service: No response returned"));
            break;
        case Type::MIMETypeNotMatching:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK8),
                                      QStringLiteral("Token service: Unexpected MIMEType. ") + failure.mimeType.value_or(QString()));
            break;
        case Type::StatusCodeNotMatching:
            onTokenRegistrationFailed(QString::fromLatin1(GA_ERROR_CODES::TOK9),
                                      QStringLiteral("Token service: Unexpected status code: ") + QString::number(failure.statusCode));
            break;
        }
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString token = decoder.decode(*body);
    if (decoder.hasError()) {
        registrationFails();
    } else if (!storeToken(token)) {
        return; // no sign-in to fetch anything for
    }

    std::function<void()> work;
    {
        QMutexLocker lock(&afterRegistrationMutex);
        work = afterRegistration();
    }
    if (work)
        work();
}

bool TokenController::storeToken(const QString &token)
{
    // A reply handed in without the registration's request: the device the session goes by.
    const bool written = DeviceRegistrations::sessionBegins(
        m_device.value_or(DeviceRegistrations::Request{DeviceRegistrations::deviceOfSession(TokenStore::getToken()), {}, false}),
        token);
    // The session's device is known from here on, so no owed removal takes it; a registration whose
    // token was not written is owed, and its removal goes now.
    registrationEnds();
    if (!written) {
        // A sign-out began between the decision to store the token and its write: the sign-in does
        // not exist, so nothing announces it (the signed-in cookie, the deck and the travel card
        // would come after the sign-out's clean-up).
        logInfo(QStringLiteral("Token not stored: the sign-in was ended first."), "storeToken");
        return false;
    }
    logInfo(QStringLiteral("Token stored."), "storeToken");
    post(Notification::TOKEN_CREATED);
    return true;
}

void TokenController::unregisterDeviceGetCSRFTokenCompletionHandler(std::optional<QByteArray> data,
                                                                    std::optional<platform::HttpResponse> response,
                                                                    std::optional<platform::NetError> error)
{
    CSRFTokenError failure{};
    const std::optional<QString> csrfToken = parseCSRFResponse(data, response, error, &failure);
    // The device of the session that ends: the one its requests went by, which the sign-out noted
    // owed as it began, known without asking the keychain (which may not answer, and reads the
    // session's items as none from then on); the customer's sign-out's as it began.
    const std::optional<SignOut::Begun> signOut = SignOut::current();
    const std::optional<QString> known =
        signOut && signOut->device ? signOut->device : DeviceRegistrations::knownDeviceOfSession();
    const QString device = known ? *known : DeviceRegistrations::deviceOfSession(TokenStore::getToken());
    if (!csrfToken) {
        const QString code = QString::fromLatin1(GA_ERROR_CODES::TOK3);
        switch (failure.type) {
        case CSRFTokenError::Type::ErrorReturnedFromService:
            onTokenRegistrationFailed(code, describe(failure.error));
            break;
        case CSRFTokenError::Type::NoDataRetrieved:
            onTokenRegistrationFailed(code, QStringLiteral("CSRF-token: No data returned"));
            break;
        case CSRFTokenError::Type::ParseError:
            onTokenRegistrationFailed(code, QStringLiteral("Failed to parse csrf token"));
            break;
        }
        // The registration stays at the back end: it goes again after a back-off, and at the next
        // start.
        DeviceRegistrations::owe(device);
        deleteTokenFromStoreAndNotifyTokenDeleted();
        retryOwedRemovalOf(device);
        return;
    }
    const DeviceRegistrations::Request removal = DeviceRegistrations::removalGoes(device);
    AsyncRequest::send(withSignOutsSession(TokenRequests::deleteDeviceRequest(*csrfToken, device)),
                       platform::QueuePriority::UserInitiated,
                       [self = shared_from_this(), removal](auto replyData, auto replyResponse, auto replyError) {
                           DeviceRegistrations::removalAnswered(removal, replyResponse);
                           const bool decided = DeviceRegistrations::isDecided(replyResponse);
                           self->unregisterDeviceHandler(std::move(replyData), std::move(replyResponse), std::move(replyError));
                           // Not settled (an outage's 5xx, no answer): sent again while the app runs,
                           // once signed out, as an owed removal.
                           retryOwedRemovalOf(removal.device, removal.earlier, decided);
                       });
}

void TokenController::unregisterDeviceHandler(std::optional<QByteArray>, std::optional<platform::HttpResponse>,
                                              std::optional<platform::NetError>)
{
    deleteTokenFromStoreAndNotifyTokenDeleted();
}

void TokenController::registrationEnds()
{
    // The owed removals held back by this sign-in go now.
    m_registration.reset();
    removeOwedDeviceRegistration();
}

void TokenController::registrationFails()
{
    // The sign-in's change ends signed out: what was noted during the registration (a deck fetched
    // with the customer's web session) is not current after it.
    SignInGeneration::beginChange();
    registrationEnds();
}

void TokenController::removeOwedDeviceRegistration(std::function<void()> done)
{
    // Ends when every removal begun here has ended: `done` runs as the last reference goes.
    std::shared_ptr<void> started = owedRemovalsBegin(std::move(done));
    // Which may go reads the keychain: never on the caller's thread, which may be the window's.
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [started = std::move(started)] {
        for (const QString &device : DeviceRegistrations::removableDevices())
            removeOwedRegistrationOf(device, started);
    });
}

bool TokenController::owedRemovalsUnderWay()
{
    return owedRemovalsUnderWayCount.load() > 0;
}

void TokenController::removeOwedRegistrationOf(const QString &device, std::shared_ptr<void> started)
{
    AsyncRequest::send(TokenRequests::csrfTokenRequest(), platform::QueuePriority::UserInitiated,
                       [device, started = std::move(started)](auto data, auto response, auto error) {
        const std::optional<QString> csrfToken = parseCSRFResponse(data, response, error);
        if (!csrfToken) {
            logError(QStringLiteral("No CSRF token for an owed device removal; tried again later"), "removeOwedDeviceRegistration()");
            retryOwedRemovalOf(device);
            return;
        }
        // Checked again as it goes: a sign-in may have begun, or ended, meanwhile.
        const std::optional<DeviceRegistrations::Request> removal = DeviceRegistrations::beginRemoval(device);
        if (!removal)
            return;
        AsyncRequest::send(TokenRequests::deleteDeviceRequest(*csrfToken, device), platform::QueuePriority::UserInitiated,
                           [removal = *removal, started](auto, auto replyResponse, auto) {
                               DeviceRegistrations::owedRemovalAnswered(removal, replyResponse);
                               retryOwedRemovalOf(removal.device, removal.earlier, DeviceRegistrations::isDecided(replyResponse));
                           });
    });
}

void TokenController::retryOwedRemovalOf(const QString &device, bool earlier, bool decided)
{
    const std::optional<qint64> delay = DeviceRegistrations::removalRetry(device, earlier, decided);
    if (!delay)
        return;
    // Timed on the main thread (and under way from now); what may go is read again on a global queue
    // when the time comes.
    platform::MainQueue::after(double(*delay) / 1000, [device, started = owedRemovalsBegin()] {
        DeviceRegistrations::retryDue(device);
        platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [device, started] {
            if (DeviceRegistrations::removableDevices().contains(device))
                removeOwedRegistrationOf(device, started);
        });
    });
}

void TokenController::deleteTokenFromStoreAndNotifyTokenDeleted()
{
    TokenStore::deleteToken();
    post(Notification::TOKEN_DELETED_FINISHED);
}

void TokenController::onTokenRegistrationFailed(const QString &errorCode, const QString &errorMessage)
{
    logError(QStringLiteral("Received error while registering token"), "onTokenRegistrationFailed(_:errorMessage:)");
    Tracking::sharedInstance().trackError(errorCode, errorMessage);
    post(Notification::COULD_NOT_RETRIEVE_TOKEN);
}

} // namespace svk
