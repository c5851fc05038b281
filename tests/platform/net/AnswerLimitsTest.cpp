#include "HostileSandbox.h"
#include "NetTestSupport.h"

#include <platform/net/AnswerLimits.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace platform;
using nettest::hostUrl;
using nettest::run;

namespace netanswerlimitstest {

// Answers that trickle, never end or are too large, against the sandbox's hostile mode.
class AnswerLimitsTest : public nettest::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        testsupport::clearHostile(*sandbox);
        configuration.useUrlCache = false;
    }
    void tearDownAfterCheck() override
    {
        if (session)
            session->invalidateAndCancel();
        testsupport::clearHostile(*sandbox);
    }

    nettest::Outcome load(const QString &path)
    {
        session = UrlSession::create(configuration, DelegateQueue::mainQueue());
        return run(session, UrlRequest(hostUrl(path)), 20000);
    }

    UrlSessionConfiguration configuration;
    std::shared_ptr<UrlSession> session;
};

// Head at once, then a byte a second: the idle time-out never fires, the minimum speed does.
TEST_F(AnswerLimitsTest, AnAnswerThatTricklesEndsWithATimeOut)
{
    ASSERT_TRUE(testsupport::setHostile(*sandbox, QStringLiteral("slow"), QStringLiteral("/net/trickle"), {}, -1, 300));
    configuration.timeoutIntervalForRequest = 30;
    configuration.minimumSpeed = 16;
    configuration.minimumSpeedWindow = 0.5;
    QElapsedTimer timer;
    timer.start();
    const auto trickled = load(QStringLiteral("/net/trickle"));
    ASSERT_TRUE(trickled.error);
    EXPECT_EQ(trickled.error->code, UrlErrorCode::TimedOut) << trickled.error->debugDescription().toStdString();
    EXPECT_FALSE(trickled.response || trickled.data);
    EXPECT_LT(timer.elapsed(), 5000);

    // The whole-answer deadline alone ends it too.
    configuration.minimumSpeed = 0;
    configuration.timeoutIntervalForResource = 1;
    timer.restart();
    const auto late = load(QStringLiteral("/net/trickle"));
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->code, UrlErrorCode::TimedOut);
    EXPECT_LT(timer.elapsed(), 5000);
}

// The speed counts from the answer's first byte: a server that thinks for longer than a window
// before it answers, and an answer that comes in pieces faster than the minimum, both arrive whole.
// The stream gives twenty times the minimum and a window needs one of its pieces, so that a pause
// of a second and more on a busy machine (either end) cuts nothing off; it lasts several windows.
TEST_F(AnswerLimitsTest, ASlowStartAndASteadyStreamAreNotCutOff)
{
    configuration.timeoutIntervalForRequest = 10;
    configuration.minimumSpeed = 4;
    configuration.minimumSpeedWindow = 1.5;
    const auto thought = load(QStringLiteral("/net/slow?ms=2500"));
    ASSERT_FALSE(thought.error) << thought.error->debugDescription().toStdString();
    const auto streamed = load(QStringLiteral("/net/stream?chunks=40&ms=100"));
    ASSERT_FALSE(streamed.error) << streamed.error->debugDescription().toStdString();
    EXPECT_EQ(streamed.data->size(), 40 * 8);
}

// Too large by its Content-Length or by what arrives: refused early, with a clear error, after a
// small part of it crossed the wire.
TEST_F(AnswerLimitsTest, AnAnswerLargerThanTheLimitFailsEarly)
{
    configuration.maximumResponseBytes = 1024 * 1024;
    for (const char *fault : {"huge", "huge-chunked"}) {
        SCOPED_TRACE(fault);
        testsupport::clearHostile(*sandbox);
        ASSERT_TRUE(testsupport::setHostile(*sandbox, QString::fromLatin1(fault), QStringLiteral("/net/huge")));
        const auto outcome = load(QStringLiteral("/net/huge"));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, UrlErrorCode::DataLengthExceedsMaximum) << outcome.error->debugDescription().toStdString();
        EXPECT_EQ(outcome.error->localizedDescription(QLocale(QLocale::NorwegianBokmal)),
                  QStringLiteral("Svaret fra tjeneren er for stort."));
        EXPECT_FALSE(outcome.response || outcome.data);
        // The server could hand its connection little more than the limit and the socket buffers.
        EXPECT_LT(testsupport::hostileBytesSent(*sandbox), 16 * 1024 * 1024);
    }
    // Within the limit: taken as it is.
    testsupport::clearHostile(*sandbox);
    const auto small = load(QStringLiteral("/net/stream?chunks=2&ms=0"));
    ASSERT_FALSE(small.error) << small.error->debugDescription().toStdString();
    EXPECT_EQ(small.data->size(), 16);
}

// A half-sent answer is an error, never a short body.
TEST_F(AnswerLimitsTest, AnAnswerCutOffIsALostConnection)
{
    ASSERT_TRUE(testsupport::setHostile(*sandbox, QStringLiteral("truncated"), QStringLiteral("/net/cut")));
    const auto outcome = load(QStringLiteral("/net/cut"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, UrlErrorCode::NetworkConnectionLost) << outcome.error->debugDescription().toStdString();
    EXPECT_FALSE(outcome.data);
}

// The kinds have limits of their own until the app configures them; a test's go before both.
TEST(AnswerLimits, KindsHaveSoundDefaultsAndTestsCanShortenThem)
{
    const auto json = AnswerLimits::forKind(AnswerLimits::Kind::Json);
    EXPECT_GE(json.deadline, 60);
    EXPECT_LE(json.deadline, 300);
    EXPECT_GT(json.minimumSpeed, 1);
    EXPECT_GT(json.maximumBytes, 0);
    EXPECT_LE(AnswerLimits::forKind(AnswerLimits::Kind::Tile).maximumBytes, 1024 * 1024);

    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, AnswerLimits{2, 8, 0.5, 4096});
    UrlSessionConfiguration configuration;
    AnswerLimits::forKind(AnswerLimits::Kind::Json).applyTo(configuration);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, std::nullopt);
    EXPECT_EQ(configuration.timeoutIntervalForResource, 2);
    EXPECT_EQ(configuration.minimumSpeed, 8);
    EXPECT_EQ(configuration.minimumSpeedWindow, 0.5);
    EXPECT_EQ(configuration.maximumResponseBytes, 4096);
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Json).deadline, json.deadline);

    AnswerLimits::configure(AnswerLimits::Kind::Json, AnswerLimits{90, 16, 10, 8192});
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Json).deadline, 90);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, AnswerLimits{2, 8, 0.5, 4096});
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Json).deadline, 2);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, std::nullopt);
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Json).maximumBytes, 8192);
    AnswerLimits::configure(AnswerLimits::Kind::Json, json);
}

} // namespace netanswerlimitstest
