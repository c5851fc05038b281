// The sandbox's sessions as the back end keeps them: the ping renews a web session for the app's
// token, and a sandbox given a state file knows the sessions and devices of its run before.
#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::FetchResult;
using testsupport::httpsFetch;
using testsupport::SandboxProcess;

namespace sessionroutestest {

const QString kPing = QStringLiteral("/ip-web/kunde/ping?Applikasjon=INTERNETT");
const QString kPrivatePage = QStringLiteral("/ip-web/kunde/oversikt");

FetchResult get(const SandboxProcess &sandbox, const QString &path, const QList<QByteArray> &headers = {})
{
    return httpsFetch(sandbox.baseUrl() + path, SandboxProcess::caFile(), "GET", headers);
}

QByteArray cookie(const QByteArray &session)
{
    return "Cookie: PD-S-SESSION-ID=" + session;
}

QByteArray token(const QByteArray &value)
{
    return "token: " + value;
}

// The web session that an answer's Set-Cookie opens, empty when it sets none.
QByteArray sessionSetBy(const FetchResult &answer)
{
    for (const QByteArray &value : answer.headerValues("Set-Cookie")) {
        if (value.startsWith("PD-S-SESSION-ID="))
            return value.mid(16, value.indexOf(';') - 16);
    }
    return {};
}

// A web session as the BankID login makes it.
QByteArray webLogin(const SandboxProcess &sandbox)
{
    const FetchResult state = get(sandbox, QStringLiteral("/__sandbox/session?newsession=1"));
    return QJsonDocument::fromJson(state.body).object().value("newSession").toString().toUtf8();
}

// Registers a device in `session` as the app does after the login; returns its session token.
QByteArray registerDevice(const SandboxProcess &sandbox, const QByteArray &session, const QString &device)
{
    const FetchResult answer =
        httpsFetch(sandbox.baseUrl() + QStringLiteral("/ip-web/kunde/devicer/%1/Testtelefon").arg(device),
                   SandboxProcess::caFile(), "POST", {cookie(session), "X-Requested-By: csrf", "Content-Length: 0"});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.body;
}

// Whether a page of the private area lets this web session in (the login service's redirect otherwise).
bool letsIn(const SandboxProcess &sandbox, const QByteArray &session)
{
    return get(sandbox, kPrivatePage, {cookie(session)}).status == 200;
}

TEST(SandboxSessions, ThePingRenewsAWebSessionForARequestItAcceptsByToken)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QByteArray login = webLogin(sandbox);
    const QByteArray known = registerDevice(sandbox, login, QStringLiteral("enhet-1"));
    ASSERT_FALSE(known.isEmpty());

    // A new start: the token, no web session. The session the ping opens lets the next requests in.
    const FetchResult renewed = get(sandbox, kPing, {token(known)});
    EXPECT_EQ(renewed.status, 200);
    const QByteArray session = sessionSetBy(renewed);
    ASSERT_FALSE(session.isEmpty()) << "no web session set";
    EXPECT_NE(session, login);
    EXPECT_TRUE(letsIn(sandbox, session));
    EXPECT_TRUE(renewed.headerValues("Set-Cookie").first().contains("Secure"));

    // A request with a live web session keeps it.
    const FetchResult again = get(sandbox, kPing, {token(known), cookie(session)});
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.headerValues("Set-Cookie").isEmpty());

    // A token the back end does not know, or none, opens nothing: the login service.
    for (const QByteArray &unknown : {QByteArray("ukjent-token"), QByteArray()}) {
        const FetchResult refused = get(sandbox, kPing, unknown.isEmpty() ? QList<QByteArray>{} : QList{token(unknown)});
        EXPECT_EQ(refused.status, 302) << unknown.toStdString();
        EXPECT_TRUE(refused.headerValues("Location").value(0).startsWith("/eai/op?")) << unknown.toStdString();
        EXPECT_TRUE(sessionSetBy(refused).isEmpty()) << unknown.toStdString();
    }
    // Nor does a removed device's token.
    EXPECT_EQ(httpsFetch(sandbox.baseUrl() + QStringLiteral("/ip-web/kunde/devicer/enhet-1/"), SandboxProcess::caFile(),
                         "DELETE", {cookie(session), "X-Requested-By: csrf"})
                  .status,
              204);
    EXPECT_EQ(get(sandbox, kPing, {token(known)}).status, 302);
}

TEST(SandboxSessions, AStateFileKeepsSessionsAndDevicesAcrossRuns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sandbox-state.json"));
    const QStringList withFile{QStringLiteral("--state-file"), file};
    QByteArray known;
    QByteArray kept;
    QByteArray ended;
    {
        SandboxProcess first(QStringLiteral("server"), withFile);
        ASSERT_TRUE(first.isRunning());
        ended = webLogin(first);
        // Each change is written to a new file put in place of the old, never over it: a reader
        // of the file before the change (a sandbox started meanwhile, or killed while it wrote)
        // has the whole earlier state, not a mix or a file cut short.
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray beforeTheChange = earlier.readAll();
        ASSERT_TRUE(QJsonDocument::fromJson(beforeTheChange).isObject());
        known = registerDevice(first, ended, QStringLiteral("enhet-1"));
        ASSERT_TRUE(earlier.seek(0));
        EXPECT_EQ(earlier.readAll(), beforeTheChange) << "the state file was written over in place";
        QFile now(file);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QJsonDocument::fromJson(now.readAll()).object().value("devices").toObject().contains("enhet-1"));
        kept = sessionSetBy(get(first, kPing, {token(known)}));
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(get(first, QStringLiteral("/pkmslogout"), {cookie(ended)}).status, 200);
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser),
              QFileDevice::Permissions()) << "the tokens are the owner's alone";

    {
        SandboxProcess second(QStringLiteral("server"), withFile);
        ASSERT_TRUE(second.isRunning());
        EXPECT_TRUE(letsIn(second, kept)) << "a web session of the run before";
        EXPECT_FALSE(letsIn(second, ended)) << "a session logged out in the run before";
        EXPECT_FALSE(sessionSetBy(get(second, kPing, {token(known)})).isEmpty()) << "a device of the run before";
        // Starting clean: the reset forgets them, in the file too.
        get(second, QStringLiteral("/__sandbox/session?reset=1"));
    }
    {
        SandboxProcess third(QStringLiteral("server"), withFile);
        ASSERT_TRUE(third.isRunning());
        EXPECT_FALSE(letsIn(third, kept));
        EXPECT_EQ(get(third, kPing, {token(known)}).status, 302);
    }

    // Without the file, and with a file that cannot be read, the sandbox starts knowing nobody.
    SandboxProcess inMemory;
    ASSERT_TRUE(inMemory.isRunning());
    EXPECT_FALSE(letsIn(inMemory, kept));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{\"sessions\": [\"");
    broken.close();
    SandboxProcess fromBroken(QStringLiteral("server"), withFile);
    ASSERT_TRUE(fromBroken.isRunning());
    EXPECT_EQ(get(fromBroken, kPing, {token(known)}).status, 302);
    const QByteArray login = webLogin(fromBroken);
    EXPECT_TRUE(letsIn(fromBroken, login)) << "and works on";
}

} // namespace sessionroutestest
