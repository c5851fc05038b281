/*
 * Runs a URL session against a local sandbox server and checks what a completion receives as well
 * as what the server recorded or echoed back. The fixture wires a cookie jar and a cache into a
 * configuration and builds a session that completes on the main queue, so the main thread has to
 * keep its event loop turning, through run or qWaitFor, before an answer can show up. Tests that
 * alter the configuration hand it to the session again with setConfiguration before sending. Where
 * blocking or completions off the main thread are the subject, a test creates its own session or
 * takes the shared one, and then uses atomics, a mutex or semaphores. A failed ASSERT leaves the
 * test at once, so global overrides are put back before the first check that could return.
 */
#include "NetTestSupport.h"

#include <platform/dispatch/Semaphore.h>

#include <platform/net/CookieStore.h>
#include <platform/net/MultipartFormData.h>
#include <platform/net/Reachability.h>
#include <platform/net/UrlCache.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using nettest::hostUrl;
using nettest::run;

namespace urlsessiontest {

// gtest builds a new fixture object for each test, so the jar, the cache object and the session
// are not carried from one test to the next. The DevelopmentOverrides and Reachability settings
// are static and live outside it.
class UrlSessionTest : public nettest::SandboxTest {
protected:
    void SetUp() override
    {
        // The base class comes first. The jar and cache must then be in the configuration before
        // the session is created from it.
        SandboxTest::SetUp();
        configuration.httpCookieStorage = &cookies;
        configuration.urlCache = cache;
        // Completions run on the main queue, so tests using this session may write plain locals
        // from a completion and read them in a qWaitFor condition without a lock. Blocking the
        // main thread instead of waiting this way would keep the completion from running.
        session = UrlSession::create(configuration, DelegateQueue::mainQueue());
    }
    // Tasks a test left running (named already, CheckedFixture.h) must not reach the jar and cache
    // after the fixture is gone.
    void tearDownAfterCheck() override { session->invalidateAndCancel(); }

    // Answers of earlier tests that timed out may still be logged late, so tests look for their own
    // path. A request counts from its arrival, answered or not.
    static bool sandboxSaw(const QString &path)
    {
        // The comparison is on the path alone, without the query: "/net/slow" finds the request
        // sent to "/net/slow?ms=700". Two requests that differ only in their query cannot be told
        // apart here.
        const QJsonArray requests = sandbox->arrivedRequests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const QJsonValue &entry) { return entry.toObject().value("path").toString() == path; });
    }
    // Whether the sandbox has answered a request to `path` (it logs the request just before the answer leaves).
    static bool sandboxAnswered(const QString &path)
    {
        // This reads the list of answered requests, while sandboxSaw reads the list of arrived
        // ones. A slow request is therefore seen by sandboxSaw first and by this method only once
        // its delay is over.
        const QJsonArray requests = sandbox->requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const QJsonValue &entry) { return entry.toObject().value("path").toString() == path; });
    }

    // The configuration holds the bare address of this jar. Members are destroyed in reverse
    // order, so keeping it declared above the session means it outlives the session member.
    CookieStore cookies;
    // Held by shared pointer so that a test can look into the very cache object the session stores
    // to.
    std::shared_ptr<UrlCache> cache = std::make_shared<UrlCache>(1 << 20, 0);
    UrlSessionConfiguration configuration;
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlSessionTest, SendsMethodHeadersAndBodyAndDecodesTheAnswer)
{
    // X-Klient-Navn is set again on each request below, with another value, while Accept-Language
    // is left to the session. The echoed headers thus show both an overridden default and an
    // untouched one.
    configuration.httpAdditionalHeaders.set(QStringLiteral("X-Klient-Navn"), QStringLiteral("sesjon"));
    configuration.httpAdditionalHeaders.set(QStringLiteral("Accept-Language"), QStringLiteral("nb-NO;q=1.0"));
    session->setConfiguration(configuration);

    // The explicit length is needed because of the embedded NUL. The æ takes two bytes in UTF-8,
    // so the count is 6 for the word, 1 for the NUL, 4 for "data" and 2 for the line end, 13 in
    // all. A body cut at the NUL or with altered line ends would fail the comparison below.
    const QByteArray binary("binær\0data\r\n", 13);
    struct Case {
        const char *method;
        QByteArray body;
    };
    // PATCH and DELETE go out with an empty body, to show that the method name is sent as given
    // and does not depend on there being a body.
    for (const Case &c : {Case{"GET", {}}, Case{"POST", binary}, Case{"PUT", "x=1"},
                          Case{"PATCH", {}}, Case{"DELETE", {}}}) {
        SCOPED_TRACE(c.method);
        // The query is already encoded: %C3%A6 is æ in UTF-8 and the plus sign stands for a space,
        // so the server should read "æ 1". Encoding it a second time on the way would change what
        // is echoed.
        UrlRequest request(hostUrl(QStringLiteral("/net/echo?q=%C3%A6+1")));
        request.httpMethod = QString::fromLatin1(c.method);
        request.httpBody = c.body;
        request.setValue(QStringLiteral("application/octet-stream"), QStringLiteral("Content-Type"));
        request.setValue(QStringLiteral("ja"), QStringLiteral("X-Test"));
        // The request's own field wins over the session's.
        request.setValue(QStringLiteral("forespørsel"), QStringLiteral("X-Klient-Navn"));

        const auto outcome = run(session, request);
        // The text after the check is evaluated only when the check fails, so the error is
        // dereferenced only when there is one.
        ASSERT_FALSE(outcome.error) << outcome.error->debugDescription().toStdString();
        ASSERT_TRUE(outcome.response && outcome.data);
        EXPECT_EQ(outcome.response->statusCode, 200);
        EXPECT_EQ(outcome.response->url, request.url);
        EXPECT_EQ(outcome.response->mimeType, "application/json");
        EXPECT_EQ(outcome.response->textEncodingName, "utf-8");
        EXPECT_EQ(outcome.response->valueForHttpHeaderField(QStringLiteral("x-echo")), "1");
        EXPECT_TRUE(outcome.onMainThread);

        const QJsonObject echoed = outcome.json();
        EXPECT_EQ(echoed.value("method").toString(), c.method);
        EXPECT_EQ(echoed.value("params").toObject().value("q").toString(), QStringLiteral("æ 1"));
        // The body travels back as Base64 inside the JSON, which lets the NUL and the line end be
        // compared byte for byte.
        EXPECT_EQ(QByteArray::fromBase64(echoed.value("bodyBase64").toString().toLatin1()), c.body);
        const QJsonObject headers = outcome.echoedHeaders();
        EXPECT_EQ(headers.value("x-test").toString(), "ja");
        EXPECT_EQ(headers.value("x-klient-navn").toString(), QStringLiteral("forespørsel"));
        EXPECT_EQ(headers.value("accept-language").toString(), "nb-NO;q=1.0");
        EXPECT_EQ(headers.value("host").toString(), nettest::kHost);
        // An Expect: 100-continue field would make a client hold its body back for an interim
        // answer, so none may be sent, with or without a body.
        EXPECT_FALSE(headers.contains("expect"));
    }
}

TEST_F(UrlSessionTest, HeadAnswersCarryNoBody)
{
    UrlRequest head(hostUrl(QStringLiteral("/net/echo")));
    head.httpMethod = QStringLiteral("HEAD");
    const auto outcome = run(session, head);
    // The data must be present and empty. A HEAD answer is a success without content, not a
    // missing result.
    ASSERT_TRUE(outcome.response && outcome.data);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_TRUE(outcome.data->isEmpty());
}

// The host mapping to the sandbox is a development override: until the app says it is a
// development build the name is looked up as it stands (and a .test name is found nowhere).
TEST_F(UrlSessionTest, HostMappingsHoldOnlyInADevelopmentBuild)
{
    DevelopmentOverrides::setEnabled(false);
    const auto production = run(session, UrlRequest(hostUrl(QStringLiteral("/net/echo"))));
    // Switched back on before anything is checked, so that the second request and later tests find
    // the mapping in force whatever the first request gave.
    DevelopmentOverrides::setEnabled(true);
    EXPECT_TRUE(production.error);
    EXPECT_FALSE(production.response);

    const auto development = run(session, UrlRequest(hostUrl(QStringLiteral("/net/echo"))));
    ASSERT_TRUE(development.response);
    EXPECT_EQ(development.response->statusCode, 200);
}

TEST_F(UrlSessionTest, ManyTasksAtOnceEachGetTheirOwnAnswer)
{
    constexpr int kTasks = 40;
    // Keyed by task number, so the size counts distinct tasks that have completed. A failed task
    // stores "error", which lets the wait end and makes the comparison name the task that went
    // wrong.
    std::map<int, QString> answers;
    for (int i = 0; i < kTasks; ++i) {
        session->dataTask(hostUrl(QStringLiteral("/net/echo?n=%1").arg(i)), [&answers, i](auto data, auto, auto error) {
            answers[i] = error ? QStringLiteral("error") : QJsonDocument::fromJson(*data).object().value("params").toObject().value("n").toString();
        })->resume();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == kTasks; }, 15000));
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(answers[i], QString::number(i));
}

// Threads that each start a request and block until it is answered (a thread may read its own
// answer meanwhile, and another's): every one gets its own answer, on the session's queue.
TEST_F(UrlSessionTest, ThreadsThatWaitForTheirOwnRequestsEachGetTheirOwnAnswer)
{
    // Created without a delegate queue, so its completions do not depend on the main thread's
    // event loop. The worker threads block in their semaphores while the main thread only waits
    // for them.
    const auto own = UrlSession::create(configuration);
    constexpr int kThreads = 4;
    constexpr int kRequests = 25;
    std::mutex mutex;
    QStringList wrong;
    std::atomic_int finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                // The value is unique over all threads, for example "2-7" for request 7 of thread
                // 2, so a swapped answer shows whose it was.
                const QString n = QStringLiteral("%1-%2").arg(t).arg(i);
                QString answer;
                Semaphore done;
                // The answer and the semaphore are locals of the waiting thread, captured by
                // reference. The signal has to come last, because after it the thread reads the
                // answer and goes on to the next round, where both are new objects.
                own->dataTask(hostUrl(QStringLiteral("/net/echo?n=") + n), [&](auto data, auto, auto error) {
                    answer = error ? QStringLiteral("error ") + error->localizedDescription()
                                   : QJsonDocument::fromJson(*data).object().value("params").toObject().value("n").toString();
                    done.signal();
                })->resume();
                done.wait();
                if (answer != n) {
                    // Several threads may append to the list. The main thread reads it without the
                    // lock, but only after joining them all.
                    std::lock_guard lock(mutex);
                    wrong.append(n + QStringLiteral(": ") + answer);
                }
            }
            ++finished;
        });
    }
    const bool allDone = QTest::qWaitFor([&] { return finished.load() == kThreads; }, 60000);
    if (!allDone)
        own->invalidateAndCancel(); // every wait ends, with a cancellation
    // A std::thread that is destroyed while still joinable ends the program, so the joins come
    // before any check, also when the wait ran out. The threads also use locals of this test by
    // reference.
    for (auto &thread : threads)
        thread.join();
    EXPECT_TRUE(allDone);
    EXPECT_TRUE(wrong.empty()) << qPrintable(wrong.join(QStringLiteral(", ")));
}

TEST_F(UrlSessionTest, CompressedBodiesArriveDecoded)
{
    const auto outcome = run(session, UrlRequest(hostUrl(QStringLiteral("/net/gzip"))));
    ASSERT_TRUE(outcome.data) << outcome.error->debugDescription().toStdString();
    // The header is passed on as the server sent it although the data is already unpacked, so a
    // caller must not unpack the data again because of this field.
    EXPECT_EQ(outcome.response->valueForHttpHeaderField(QStringLiteral("Content-Encoding")), "gzip");
    EXPECT_EQ(QString::fromUtf8(*outcome.data), QStringLiteral("Komprimert svar: ") + QStringLiteral("æøå").repeated(50));
}

TEST_F(UrlSessionTest, HttpErrorStatusIsAnAnswerNotAnError)
{
    // 204 is the case without content: the data is still present but empty. The other three carry
    // the echo as their body.
    for (const int status : {204, 401, 404, 500}) {
        SCOPED_TRACE(status);
        const auto outcome = run(session, UrlRequest(hostUrl(QStringLiteral("/net/echo?status=%1").arg(status))));
        ASSERT_FALSE(outcome.error) << outcome.error->debugDescription().toStdString();
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, status);
        ASSERT_TRUE(outcome.data); // present, empty for 204
        EXPECT_EQ(outcome.data->isEmpty(), status == 204);
    }
}

TEST_F(UrlSessionTest, CookiesTravelBothWays)
{
    // Put into the jar directly, as the app would do, without any server answer. It is the one
    // cookie the jar holds when the first request leaves.
    HttpCookie app;
    app.name = QStringLiteral("dudidevuzu.duzeru");
    app.value = QStringLiteral("iOS-9.3");
    app.domain = nettest::kHost;
    cookies.setCookie(app);

    // The server sets a session cookie and a persistent one for the parent domain.
    const QString set = QStringLiteral("/net/set-cookie?set=%1&set=%2")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding("sid=abc; Path=/; Secure; HttpOnly")),
                                 QString::fromLatin1(QUrl::toPercentEncoding("pref=lys; Domain=solvarkin.test; Path=/; Max-Age=3600")));
    // The two cookie texts were filled in by a single arg call with two arguments. In chained
    // calls the second would take sequences such as %20 or %2F in the first text for place
    // markers.
    const auto first = run(session, UrlRequest(hostUrl(set)));
    ASSERT_FALSE(first.error);
    // The echo shows what was sent, so the two cookies set by this very answer are not in it yet.
    EXPECT_EQ(first.echoedHeaders().value("cookie").toString(), "dudidevuzu.duzeru=iOS-9.3");

    const QList<HttpCookie> stored = cookies.cookiesForUrl(hostUrl(QStringLiteral("/")));
    ASSERT_EQ(stored.size(), 3);
    const auto sid = std::find_if(stored.begin(), stored.end(), [](const HttpCookie &c) { return c.name == "sid"; });
    ASSERT_NE(sid, stored.end());
    // The sid cookie named no Domain, which ties it to the exact host, and neither Max-Age nor
    // Expires, which makes it last for the session only.
    EXPECT_TRUE(sid->secure && sid->httpOnly && sid->hostOnly && sid->isSessionOnly());

    // Later requests carry all three; a caller's own Cookie field comes first and is not doubled.
    UrlRequest second(hostUrl(QStringLiteral("/net/echo")));
    second.setValue(QStringLiteral("js=1; sid=fra-siden"), QStringLiteral("Cookie"));
    const QString sent = run(session, second).echoedHeaders().value("cookie").toString();
    // The jar holds sid=abc as well, but the caller has already named sid, so the jar's value is
    // left out. The other two cookies follow the caller's own text.
    EXPECT_EQ(sent, "js=1; sid=fra-siden; dudidevuzu.duzeru=iOS-9.3; pref=lys");

    // A request that handles no cookies sends none and keeps none.
    UrlRequest without(hostUrl(QString(set).replace(QStringLiteral("pref%3Dlys"), QStringLiteral("pref%3Dmork"))));
    // The same address is asked to set pref=mork instead of pref=lys. If the answer's cookies were
    // stored, the new value would replace the old one, so finding pref=lys afterwards shows that
    // the jar was left alone.
    without.httpShouldHandleCookies = false;
    EXPECT_FALSE(run(session, without).echoedHeaders().contains("cookie"));
    EXPECT_TRUE(cookies.cookieHeaderForUrl(hostUrl(QStringLiteral("/")))->contains("pref=lys"));
}

TEST_F(UrlSessionTest, FollowsRedirectsAsBrowsersDo)
{
    // Encoded whole, so that the ? and = of the target stay inside the "to" parameter instead of
    // becoming part of the redirect request's own query.
    const QString target = QString::fromLatin1(QUrl::toPercentEncoding(hostUrl(QStringLiteral("/net/echo?landed=1")).toString()));
    struct Case {
        const char *method;
        int status;
        const char *expectedMethod;
        bool keepsBody;
    };
    // After 301, 302 and 303 these cases end in a GET without a body, even when a POST was sent.
    // 307 and 308 repeat the method and the body.
    for (const Case &c : {Case{"GET", 301, "GET", false}, Case{"POST", 302, "GET", false}, Case{"POST", 303, "GET", false},
                          Case{"POST", 307, "POST", true}, Case{"POST", 308, "POST", true}}) {
        SCOPED_TRACE(c.status);
        // The first arg call fills both %1 markers with the status and the second fills %2, which
        // leaves %3D as an encoded equals sign. The target goes in last, since its own %2F would
        // look like a marker to a later call.
        UrlRequest request(hostUrl(QStringLiteral("/net/redirect?status=%1&to=%2&set=hop%3D%1").arg(c.status).arg(target)));
        request.httpMethod = QString::fromLatin1(c.method);
        if (request.httpMethod == "POST")
            request.httpBody = "skjema=1";
        const auto outcome = run(session, request);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, 200);
        EXPECT_EQ(outcome.response->url, hostUrl(QStringLiteral("/net/echo?landed=1")));
        EXPECT_EQ(outcome.json().value("method").toString(), c.expectedMethod);
        EXPECT_EQ(!outcome.json().value("bodyBase64").toString().isEmpty(), c.keepsBody);
        // The cookie set by the redirect answer reaches the next hop.
        EXPECT_EQ(outcome.echoedHeaders().value("cookie").toString(), QStringLiteral("hop=%1").arg(c.status));
        // Empties the jar so that the hop cookie in the next case can only come from that case's
        // own redirect, and so that none is left for the requests after the loop.
        cookies.deleteAllCookies();
    }

    UrlRequest manual(hostUrl(QStringLiteral("/net/redirect?status=302&to=%1").arg(target)));
    // With following turned off, the redirect is the final answer: status, Location field and body
    // all reach the caller, and no error is reported.
    manual.followRedirects = false;
    const auto passed = run(session, manual);
    ASSERT_TRUE(passed.response);
    EXPECT_EQ(passed.response->statusCode, 302);
    EXPECT_EQ(passed.response->valueForHttpHeaderField(QStringLiteral("Location")), hostUrl(QStringLiteral("/net/echo?landed=1")).toString());
    EXPECT_EQ(*passed.data, "moved");

    const auto loop = run(session, UrlRequest(hostUrl(QStringLiteral("/net/redirect-loop"))));
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code, UrlErrorCode::HttpTooManyRedirects);
    // The redirect answers received on the way are not handed over, so a caller sees the error
    // alone.
    EXPECT_FALSE(loop.response || loop.data);
}

TEST_F(UrlSessionTest, CredentialsStayWithTheSiteTheyWereGivenFor)
{
    // A second site on the same sandbox: a redirect there leaves the origin.
    const QString otherHost = QStringLiteral("andre.solvarkin.test");
    // Sends connections for port 443 of the second host to the sandbox's own port on the local
    // machine. Without the entry the .test name could not be reached and the case would fail for
    // the wrong reason.
    DevelopmentOverrides::shared().connectTo.append(QStringLiteral("%1:443:127.0.0.1:%2").arg(otherHost).arg(sandbox->port()));
    configuration.httpAdditionalHeaders.set(QStringLiteral("X-Klient-Navn"), QStringLiteral("sesjon-klient"));
    configuration.httpAdditionalHeaders.set(QStringLiteral("Accept-Language"), QStringLiteral("nb-NO"));
    session->setConfiguration(configuration);

    struct Case {
        const char *name;
        QString target;
        // Tells whether the token, Authorization and X-Klient-Navn fields are expected at the
        // target. The last of these comes from the session's configuration, so session defaults
        // are held to the same rule as the request's own fields.
        bool credentialsArrive;
    };
    const Case cases[] = {
        {"same site", hostUrl(QStringLiteral("/net/echo")).toString(), true},
        {"other site", QStringLiteral("https://%1/net/echo").arg(otherHost), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UrlRequest request(hostUrl(QStringLiteral("/net/redirect?status=307&to=%1")
                                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(c.target)))));
        // A 307 keeps the POST and its body, so the request crosses to the other host otherwise
        // whole and only the withheld fields differ between the two cases.
        request.httpMethod = QStringLiteral("POST");
        request.httpBody = "skjema=1";
        request.setValue(QStringLiteral("hemmelig-token"), QStringLiteral("token"));
        request.setValue(QStringLiteral("Bearer abc"), QStringLiteral("Authorization"));
        request.setValue(QStringLiteral("application/x-www-form-urlencoded"), QStringLiteral("Content-Type"));
        request.setValue(QStringLiteral("application/json"), QStringLiteral("Accept"));
        const auto outcome = run(session, request);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->url, QUrl(c.target));
        const QJsonObject headers = outcome.echoedHeaders();
        EXPECT_EQ(headers.contains("token"), c.credentialsArrive);
        EXPECT_EQ(headers.contains("authorization"), c.credentialsArrive);
        EXPECT_EQ(headers.contains("x-klient-navn"), c.credentialsArrive);
        // What describes the request goes on, and the body with it.
        EXPECT_EQ(headers.value("accept").toString(), QStringLiteral("application/json"));
        EXPECT_EQ(headers.value("accept-language").toString(), QStringLiteral("nb-NO"));
        EXPECT_EQ(headers.value("content-type").toString(), QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(outcome.json().value("method").toString(), QStringLiteral("POST"));
    }
}

TEST_F(UrlSessionTest, RequestTimeOutCountsSilenceAndResourceTimeOutCountsEverything)
{
    // Silent for 3 s: the answer would have come had the silence not ended the request first.
    UrlRequest slow(hostUrl(QStringLiteral("/net/slow?ms=3000")));
    // The limit is in seconds, 0.3 against a silence of 3, so the request should end after about a
    // tenth of the server's delay.
    slow.timeoutInterval = 0.3;
    const auto silent = run(session, slow);
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(silent.error->code, UrlErrorCode::TimedOut);
    EXPECT_FALSE(silent.response || silent.data);

    // Sixteen pieces 100 ms apart: every silence a tenth of the 1 s limit, the whole answer at least
    // 1.5 s, so that a limit counted over the whole answer would end it.
    const UrlRequest stream(hostUrl(QStringLiteral("/net/stream?chunks=16&ms=100")));
    configuration.timeoutIntervalForRequest = 1;
    session->setConfiguration(configuration);
    QElapsedTimer answering;
    answering.start();
    const auto steady = run(session, stream);
    ASSERT_FALSE(steady.error) << steady.error->debugDescription().toStdString();
    // Sixteen pieces of eight bytes make 128, so the stream has arrived to its end.
    EXPECT_EQ(steady.data->size(), 16 * 8);
    // Guards the test itself: had the answer taken less than the 1 s limit, its success would not
    // show that the limit counts silence only.
    EXPECT_GT(answering.elapsed(), 1000);

    // The limit on silence is still 1 s and the pieces come 100 ms apart, so that one cannot fire.
    // A time-out here has to come from the 0.4 s allowed for the whole answer, which needs at
    // least 1.5 s.
    configuration.timeoutIntervalForResource = 0.4;
    session->setConfiguration(configuration);
    const auto tooLong = run(session, stream);
    ASSERT_TRUE(tooLong.error);
    EXPECT_EQ(tooLong.error->code, UrlErrorCode::TimedOut);
}

TEST_F(UrlSessionTest, UntrustedCertificateFailsWithTheTlsError)
{
    // A second sandbox process, reached by its own base address instead of the mapped host name,
    // so the name mapping plays no part in this failure.
    testsupport::SandboxProcess rogue(QStringLiteral("rogue"));
    ASSERT_TRUE(rogue.isRunning());
    const auto outcome = run(session, UrlRequest(QUrl(rogue.baseUrl() + QStringLiteral("/net/echo"))));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, UrlErrorCode::ServerCertificateUntrusted);
    EXPECT_EQ(outcome.error->rawCode(), -1202);
    EXPECT_FALSE(outcome.response || outcome.data);
    // The connection has to fail during the TLS handshake, before any request is sent, so headers
    // and cookies never reach a server with an untrusted certificate.
    EXPECT_TRUE(rogue.requests().isEmpty());
}

TEST_F(UrlSessionTest, TransportFailuresMapToTheirCodes)
{
    // Listening without naming a port lets the system pick a free one. Once the server is closed
    // nothing listens there, so connecting to that port is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto refused = run(session, UrlRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, UrlErrorCode::CannotConnectToHost);

    const auto unsupported = run(session, UrlRequest(QUrl(QStringLiteral("ftp://127.0.0.1/fil"))));
    ASSERT_TRUE(unsupported.error);
    EXPECT_EQ(unsupported.error->code, UrlErrorCode::UnsupportedUrl);

    Reachability::setOverride(false);
    const auto offline = run(session, UrlRequest(hostUrl(QStringLiteral("/net/echo"))));
    // Taken back before the checks, because a failed ASSERT would return and leave later tests
    // offline.
    Reachability::setOverride(std::nullopt);
    ASSERT_TRUE(offline.error);
    EXPECT_EQ(offline.error->code, UrlErrorCode::NotConnectedToInternet);
    EXPECT_EQ(offline.error->localizedDescription(QLocale(QStringLiteral("nb_NO"))), QStringLiteral("Du er ikke koblet til Internett."));
    EXPECT_EQ(offline.error->localizedDescription(QLocale(QStringLiteral("en_GB"))), "You are not connected to the Internet.");
    // An offline request fails without being sent. The two requests before it went to other
    // addresses, so the path can be absent from the sandbox's list.
    EXPECT_FALSE(sandboxSaw(QStringLiteral("/net/echo")));
}

TEST_F(UrlSessionTest, CancelEndsTheTaskWithCancelledOnce)
{
    int calls = 0;
    std::optional<NetError> error;
    std::optional<HttpResponse> response;
    auto task = session->dataTask(UrlRequest(hostUrl(QStringLiteral("/net/slow?ms=700"))),
                                  [&](auto, auto r, auto e) {
                                      ++calls;
                                      error = e;
                                      response = r;
                                  });
    EXPECT_EQ(task->state(), UrlSessionTask::State::Suspended);
    task->resume();
    EXPECT_EQ(task->state(), UrlSessionTask::State::Running);
    // Cancelled while the sandbox works on it, so that its answer comes after the cancel.
    ASSERT_TRUE(QTest::qWaitFor([] { return sandboxSaw(QStringLiteral("/net/slow")); }, 10000));
    task->cancel();
    // The second cancel must have no effect. The call count at the end shows that neither it nor
    // the late answer completes the task again.
    task->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    EXPECT_EQ(task->state(), UrlSessionTask::State::Completed);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, UrlErrorCode::Cancelled);
    EXPECT_FALSE(response);
    // The slow answer must not reach the completion: once the sandbox has sent it and a later
    // request's answer has come through the same session, it would have.
    ASSERT_TRUE(QTest::qWaitFor([] { return sandboxAnswered(QStringLiteral("/net/slow")); }, 10000));
    // Acts as a marker: its answer comes after the slow one was sent, which gives a wrongly
    // delivered completion time to be counted before the final check.
    ASSERT_FALSE(run(session, UrlRequest(hostUrl(QStringLiteral("/net/echo")))).error);
    EXPECT_EQ(calls, 1);

    // Cancelled before it ever ran: same outcome, and nothing is sent.
    sandbox->clearRequests();
    int early = 0;
    auto never = session->dataTask(UrlRequest(hostUrl(QStringLiteral("/net/echo"))), [&](auto, auto, auto e) {
        ++early;
        EXPECT_EQ(e->code, UrlErrorCode::Cancelled);
    });
    // Cancelling a suspended task completes it as well, and the resume that follows must not bring
    // it back to life.
    never->cancel();
    never->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return early == 1; }, 5000));
    EXPECT_FALSE(sandboxSaw(QStringLiteral("/net/echo")));
}

TEST_F(UrlSessionTest, MultipartUploadArrivesByteForByte)
{
    // The boundary is given instead of generated, so that the Content-Type field can be compared
    // as a fixed text.
    MultipartFormData form(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    form.appendField(QStringLiteral("brand"), QStringLiteral("Škoda"));
    form.appendField(QStringLiteral("position"), QStringLiteral("-1"));
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    // The contents hold a line that begins like the boundary, as well as zero bytes and bytes that
    // are not valid UTF-8. With 4 + 17 + 4096 + 2 bytes the file is 4119 long, and treating it as
    // text or cutting it at a zero would show in the comparison.
    jpeg += QByteArray("\r\n--3F2504E0\r\n\0\x01", 17) + QByteArray(4096, '\x7F') + QByteArray("\xFF\xD9", 2);
    form.appendFile(QStringLiteral("image"), jpeg, QStringLiteral("image-0.jpg"), QStringLiteral("image/jpeg"));

    UrlRequest request(hostUrl(QStringLiteral("/net/upload")));
    request.httpMethod = QStringLiteral("POST");
    std::optional<QByteArray> data;
    // A failure stores "failed", so the wait ends at once and the checks below report it, instead
    // of the test running into its time limit.
    auto task = session->uploadTask(request, form, [&](auto d, auto, auto) { data = d.value_or("failed"); });
    task->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.has_value(); }, 10000));

    QJsonArray requests = sandbox->requests();
    requests = QJsonArray::fromVariantList([&] {
        QVariantList uploads;
        for (const auto &entry : requests)
            if (entry.toObject().value("path").toString() == "/net/upload")
                uploads.append(entry.toVariant());
        return uploads;
    }());
    // Exactly one entry, so the upload was not sent twice.
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject recorded = requests.at(0).toObject();
    EXPECT_EQ(recorded.value("method").toString(), "POST");
    EXPECT_EQ(recorded.value("headers").toObject().value("content-type").toString(),
              "multipart/form-data; boundary=3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(QByteArray::fromBase64(recorded.value("bodyBase64").toString().toLatin1()), form.body());
    EXPECT_EQ(*data, QByteArray("{\"received\":") + QByteArray::number(form.body().size()) + "}");
}

TEST_F(UrlSessionTest, FreshAnswersComeFromTheCacheAndNoStoreOnesNever)
{
    // Each cacheControl value gives a different address and so its own cache entry. A failed
    // request yields "failed" instead of a count, and the zero is the request's time-out argument,
    // passed only to reach the policy after it.
    const auto fetch = [&](const QString &cacheControl, UrlRequestCachePolicy policy = UrlRequestCachePolicy::UseProtocolCachePolicy) {
        UrlRequest request(hostUrl(QStringLiteral("/net/counter?cc=") + cacheControl), 0, policy);
        return run(session, request).data.value_or("failed");
    };
    const QByteArray fresh = fetch(QStringLiteral("max-age%3D60"));
    // The server's answer changes with each request it serves, so equal bytes mean that the second
    // came from the cache. Different bytes below mean that the server was asked again.
    EXPECT_EQ(fetch(QStringLiteral("max-age%3D60")), fresh);
    EXPECT_NE(fetch(QStringLiteral("max-age%3D60"), UrlRequestCachePolicy::ReloadIgnoringLocalCacheData), fresh);

    const QByteArray unstored = fetch(QStringLiteral("no-store"));
    EXPECT_NE(fetch(QStringLiteral("no-store")), unstored);
    EXPECT_FALSE(cache->cachedResponseForRequest(UrlRequest(hostUrl(QStringLiteral("/net/counter?cc=no-store")))));

    // Stale answers are kept and serve callers that ask for any stored copy.
    const QByteArray stale = fetch(QStringLiteral("no-cache"));
    // A no-cache answer may be stored but not reused without asking the server, so the ordinary
    // policy brings a new count.
    EXPECT_NE(fetch(QStringLiteral("no-cache")), stale);
    EXPECT_NE(fetch(QStringLiteral("no-cache"), UrlRequestCachePolicy::ReturnCacheDataElseLoad), "failed");
    // This address has not been fetched before, so no copy exists. The policy forbids loading one,
    // which leaves an error as the only outcome.
    const auto missing = run(session, UrlRequest(hostUrl(QStringLiteral("/net/counter?cc=none")), 0,
                                                 UrlRequestCachePolicy::ReturnCacheDataDontLoad));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, UrlErrorCode::ResourceUnavailable);
}

// A session with a queue of its own may run a completion on the thread that read the answer; the
// network must go on meanwhile, and the queue's completions still run one at a time.
TEST_F(UrlSessionTest, CompletionsOnTheSessionsOwnQueueRunOneAtATimeWhileTheNetworkGoesOn)
{
    const auto own = UrlSession::create(configuration);
    // The inner request needs a session of its own, because the outer completion occupies the
    // first session's queue while it waits. On the same queue the inner completion could not start
    // until the outer one had ended.
    const auto other = UrlSession::create(configuration);

    // A completion that waits for another request.
    std::atomic_bool innerDone{false};
    std::atomic_bool innerArrivedInTime{false};
    own->dataTask(hostUrl(QStringLiteral("/net/echo?n=outer")), [&](auto, auto, auto) {
        Semaphore arrived;
        other->dataTask(hostUrl(QStringLiteral("/net/echo?n=inner")), [&](auto data, auto, auto) {
            innerDone = data.has_value();
            arrived.signal();
        })->resume();
        // Gives up after 20 s and then stores false. The main thread waits up to 30 s, longer than
        // this, so a network held up by the completion shows as a failed check and not as a hang.
        innerArrivedInTime = arrived.wait(20.0);
    })->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return innerArrivedInTime.load(); }, 30000));
    EXPECT_TRUE(innerDone.load());

    // Many at once, one completion at a time.
    constexpr int kTasks = 20;
    std::atomic_int running{0};
    std::atomic_int peak{0};
    std::atomic_int answered{0};
    for (int i = 0; i < kTasks; ++i) {
        own->dataTask(hostUrl(QStringLiteral("/net/echo?n=%1").arg(i)), [&](auto data, auto, auto) {
            // Two completions running together would bring the counter to 2, and the peak would
            // keep that value after both have finished. A peak of 1 therefore means that none
            // overlapped.
            const int now = ++running;
            peak = std::max(peak.load(), now);
            if (data)
                ++answered;
            --running;
        })->resume();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() == kTasks; }, 15000));
    EXPECT_EQ(peak.load(), 1);
}

TEST_F(UrlSessionTest, SharedSessionCompletesOffTheMainThread)
{
    std::atomic_bool done{false};
    // Starts as true, so the final check can pass only if a completion has run and written false.
    // It is stored before done, which means that once done is seen the thread result is there too.
    std::atomic_bool onMain{true};
    auto task = UrlSession::shared()->dataTask(hostUrl(QStringLiteral("/net/echo")), [&](auto data, auto, auto) {
        onMain = MainQueue::isCurrent();
        done = data.has_value();
    });
    task.reset(); // the session keeps a resumed task alive
    UrlSession::shared()->dataTask(hostUrl(QStringLiteral("/net/echo")), [&](auto data, auto, auto) {
        onMain = MainQueue::isCurrent();
        done = data.has_value();
    })->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    EXPECT_FALSE(onMain.load());
}

} // namespace urlsessiontest
