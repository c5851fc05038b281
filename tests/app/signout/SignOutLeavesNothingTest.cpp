// Nothing of a customer outlives the sign-out: the app itself, against the sandbox, signs a customer
// in through the BankID pages, lets the signed-in deck and the travel cards load and signs out by
// "Logg ut", plainly and with each of those answers held across the sign-out and let go after it.
// The customer's own data (the customer number, the travel cards' names, policy numbers and
// national identity number) are then looked for in the local storage of every page the app shows,
// and in every file of the app's home, while it runs and after it has ended.
#include "ProgramStacks.h"
#include "SandboxProcess.h"

#include <OwnKeyring.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace signoutleavesnothingtest {

using testsupport::SandboxProcess;

const QString kDeckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString kTravelCardsPath = QStringLiteral("/ip-web/reisekort/");

// What the sandbox's customer answers carry: the deck's customer number, and the travel cards'
// holder, policy number and national identity number.
const QStringList kMarkers = {QStringLiteral("1000234567"), QStringLiteral("Kari Nordmann"), QStringLiteral("R-7100231"),
                              QStringLiteral("01020312345")};

// The markers found in `bytes`, as UTF-8 or UTF-16 (the web engine's and SQLite's text forms).
QStringList markersIn(const QByteArray &bytes)
{
    QStringList found;
    for (const QString &marker : kMarkers) {
        const QByteArray utf16(reinterpret_cast<const char *>(marker.utf16()), marker.size() * 2);
        if (bytes.contains(marker.toUtf8()) || bytes.contains(utf16))
            found << marker;
    }
    return found;
}

// Every file below `home` that holds a marker, with the markers it holds.
QStringList filesWithMarkers(const QString &home)
{
    QStringList found;
    QDirIterator files(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        if (const QStringList markers = markersIn(file.readAll()); !markers.isEmpty())
            found << QDir(home).relativeFilePath(path) + QStringLiteral(": ") + markers.join(QStringLiteral(", "));
    }
    return found;
}

// The customer in the app (PagesCustomer.cpp): the files that steer it and the notes it writes.
class Customer {
public:
    QString folder() const { return m_folder.path(); }
    void ask(const QString &name) const
    {
        QFile file(m_folder.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    QStringList notes() const
    {
        QFile file(m_folder.filePath(QStringLiteral("notes")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForNote(const QString &line, const QProcess &program, int timeoutMs = 120000) const
    {
        return QTest::qWaitFor([&] { return notes().contains(line) || program.state() == QProcess::NotRunning; }, timeoutMs)
            && notes().contains(line);
    }
    // The pages whose storage held a marker in sweep `number`.
    QStringList pagesWithMarkers(int number) const
    {
        QStringList found;
        int sweep = 0;
        for (const QString &line : notes()) {
            if (line.startsWith(QLatin1String("swept ")))
                sweep = line.mid(6).toInt();
            else if (line.startsWith(QLatin1String("page ")) && sweep == number - 1 && !markersIn(line.toUtf8()).isEmpty())
                found << line;
        }
        return found;
    }

private:
    QTemporaryDir m_folder;
};

// Whether the sandbox has answered every request to `path` that arrived.
bool allAnswered(const SandboxProcess &sandbox, const QString &path)
{
    for (const QJsonValue &entry : sandbox.arrivedRequests()) {
        const QJsonObject request = entry.toObject();
        if (request.value("path").toString() == path && request.value("status").toInt() == 0)
            return false;
    }
    return true;
}

TEST(SignOut, LeavesNothingOfTheCustomerInThePagesOrOnDisk)
{
    struct Case {
        const char *name;
        QString held;          // the answer held across the sign-out; none: a plain sign-out
        const char *signedIn;  // what has loaded when the customer taps "Logg ut"
    };
    const Case cases[] = {
        {"a plain sign-out", QString(), "deck,reisekort"},
        {"the signed-in deck answered after the sign-out", kDeckPath, "reisekort"},
        {"the travel cards answered after the sign-out", kTravelCardsPath, "deck"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SandboxProcess sandbox;
        ASSERT_TRUE(sandbox.isRunning());
        testsupport::OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        const Customer customer;

        QProcessEnvironment extra;
        extra.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(PAGES_CUSTOMER)).absoluteFilePath());
        extra.insert(QStringLiteral("SVK_CUSTOMER_DIR"), customer.folder());
        extra.insert(QStringLiteral("SVK_CUSTOMER_SIGNED_IN_WHEN"), QString::fromLatin1(c.signedIn));
        extra.insert(QStringLiteral("XDG_CACHE_HOME"), keyring.programHome() + QStringLiteral("/.cache"));
        // A sanitized build's runtime would refuse a library loaded before it.
        extra.insert(QStringLiteral("ASAN_OPTIONS"),
                     qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(program, QStringLiteral(SOLVARKIN_PROGRAM),
                      {QStringLiteral("--ca-file"), SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                       QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())},
                      extra);
        ASSERT_TRUE(program.waitForStarted(10000));

        // The signed-out deck and its login card have come by the time the customer can tap it; the
        // answer held from then on is the sign-in's (and the sign-out's own deck after it).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QJsonValue &entry : sandbox.requests()) {
                    if (entry.toObject().value("path").toString().endsWith(QLatin1String("/innlogging/index.html")))
                        return true;
                }
                return program.state() == QProcess::NotRunning;
            },
            120000));
        if (!c.held.isEmpty()) {
            ASSERT_TRUE(sandbox.holdAnswers(c.held));
        }
        customer.ask(QStringLiteral("go"));
        ASSERT_TRUE(customer.waitForNote(QStringLiteral("signed-in"), program)) << customer.notes().join('\n').toStdString();
        ASSERT_TRUE(customer.waitForNote(QStringLiteral("signed-out"), program)) << customer.notes().join('\n').toStdString();

        customer.ask(QStringLiteral("sweep-1"));
        ASSERT_TRUE(customer.waitForNote(QStringLiteral("swept 1"), program));
        if (!c.held.isEmpty()) {
            // The held answer first, the later ones (the sign-out's own deck) after it.
            ASSERT_TRUE(sandbox.letOneAnswerGo(c.held));
            ASSERT_TRUE(sandbox.letAnswersGo(c.held));
            ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(sandbox, c.held); }, 30000));
        }
        customer.ask(QStringLiteral("sweep-2"));
        ASSERT_TRUE(customer.waitForNote(QStringLiteral("swept 2"), program));
        EXPECT_EQ(customer.pagesWithMarkers(1), QStringList()) << "in the pages after the sign-out";
        EXPECT_EQ(customer.pagesWithMarkers(2), QStringList()) << "in the pages once the held answers came";
        EXPECT_EQ(filesWithMarkers(keyring.programHome()), QStringList()) << "on disk after the sign-out";

        program.terminate();
        const bool ended = program.waitForFinished(30000) || program.state() == QProcess::NotRunning;
        if (!ended)
            shelltest::killAfterStacks(program);
        ASSERT_TRUE(ended);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(filesWithMarkers(keyring.programHome()), QStringList()) << "on disk after the app ended";
    }
}

} // namespace signoutleavesnothingtest
