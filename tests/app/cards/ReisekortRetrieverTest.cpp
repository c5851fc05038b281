// The travel-card prefetch against the sandbox.
#include "CardsTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"

#include <app/cards/ReisekortRetriever.h>
#include <app/launch/AppDelegate.h>
#include <app/session/RequestBuilder.h>
#include <app/session/SignInGeneration.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace svk;
using cardstest::logOf;
using cardstest::Observed;
using sessiontest::Backend;

namespace reisekortretrievertest {

// The mode is put into the sandbox's control route, and the tests here use "ok", "error401",
// "error500" and "html". The back end is shared between tests, so the fixture sets "ok" both
// before and after each one.
void setTravelCard(const QString &mode)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/kortstokk?reisekort=" + mode,
                            testsupport::SandboxProcess::caFile());
}

// Each test starts from a clean back end, a working travel card route and a stored token. A test
// about a customer without a token has to delete it first.
class TravelCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        setTravelCard("ok");
        TokenStore::storeToken(QStringLiteral("reise-test-token"));
    }
    void TearDown() override
    {
        setTravelCard("ok");
        // An empty callback replaces any that a test had installed, so a later registration in the
        // same process does not start a prefetch.
        TokenController::setAfterRegistration({});
    }
};

// Counts exact path matches, with no prefix or query matching. With `answeredOnly` false it reads
// the log of arrived requests, where a request whose answer is held already counts: during a hold
// the count can be 1 there and still 0 among the answered ones.
int requestsTo(const QString &path, bool answeredOnly)
{
    int count = 0;
    const QJsonArray log = answeredOnly ? Backend::shared().requests() : Backend::shared().arrivedRequests();
    for (const QJsonValue &request : log)
        count += request.toObject().value("path").toString() == path ? 1 : 0;
    return count;
}

// Reads the last notification, so call it only after `waitFor` has succeeded. A payload that is no
// map gives an empty object.
QJsonObject posted(const Observed &observed)
{
    return QJsonObject::fromVariantMap(observed.lastUserInfo().value(Notification::OBJECT_KEY).toMap());
}

TEST(TravelCardAnswer, KundeIdIsStrippedAndTheRestKept)
{
    const auto json = [](const char *text) { return QJsonDocument::fromJson(text).object(); };
    struct Case {
        const char *answer;
        const char *expected;
    };
    // The number goes only from objects directly inside "reisekort", whether that is an array or
    // an object keyed by "0". Entries such as "tekst" and 7 pass unchanged, and a "kundeId" under
    // "annet" stays.
    const Case cases[] = {
        {R"({"reisekort":[{"kundeId":"1","navn":"A"},{"kundeId":"2","navn":"B"}],"oppdatert":"i dag"})",
         R"({"reisekort":[{"navn":"A"},{"navn":"B"}],"oppdatert":"i dag"})"},
        {R"({"reisekort":[{"navn":"A"},"tekst",7]})", R"({"reisekort":[{"navn":"A"},"tekst",7]})"},
        {R"({"reisekort":[]})", R"({"reisekort":[]})"},
        {R"({"annet":{"kundeId":"1"}})", R"({"annet":{"kundeId":"1"}})"},
        {R"({"reisekort":{"0":{"kundeId":"1","navn":"A"}}})", R"({"reisekort":{"0":{"navn":"A"}}})"},
        {R"({"reisekort":"ingen"})", R"({"reisekort":"ingen"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReisekortRetriever::stripKundeId(json(c.answer)), QJsonValue(json(c.expected))) << c.answer;
}

TEST_F(TravelCard, PostedWithoutCustomerNumbers)
{
    // Observing starts before the fetch, so the notification cannot be missed.
    Observed retrieved(Notification::REISEKORT_RETRIEVED);
    ReisekortRetriever::create()->alleReisekort();
    ASSERT_TRUE(retrieved.waitFor());
    const QJsonObject answer = posted(retrieved);
    const QJsonArray cards = answer.value("reisekort").toArray();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_FALSE(cards.at(0).toObject().contains("kundeId"));
    EXPECT_EQ(cards.at(0).toObject().value("navn").toString(), "Kari Nordmann");
    EXPECT_EQ(cards.at(1).toObject().value("polisenummer").toString(), "R-7100232");
    EXPECT_TRUE(answer.contains("oppdatert"));
    const QJsonArray requests = Backend::shared().requestsTo("/ip-web/reisekort/");
    ASSERT_EQ(requests.size(), 1);
    // The whole logged request is searched as text, so the check does not depend on how the log
    // arranges its headers.
    const QString headers = QString::fromUtf8(QJsonDocument(requests.at(0).toObject()).toJson());
    EXPECT_TRUE(headers.contains("application/json")) << "asks for JSON";
}

TEST_F(TravelCard, AnErrorAnswerIsNoTravelCard)
{
    platform::UrlRequest request{QUrl(Constants::URLs::REISEKORT())};
    request.setValue("application/json", "Accept");
    RequestBuilder::addHeadersForRequest(request);
    for (const char *mode : {"error401", "error500", "html"}) {
        setTravelCard(QString::fromLatin1(mode));
        const sessiontest::Reply reply = sessiontest::send(request);
        // Without a response the handler would be tested on a failed connection instead of on the
        // error answer the mode asks for.
        ASSERT_TRUE(reply.response) << mode;
        Observed retrieved(Notification::REISEKORT_RETRIEVED);
        // The answer goes straight to the handler with the current generation, so an outdated
        // sign-in cannot be why nothing is posted.
        ReisekortRetriever::create()->ignoreResponseHandler(SignInGeneration::current(), reply.data, reply.response, reply.error);
        EXPECT_EQ(retrieved.count(), 0) << mode;
    }
}

TEST_F(TravelCard, SkippedWithoutToken)
{
    TokenStore::deleteToken();
    const std::string log = logOf([] { ReisekortRetriever::create()->alleReisekort(); });
    EXPECT_NE(log.find("Skipping retrieving of reisekort."), std::string::npos);
}

// Follows the whole chain: with no token stored, the login notification leads to one registration,
// whose new token lets the travel cards be fetched. Both observers must exist before the login is
// posted.
TEST_F(TravelCard, TheDeviceRegistrationStartsIt)
{
    TokenStore::deleteToken();
    AppDelegate::installTravelCardPrefetch();
    Backend::shared().signInOnTheWeb();
    UserManager::sharedInstance();
    Observed created(Notification::TOKEN_CREATED);
    Observed retrieved(Notification::REISEKORT_RETRIEVED);
    platform::NotificationCenter::defaultCenter().post(Notification::LOGIN_SUCCESS);
    ASSERT_TRUE(retrieved.waitFor());
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(posted(retrieved).value("reisekort").toArray().size(), 2);
}

// A slow travel card asked while signed in and answered after "Logg ut" reaches neither the pages
// nor anyone who signs in next (before, it was posted as the signed-out login card showed).
TEST_F(TravelCard, AnAnswerHeldAcrossTheSignOutIsNotPosted)
{
    const QString path = QStringLiteral("/ip-web/reisekort/");
    UserManager::sharedInstance();
    Backend::shared().signInOnTheWeb();
    // The hold comes before the fetch, otherwise the answer could arrive while the customer is
    // still signed in.
    ASSERT_TRUE(Backend::shared().holdAnswers(path));
    Observed retrieved(Notification::REISEKORT_RETRIEVED);
    Observed logout(Notification::LOGOUT_EVENT);
    ReisekortRetriever::create()->alleReisekort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(path, false) == 1; }, 20000)) << "the fetch is held";

    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(logout.waitFor());
    // The answer is released only after the logout event, which makes it belong to a sign-in that
    // has ended.
    ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Backend::shared().requestsTo(path).size() == 1; }, 20000));
    // The sandbox having answered does not mean the app has handled the answer. A count of zero
    // proves something only once no request is under way.
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    EXPECT_EQ(retrieved.count(), 0) << "the signed-out customer's travel cards reached the pages";
    Backend::shared().letAnswersGo(path);
}

} // namespace reisekortretrievertest
