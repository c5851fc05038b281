/*
 * Runs the framework's own network session against a sandbox told to misbehave, and checks that a
 * request ends early with the right transport error. The fixture shortens the limits for JSON
 * answers and installs a fresh session; each test then sets a fault for a path, fetches from it
 * and examines the error. Both the faults and the limits outlast a test, so they are cleared again
 * in the teardown.
 */
#include "QtPrinters.h"
#include "SandboxFixture.h"

#include "HostileSandbox.h"

#include <ClaimKit/core/NetURLSession.h>
#include <ClaimKit/core/NetworkManager.h>

#include <platform/net/AnswerLimits.h>
#include <platform/net/NetError.h>

#include <QElapsedTimer>

using namespace ck;
using platform::AnswerLimits;

namespace answerlimitstest {

// The least a router needs to make a request: a GET for a given path without parameters.
class Route : public BackEndRouter {
public:
    explicit Route(QString path) : m_path(std::move(path)) {}
    HTTPMethod method() const override { return HTTPMethod::GET; }
    QString path() const override { return m_path; }
    QJsonObject parameters() const override { return {}; }

private:
    QString m_path;
};

// The framework's session against answers that trickle or never end in size.
class FrameworkAnswerLimits : public SandboxTest {
protected:
    // The base class goes first, because clearing faults needs its sandbox.
    void SetUp() override
    {
        SandboxTest::SetUp();
        testsupport::clearHostile(sandbox);
        // Replaces the limits for the JSON kind only. The last value, 256 * 1024, is 262144.
        AnswerLimits::setForTesting(AnswerLimits::Kind::Json, AnswerLimits{2, 64, 0.5, 256 * 1024});
        NetworkManager::setSessionForTesting(NetURLSession::makeFrameworkSession());
    }
    void tearDownAfterCheck() override
    {
        // Undone in reverse: faults and limits first, while the sandbox is still there, and the
        // base class last. Passing nullopt ends the override.
        testsupport::clearHostile(sandbox);
        AnswerLimits::setForTesting(AnswerLimits::Kind::Json, std::nullopt);
        SandboxTest::tearDownAfterCheck();
    }

    // Waits up to 20 seconds for the result. If none comes, the expectation fails and an
    // invalid-request error is returned, which differs from the errors the tests look for.
    static JSONResult fetch(const QString &path)
    {
        std::optional<JSONResult> outcome;
        NetworkManager::executeJSON(Route(path).request(), [&](const JSONResult &result) { outcome = result; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(JSONResult::failure(RequestError::invalidRequest()));
    }
};

// Head sent, then a byte a second: the request layer's time-out error, in seconds.
TEST_F(FrameworkAnswerLimits, ATricklingAnswerEndsInTheTimeOutError)
{
    ASSERT_TRUE(testsupport::setHostile(sandbox, QStringLiteral("slow"), QStringLiteral("/ip-web/hostile/")));
    QElapsedTimer timer;
    timer.start();
    const JSONResult result = fetch(QStringLiteral("ip-web/hostile/slow"));
    ASSERT_TRUE(result.error());
    EXPECT_EQ(*result.error(), RequestError::dataTaskError(URLErrorDomainError::fromError({"", long(platform::UrlErrorCode::TimedOut), ""})));
    // Well below the 20 seconds that fetch() would wait, so the session itself must have given up.
    EXPECT_LT(timer.elapsed(), 8000);
}

// An answer larger than the JSON limit fails early with a clear transport error, whether its size
// is announced or only found while reading.
TEST_F(FrameworkAnswerLimits, AHugeAnswerFailsAsTooLarge)
{
    for (const char *fault : {"huge", "huge-chunked"}) {
        SCOPED_TRACE(fault);
        // Removes the fault of the previous round, so that each answer is shaped by one fault
        // only.
        testsupport::clearHostile(sandbox);
        ASSERT_TRUE(testsupport::setHostile(sandbox, QString::fromLatin1(fault), QStringLiteral("/ip-web/hostile/")));
        const JSONResult result = fetch(QStringLiteral("ip-web/hostile/huge"));
        ASSERT_TRUE(result.error());
        // Checked first, because the next line reads the URL error, which belongs to a data task
        // error.
        ASSERT_TRUE(result.error()->isDataTaskError()) << qPrintable(result.error()->description());
        const std::optional<PlatformError> transport = result.error()->urlError()->error();
        ASSERT_TRUE(transport);
        EXPECT_EQ(transport->code, long(platform::UrlErrorCode::DataLengthExceedsMaximum));
        // The sandbox counts what it managed to send. Less than 16 MiB shows that the client broke
        // off the transfer instead of reading on and complaining afterwards.
        EXPECT_LT(testsupport::hostileBytesSent(sandbox), 16 * 1024 * 1024);
    }
}

} // namespace answerlimitstest
