#include "SessionTestSupport.h"

#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>

#include <platform/net/UrlSession.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace {
platform::HttpResponse httpResponse(int status, const QString &contentType)
{
    return platform::HttpResponse(QUrl("https://www.solvarkin.test/x"), status, {{"Content-Type", contentType}});
}
const QStringList tokenNotifications = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN"};
} // namespace

TEST(TokenReplies, CsrfReply)
{
    using Type = CSRFTokenError::Type;
    const QByteArray good = "<?xml version=\"1.0\"?><csrfToken><value>abc</value></csrfToken>";
    const auto token = [](const auto &outcome) { return std::get<QString>(outcome); };
    const auto failure = [](const auto &outcome) { return std::get<CSRFTokenError>(outcome).type; };

    // The status of the reply does not matter.
    EXPECT_EQ(token(TokenController::parseCSRFResponse(good, httpResponse(500, "text/html"), std::nullopt)), "abc");
    EXPECT_EQ(failure(TokenController::parseCSRFResponse(good, std::nullopt, platform::NetError(platform::UrlErrorCode::TimedOut))),
              Type::ErrorReturnedFromService);
    EXPECT_EQ(failure(TokenController::parseCSRFResponse(std::nullopt, std::nullopt, std::nullopt)), Type::NoDataRetrieved);
    for (const QByteArray &body : {QByteArray("<html><body>Feil</body></html>"), QByteArray("<csrfToken><value/></csrfToken>"),
                                  QByteArray("<csrfToken><annen>x</annen></csrfToken>"), QByteArray("<svar><value>x</value></svar>"),
                                  QByteArray("ikke xml")})
        EXPECT_EQ(failure(TokenController::parseCSRFResponse(body, std::nullopt, std::nullopt)), Type::ParseError) << body.constData();
}

TEST(TokenReplies, RegistrationReply)
{
    using Type = RegisterTokenError::Type;
    const auto check = [](std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                          std::optional<platform::NetError> error = std::nullopt) {
        return TokenController::checkForErrorsAndUnwrapAuthToken(data, response, error);
    };
    EXPECT_EQ(std::get<QByteArray>(check("tok", httpResponse(200, "application/xml;charset=UTF-8"))), "tok");
    EXPECT_EQ(std::get<QByteArray>(check("", httpResponse(200, "application/xml"))), "");

    const auto failed = [](const auto &outcome) { return std::get<RegisterTokenError>(outcome); };
    EXPECT_EQ(failed(check("tok", std::nullopt, platform::NetError(platform::UrlErrorCode::TimedOut))).type,
              Type::ErrorReturnedFromService);
    EXPECT_EQ(failed(check(std::nullopt, httpResponse(200, "application/xml"))).type, Type::NoDataRetrieved);
    EXPECT_EQ(failed(check("tok", std::nullopt)).type, Type::NoResponse);
    const RegisterTokenError status = failed(check("tok", httpResponse(201, "application/xml")));
    EXPECT_EQ(status.type, Type::StatusCodeNotMatching);
    EXPECT_EQ(status.statusCode, 201);
    const RegisterTokenError json = failed(check("tok", httpResponse(200, "application/json")));
    EXPECT_EQ(json.type, Type::MIMETypeNotMatching);
    EXPECT_EQ(json.mimeType, QStringLiteral("application/json"));
    EXPECT_EQ(failed(check("tok", httpResponse(200, "Application/XML"))).type, Type::MIMETypeNotMatching);
    EXPECT_FALSE(failed(check("tok", httpResponse(200, ""))).mimeType.has_value());
}

class TokenFlows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        Backend::shared().signInOnTheWeb();
    }
    void TearDown() override { KeychainManager::sharedManager().clear(); }
};

TEST_F(TokenFlows, RegistrationStoresTheSessionToken)
{
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("tokencreated"));
    EXPECT_EQ(recorder.names(), QStringList{"tokencreated"});

    const QString device = CurrentDevice::getCurrentDeviceUUID();
    EXPECT_TRUE(TokenStore::getToken().has_value());
    EXPECT_TRUE(CsrfTokenStore::getCsrfToken().has_value());
    const QJsonArray registrations = Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/"
                                                                  + CurrentDevice::getCurrentDeviceName());
    ASSERT_EQ(registrations.size(), 1);
    const QJsonObject headers = registrations.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(headers.value("x-requested-by").toString(), *CsrfTokenStore::getCsrfToken());
    EXPECT_FALSE(headers.contains("token"));
}

TEST_F(TokenFlows, FailedRepliesEndInTheirCodes)
{
    struct Case {
        const char *mode;
        const char *code; // nullptr: the registration succeeds
    };
    const Case cases[] = {
        {"csrf=novalue", "TOK5"},       {"csrf=html", "TOK5"},          {"csrf=empty", "TOK5"},
        {"register=json", "TOK8"},      {"register=status201", "TOK9"}, {"register=error500", "TOK9"},
        {"register=empty", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().signInOnTheWeb();
        KeychainManager::sharedManager().clear();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->registerDevice();
        if (c.code) {
            ASSERT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
            EXPECT_FALSE(TokenStore::getToken());
            EXPECT_TRUE(sessiontest::trackedEventContains(c.code));
        } else {
            ASSERT_TRUE(recorder.waitFor("tokencreated"));
        }
        EXPECT_EQ(recorder.names().size(), 1);
    }
}

TEST_F(TokenFlows, ABodyThatIsNotUtf8StoresNothing)
{
    Backend::shared().set("register=badutf8");
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    // The registration was answered; nothing follows from it.
    ASSERT_TRUE(QTest::qWaitFor([]() { return CsrfTokenStore::getCsrfToken().has_value(); }, 10000));
    // The session runs its completions one at a time in the order the answers came: once the
    // back end has sent the registration's answer and a request sent after it has its own, the
    // registration's handler has run.
    const auto registrationAnswered = [] {
        for (const QJsonValue &entry : Backend::shared().requests()) {
            if (entry.toObject().value("method").toString() == "POST")
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(registrationAnswered, 10000));
    ASSERT_TRUE(sessiontest::send(platform::UrlRequest(QUrl(Backend::shared().baseUrl() + "/_public/session-kort/reise.html"))).response);
    EXPECT_TRUE(recorder.names().isEmpty());
    EXPECT_FALSE(TokenStore::getToken());
}

TEST_F(TokenFlows, RegistrationTimeOutIsTok1)
{
    auto session = platform::UrlSession::shared();
    const platform::UrlSessionConfiguration original = session->configuration();
    platform::UrlSessionConfiguration quick = original;
    quick.timeoutIntervalForRequest = 1;
    session->setConfiguration(quick);
    Backend::shared().set("register=slow");
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    EXPECT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
    session->setConfiguration(original);
    EXPECT_TRUE(sessiontest::trackedEventContains("TOK1"));
}

TEST_F(TokenFlows, RemovalDeletesEveryItemWhateverTheAnswer)
{
    struct Case {
        const char *mode;
        QStringList notifications;
        int deleteRequests; // without a CSRF token no delete request goes out
    };
    const Case cases[] = {
        {"remove=ok", {"tokendeletedfinished"}, 1},
        {"remove=error500", {"tokendeletedfinished"}, 1},
        {"csrf=novalue", {"COULD_NOT_RETRIEVE_TOKEN", "tokendeletedfinished"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().clearRequests();
        TokenStore::storeToken("gammel");
        const QString device = CurrentDevice::getCurrentDeviceUUID();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->unregisterDevice();
        ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
        EXPECT_EQ(recorder.names(), c.notifications);
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_FALSE(KeychainManager::sharedManager().text("devid"));
        int deletes = 0;
        for (const QJsonValue &request : Backend::shared().requests())
            deletes += request.toObject().value("method").toString() == "DELETE";
        EXPECT_EQ(deletes, c.deleteRequests);
        EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/").size(), c.deleteRequests);
    }
    EXPECT_TRUE(sessiontest::trackedEventContains("TOK3"));
}
