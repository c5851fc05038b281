// The X display that goes away under the app (a desktop's logout, an X server that dies) ends it
// without a crash while its first screen and the deck's pages load, and leaves its SQLite files
// sound. libX11 and the X11 platform plugin end the process with exit() from whichever thread met
// the display's end, while the app's other threads run; the app then ends at once, with no exit
// handler and no static destructor run under them. A crash among the exit handlers needs those
// threads to be busy at that instant, which a quiet machine seldom makes; so a module loaded into
// the app (ExitHandlerMark.cpp) shows the rule itself every round: it registers an exit handler,
// which must not run at the display's end, and runs at main's return. Help and a wrong option are
// answered before anything starts.
#include "AppDatabases.h"
#include "ProgramEnvironment.h"
#include "ProgramStacks.h"
#include "SandboxProcess.h"
#include "SignedInKeyring.h"

#include <OwnKeyring.h>

#include <QDeadlineTimer>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include <sqlite3.h>

namespace {

// An X server of the test's own, without a window manager or TCP, on a display number it takes
// itself (-displayfd: it tells the number on its standard output once it listens).
class XServer {
public:
    XServer()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        testsupport::SandboxProcess::endWithThisProcess(m_process);
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1024x900x24")});
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(10000);
        bool number = false;
        const int display = m_process.readLine().trimmed().toInt(&number);
        if (number)
            m_display = QStringLiteral(":%1").arg(display);
    }
    ~XServer() { end(); }

    // ":N", or empty when the server did not start.
    QString display() const { return m_display; }

    // The server ends as a desktop's logout ends it, and every client's connection with it.
    bool end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        if (m_process.waitForFinished(10000))
            return true;
        m_process.kill();
        m_process.waitForFinished(10000);
        return false;
    }

private:
    QProcess m_process;
    QString m_display;
};

// The app's environment for a round: its home, an X display, and the module that marks a run of
// the exit handlers in `mark`.
QProcessEnvironment roundEnvironment(const QTemporaryDir &home, const QString &display, const QString &mark)
{
    QProcessEnvironment environment = shelltest::programEnvironment(home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(EXIT_HANDLER_MARK)).absoluteFilePath());
    environment.insert(QStringLiteral("SVK_EXIT_HANDLERS_MARK"), mark);
    // A sanitized build's runtime would refuse a library loaded before it.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    return environment;
}

// What SQLite's full check says of each store the app keeps in its data folder (the response
// cache, the usage-tracking queue), opened as the app's next start opens it: a write cut short is
// rolled back or forward first.
QStringList unsoundStores(const QTemporaryDir &home, bool *foundCache)
{
    QStringList unsound;
    *foundCache = false;
    QDirIterator found(home.filePath(QStringLiteral(".local/share/Solvarkin/Solvarkin")), {QStringLiteral("*.sqlite")}, QDir::Files);
    while (found.hasNext()) {
        const QString path = found.next();
        *foundCache = *foundCache || path.endsWith(QLatin1String("/Prepopulated_prod.sqlite"));
        QString verdict;
        sqlite3 *database = nullptr;
        sqlite3_stmt *check = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            while (sqlite3_step(check) == SQLITE_ROW)
                verdict += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
        } else {
            verdict = QString::fromUtf8(sqlite3_errmsg(database));
        }
        sqlite3_finalize(check);
        sqlite3_close(database);
        if (verdict != QLatin1String("ok"))
            unsound.append(QFileInfo(path).fileName() + QStringLiteral(": ") + verdict);
    }
    return unsound;
}

std::string howItEnded(const QProcess &program)
{
    return program.exitStatus() == QProcess::CrashExit ? "crashed" : "exit status " + std::to_string(program.exitCode());
}

} // namespace

TEST(Shell, TheDisplaysEndWhileTheFirstScreenLoadsEndsTheAppWithNoExitHandlerRun)
{
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    // One home for every round: each start opens the stores the round before left, but for the
    // pages the response cache kept, which would answer the start's page requests in the sandbox's
    // place: each round starts from the cache the app ships.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral(".local/share/Solvarkin/Solvarkin"));
    // The first round ends by main's return (a SIGTERM, which quits the app): its exit handlers run,
    // which shows the module at work. Each later round takes the display away once the sandbox has
    // seen so many of the start's requests, one to five (the deck first, then its card pages, their
    // style and script, and the usage tracking's, in the order they come), three times over: while
    // the answers come back and the response cache saves them.
    constexpr int kStages = 5;
    constexpr int kRounds = 1 + 3 * kStages;
    for (int round = 0; round < kRounds; ++round) {
        const bool mainReturns = round == 0;
        const int seen = 1 + (round - 1 + kStages) % kStages;
        const std::string name = mainReturns ? "main's return" : "the display's end after " + std::to_string(seen) + " requests";
        XServer server;
        ASSERT_FALSE(server.display().isEmpty()) << "the X server did not start";
        const QString mark = home.filePath(QStringLiteral("exit-handlers-ran"));
        QFile::remove(mark);
        for (const char *ending : {"", "-wal", "-shm"})
            QFile::remove(data + QStringLiteral("/Prepopulated_prod.sqlite") + QLatin1String(ending));
        sandbox.clearRequests();

        QProcess program;
        program.setProcessEnvironment(roundEnvironment(home, server.display(), mark));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(SOLVARKIN_PROGRAM),
                      {QStringLiteral("--ca-file"), testsupport::SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                       QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())});
        ASSERT_TRUE(program.waitForStarted(10000)) << name;
        const bool reached = QTest::qWaitFor(
            [&] { return program.state() == QProcess::NotRunning || sandbox.arrivedRequests().size() >= seen; }, 120000);
        const bool running = program.state() == QProcess::Running;
        if (running) {
            if (mainReturns)
                ::kill(pid_t(program.processId()), SIGTERM);
            else
                server.end();
        }
        const bool ended = program.waitForFinished(30000) || program.state() == QProcess::NotRunning;
        if (!ended)
            shelltest::killAfterStacks(program);
        server.end();
        const QByteArray errors = program.readAllStandardError();
        ASSERT_TRUE(running && reached) << name << ": the app " << (running ? "ran" : "had ended (" + howItEnded(program) + ")")
                                        << " with " << sandbox.arrivedRequests().size() << " requests seen\n"
                                        << errors.toStdString();
        ASSERT_TRUE(ended) << name << ": still running 30 s later";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << name << ": crashed\n" << errors.toStdString();
        // The status that libX11 and the platform plugin end with is kept.
        EXPECT_EQ(program.exitCode(), mainReturns ? 0 : 1) << name << "\n" << errors.toStdString();
        EXPECT_EQ(QFile::exists(mark), mainReturns)
            << name << (mainReturns ? ": main's return ran no exit handler" : ": the exit handlers ran while the app's threads did");
        bool foundCache = false;
        const QStringList unsound = unsoundStores(home, &foundCache);
        EXPECT_TRUE(foundCache) << name << ": no response cache in the app's data folder";
        EXPECT_TRUE(unsound.isEmpty()) << name << ": " << unsound.join(QLatin1Char('\n')).toStdString();
        if (::testing::Test::HasFailure())
            return;
    }
}

// The pages a signed-in customer has seen are in the response cache when the display goes (a
// desktop's logout that takes the X server first): the app ends at once, and what it stored stays.
// The cache's save timer is held (a module loaded into the app), so a page is on disk only if the
// app saved it as it stored it: the customer's own card, once the back end has sent it, must be in
// the cache when the display has gone.
TEST(Shell, TheDisplaysEndKeepsThePagesASignedInCustomerHasSeen)
{
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QByteArray token = shelltest::registeredToken(sandbox);
    ASSERT_FALSE(token.isEmpty());
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    ASSERT_TRUE(shelltest::storeSignedInToken(keyring, token));
    const QString data = keyring.programHome() + QStringLiteral("/data/Solvarkin/Solvarkin");
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "the X server did not start";
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    display.insert(QStringLiteral("DISPLAY"), server.display());
    display.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(HELD_SAVE_TIMER)).absoluteFilePath());
    display.insert(QStringLiteral("ASAN_OPTIONS"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("ASAN_OPTIONS"))
                                                       + QStringLiteral(":verify_asan_link_order=0"));
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    keyring.start(program, QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--ca-file"), testsupport::SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                   QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())},
                  display);
    ASSERT_TRUE(program.waitForStarted(10000));

    // The back end has sent the customer's own card (the app's web view asked for it).
    static constexpr char kCard[] = "/cards/oversikt/index.html";
    const bool sent = QTest::qWaitFor(
        [&] {
            if (program.state() == QProcess::NotRunning)
                return true;
            const QJsonArray requests = sandbox.requests();
            return std::any_of(requests.begin(), requests.end(), [](const QJsonValue &request) {
                return request[QStringLiteral("path")].toString().endsWith(QLatin1String(kCard))
                       && request[QStringLiteral("status")].toInt() == 200;
            });
        },
        120000);
    // The card in the cache's file, as the app saves an answer it stores; the store is read a few
    // times a second. (Not saved as stored, it never comes: the display goes all the same.)
    const auto customersCard = [](const QStringList &addresses) {
        return std::any_of(addresses.cbegin(), addresses.cend(), [](const QString &address) { return address.endsWith(QLatin1String(kCard)); });
    };
    QStringList stored;
    QDeadlineTimer nextLook(0);
    (void)QTest::qWaitFor(
        [&] {
            if (!sent || program.state() == QProcess::NotRunning)
                return true;
            if (!nextLook.hasExpired())
                return false;
            nextLook.setRemainingTime(200);
            stored = shelltest::cachedAddresses(data);
            return customersCard(stored);
        },
        60000);
    const bool running = program.state() == QProcess::Running;
    server.end();
    const bool ended = program.waitForFinished(30000) || program.state() == QProcess::NotRunning;
    if (!ended)
        shelltest::killAfterStacks(program);
    const QByteArray errors = program.readAllStandardError();
    ASSERT_TRUE(sent && running) << "the back end did not send the customer's card within 120 s, or the app ended\n"
                                 << errors.toStdString();
    ASSERT_TRUE(ended) << "still running 30 s after the display's end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    const QStringList kept = shelltest::cachedAddresses(data);
    EXPECT_TRUE(customersCard(kept)) << "the customer's card, which the app had, was lost at the display's end";
    for (const QString &address : stored)
        EXPECT_TRUE(kept.contains(address)) << address.toStdString() << " was lost at the display's end";
}

// Help and a wrong option are answered before anything of the app's starts: their text is all
// there, also through a pipe, where the standard output waits in a buffer until it is written out,
// the status is the parser's, and the app's home holds nothing afterwards (no data folder, no
// bridge key, no lock or socket in its runtime folder). They end with main's return.
TEST(Shell, HelpAndAWrongOptionEndWithTheirTextAndStatus)
{
    struct Case {
        const char *name;
        QString argument;
        int status;
        bool onStandardOut; // the help; a wrong option is named on the standard error
        const char *begins; // the first and last things the parser writes there
        const char *ends;
    };
    const Case cases[] = {
        {"--help", QStringLiteral("--help"), 0, true, "Usage: " SOLVARKIN_PROGRAM " [options] [link...]", "launch."},
        {"a wrong option", QStringLiteral("--no-such-option"), 1, false, "", "Solvarkin: Unknown option 'no-such-option'."},
    };
    for (const Case &c : cases) {
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(shelltest::programEnvironment(home));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(SOLVARKIN_PROGRAM), {c.argument});
        const bool ended = program.waitForFinished(60000) || program.state() == QProcess::NotRunning;
        if (!ended)
            shelltest::killAfterStacks(program);
        ASSERT_TRUE(ended) << c.name;
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray errors = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name << "\n" << errors.toStdString();
        EXPECT_EQ(program.exitCode(), c.status) << c.name << "\n" << errors.toStdString();
        const QByteArray text = (c.onStandardOut ? out : errors).trimmed();
        EXPECT_TRUE(text.startsWith(c.begins) && text.endsWith(c.ends))
            << c.name << ": standard output\n" << out.toStdString() << "\nstandard error\n" << errors.toStdString();
        QStringList left;
        QDirIterator found(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = QDir(home.path()).relativeFilePath(found.next());
            if (path != QLatin1String("runtime"))
                left.append(path);
        }
        EXPECT_TRUE(left.isEmpty()) << c.name << ": left in the app's home: " << left.join(QStringLiteral(", ")).toStdString();
    }
}
