#pragma once

#include "app/session/DeviceRegistrations.h"

#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace svk {

// What can go wrong with the CSRF-token reply.
struct CSRFTokenError {
    enum class Type { ErrorReturnedFromService = 0, NoDataRetrieved = 1, ParseError = 2 };
    Type type;
    std::optional<platform::NetError> error; // ErrorReturnedFromService
};

// What can go wrong with the device-registration reply. NoDataRetrieved covers an empty body too:
// the body is the session token, and an empty token is none.
struct RegisterTokenError {
    enum class Type { ErrorReturnedFromService = 0, NoDataRetrieved = 1, NoResponse = 2, StatusCodeNotMatching = 3,
                      MIMETypeNotMatching = 4 };
    Type type;
    std::optional<platform::NetError> error; // ErrorReturnedFromService
    int statusCode = 0;                      // StatusCodeNotMatching
    std::optional<QString> mimeType;         // MIMETypeNotMatching
};

// Turns a signed-in web session into a stored session token (registerDevice) and removes the device
// registration again (unregisterDevice). Each flow is a chain of requests on the shared URL session;
// its steps run on the session's delegate queue and post "tokencreated", "tokendeletedfinished" or
// "COULD_NOT_RETRIEVE_TOKEN" there. Make one with create(); the pending requests keep it alive.
class TokenController : public std::enable_shared_from_this<TokenController> {
public:
    using Reply = std::function<void(std::optional<QByteArray>, std::optional<platform::HttpResponse>,
                                     std::optional<platform::NetError>)>;

    static std::shared_ptr<TokenController> create();
    virtual ~TokenController() = default;

    // A sign-in: a change of the sign-in state (SignInGeneration) from its first step, and again as
    // its token is stored or it fails.
    virtual void registerDevice();
    // True when no session token is stored; registerDevice() does not ask it.
    virtual bool shouldRegisterDevice();
    virtual void unregisterDevice();
    // Removes the device registrations that a sign-out could not remove (no CSRF token, an answer
    // that left it in doubt, none; an app that ended first), or that a sign-in made whose session
    // token the keychain did not keep (an answer without a usable token, an app that ended before
    // the keychain kept it), as noted in the user defaults, each under the device it was made for;
    // signed in or not, for every device but the present session's, while no sign-in is under way,
    // and without the sign-out's other steps (DeviceRegistrations). Made by the launch, by a session
    // that ended and by the end of each sign-in; one the back end did not decide (an outage), or
    // whose registration is in doubt, goes again after a back-off, as does a sign-out's removal
    // left so. `done`, when given, runs once every removal begun here has its answer (soon when
    // none begins), not waiting for the ones sent again.
    void removeOwedDeviceRegistration(std::function<void()> done = {});
    // Whether an owed removal is under way: from the call above until its answer is taken in, and
    // while a try of it is timed to go again.
    static bool owedRemovalsUnderWay();
    virtual void getCSRFToken(Reply then);

    // The token of a CSRF-token reply; none, with the reason in `failure` when asked, when the reply
    // has none.
    static std::optional<QString> parseCSRFResponse(const std::optional<QByteArray> &data,
                                                    const std::optional<platform::HttpResponse> &response,
                                                    const std::optional<platform::NetError> &error,
                                                    CSRFTokenError *failure = nullptr);
    // The session token of a device-registration reply; none, with the reason in `failure` when
    // asked, when the reply holds none.
    static std::optional<QByteArray> checkForErrorsAndUnwrapAuthToken(const std::optional<QByteArray> &data,
                                                                      const std::optional<platform::HttpResponse> &response,
                                                                      const std::optional<platform::NetError> &error,
                                                                      RegisterTokenError *failure = nullptr);

    virtual void registerDeviceResponseHandler(std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                                               std::optional<platform::NetError> error);
    virtual void unregisterDeviceGetCSRFTokenCompletionHandler(std::optional<QByteArray> data,
                                                               std::optional<platform::HttpResponse> response,
                                                               std::optional<platform::NetError> error);
    virtual void unregisterDeviceHandler(std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                                         std::optional<platform::NetError> error);
    virtual void deleteTokenFromStoreAndNotifyTokenDeleted();
    // Error log, usage-tracking error event with the code and message, "COULD_NOT_RETRIEVE_TOKEN".
    virtual void onTokenRegistrationFailed(const QString &errorCode, const QString &errorMessage);

    // What runs after every accepted registration reply (but one whose token a later change of the
    // sign-in kept from being written: no sign-in to fetch for): the app shell's travel-card prefetch.
    static void setAfterRegistration(std::function<void()> work);

protected:
    TokenController() = default;

private:
    // One owed removal: its CSRF token, then the removal, if it may still go.
    static void removeOwedRegistrationOf(const QString &device, std::shared_ptr<void> started);
    // One that did not settle goes again after its back-off, if DeviceRegistrations gives one
    // (`decided`: the back end's own answer came; see DeviceRegistrations::removalRetry()).
    static void retryOwedRemovalOf(const QString &device, bool earlier = false, bool decided = false);
    // The sign-in's registration has its answer (or none goes): the owed removals it held back go.
    void registrationEnds();
    // It ends without a token stored: the sign-in state changes again, then as above.
    void registrationFails();
    void registerDeviceGetCSRFTokenCompletionHandler(std::optional<QByteArray> data,
                                                     std::optional<platform::HttpResponse> response,
                                                     std::optional<platform::NetError> error);
    // False when the token was not written (a later change of the sign-in began first): nothing
    // announces the sign-in then.
    bool storeToken(const QString &token);

    // A registration's: until it has its answer, no owed removal begins; and its request as noted.
    std::shared_ptr<void> m_registration;
    std::optional<DeviceRegistrations::Request> m_device;
};

} // namespace svk
