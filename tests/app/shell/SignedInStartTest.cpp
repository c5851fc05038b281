// A signed-in start is a new process with the session token in the keychain and no web session:
// its session ping renews the web session, so the deck it fetches right after, without the token, is
// the customer's. Against the sandbox, a token the back end knows keeps the customer signed in (the
// carousel shows the customer's own card); one it no longer knows ends in a logout (the carousel
// shows the signed-out deck's login card, the token is gone).
#include "ProgramStacks.h"
#include "SandboxProcess.h"
#include "SignedInKeyring.h"

#include <OwnKeyring.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace signedinstarttest {

using testsupport::SandboxProcess;

// The pages of the carousel's cards that tell the decks apart: the customer's overview is in the
// signed-in deck alone, and the login card's page for a signed-out customer in the other.
const QString kCustomersCard = QStringLiteral("/cards/oversikt/index.html");
const QString kLoginCard = QStringLiteral("/cards/innlogging/index.html");

bool requested(const QJsonArray &requests, const QString &pathEnd)
{
    for (const QJsonValue &entry : requests) {
        if (entry.toObject().value("path").toString().endsWith(pathEnd))
            return true;
    }
    return false;
}

struct Start {
    bool customersCard = false;
    bool loginCard = false;
    // What the keychain holds of the token after the app has ended: "found" or "not found".
    QString tokenAfterwards;
};

// Starts the app signed in with `token` (an earlier start of it behind) against `sandbox`, until
// its carousel loads the customer's own card or the signed-out login card, and ends it.
Start signedInStart(const SandboxProcess &sandbox, const QByteArray &token)
{
    testsupport::OwnKeyring keyring;
    EXPECT_TRUE(keyring.started());
    EXPECT_TRUE(shelltest::storeSignedInToken(keyring, token));

    sandbox.clearRequests();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring.start(program, QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--ca-file"), SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                   QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())});
    EXPECT_TRUE(program.waitForStarted(10000));

    // The sandbox's log is read a few times a second, not at every turn of the wait.
    Start start;
    QDeadlineTimer nextLook(0);
    const bool settled = QTest::qWaitFor(
        [&] {
            if (!nextLook.hasExpired() || program.state() == QProcess::NotRunning)
                return program.state() == QProcess::NotRunning;
            nextLook.setRemainingTime(200);
            const QJsonArray requests = sandbox.requests();
            start.customersCard = requested(requests, kCustomersCard);
            start.loginCard = requested(requests, kLoginCard);
            return start.customersCard || start.loginCard;
        },
        120000);
    EXPECT_TRUE(settled) << "neither deck's cards within 120 s";
    EXPECT_EQ(program.state(), QProcess::Running) << "the app ended by itself";

    program.terminate();
    const bool ended = program.waitForFinished(20000) || program.state() == QProcess::NotRunning;
    if (!ended)
        shelltest::killAfterStacks(program);
    EXPECT_TRUE(ended) << "still running 20 s after the signal";
    // A logout that followed the customer's card shows in the final log.
    start.loginCard = requested(sandbox.requests(), kLoginCard);
    start.tokenAfterwards =
        keyring.run(QStringLiteral(DEVICE_IDENTITY_CHILD), {QStringLiteral("as=Solvarkin"), QStringLiteral("stored-token")}).value(0);
    return start;
}

TEST(SignedInStart, AKnownTokenKeepsTheCustomersDeckAndAnUnknownOneLogsOut)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QByteArray known = shelltest::registeredToken(sandbox);
    ASSERT_FALSE(known.isEmpty());

    const Start kept = signedInStart(sandbox, known);
    EXPECT_TRUE(kept.customersCard) << "the carousel never loaded the signed-in deck's own card";
    EXPECT_FALSE(kept.loginCard) << "the signed-in start logged out";
    EXPECT_EQ(kept.tokenAfterwards.toStdString(), "found");

    const Start ended = signedInStart(sandbox, QByteArrayLiteral("et-token-ingen-kjenner"));
    EXPECT_TRUE(ended.loginCard) << "a token the back end does not know kept the customer signed in";
    EXPECT_FALSE(ended.customersCard);
    EXPECT_EQ(ended.tokenAfterwards.toStdString(), "not found");
}

} // namespace signedinstarttest
