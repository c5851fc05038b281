/*
 * Runs requests end to end: a route or a hand-built request goes through NetworkManager to the
 * sandbox's back end, or to a local socket that never answers, and a typed result comes back on
 * the main queue. The tests spin the event loop until the callback has stored its result, then
 * read what the back end received to check headers, order and number of requests. The sandbox
 * tests share the host, the sandbox and the log of their fixture. The exit test runs in a child
 * process, because it has to end one.
 */
#include "QtPrinters.h"

#include <platform/net/NetError.h>
#include "SandboxFixture.h"

#include <ClaimKit/car/CarChatRequests.h>
#include <ClaimKit/core/ChatRouters.h>
#include <ClaimKit/core/NetworkManager.h>
#include <ClaimKit/core/NetURLSession.h>
#include <ClaimKit/core/SVKAPIRouter.h>
#include <ClaimKit/core/TaskManager.h>

#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/OperationQueue.h>
#include <platform/net/UrlSession.h>

#include <QJsonDocument>
#include <QTcpServer>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace ck;

namespace {

// A route to the sandbox's test answers.
class TestRoute : public Router {
public:
    explicit TestRoute(QString path, QueryParameters query = {}) : m_path(std::move(path)), m_query(std::move(query)) {}
    HTTPMethod method() const override { return HTTPMethod::GET; }
    // The host is asked on each call, so a route follows the delegate that is set when its request
    // is built.
    std::optional<QUrl> baseURL() const override { return delegateBaseURL(); }
    QString path() const override { return m_path; }
    QJsonObject parameters() const override { return {}; }
    HTTPHeaders headers() const override { return jsonHeaders(); }
    QueryParameters queryParameters() const override { return m_query; }

private:
    QString m_path;
    QueryParameters m_query;
};

// Status and body travel as query values, and the sandbox answers with them. A test thereby
// chooses the answer it gets, for example 404 with "{}".
TestRoute answer(int status, const QString &body)
{
    return TestRoute("__sandbox/claimkit/answer", {{"status", QString::number(status)}, {"body", body}});
}

struct JSONOutcome {
    std::optional<JSONResult> result;
    bool onMain = false;
};

JSONOutcome runJSON(const NetworkRequest &request)
{
    // Shared with the callback, so an answer that comes after the wait has given up still writes
    // to memory that exists.
    auto outcome = std::make_shared<JSONOutcome>();
    NetworkManager::executeJSON(request, [outcome](const JSONResult &result) {
        // Stored before the result, because the wait below ends as soon as the result is there.
        outcome->onMain = platform::MainQueue::isCurrent();
        outcome->result = result;
    });
    // An EXPECT rather than an ASSERT, since ASSERT returns from the function without a value and
    // this one has to return an outcome.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->result.has_value(); }, 20000));
    return *outcome;
}

} // namespace

TEST_F(SandboxTest, FetchesTheInsurancesWithTheHostsHeadersOnTheMainQueue)
{
    const auto outcome = runJSON(SVKAPIRouter::FetchInsurances().request());
    // The text after << is evaluated only when the assertion fails, so error() is read only when
    // there is one.
    ASSERT_TRUE(outcome.result->isSuccess()) << outcome.result->error()->description().toStdString();
    EXPECT_TRUE(outcome.onMain);
    const QJsonArray insurances = outcome.result->value()->toArray();
    ASSERT_EQ(insurances.size(), 2);
    EXPECT_EQ(insurances.at(0).toObject().value("beskrivelse").toString(), "Bilforsikring Tesla Model Y");

    const QJsonArray requests = backEndRequests();
    // Exactly one request: a plain fetch is not preceded by a token fetch and is not sent twice.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).toObject().value("method").toString(), "GET");
    EXPECT_EQ(requests.at(0).toObject().value("path").toString(), "/ip-web/forsikringer");
    EXPECT_EQ(header(requests.at(0), "Accept"), "application/json");
    EXPECT_EQ(header(requests.at(0), "token"), "hemmelig-token-123");
    EXPECT_EQ(header(requests.at(0), "Applikasjon"), "TARNVIKAPP");
    EXPECT_TRUE(header(requests.at(0), "User-Agent").contains("; iOS "));
    EXPECT_EQ(header(requests.at(0), "Accept-Encoding"), "gzip;q=1.0, compress;q=0.5");

    // The activity indicator showed while the request was queued and went off after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->indicator().size() == 2; }));
    EXPECT_EQ(host->indicator(), (QList<bool>{true, false}));
    // Method and URL are logged; header values never.
    EXPECT_TRUE(log->allText().contains("GET https://www.solvarkin.test/ip-web/forsikringer"));
    EXPECT_FALSE(log->allText().contains("hemmelig-token-123"));
    EXPECT_FALSE(log->allText().contains("enhet-42"));
}

// The host's session ends after the answer's worker has found it present and before the main queue
// hands the answer over (the host's sign-out begins just before the framework's second question):
// the caller hears that the session ended, never the answer.
TEST_F(SandboxTest, AnAnswerWhoseSessionEndsOnItsWayToTheMainQueueIsNotHandedOver)
{
    host->signOutAfter(1);
    const auto outcome = runJSON(SVKAPIRouter::FetchInsurances().request());
    ASSERT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.onMain);
    ASSERT_FALSE(outcome.result->isSuccess()) << "the answer of a session that ended was handed over";
    EXPECT_EQ(outcome.result->error()->kind(), RequestError::Kind::SessionEnded);
    EXPECT_EQ(host->sessionQuestions(), 2) << "asked on the answer's worker and again on the main queue";
    // The back end was asked and did answer, so the result was withheld on the way to the caller
    // and not lost earlier.
    EXPECT_EQ(backEndRequests().size(), 1);
}

TEST_F(SandboxTest, ActivityIndicatorFollowsTheRequestsInFlightThroughBursts)
{
    // Requests sent and not yet answered, as the main queue sees them. Every update the host gets
    // must agree with it, and after each burst the indicator must end off.
    int outstanding = 0;
    int disagreements = 0;
    bool offMain = false;
    // The closure refers to locals of this test, which is why it is taken off the host again
    // before they go out of scope.
    host->onIndicator = [&](bool visible) {
        offMain = offMain || !platform::MainQueue::isCurrent();
        // The indicator has to be on exactly while something is outstanding. With three requests
        // open "off" is a disagreement, with none open "on" is one.
        if (visible != (outstanding > 0))
            ++disagreements;
    };
    // The host's list of updates is not cleared between bursts, so it grows by 2 * 8 = 16 each
    // time: 16 entries after the first burst and 1600 after the last.
    constexpr int kBursts = 100;
    constexpr int kBurstSize = 8;
    const NetworkRequest request = answer(200, "{}").request();
    for (int burst = 1; burst <= kBursts; ++burst) {
        for (int i = 0; i < kBurstSize; ++i) {
            // Counted before the request is handed over, so an update caused by queueing it
            // already finds it outstanding.
            ++outstanding;
            // The caller has to get its answer before the host gets the update for that request's
            // end: the final "off" agrees only if this count has already dropped to 0.
            NetworkManager::execute(request, [&](const DataResult &) { --outstanding; });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return outstanding == 0; }, kWaitMs));
        // One update when each request is queued and one when it is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->indicator().size() == 2 * kBurstSize * burst; }, kWaitMs));
        ASSERT_FALSE(host->indicator().last()) << "burst " << burst;
    }
    host->onIndicator = nullptr;
    EXPECT_EQ(disagreements, 0);
    EXPECT_FALSE(offMain);
}

TEST_F(SandboxTest, FailuresArriveTypedNeverAsACrash)
{
    // Each row pairs an answer with the exact error expected. An empty body with status 200 is bad
    // data, kept apart from a body that is there but cannot be parsed, which the next loop covers.
    const struct {
        TestRoute route;
        RequestError expected;
    } cases[] = {
        {answer(404, "{}"), RequestError::httpResponse(HTTPResponseError::fromStatusCode(404))},
        {answer(503, "{}"), RequestError::httpResponse(HTTPResponseError::fromStatusCode(503))},
        {answer(401, ""), RequestError::httpResponse(HTTPResponseError::fromStatusCode(401))},
        {answer(200, ""), RequestError::badData(QByteArray())},
    };
    for (const auto &c : cases) {
        const auto outcome = runJSON(c.route.request());
        ASSERT_TRUE(outcome.result);
        // The optional error is compared as a whole, so a success, which has no error, fails too.
        // value_or only supplies something to print in that case.
        EXPECT_EQ(outcome.result->error(), c.expected) << outcome.result->error().value_or(RequestError::invalidRequest()).description().toStdString();
        EXPECT_TRUE(outcome.onMain);
    }
    // "5" and a quoted text are valid JSON values, yet they are refused like the broken ones: only
    // an object or an array is accepted at the top level. The last entry is an object cut off in
    // the middle.
    for (const char *notJson : {"ikke json", "5", "\"tekst\"", "{\"avbrutt\": "}) {
        const auto outcome = runJSON(answer(200, notJson).request());
        ASSERT_TRUE(outcome.result);
        ASSERT_TRUE(outcome.result->error()) << notJson;
        EXPECT_EQ(outcome.result->error()->kind(), RequestError::Kind::Serialization) << notJson;
    }
    EXPECT_TRUE(log->messages(LogLevel::Error).join("\n").contains("Request failed with status: (404)"));

    // A JSON answer of the wrong shape: the glass-workshop search reports it as a parsing failure.
    for (const char *shape : {"{\"verksteder\": []}", "[1, 2]"}) {
        std::optional<std::optional<RequestError>> glassError;
        // The first shape is an object where a list is expected, the second a list whose elements
        // are not objects. Both must give an empty list together with the error, with no partial
        // result.
        CarChatRequests::fetchGlassWorkshops(answer(200, shape).request(), [&](const QJsonArray &list, const auto &error) {
            EXPECT_TRUE(list.isEmpty());
            glassError = error;
        });
        // The outer optional is filled when the callback runs, even if that brings no error, so
        // the wait does not depend on the outcome.
        ASSERT_TRUE(QTest::qWaitFor([&] { return glassError.has_value(); }, kWaitMs));
        EXPECT_EQ(*glassError, RequestError::modelJSONParsingError("Unexpected json format")) << shape;
    }

    // No base URL: nothing is sent, the failure still reaches the main queue.
    setFrameworkDelegate(nullptr);
    const auto noBase = runJSON(SVKAPIRouter::FetchClaims().request());
    EXPECT_EQ(noBase.result->error(), RequestError::invalidRequest());
    EXPECT_TRUE(noBase.onMain);
    EXPECT_TRUE(backEndRequests().isEmpty());
}

TEST_F(SandboxTest, NoNetworkAndTimeOutAreTransportFailures)
{
    // Port 1 on the local machine is expected to have no listener, so the connection is refused at
    // once and no time limit has to run out.
    host->baseURL = QUrl("https://127.0.0.1:1/");
    const auto refused = runJSON(SVKAPIRouter::FetchClaims().request());
    ASSERT_TRUE(refused.result->error());
    EXPECT_TRUE(refused.result->error()->isDataTaskError());
    EXPECT_EQ(refused.result->error()->urlError()->kind(), URLErrorDomainError::Kind::NetworkError);

    host->baseURL = QUrl("https://www.solvarkin.test/");
    auto configuration = platform::UrlSessionConfiguration::defaultSessionConfiguration();
    // One second, against the 20 seconds that runJSON waits, so the session's own limit is the one
    // that ends the request.
    configuration.timeoutIntervalForRequest = 1;
    // The limit is part of the configuration a session is created with, so a new session takes the
    // place of the one in use.
    NetworkManager::setSessionForTesting(std::make_shared<NetURLSession>(platform::UrlSession::create(configuration)));
    const auto slow = runJSON(TestRoute("__sandbox/claimkit/slow").request());
    ASSERT_TRUE(slow.result->error());
    // Checks the exact code, not just the kind of failure, so a refused connection could not pass
    // for a time-out.
    EXPECT_EQ(*slow.result->error(), RequestError::dataTaskError(URLErrorDomainError::fromError({"", long(platform::UrlErrorCode::TimedOut), ""})));
}

TEST_F(SandboxTest, CsrfTokenGoesToTheHostBeforeTheIncidentIsSent)
{
    std::optional<JSONResult> created;
    // A body of the shape the back end takes (the sandbox refuses any other).
    const QJsonObject answers{{"skadedato", "2026-10-02"}, {"fnr", "72380951"}, {"rnr", "83027465"}, {"regnr", ""},
                              {"prosessguideId", "PG-AR1000 v2"}, {"hendelsekode", "AR1000"}, {"ulykkeskode", "MV004"},
                              {"ulykkesgruppe", "KOLLISJON"}};
    // One call makes two requests: it fetches a token first and then posts the incident with it.
    // Both are checked in that order below.
    NetworkManager::createIncident("72380951", "83027465", "AR1000", "PG-AR1000 v2",
                                    {{"produktkode", "AR1000"}, {"forsikringstakerPartref", ""}, {"besvarelse", answers}},
                                    [&](const JSONResult &result) { created = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, kWaitMs));
    ASSERT_TRUE(created->isSuccess()) << created->error()->description().toStdString();
    EXPECT_TRUE(created->value()->toObject().value("skadenr").toString().startsWith("72380951,"));
    EXPECT_EQ(host->tokens(), QStringList{"sandbox-csrf-token"});

    const QJsonArray requests = backEndRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).toObject().value("path").toString(), "/ip-web/kunde/csrf-token");
    EXPECT_EQ(header(requests.at(0), "Content-Type"), "application/xml");
    EXPECT_EQ(requests.at(1).toObject().value("method").toString(), "POST");
    // The path is made of the four leading arguments, with the third before the fourth. The space
    // in the guide's id is compared here as the sandbox recorded it.
    EXPECT_EQ(requests.at(1).toObject().value("path").toString(), "/ip-web/skader/72380951/83027465/prosessguide/AR1000/PG-AR1000 v2");
    EXPECT_EQ(header(requests.at(1), "Content-Type"), "application/json");
    // The incident is sent with the token just fetched.
    EXPECT_EQ(header(requests.at(1), "X-Requested-By"), "sandbox-csrf-token");
    // The sandbox records the body as text, so it is parsed again before a field inside it is
    // compared.
    EXPECT_EQ(QJsonDocument::fromJson(requests.at(1).toObject().value("body").toString().toUtf8()).object().value("besvarelse").toObject().value("skadedato"), "2026-10-02");
    // The token passes through an answer and a request header, and neither may leave it in the
    // log.
    EXPECT_FALSE(log->allText().contains("sandbox-csrf-token"));
}

TEST_F(SandboxTest, CsrfAnswersWithoutATokenStopTheRequest)
{
    // A value element without text still counts as a token: the fetch succeeds with an empty
    // string and the host is given it.
    setCsrfAnswer("<csrfToken><value></value></csrfToken>");
    std::optional<TokenResult> token;
    NetworkManager::fetchCSRFToken([&](const TokenResult &result) { token = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return token.has_value(); }, kWaitMs));
    EXPECT_EQ(token->value(), QString(""));
    EXPECT_EQ(host->tokens(), QStringList{""});

    // Here the value element itself is missing, which is a parse failure and not an empty token.
    setCsrfAnswer("<csrfToken><annet>x</annet></csrfToken>");
    // Forgets the first fetch, so the count below covers only what the creation sends.
    sandbox.clearRequests();
    std::optional<JSONResult> created;
    NetworkManager::createIncidentWithoutProcessguide("1", "2", "AR9100", {{"a", 1}}, [&](const JSONResult &r) { created = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, kWaitMs));
    EXPECT_EQ(created->error(), RequestError::tokenParseError());
    ASSERT_EQ(backEndRequests().size(), 1); // the token fetch only
    // Still only the token from the first half: an answer that cannot be parsed is not passed on
    // to the host.
    EXPECT_EQ(host->tokens().size(), 1);

    // Text of nested elements is collected in document order, "a" + "c" + "d". As the next checks
    // show, the root element must have the expected name and input that is not XML gives no token.
    EXPECT_EQ(InsurerRequests::parseCSRFToken("<csrfToken><value>a<b>c</b>d</value></csrfToken>"), QString("acd"));
    EXPECT_FALSE(InsurerRequests::parseCSRFToken("<annet><value>x</value></annet>"));
    EXPECT_FALSE(InsurerRequests::parseCSRFToken("ikke xml"));
}

TEST_F(SandboxTest, PickerAndGuideShapesAndFailures)
{
    const RiscIdentity car{"72380951", "83027465", true};
    // A flag of its own marks the arrival, because an empty list, a false success or a missing
    // error are all possible answers and cannot show that the callback ran.
    struct ListAnswer {
        QJsonArray list;
        bool success = false;
        std::optional<RequestError> error;
        bool done = false;
    } picker;
    NetworkManager::fetchIncidentPicker(car, QDateTime::currentDateTime(), [&](const QJsonArray &l, bool s, const std::optional<RequestError> &e) {
        picker = {l, s, e, true};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.done; }, kWaitMs));
    EXPECT_TRUE(picker.success);
    EXPECT_EQ(picker.list.first().toObject().value("kode").toString(), "AR1000");

    struct ObjectAnswer {
        QJsonObject object;
        // Starts as true, so the failure expected below has to be reported by the callback and
        // cannot simply be the initial value.
        bool success = true;
        std::optional<RequestError> error;
        bool done = false;
    } guide;
    NetworkManager::fetchProcessguide(car, "AR1000", "PG-404", [&](const QJsonObject &o, bool s, const std::optional<RequestError> &e) {
        guide = {o, s, e, true};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return guide.done; }, kWaitMs));
    EXPECT_TRUE(guide.object.isEmpty());
    EXPECT_FALSE(guide.success);
    EXPECT_EQ(guide.error, RequestError::httpResponse(HTTPResponseError::fromStatusCode(404)));

    // Puts the done flag back to false, so the next wait is for the new answer, and drops the 404
    // of the one before.
    guide = {};
    NetworkManager::fetchProcessguide({"72380952", "83027466", false}, "RE1000", "PG-RE110",
                                      [&](const QJsonObject &o, bool s, const std::optional<RequestError> &e) { guide = {o, s, e, true}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return guide.done; }, kWaitMs));
    EXPECT_TRUE(guide.success);
    EXPECT_EQ(guide.object.value("processName").toString(), "Legebesøk på reise");

}

TEST_F(SandboxTest, DemoModeAnswersWithoutTheNetwork)
{
    // Demo answers are given in two situations, with no delegate at all and with a host that says
    // it is in demo mode. Both must behave alike.
    for (bool withDemoHost : {false, true}) {
        if (withDemoHost)
            TestHost::install()->demo = true;
        else
            setFrameworkDelegate(nullptr);
        // No event loop runs between the call and the check, so this turns true only if the
        // callback runs inside the call itself.
        bool answered = false;
        QJsonArray list;
        NetworkManager::fetchIncidentPicker({"72380952", "83027466", false}, QDateTime::currentDateTime(),
                                             [&](const QJsonArray &l, bool success, const std::optional<RequestError> &error) {
                                                 answered = success && !error;
                                                 list = l;
                                             });
        EXPECT_TRUE(answered); // before the call returned
        EXPECT_EQ(list.first().toObject().value("kode").toString(), "RE1000");
        bool demoGuide = false;
        NetworkManager::fetchProcessguide({"1", "2", false}, "RE1000", "PG-RE110",
                                          [&](const QJsonObject &o, bool success, const std::optional<RequestError> &) {
                                              demoGuide = success && o.value("code").toString() == "PG-RE110";
                                          });
        EXPECT_TRUE(demoGuide);
        bool guideAnswered = false;
        // An id the demo does not know is answered as a failure with an empty object, also before
        // the call returns, so a caller is not left waiting.
        NetworkManager::fetchProcessguide({"1", "2", true}, "AR1000", "finnes-ikke",
                                           [&](const QJsonObject &o, bool success, const std::optional<RequestError> &) {
                                               guideAnswered = o.isEmpty() && !success;
                                           });
        EXPECT_TRUE(guideAnswered);
    }
    EXPECT_TRUE(log->messages(LogLevel::Debug).join("\n").contains(
        "Demo is running. When not in demo mode the following request would be performed: \nGET"));
    // Nothing of the demo reached the back end: once a live request made after it has its answer,
    // that request is all the back end has seen.
    TestHost::install();
    bool liveAnswered = false;
    NetworkManager::fetchProcessguide({"72380952", "83027466", false}, "RE1000", "PG-RE110",
                                      [&](const QJsonObject &, bool, const std::optional<RequestError> &) { liveAnswered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveAnswered; }, kWaitMs));
    const QJsonArray seen = backEndRequests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().toObject().value("path").toString(), "/ip-web/skader/72380952/83027466/prosessguide/RE1000/PG-RE110");
}

namespace {

// A back end that takes connections and never answers. For a death test's child: it ends with
// status 3 when it cannot listen.
QUrl silentBackEnd(QTcpServer &server)
{
    // No port is given, so the system picks a free one and the URL can be built only after this
    // succeeds. std::_Exit skips the exit handlers, which matters because reportOpenRequest needs
    // a request that does not exist yet at this point.
    if (!server.listen(QHostAddress::LocalHost))
        std::_Exit(3);
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
}

NetworkRequest requestTo(const QUrl &base)
{
    NetworkRequest request;
    request.baseURL = base;
    request.path = QStringLiteral("svarer-aldri");
    return request;
}

// A fetch task whose attempt is one request to the silent back end.
class SilentTask : public CopyableTask<SilentTask> {
public:
    explicit SilentTask(QUrl base) : m_base(std::move(base)) {}
    // The task's completion is used directly as the request's callback. While the back end stays
    // silent it is not called, which keeps the task open until the process ends.
    void execute(TaskCompletion finalize) override { NetworkManager::executeJSON(requestTo(m_base), finalize); }

private:
    QUrl m_base;
};

// The request left open at exit; read after the framework's queues have gone.
std::shared_ptr<RequestOperation> *g_openRequest = nullptr;

void reportOpenRequest()
{
    // The holder that g_openRequest points to is allocated on the heap and is not deleted, so the
    // operation can still be read this late. An operation that never got an outcome is reported as
    // such, and only a failure with a transport error prints a code.
    const auto outcome = (*g_openRequest)->result();
    if (!outcome)
        std::fprintf(stderr, "request: no outcome\n");
    else if (outcome->isSuccess() || !outcome->error()->urlError() || !outcome->error()->urlError()->error())
        std::fprintf(stderr, "request: %s\n", qPrintable(outcome->isSuccess() ? QStringLiteral("answered") : outcome->error()->description()));
    else
        std::fprintf(stderr, "request: failed %ld\n", outcome->error()->urlError()->error()->code);
}

} // namespace

// The process ends at once while a request and a fetch task wait for a back end that never
// answers: the request ends with a cancellation, and no queue waits out its time limit.
TEST(RequestExecutionDeathTest, RequestsAndTasksStillOpenAtExitEndAtOnce)
{
    // The child's exit status tells how far it came: 3 when it cannot listen, 4 when a connection
    // does not arrive within ten seconds, 5 when a message says something is still running, and 0
    // when it left normally. Exit handlers run in reverse order of registration, so the report is
    // registered before the first use of TaskManager and NetworkManager. The parent also matches
    // the printed line, since status 0 alone would not show how the request ended.
    EXPECT_EXIT(
        {
            // Runs after the framework's queues have gone: registered before they exist.
            std::atexit(reportOpenRequest);
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
                // Messages are still written to standard error, so they can be read when the test
                // fails.
                std::fprintf(stderr, "%s\n", qPrintable(message));
                // Turns such a message into a status of its own; otherwise the child could
                // complain during teardown and still leave with 0.
                if (message.contains(QLatin1String("still running")))
                    std::_Exit(5);
            });
            QTcpServer silent;
            const QUrl base = silentBackEnd(silent);
            TaskManager::sharedManager().add(SilentTask(base));
            g_openRequest = new std::shared_ptr<RequestOperation>(NetworkManager::execute(requestTo(base), {}));
            for (int connections = 0; connections < 2;) {
                // Both the task's request and the direct one must have connected before the
                // process ends, or the exit would be tried with nothing in flight.
                if (!silent.waitForNewConnection(10000))
                    std::_Exit(4);
                // One wait can bring in more than one connection, so all that are pending are
                // counted before waiting again.
                while (silent.nextPendingConnection())
                    ++connections;
            }
            // An exit that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "request: failed -999\n");
}

// A request operation's worker only waits for its request: the answer, a failure and a
// cancellation each reach it without the session's delegate queue, here one that never runs.
TEST_F(SandboxTest, RequestOperationsAreAnsweredWithoutTheSessionsQueue)
{
    const auto held = std::make_shared<platform::OperationQueue>(QStringLiteral("held"));
    // A suspended queue starts nothing, so an answer that had to pass through it would never
    // arrive and the waits below would time out.
    held->setSuspended(true);
    auto configuration = platform::UrlSessionConfiguration::defaultSessionConfiguration();
    // Without the cache, an answer cannot come from an earlier response.
    configuration.useUrlCache = false;
    NetworkManager::setSessionForTesting(
        std::make_shared<NetURLSession>(platform::UrlSession::create(configuration, platform::DelegateQueue::operationQueue(held))));

    const auto answered = runJSON(answer(200, "{\"svar\": 1}").request());
    ASSERT_TRUE(answered.result);
    ASSERT_TRUE(answered.result->isSuccess()) << answered.result->error()->description().toStdString();
    EXPECT_EQ(answered.result->value()->toObject().value("svar").toInt(), 1);
    EXPECT_TRUE(answered.onMain);

    const auto failed = runJSON(answer(404, "{}").request());
    ASSERT_TRUE(failed.result);
    // The status check has to work without the delegate queue as well, so the typed error is the
    // same as with an ordinary session.
    EXPECT_EQ(failed.result->error(), RequestError::httpResponse(HTTPResponseError::fromStatusCode(404)));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    std::optional<DataResult> cancelled;
    // The operation is kept because the cancellation goes through its task, while the outcome
    // still arrives in the callback.
    const auto operation = NetworkManager::execute(requestTo(base), [&](const DataResult &outcome) { cancelled = outcome; });
    // Makes sure the request is really under way, so the cancellation hits one that is waiting for
    // an answer and not one still queued.
    ASSERT_TRUE(silent.waitForNewConnection(10000));
    // The operation has no task until its worker has set one, so this waits for it before it is
    // used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return operation->task() != nullptr; }, kWaitMs));
    operation->task()->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.has_value(); }, kWaitMs));
    // Evaluated from left to right, each part guards the next dereference, and the code is read
    // only if all are present.
    ASSERT_TRUE(cancelled->error() && cancelled->error()->urlError() && cancelled->error()->urlError()->error());
    EXPECT_EQ(cancelled->error()->urlError()->error()->code, long(platform::UrlErrorCode::Cancelled));
    // Nothing was even placed on the held queue, in any of the three cases; work stuck there would
    // still be counted, since the queue never ran.
    EXPECT_EQ(held->operationCount(), 0);
}
