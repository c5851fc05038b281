// Nothing of a customer outlives the sign-out: the app itself, against the sandbox, signs a customer
// in through the BankID pages, lets the signed-in deck and the travel cards load and signs out by
// "Logg ut", plainly, with each of those answers held across the sign-out and let go after it, and
// with the back end's logout page failing. The customer's own data (the customer number, the travel
// cards' names, policy numbers and national identity number) are then looked for in the local
// storage of every page the app shows, and in every file of the app's home, while it runs and after
// it has ended: as bytes, and the user defaults as the app reads them (their file escapes every
// character of a text it keeps in a dictionary, so the bytes alone would not show the customer).
#include "HttpsFetch.h"
#include "ProgramStacks.h"
#include "SandboxProcess.h"

#include <OwnKeyring.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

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

// Every text a value of the user defaults holds, its keys included, as the app reads it back.
void collectTexts(const QVariant &value, QStringList &texts)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            texts << it.key();
            collectTexts(it.value(), texts);
        }
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant &each : value.toList())
            collectTexts(each, texts);
        break;
    case QMetaType::QByteArray:
        texts << QString::fromUtf8(value.toByteArray());
        break;
    default:
        texts << value.toString();
    }
}

// The user defaults of an INI file (the app's own: platform::UserDefaults over QSettings), read as
// the app reads them, as one text.
QByteArray userDefaultsText(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    QStringList texts;
    for (const QString &key : settings.allKeys()) {
        texts << key;
        collectTexts(settings.value(key), texts);
    }
    return texts.join(QLatin1Char('\n')).toUtf8();
}

// Every file below `home` that holds one of `needles` (as markersIn() looks), with those it holds.
QStringList filesWith(const QString &home, const std::function<QStringList(const QByteArray &)> &needles)
{
    QStringList found;
    QDirIterator files(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        QStringList markers = needles(file.readAll());
        if (path.endsWith(QLatin1String(".ini"))) {
            for (const QString &marker : needles(userDefaultsText(path))) {
                if (!markers.contains(marker))
                    markers << marker + QStringLiteral(" (read as user defaults)");
            }
        }
        if (!markers.isEmpty())
            found << QDir(home).relativeFilePath(path) + QStringLiteral(": ") + markers.join(QStringLiteral(", "));
    }
    return found;
}

QStringList filesWithMarkers(const QString &home)
{
    return filesWith(home, markersIn);
}

// The files below `home` that hold `secret`.
QStringList filesWithSecret(const QString &home, const QString &secret)
{
    return filesWith(home, [&secret](const QByteArray &bytes) {
        return bytes.contains(secret.toUtf8()) ? QStringList{QStringLiteral("the web session's cookie")} : QStringList();
    });
}

// The user defaults of the app's home, read as the app reads them.
QByteArray userDefaultsOf(const QString &home)
{
    QByteArray text;
    QDirIterator files(home, {QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        text += userDefaultsText(files.next());
    return text;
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

// The logout page's requests that the sandbox has answered: each one's session cookie (the value
// of "PD-S-SESSION-ID", empty without one) with its status.
QList<std::pair<QString, int>> logoutPages(const SandboxProcess &sandbox)
{
    QList<std::pair<QString, int>> pages;
    for (const QJsonValue &entry : sandbox.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value("path").toString() != QLatin1String("/pkmslogout"))
            continue;
        QString session;
        for (const QString &pair : request.value("headers").toObject().value("cookie").toString().split(QRegularExpression("[;\\n]"))) {
            if (pair.trimmed().startsWith(QLatin1String("PD-S-SESSION-ID=")))
                session = pair.trimmed().mid(16);
        }
        pages.append({session, request.value("status").toInt()});
    }
    return pages;
}

int countOf(const QList<std::pair<QString, int>> &pages, const QString &session, int status = 0)
{
    return int(std::count_if(pages.cbegin(), pages.cend(), [&](const std::pair<QString, int> &page) {
        return page.first == session && (status == 0 || page.second == status);
    }));
}

void setLogoutPage(const SandboxProcess &sandbox, const char *mode)
{
    testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/session?logout=") + QLatin1String(mode),
                            SandboxProcess::caFile());
}

bool endProgram(QProcess &program)
{
    program.terminate();
    const bool ended = program.waitForFinished(30000) || program.state() == QProcess::NotRunning;
    if (!ended)
        shelltest::killAfterStacks(program);
    return ended;
}

// Starts the app against `sandbox` on `keyring`'s session bus, with the test customer preloaded
// (signed in when `signedInWhen` says) and `more` in its environment.
void startTheApp(QProcess &program, const SandboxProcess &sandbox, testsupport::OwnKeyring &keyring, const Customer &customer,
                 const QString &signedInWhen, const QList<std::pair<QString, QString>> &more = {})
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(PAGES_CUSTOMER)).absoluteFilePath());
    extra.insert(QStringLiteral("SVK_CUSTOMER_DIR"), customer.folder());
    extra.insert(QStringLiteral("SVK_CUSTOMER_SIGNED_IN_WHEN"), signedInWhen);
    extra.insert(QStringLiteral("XDG_CACHE_HOME"), keyring.programHome() + QStringLiteral("/.cache"));
    // A sanitized build's runtime would refuse a library loaded before it.
    extra.insert(QStringLiteral("ASAN_OPTIONS"),
                 qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
    for (const auto &[name, value] : more)
        extra.insert(name, value);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring.start(program, QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--ca-file"), SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                   QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())},
                  extra);
}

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
        bool logoutPageFails = false; // the back end's logout page answers 500 until told otherwise
    };
    const Case cases[] = {
        {"a plain sign-out", QString(), "deck,reisekort"},
        {"the signed-in deck answered after the sign-out", kDeckPath, "reisekort"},
        {"the travel cards answered after the sign-out", kTravelCardsPath, "deck"},
        {"the logout page answering 500", QString(), "deck,reisekort", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SandboxProcess sandbox;
        ASSERT_TRUE(sandbox.isRunning());
        testsupport::OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        const Customer customer;

        QProcess program;
        startTheApp(program, sandbox, keyring, customer, QString::fromLatin1(c.signedIn));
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
        if (c.logoutPageFails)
            setLogoutPage(sandbox, "error500");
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

        QString session; // the web session the sign-out ended
        if (c.logoutPageFails) {
            // The customer is told once that the back end did not confirm the sign-out, and the page
            // goes again after its back-off (2 s), with the ended session's cookie.
            EXPECT_TRUE(customer.waitForNote(QStringLiteral("alert En feil har oppstått under utlogging"), program, 30000));
            ASSERT_FALSE(logoutPages(sandbox).isEmpty());
            session = logoutPages(sandbox).constFirst().first;
            ASSERT_FALSE(session.isEmpty()) << "the logout page went without the web session";
            EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(logoutPages(sandbox), session, 500) >= 2; }, 30000))
                << "the logout page did not go again";
        }

        ASSERT_TRUE(endProgram(program));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(customer.notes().count(QStringLiteral("alert Du er nå logget ut")), 1) << customer.notes().join('\n').toStdString();
        EXPECT_EQ(customer.notes().count(QStringLiteral("alert En feil har oppstått under utlogging")), c.logoutPageFails ? 1 : 0);
        EXPECT_EQ(filesWithMarkers(keyring.programHome()), QStringList()) << "on disk after the app ended";
        if (!c.logoutPageFails)
            continue;

        // The ended web session's cookie waits in the keychain only, and the next start sends the
        // logout page with it until the back end answers.
        EXPECT_EQ(filesWithSecret(keyring.programHome(), session), QStringList()) << "the web session's cookie on disk";
        EXPECT_TRUE(userDefaultsOf(keyring.programHome()).contains("webSessionEndOwed"));
        const int before = countOf(logoutPages(sandbox), session);
        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment nextExtra;
        nextExtra.insert(QStringLiteral("XDG_CACHE_HOME"), keyring.programHome() + QStringLiteral("/.cache"));
        keyring.start(next, QStringLiteral(SOLVARKIN_PROGRAM),
                      {QStringLiteral("--ca-file"), SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                       QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())},
                      nextExtra);
        ASSERT_TRUE(next.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(logoutPages(sandbox), session) > before; }, 60000))
            << "the next start did not send the owed logout page";
        setLogoutPage(sandbox, "ok");
        EXPECT_TRUE(QTest::qWaitFor([&] { return countOf(logoutPages(sandbox), session, 200) == 1; }, 60000))
            << "the owed logout page did not go again once the back end answered";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !userDefaultsOf(keyring.programHome()).contains("webSessionEndOwed"); }, 30000))
            << "the end stays owed after the back end answered";
        ASSERT_TRUE(endProgram(next));
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_EQ(filesWithMarkers(keyring.programHome()), QStringList()) << "on disk after the next start";
    }
}

// Every device removal the sandbox has had, in order, with whether it came with a web session of
// the sign-in that registered its device.
QJsonArray removals(const SandboxProcess &sandbox)
{
    const testsupport::FetchResult state =
        testsupport::httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/session"), SandboxProcess::caFile());
    return QJsonDocument::fromJson(state.body).object().value("removals").toArray();
}

// The number in the request log of the first answered request of `method` whose path starts with
// `path`; -1 when none.
qint64 firstAnswered(const SandboxProcess &sandbox, const QString &method, const QString &path)
{
    for (const QJsonValue &entry : sandbox.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value("method").toString() == method && request.value("path").toString().startsWith(path))
            return request.value("seq").toInteger();
    }
    return -1;
}

// "Logg ut" while the back end is slow to answer it (its CSRF token held), and the customer switches
// to another window and back before it has: the sign-out under way is the one there is, so the
// activation ends nothing more. Once the back end answers: its device removal, with the web session
// it ends, then its one logout page, and one "Du er nå logget ut".
TEST(SignOut, BegunOnceWhileItWaitsForTheBackEndWhateverTheWindowDoes)
{
    const QString csrfPath = QStringLiteral("/ip-web/kunde/csrf-token");
    const QString devicesPath = QStringLiteral("/ip-web/kunde/devicer/");
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const Customer customer;

    QProcess program;
    startTheApp(program, sandbox, keyring, customer, QStringLiteral("deck"), {{"SVK_CUSTOMER_SIGN_OUT_WHEN_ASKED", "1"}});
    ASSERT_TRUE(program.waitForStarted(10000));

    customer.ask(QStringLiteral("go"));
    ASSERT_TRUE(customer.waitForNote(QStringLiteral("signed-in"), program)) << customer.notes().join('\n').toStdString();
    ASSERT_TRUE(sandbox.holdAnswers(csrfPath));
    customer.ask(QStringLiteral("sign-out"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !allAnswered(sandbox, csrfPath) || program.state() == QProcess::NotRunning; }, 60000)
                && !allAnswered(sandbox, csrfPath))
        << "the sign-out asked for no CSRF token";
    customer.ask(QStringLiteral("switch-away-and-back"));
    ASSERT_TRUE(customer.waitForNote(QStringLiteral("switched back"), program));
    ASSERT_TRUE(sandbox.letAnswersGo(csrfPath));

    ASSERT_TRUE(customer.waitForNote(QStringLiteral("signed-out"), program)) << customer.notes().join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return firstAnswered(sandbox, QStringLiteral("DELETE"), devicesPath) >= 0 && !logoutPages(sandbox).isEmpty()
                && allAnswered(sandbox, QStringLiteral("/pkmslogout"));
        },
        60000))
        << "no removal, or no logout page";
    ASSERT_TRUE(endProgram(program));
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_EQ(customer.notes().count(QStringLiteral("alert Du er nå logget ut")), 1) << customer.notes().join('\n').toStdString();
    const QList<std::pair<QString, int>> pages = logoutPages(sandbox);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages.constFirst().first.isEmpty()) << "the logout page went without the web session";
    const QJsonArray removed = removals(sandbox);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed.at(0).toObject().value("withSession").toBool()) << "the removal went without the sign-in's web session";
    EXPECT_LT(firstAnswered(sandbox, QStringLiteral("DELETE"), devicesPath),
              firstAnswered(sandbox, QStringLiteral("GET"), QStringLiteral("/pkmslogout")))
        << "the logout page went before the removal";
}

} // namespace signoutleavesnothingtest
