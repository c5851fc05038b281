// A session's device against a keyring that cannot hand out the installation's identity when the
// customer signs in (its collection locked): a session bus and a gnome-keyring of this test's own
// (OwnKeyring), the app's side a program of its own (SessionStartChild.cpp) on that bus, the back
// end this program's sandbox. The registration names a device made for the process; every later
// request of the session, its removal owed to a later start, and the customer's own sign-out after
// the keyring came back name that device, never the installation's. And the removals owed when the
// app ends in the middle of a sign-out (killed after any write of its user defaults) or of a
// sign-in (killed or closed while the back end has not answered the registration): the next start
// is signed in with its registration, or signed out with none left at the back end.
#include "SessionTestSupport.h"

#include <app/session/TokenRequests.h>

#include <OwnKeyring.h>
#include <SandboxProcess.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <string>

namespace owedremovaldevicetest {

using sessiontest::Backend;
using testsupport::OwnKeyring;

namespace {

const QString kChild = QStringLiteral(SESSION_START_CHILD);

// The steps that point the child at this program's sandbox, then `steps`.
QStringList withBackend(const QStringList &steps)
{
    return QStringList{QStringLiteral("backend=%1").arg(QUrl(Backend::shared().baseUrl()).port()),
                       QStringLiteral("ca=") + QFileInfo(testsupport::SandboxProcess::caFile()).absoluteFilePath()}
        + steps;
}

std::string lineOf(QProcess &child, int milliseconds)
{
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, milliseconds)
        || !child.canReadLine())
        return "(no line; standard error: " + child.readAllStandardError().toStdString() + ")";
    return QString::fromUtf8(child.readLine()).trimmed().toStdString();
}

// The child's lines as one text, to compare (never identifiers: those are compared without printing).
std::string shown(const QStringList &lines)
{
    return lines.join(QLatin1Char('|')).toStdString();
}

// The devices named by the back end's requests with `method` to the devices' address, in order.
QStringList devicesOf(const char *method)
{
    const QString prefix = QStringLiteral("/ip-web/kunde/devicer/");
    QStringList devices;
    for (const QJsonValue &value : Backend::shared().requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String(method) && path.startsWith(prefix))
            devices.append(path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    return devices;
}

// The "devid" headers of the private area's requests, in order.
QStringList devicesInHeaders()
{
    QStringList devices;
    for (const QJsonValue &value : Backend::shared().requestsTo(QStringLiteral("/ip-web/kunde/ping")))
        devices.append(value.toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("devid")).toString());
    return devices;
}

const QString kCsrfPath = QStringLiteral("/ip-web/kunde/csrf-token");

// Whether the back end has answered a request to `path` (its answer complete in the log).
bool answered(const QString &path)
{
    for (const QJsonValue &request : Backend::shared().requests()) {
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            return true;
    }
    return false;
}

// Whether a request to `path` has arrived at the back end (answered or not).
bool arrived(const QString &path)
{
    for (const QJsonValue &request : Backend::shared().arrivedRequests()) {
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            return true;
    }
    return false;
}

// The requests to `path` the back end has answered.
int answeredCount(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().requests())
        count += request.toObject().value(QStringLiteral("path")).toString() == path;
    return count;
}

// The requests to `path` that have arrived at the back end (answered or not).
int arrivedCount(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().arrivedRequests())
        count += request.toObject().value(QStringLiteral("path")).toString() == path;
    return count;
}

// A start signed out: its device, the installation's, stored.
QString installationDevice(const OwnKeyring &keyring)
{
    const QStringList lines = keyring.run(kChild, withBackend({QStringLiteral("device")}));
    if (lines.size() == 1 && !QUuid::fromString(lines.first()).isNull())
        return lines.first();
    ADD_FAILURE() << "the first start named no device: " << (lines.size() == 1 ? lines.first().toStdString() : "");
    return QString();
}

} // namespace

// The identifiers are compared without printing them: they stay out of every output.
TEST(OwedRemovalDevice, ARemovalOwedToALaterStartNamesTheRegisteredDevice)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    const QString installation = installationDevice(keyring);
    ASSERT_FALSE(installation.isEmpty());

    // Signed in while the collection is locked: the registration names a device made for the
    // process, and its token is not kept, so its removal is owed.
    ASSERT_TRUE(keyring.lockDefaultCollection());
    Backend::shared().clearRequests();
    ASSERT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("sign-in"), QStringLiteral("owed")}))), "signed in|owed 1");
    const QStringList registered = devicesOf("POST");
    ASSERT_EQ(registered.size(), 1);
    ASSERT_TRUE(registered.first() != installation) << "the locked collection handed out the installation's identity";

    // The next start, signed out with the keyring open, removes that registration (before, it
    // removed the installation's, which was never registered, and settled).
    ASSERT_TRUE(keyring.restart());
    Backend::shared().clearRequests();
    EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("start"), QStringLiteral("owed")}))), "started|owed 0");
    const QStringList removed = devicesOf("DELETE");
    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed == registered) << "the owed removal named another device than the registration";
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
}

// Signed in while the keyring does not answer (its daemon stopped): the registration names a device
// made for the process, and the keychain keeps nothing. Once the keyring answers again, with the
// installation's identity as "devid", the session still names its registered device.
TEST(OwedRemovalDevice, ASessionNamesItsRegisteredDeviceAfterTheKeyringAnswersAgain)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    const QString installation = installationDevice(keyring);
    ASSERT_FALSE(installation.isEmpty());

    ASSERT_TRUE(keyring.pause(true)) << keyring.howTheKeyringEnded();
    Backend::shared().clearRequests();
    QProcess child;
    keyring.start(child, kChild,
                  withBackend({QStringLiteral("sign-in"), QStringLiteral("ping"), QStringLiteral("wait"),
                               QStringLiteral("until-answered"), QStringLiteral("ping"), QStringLiteral("sign-out"),
                               QStringLiteral("owed")}));
    const auto ended = qScopeGuard([&] {
        keyring.pause(false);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    ASSERT_EQ(lineOf(child, 60000), "signed in");
    ASSERT_EQ(lineOf(child, 60000), "pinged");
    ASSERT_EQ(lineOf(child, 60000), "waiting");
    // The keyring answers again, with the installation's identity as "devid".
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    child.write("\n");
    EXPECT_EQ(lineOf(child, 70000), "answered");
    EXPECT_EQ(lineOf(child, 60000), "pinged");
    EXPECT_EQ(lineOf(child, 60000), "signed out");
    EXPECT_EQ(lineOf(child, 60000), "owed 0");
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();

    const QStringList registered = devicesOf("POST");
    ASSERT_EQ(registered.size(), 1);
    ASSERT_TRUE(registered.first() != installation) << "the stopped keyring handed out the installation's identity";
    // Every request of the session and its removal name the registered device (before, once the
    // keyring answered, the installation's: two devices in one session, and a removal of a device
    // never registered).
    const QStringList headers = devicesInHeaders();
    EXPECT_EQ(headers.size(), 2);
    for (int request = 0; request < headers.size(); ++request)
        EXPECT_TRUE(headers.at(request) == registered.first()) << "request " << request << " names another device";
    EXPECT_TRUE(devicesOf("DELETE") == registered) << "the sign-out removed another device than the registered one";
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
}

// "Logg ut", and the app killed (SIGKILL) while the sign-out's first request waits for the back end,
// which holds its answer: the next start is signed out and owes the removal of the registered
// device (before, the removal's note was left unwritten: the registration and its live token stayed
// at the back end, and nothing owed its removal).
TEST(OwedRemovalDevice, ASignOutKilledAtItsFirstRequestLeavesTheRemovalOwed)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    QProcess child;
    const auto ended = qScopeGuard([&] {
        Backend::shared().letAnswersGo(kCsrfPath);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    // The sign-out's main thread waits for input once its first request is under way, as a busy
    // window's would, so nothing reaches the disk but what the sign-out wrote itself.
    keyring.start(child, kChild,
                  withBackend({QStringLiteral("sign-in"), QStringLiteral("wait"), QStringLiteral("log-out"), QStringLiteral("wait")}));
    ASSERT_EQ(lineOf(child, 60000), "signed in");
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    const QStringList registered = devicesOf("POST");
    ASSERT_EQ(registered.size(), 1);
    Backend::shared().clearRequests();
    ASSERT_TRUE(Backend::shared().holdAnswers(kCsrfPath));
    child.write("\n");
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(QTest::qWaitFor([] { return arrived(kCsrfPath); }, 30000)) << "the sign-out sent no request";
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(Backend::shared().letAnswersGo(kCsrfPath));

    EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("token")}))), "absent") << "the sign-out was lost";
    EXPECT_TRUE(keyring.run(kChild, withBackend({QStringLiteral("owed-devices")})) == registered)
        << "the next start does not owe the registered device's removal";
    EXPECT_TRUE(Backend::shared().registeredDevices() == registered);
}

// Signed in while the keyring does not answer (its daemon stopped), so the keychain does not keep
// the token at once, and the registered device's removal is owed. Once the keyring answers again,
// the token is written at the session's next read: that settles the owed removal and names the
// registered device for the next process, as a token kept at once does (before, the removal stayed
// owed, and the next process sent the installation's device with the registered device's token).
TEST(OwedRemovalDevice, ATokenTheKeyringKeepsLateNamesItsRegisteredDevice)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    const QString installation = installationDevice(keyring);
    ASSERT_FALSE(installation.isEmpty());

    ASSERT_TRUE(keyring.pause(true)) << keyring.howTheKeyringEnded();
    Backend::shared().clearRequests();
    QProcess child;
    keyring.start(child, kChild,
                  withBackend({QStringLiteral("sign-in"), QStringLiteral("owed"), QStringLiteral("wait"),
                               QStringLiteral("until-answered"), QStringLiteral("ping"), QStringLiteral("owed")}));
    const auto ended = qScopeGuard([&] {
        keyring.pause(false);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    ASSERT_EQ(lineOf(child, 60000), "signed in");
    ASSERT_EQ(lineOf(child, 30000), "owed 1");
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    child.write("\n");
    EXPECT_EQ(lineOf(child, 70000), "answered");
    EXPECT_EQ(lineOf(child, 60000), "pinged");
    EXPECT_EQ(lineOf(child, 60000), "owed 0") << "the token kept late left its registration's removal owed";
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();
    const QStringList registered = devicesOf("POST");
    ASSERT_EQ(registered.size(), 1);
    ASSERT_TRUE(registered.first() != installation) << "the stopped keyring handed out the installation's identity";

    // The next process goes by the registered device with the token.
    Backend::shared().clearRequests();
    EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("token"), QStringLiteral("ping"), QStringLiteral("owed")}))),
              "present|pinged|owed 0");
    const QStringList headers = devicesInHeaders();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_TRUE(headers.first() == registered.first()) << "the next process named another device than the registered one";
}

// "Logg ut", and the app killed (SIGKILL) right after each write of its user defaults from the
// tap on, one run each: every next start is signed out, owes nothing, and the back end holds no
// registration (before, a kill after the first write, the deletion of the session's items noted
// and the device's removal not yet, left the next start signed out with the registration and its
// live token at the back end, and nothing owed).
TEST(OwedRemovalDevice, ASignOutKilledAfterAnyWriteOfItsUserDefaultsLeavesNoRegistration)
{
    // The owed removals the sign-in's end sends answered first: one still to go as the sign-out
    // begins would go for the device the sign-out owes, its writes among the sign-out's.
    const QStringList signIn = {QStringLiteral("sign-in"), QStringLiteral("removals-answered")};
    const QStringList signOut = {QStringLiteral("log-out-to-end"), QStringLiteral("writes")};
    // The writes of a sign-out that runs to its end.
    int writes = 0;
    {
        OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        Backend::shared().startClean();
        const QStringList lines = keyring.run(kChild, withBackend(signIn + QStringList{QStringLiteral("kill-at-write=0")} + signOut));
        ASSERT_EQ(lines.size(), 4) << shown(lines);
        ASSERT_EQ(shown(lines.mid(0, 3)), "signed in|removals answered|logged out");
        ASSERT_TRUE(lines.at(3).startsWith(QLatin1String("writes ")));
        writes = lines.at(3).mid(7).toInt();
        ASSERT_GE(writes, 1) << "the sign-out wrote nothing to its user defaults";
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    }
    for (int write = 1; write <= writes; ++write) {
        SCOPED_TRACE("killed after write " + std::to_string(write));
        OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        Backend::shared().startClean();
        QProcess child;
        keyring.start(child, kChild,
                      withBackend(signIn + QStringList{QStringLiteral("kill-at-write=%1").arg(write)} + signOut));
        ASSERT_TRUE(child.waitForFinished(60000));
        // A later write may not come in a run of its own (two changes in one write): the sign-out
        // then ended on its own, and what it left is checked as well.
        EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || write > 1)
            << "the sign-out's first write did not end the program: " << child.readAllStandardError().toStdString();
        ASSERT_EQ(lineOf(child, 1000), "signed in");
        ASSERT_EQ(lineOf(child, 1000), "removals answered");

        EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("start"), QStringLiteral("token"), QStringLiteral("owed")}))),
                  "started|absent|owed 0");
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
    }
}

// A sign-in whose app ends at a step of its registration, the back end holding that step's answer
// until the app is gone, then carrying it out before the next start's removal of the device or after
// it: the next start is signed out, and the back end ends with no registration. A registration whose
// answer the app never heard stays owed its removal until the back end can no longer carry it out,
// however it answered a removal meanwhile (before: the next start's removal, answered before the
// registration landed, settled the note, and the registration then stayed there with its token, and
// no start knew of it).
TEST(OwedRemovalDevice, ASignInEndedWhileItsRegistrationIsUnderWayLeavesNoRegistration)
{
    enum class End { Killed, WindowClosed };
    struct Case {
        const char *name;
        bool registrationHeld; // else the CSRF token's answer
        End end;
        bool landsBeforeTheNextStart;
    };
    const Case cases[] = {
        {"killed while the CSRF token is asked for", false, End::Killed, true},
        {"killed while the registration is asked for, which lands before the next start", true, End::Killed, true},
        {"killed while the registration is asked for, which lands after the next start's removal", true, End::Killed, false},
        {"closed while the registration is asked for, which lands after the next start's removal", true, End::WindowClosed,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        Backend::shared().startClean();
        const QString device = installationDevice(keyring);
        ASSERT_FALSE(device.isEmpty());
        const QString held =
            c.registrationHeld ? svk::TokenRequests::registerDeviceRequest(QStringLiteral("csrf"), device).url.path() : kCsrfPath;
        ASSERT_TRUE(Backend::shared().holdAnswers(held));
        QProcess child;
        const auto ended = qScopeGuard([&] {
            Backend::shared().letAnswersGo(held);
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                child.waitForFinished(10000);
            }
        });
        keyring.start(child, kChild, withBackend({QStringLiteral("sign-in-begins"), QStringLiteral("wait")}));
        ASSERT_EQ(lineOf(child, 60000), "waiting");
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived(held); }, 30000)) << "the request never came";
        if (c.end == End::Killed) {
            child.kill();
        } else {
            child.write("end\n");
            child.closeWriteChannel();
        }
        ASSERT_TRUE(child.waitForFinished(30000));
        if (c.end == End::WindowClosed) {
            EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
                << child.readAllStandardError().toStdString();
        }
        // The back end carries out what the app sent before it ended.
        const auto landed = [&] {
            ASSERT_TRUE(Backend::shared().letAnswersGo(held));
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered(held); }, 30000));
            if (c.registrationHeld) {
                ASSERT_EQ(Backend::shared().registeredDevices(), QStringList{device}) << "the back end made no registration";
            }
        };
        if (c.landsBeforeTheNextStart)
            landed();

        // A registration sent and never answered stays owed, whatever the removal's answer.
        EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("start"), QStringLiteral("token"), QStringLiteral("owed")}))),
                  c.registrationHeld ? "started|absent|owed 1" : "started|absent|owed 0");
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
        if (!c.landsBeforeTheNextStart) {
            landed();
            EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("start"), QStringLiteral("owed")}))), "started|owed 1");
            EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the late registration stays at the back end";
        }
        // Once the registration can no longer be carried out, a removal settles it.
        EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("later=11"), QStringLiteral("start"), QStringLiteral("owed"),
                                                         QStringLiteral("in-doubt")}))),
                  "started|owed 0|in doubt 0");
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    }
}

// The customer closes the app while the back end holds its sign-in's registration, and starts it
// again at once: that start's removal goes before the registration lands, so it stays owed; the
// registration that lands later is removed while the start goes on, the removal sent again with a
// back-off (made short here) while the registration is in doubt (before: nothing more was sent in
// that start, and the registration stayed live with its token until a later start).
TEST(OwedRemovalDevice, ARegistrationThatLandsAfterTheStartsRemovalIsRemovedWhileTheStartGoesOn)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    const QString device = installationDevice(keyring);
    ASSERT_FALSE(device.isEmpty());
    const QString held = svk::TokenRequests::registerDeviceRequest(QStringLiteral("csrf"), device).url.path();
    const QString removal = QStringLiteral("/ip-web/kunde/devicer/%1/").arg(device);
    ASSERT_TRUE(Backend::shared().holdAnswers(held));
    QProcess signIn;
    QProcess start;
    const auto ended = qScopeGuard([&] {
        Backend::shared().letAnswersGo(held);
        for (QProcess *child : {&signIn, &start}) {
            if (child->state() != QProcess::NotRunning) {
                child->kill();
                child->waitForFinished(10000);
            }
        }
    });
    keyring.start(signIn, kChild, withBackend({QStringLiteral("sign-in-begins"), QStringLiteral("wait")}));
    ASSERT_EQ(lineOf(signIn, 60000), "waiting");
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived(held); }, 30000)) << "the registration never came";
    signIn.write("end\n");
    signIn.closeWriteChannel();
    ASSERT_TRUE(signIn.waitForFinished(30000));

    keyring.start(start, kChild,
                  withBackend({QStringLiteral("retry=50,400"), QStringLiteral("start"), QStringLiteral("owed"), QStringLiteral("idle"),
                               QStringLiteral("owed")}));
    ASSERT_EQ(lineOf(start, 60000), "started");
    ASSERT_EQ(lineOf(start, 30000), "owed 1");
    ASSERT_EQ(lineOf(start, 30000), "idling");
    const int removalsBefore = arrivedCount(removal);
    ASSERT_GE(removalsBefore, 1) << "the start sent no removal";

    // The registration lands while the start goes on.
    ASSERT_TRUE(Backend::shared().letAnswersGo(held));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(held); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([] { return Backend::shared().registeredDevices().isEmpty(); }, 30000))
        << "the registration that landed stays at the back end while the start goes on";
    EXPECT_GT(arrivedCount(removal), removalsBefore);
    start.write("\n");
    // Still owed: the back end may carry out the registration for a while yet.
    EXPECT_EQ(lineOf(start, 30000), "owed 1");
    // Its last line read, the start may have ended already (waitForFinished() is false then).
    EXPECT_TRUE(start.state() == QProcess::NotRunning || start.waitForFinished(30000));
    EXPECT_TRUE(start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0) << start.readAllStandardError().toStdString();
}

// A sign-in under a device made for it (a removal of the installation's device, answered by a
// gateway's 504, may still be carried out), and the app killed (SIGKILL) right after each of the
// sign-in's writes (the user defaults' and the keychain's), one run each. Every next start is either
// signed in, each request of its session naming the device the back end registered its token under,
// or signed out, owing the removal of whatever the back end may hold; and after a sign-out, and a
// start once no request can still be carried out, the back end holds no registration (before: killed
// after the token was kept and before the device was, the next start named the installation's
// device with the new registration's token, and its sign-out removed that device, leaving the
// registration and its token at the back end).
TEST(OwedRemovalDevice, ASignInKilledAfterAnyOfItsWritesLeavesItsTokenWithItsDevice)
{
    // Signed in and out once, the removal answered 504; then the sign-in under test. Each step of
    // these ends before the next begins (the first sign-in's owed removals answered, the sign-out's
    // deletion and web session's end carried out), so that none of their writes is counted among
    // the sign-in's, and each run counts the same ones.
    const QStringList before = {QStringLiteral("sign-in"), QStringLiteral("removals-answered"), QStringLiteral("log-out-to-end")};
    int writes = 0;
    {
        OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        Backend::shared().startClean();
        Backend::shared().set(QStringLiteral("remove=status504"));
        const QStringList lines = keyring.run(
            kChild, withBackend(before + QStringList{QStringLiteral("kill-at-write=0"), QStringLiteral("sign-in"), QStringLiteral("writes")}));
        ASSERT_EQ(lines.size(), 5) << shown(lines);
        ASSERT_EQ(shown(lines.mid(0, 4)), "signed in|removals answered|logged out|signed in");
        ASSERT_TRUE(lines.at(4).startsWith(QLatin1String("writes ")));
        writes = lines.at(4).mid(7).toInt();
        ASSERT_GE(writes, 4) << "the sign-in wrote too little: " << shown(lines);
        const QStringList registered = devicesOf("POST");
        ASSERT_EQ(registered.size(), 2);
        ASSERT_TRUE(registered.at(0) != registered.at(1)) << "the sign-in went under the device of a removal in doubt";
    }
    for (int write = 1; write <= writes; ++write) {
        SCOPED_TRACE("killed after write " + std::to_string(write));
        OwnKeyring keyring;
        ASSERT_TRUE(keyring.started());
        Backend::shared().startClean();
        Backend::shared().set(QStringLiteral("remove=status504"));
        QProcess child;
        // On as far as the first round counted (its end's removals too), so that the kill comes.
        keyring.start(child, kChild,
                      withBackend(before + QStringList{QStringLiteral("kill-at-write=%1").arg(write), QStringLiteral("sign-in"),
                                                       QStringLiteral("writes")}));
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        Backend::shared().set(QStringLiteral("remove=ok"));
        const QStringList registered = devicesOf("POST");
        ASSERT_GE(registered.size(), 1);

        Backend::shared().clearRequests();
        const QStringList next = keyring.run(kChild, withBackend({QStringLiteral("token"), QStringLiteral("ping")}));
        ASSERT_EQ(next.size(), 2) << shown(next);
        if (next.first() == QLatin1String("present")) {
            ASSERT_EQ(registered.size(), 2);
            const QStringList headers = devicesInHeaders();
            ASSERT_EQ(headers.size(), 1);
            EXPECT_TRUE(headers.first() == registered.at(1)) << "the session names another device than its registration's";
            EXPECT_TRUE(Backend::shared().registeredDevices().contains(registered.at(1)));
            EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("log-out-to-end")}))), "logged out");
        } else {
            EXPECT_EQ(next.first().toStdString(), "absent");
        }
        EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("start"), QStringLiteral("later=11"), QStringLiteral("start"),
                                                         QStringLiteral("token"), QStringLiteral("owed")}))),
                  "started|started|absent|owed 0");
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "a registration stays at the back end";
    }
}

// "Logg ut", whose removal the back end holds past the app's time-out; the app closed; the next
// start's owed removal held too; the customer signs in meanwhile, and the sign-in waits for that
// removal until the time-out; its end sends the owed removal again, held as well; and only then
// does the back end carry out the removals. The sign-in went under a device of its own, which the
// next start goes by: signed in, and registered at the back end (before, it went under the device
// the held removals named, and they removed it: signed in with no registration).
TEST(OwedRemovalDevice, ARemovalCarriedOutAfterTheNextSignInLeavesItsRegistration)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    Backend::shared().startClean();
    const QString device = installationDevice(keyring);
    ASSERT_FALSE(device.isEmpty());
    const QString removal = QStringLiteral("/ip-web/kunde/devicer/%1/").arg(device);
    ASSERT_TRUE(Backend::shared().holdAnswers(removal));
    const auto letGo = qScopeGuard([&] { Backend::shared().letAnswersGo(removal); });

    // The sign-in's own end has nothing to remove (its device is the session's) once its owed
    // removals are answered: the sign-out's removal is the one request of this start's.
    EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("sign-in"), QStringLiteral("removals-answered"),
                                                     QStringLiteral("time-out=1"), QStringLiteral("log-out-to-end"),
                                                     QStringLiteral("token")}))),
              "signed in|removals answered|logged out|absent");
    QProcess child;
    const auto ended = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    keyring.start(child, kChild,
                  withBackend({QStringLiteral("time-out=5"), QStringLiteral("start-begins"), QStringLiteral("wait"),
                               QStringLiteral("sign-in"), QStringLiteral("removals-answered")}));
    ASSERT_EQ(lineOf(child, 60000), "waiting");
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedCount(removal) == 2; }, 30000)) << "the start sent no removal";
    child.write("\n");
    EXPECT_EQ(lineOf(child, 60000), "signed in");
    // The sign-in's end owes the removal still (none of the held ones was decided), and sends it
    // once its token is stored: every removal of the device goes before the back end carries any out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedCount(removal) == 3; }, 30000)) << "the sign-in's end sent no removal";
    ASSERT_EQ(answeredCount(removal), 0);
    ASSERT_TRUE(Backend::shared().letAnswersGo(removal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredCount(removal) == 3; }, 30000)) << "the held removals were not all sent";
    EXPECT_EQ(lineOf(child, 30000), "removals answered");
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();

    Backend::shared().clearRequests();
    EXPECT_EQ(shown(keyring.run(kChild, withBackend({QStringLiteral("token"), QStringLiteral("ping")}))), "present|pinged");
    const QStringList headers = devicesInHeaders();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_TRUE(headers.first() != device) << "the sign-in went under the device of the held removals";
    EXPECT_TRUE(Backend::shared().registeredDevices() == headers) << "the back end holds no registration of the session's device";
}

} // namespace owedremovaldevicetest
