/*
 * Runs a sandbox server as a separate process, sends it TLS requests with httpsFetch and compares
 * what the client got with the log the server kept. No sandbox is shared between tests, so exact
 * counts of log entries hold. The log is read in two ways: arrivedRequests() shows a request from
 * its arrival, requests() once it is answered. Where a request has to stay open, a client thread
 * sends it while the test's own thread polls with QTest::qWaitFor. One test starts this same
 * binary again as a child, to see what a killed test process leaves running.
 */
#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::httpsFetch;
using testsupport::SandboxProcess;

TEST(SandboxServer, ServesFixturesOverVerifiedTlsAndRecordsRequests)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());

    const auto page = httpsFetch(sandbox.baseUrl() + QStringLiteral("/index.html?kilde=test"), SandboxProcess::caFile());
    ASSERT_EQ(page.curlCode, CURLE_OK) << page.error;
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("Solvarkin"));

    const auto post = httpsFetch(sandbox.baseUrl() + QStringLiteral("/ukjent"), SandboxProcess::caFile(), "POST",
                                 QByteArray("navn=%C3%86rlig"));
    EXPECT_EQ(post.status, 404);

    // Each request is complete in the log (body and status) by the time its answer arrived.
    const QJsonArray requests = sandbox.requests();
    // An assertion, because the entries are then read by position; the fetches ran one after the
    // other, so the GET comes first.
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject first = requests.at(0).toObject();
    EXPECT_EQ(first.value("method").toString(), "GET");
    EXPECT_EQ(first.value("path").toString(), "/index.html");
    EXPECT_EQ(first.value("query").toString(), "kilde=test");
    EXPECT_TRUE(first.value("headers").toObject().contains("host"));
    const QJsonObject second = requests.at(1).toObject();
    EXPECT_EQ(second.value("method").toString(), "POST");
    // Base64 lets a body of arbitrary bytes travel in JSON. The escapes must come back undecoded:
    // %C3%86 is still six characters, not one letter.
    EXPECT_EQ(QByteArray::fromBase64(second.value("bodyBase64").toString().toLatin1()), "navn=%C3%86rlig");
    EXPECT_EQ(first.value("status").toInt(), 200);
    EXPECT_EQ(second.value("status").toInt(), 404);

    sandbox.clearRequests();
    EXPECT_TRUE(sandbox.requests().isEmpty());
}

TEST(SandboxServer, RequestIsLoggedOnArrivalBeforeItsAnswer)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    std::atomic_bool answered{false};
    std::thread client([&] {
        httpsFetch(sandbox.baseUrl() + QStringLiteral("/net/slow?ms=2000"), SandboxProcess::caFile());
        answered = true;
    });
    // An empty object means the request has not arrived yet, which is what the wait below tests
    // for.
    const auto slowEntry = [&] {
        for (const auto &entry : sandbox.arrivedRequests()) {
            if (entry.toObject().value("path").toString() == "/net/slow")
                return entry.toObject();
        }
        return QJsonObject();
    };
    QJsonObject onArrival;
    // The assignment inside the condition keeps the entry as it looked when first seen, so its
    // status can still be checked after the answer has changed the log.
    const bool seen = QTest::qWaitFor([&] { return !(onArrival = slowEntry()).isEmpty(); }, 10000);
    // Read before the join, after which the flag is true in any case.
    const bool seenBeforeAnswer = !answered;
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable terminates the process.
    client.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seenBeforeAnswer);
    // Status 0 marks an entry without an answer; the same entry shows 200 once the client is done.
    EXPECT_EQ(onArrival.value("status").toInt(), 0);
    EXPECT_EQ(slowEntry().value("status").toInt(), 200);
    // The plain log lists only answered requests.
    ASSERT_EQ(sandbox.requests().size(), 1);
    EXPECT_EQ(sandbox.requests().first().toObject().value("path").toString(), "/net/slow");
}

TEST(SandboxServer, HeldAnswersGoOneAtATimeOldestFirst)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QString path = QStringLiteral("/index.html");
    ASSERT_TRUE(sandbox.holdAnswers(path));
    EXPECT_FALSE(sandbox.letOneAnswerGo(path)) << "none waits";

    // Guards the list the client threads append to; the test reads it through a copy taken under
    // the lock.
    std::mutex mutex;
    std::vector<int> answered;
    const auto answers = [&] {
        std::lock_guard lock(mutex);
        return answered;
    };
    // The log keeps the query apart from the path, so ?n=0, ?n=1 and ?n=2 all count here.
    const auto arrived = [&] {
        int count = 0;
        for (const auto &entry : sandbox.arrivedRequests())
            count += entry.toObject().value("path").toString() == path ? 1 : 0;
        return count;
    };
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) {
        // The number is captured by value because the loop changes it while the thread runs.
        clients.emplace_back([&, i] {
            httpsFetch(sandbox.baseUrl() + path + QStringLiteral("?n=%1").arg(i), SandboxProcess::caFile());
            std::lock_guard lock(mutex);
            answered.push_back(i);
        });
        // Each waits before the next is sent: their order is made, not hoped for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived() == i + 1; }, 10000));
    }
    EXPECT_TRUE(sandbox.letOneAnswerGo(path));
    // Waits until the client has noted its answer before the next one goes; with two on their way
    // at once, thread scheduling would decide their order in the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers().size() == 1; }, 10000));
    EXPECT_TRUE(sandbox.letOneAnswerGo(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers().size() == 2; }, 10000));
    EXPECT_EQ(answers(), (std::vector<int>{0, 1}));
    EXPECT_EQ(sandbox.requests().size(), 2) << "the third went on with the second";
    // The third client is still held, and the joins below would wait for it.
    EXPECT_TRUE(sandbox.letAnswersGo(path));
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(answers(), (std::vector<int>{0, 1, 2}));
}

// Run only by the next test, as a child process: starts a sandbox, says its process id and is
// killed the way CTest kills a test that ran out of time.
TEST(SandboxServer, DISABLED_TestProcessThatIsKilled)
{
    // SIGKILL cannot be caught, so this object's destructor does not run and cannot be what stops
    // the server.
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    std::printf("sandbox-pid %lld\n", static_cast<long long>(sandbox.processId()));
    // Standard output to a pipe is buffered, and a killed process does not flush it: without this
    // the parent would never read the id.
    std::fflush(stdout);
    ::raise(SIGKILL);
}

TEST(SandboxServer, SandboxEndsWithTheTestProcessHoweverItEnds)
{
    QProcess child;
    // The filter alone is not enough, since gtest skips DISABLED_ tests unless the second flag is
    // given.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SandboxServer.DISABLED_TestProcessThatIsKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // Qt reports death by a signal as CrashExit; a normal exit would mean the child gave up before
    // it killed itself.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const auto match = QRegularExpression(QStringLiteral("sandbox-pid (\\d+)")).match(QString::fromLatin1(child.readAllStandardOutput()));
    ASSERT_TRUE(match.hasMatch());
    const pid_t pid = match.captured(1).toInt();

    // Gone, or a zombie that only waits for whoever inherited it to reap it.
    const auto ended = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or a parenthesis, so
        // the search is for the last one. In "42 (a b) Z 1" that is at index 7, and the state
        // letter at 9.
        const char state = line.mid(line.lastIndexOf(')') + 2, 1).at(0);
        return state == 'Z' || state == 'X';
    };
    const bool gone = QTest::qWaitFor(ended, 10000);
    if (!gone)
        ::kill(pid, SIGKILL); // leave nothing behind either way
    EXPECT_TRUE(gone);
}

TEST(SandboxServer, CertificateNotSignedBySandboxCaIsRejected)
{
    SandboxProcess rogue(QStringLiteral("rogue"));
    ASSERT_TRUE(rogue.isRunning());
    const auto result = httpsFetch(rogue.baseUrl() + QStringLiteral("/index.html"), SandboxProcess::caFile());
    // Verification fails in the handshake, before any HTTP answer, so the curl code is checked and
    // not a status.
    EXPECT_EQ(result.curlCode, CURLE_PEER_FAILED_VERIFICATION) << result.error;
}

TEST(SandboxServer, RawBodyOfMultipartRequestIsKeptByteForByte)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QByteArray body("--grense\r\nContent-Disposition: form-data; name=\"bilde\"; filename=\"skade.jpg\"\r\n"
                          "Content-Type: image/jpeg\r\n\r\n\xff\xd8\x00\x01\xff\r\n--grense--\r\n");
    const auto echo = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/echo-raw"), SandboxProcess::caFile(),
                                 "POST", body, "multipart/form-data; boundary=grense");
    ASSERT_EQ(echo.curlCode, CURLE_OK) << echo.error;
    EXPECT_EQ(echo.status, 200);
    // The bytes ff d8 are not valid UTF-8, so a server that passed the body through text would not
    // return it equal.
    EXPECT_EQ(echo.body, body);
}
