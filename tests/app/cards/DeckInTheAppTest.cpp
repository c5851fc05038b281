// The card deck of the app itself, against the sandbox, while the back end cannot give the
// customer's deck: a gateway that answers every session ping with its maintenance page and status
// 200 logs a signed-in customer out of nothing, and a customer who signs in with BankID sees the
// signed-in stand-in with "Logg ut" (his cards being fetched while the deck's answer is on its way;
// once the route has answered 503, that they cannot be fetched now), never the signed-out deck,
// and his cards once the route heals (StandInWatcher.cpp, loaded into the app, signs him in and
// notes what the window shows).
#include "ProgramStacks.h"
#include "SandboxProcess.h"
#include "SignedInKeyring.h"

#include <OwnKeyring.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace deckintheapptest {

using testsupport::SandboxProcess;

const QString kPingPath = QStringLiteral("/ip-web/kunde/ping");
const QString kDeckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString kLoginCard = QStringLiteral("/cards/innlogging/index.html");
const QString kCustomersCard = QStringLiteral("/cards/oversikt/index.html");

// The requests whose path holds `pathPart`, made with `method`.
int requestsTo(const QJsonArray &requests, const QString &pathPart, const QString &method = QStringLiteral("GET"))
{
    int count = 0;
    for (const QJsonValue &entry : requests) {
        const QJsonObject request = entry.toObject();
        count += request.value("path").toString().contains(pathPart) && request.value("method").toString() == method ? 1 : 0;
    }
    return count;
}

void control(const SandboxProcess &sandbox, const QString &route)
{
    testsupport::httpsFetch(sandbox.baseUrl() + route, SandboxProcess::caFile());
}

// The app against `sandbox` on `keyring`, with the watcher loaded, writing its notes into `notes`.
class App {
public:
    App(const SandboxProcess &sandbox, testsupport::OwnKeyring &keyring)
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(STAND_IN_WATCHER)).absoluteFilePath());
        extra.insert(QStringLiteral("SVK_WATCHER_DIR"), m_folder.path());
        extra.insert(QStringLiteral("XDG_CACHE_HOME"), keyring.programHome() + QStringLiteral("/.cache"));
        // A sanitized build's runtime would refuse a library loaded before it.
        extra.insert(QStringLiteral("ASAN_OPTIONS"),
                     qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(m_program, QStringLiteral(SOLVARKIN_PROGRAM),
                      {QStringLiteral("--ca-file"), SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                       QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())},
                      extra);
        EXPECT_TRUE(m_program.waitForStarted(10000));
    }
    ~App() { end(); }

    QStringList notes(const QString &name = QStringLiteral("notes")) const
    {
        QFile file(m_folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits until `condition` holds or the app has ended, looking a few times a second.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return condition() || !running(); }, timeoutMs) && condition();
    }
    bool running() const { return m_program.state() == QProcess::Running; }
    void ask(const QString &name) const
    {
        QFile file(m_folder.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    // What the stand-in said of the cards, in order ("fetching", "failed").
    QStringList standInSaid() const { return notes(QStringLiteral("stand-in-notes")); }
    QString picture(const QString &name = QStringLiteral("stand-in.png")) const { return m_folder.filePath(name); }
    void end()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        if (!m_program.waitForFinished(30000) && m_program.state() != QProcess::NotRunning)
            shelltest::killAfterStacks(m_program);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_program;
};

TEST(DeckInTheApp, AMaintenancePageForEveryPingLogsNobodyOutAndHisCardsComeOnceThePingPassesAgain)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QByteArray token = shelltest::registeredToken(sandbox);
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(shelltest::storeSignedInToken(keyring, token));
    control(sandbox, QStringLiteral("/__sandbox/session?ping=vedlikehold"));
    sandbox.clearRequests();

    App app(sandbox, keyring);
    // Three pings, each answered with the maintenance page, each followed by a deck.
    EXPECT_TRUE(app.waitFor([&] {
        const QJsonArray requests = sandbox.requests();
        return requestsTo(requests, kPingPath) >= 3 && requestsTo(requests, kDeckPath) >= 3;
    })) << "the ping is not tried again";
    const QJsonArray meanwhile = sandbox.requests();
    EXPECT_EQ(requestsTo(meanwhile, QStringLiteral("/ip-web/kunde/devicer/"), QStringLiteral("DELETE")), 0)
        << "the registration was removed";
    EXPECT_EQ(requestsTo(meanwhile, QStringLiteral("/pkmslogout")), 0);
    EXPECT_EQ(requestsTo(meanwhile, kLoginCard), 0) << "the signed-out deck was shown";
    // A signed-in start with no deck file: the stand-in, never the signed-out deck or an empty window.
    const QStringList shown = app.notes();
    EXPECT_TRUE(shown.contains(QStringLiteral("stand-in"))) << shown.join(' ').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("signed-out-deck")));
    EXPECT_FALSE(shown.mid(shown.indexOf(QStringLiteral("stand-in"))).contains(QStringLiteral("empty"))) << shown.join(' ').toStdString();

    // The gateway lets the pings through: the customer's cards.
    control(sandbox, QStringLiteral("/__sandbox/session?ping=ok"));
    EXPECT_TRUE(app.waitFor([&] { return requestsTo(sandbox.requests(), kCustomersCard) > 0; }))
        << "the customer's cards never came";
    EXPECT_TRUE(app.waitFor([&] { return app.notes().contains(QStringLiteral("customers-deck")); }));
    EXPECT_TRUE(app.running()) << "the app ended by itself";
    app.end();
    EXPECT_EQ(requestsTo(sandbox.requests(), QStringLiteral("/ip-web/kunde/devicer/"), QStringLiteral("DELETE")), 0);
    EXPECT_EQ(keyring.run(QStringLiteral(DEVICE_IDENTITY_CHILD), {QStringLiteral("as=Solvarkin"), QStringLiteral("stored-token")})
                  .value(0)
                  .toStdString(),
              "found");
}

TEST(DeckInTheApp, ASignInWhileTheDeckFailsShowsTheSignedInStandInThenHisCardsOnceTheDeckHeals)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());

    App app(sandbox, keyring);
    ASSERT_TRUE(app.waitFor([&] { return app.notes().contains(QStringLiteral("signed-out-deck")); }))
        << "no login card: " << app.notes().join(' ').toStdString();
    ASSERT_TRUE(sandbox.holdAnswers(kDeckPath));
    const int failedBefore = requestsTo(sandbox.arrivedRequests(), kDeckPath);
    app.ask(QStringLiteral("go"));

    // Signed in, his deck asked for and its answer held: the stand-in with "Logg ut", his cards
    // being fetched.
    EXPECT_TRUE(app.waitFor([&] { return app.notes().contains(QStringLiteral("stand-in")); }))
        << "no stand-in: " << app.notes().join(' ').toStdString();
    EXPECT_TRUE(app.waitFor([&] { return requestsTo(sandbox.arrivedRequests(), kDeckPath) > failedBefore; }));
    EXPECT_TRUE(app.waitFor([&] { return app.standInSaid() == QStringList{QStringLiteral("fetching")}; }))
        << "while his deck is on its way: " << app.standInSaid().join(' ').toStdString();
    // The route answers 503: his cards cannot be fetched now, while the deck is asked for again and
    // again.
    control(sandbox, QStringLiteral("/__sandbox/kortstokk?deck=error503"));
    EXPECT_TRUE(sandbox.letAnswersGo(kDeckPath));
    EXPECT_TRUE(app.waitFor([&] { return app.standInSaid().contains(QStringLiteral("failed")); }))
        << "once the deck has failed: " << app.standInSaid().join(' ').toStdString();
    EXPECT_TRUE(app.waitFor([&] { return requestsTo(sandbox.requests(), kDeckPath) >= failedBefore + 3; }))
        << "the deck is not asked for again";
    const QStringList whileFailing = app.notes();
    const qsizetype standIn = whileFailing.indexOf(QStringLiteral("stand-in"));
    EXPECT_EQ(whileFailing.mid(standIn), QStringList{QStringLiteral("stand-in")})
        << "the window left the stand-in while signed in: " << whileFailing.join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(app.picture()));
    EXPECT_EQ(app.standInSaid(), (QStringList{QStringLiteral("fetching"), QStringLiteral("failed")}));

    // The deck's route heals: the customer's cards.
    control(sandbox, QStringLiteral("/__sandbox/kortstokk?reset=1"));
    EXPECT_TRUE(app.waitFor([&] { return app.notes().contains(QStringLiteral("customers-deck")); }))
        << "his cards never came: " << app.notes().join(' ').toStdString();
    const QStringList healed = app.notes();
    EXPECT_FALSE(healed.mid(healed.indexOf(QStringLiteral("stand-in"))).contains(QStringLiteral("signed-out-deck")))
        << healed.join(' ').toStdString();
    EXPECT_TRUE(app.running()) << "the app ended by itself";
    // The pictures of the stand-in, for a person to look at: as it last showed (the deck failing),
    // and beside it, named "-fetching", while his cards were being fetched.
    if (const QString keep = qEnvironmentVariable("SVK_KEEP_STAND_IN_PICTURE"); !keep.isEmpty()) {
        const QFileInfo file(keep);
        const QString fetching = file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("-fetching.png");
        QFile::remove(keep);
        QFile::remove(fetching);
        QFile::copy(app.picture(), keep);
        QFile::copy(app.picture(QStringLiteral("stand-in-fetching.png")), fetching);
    }
}

} // namespace deckintheapptest
