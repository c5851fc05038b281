// The session on a desktop without a usable keyring: this program runs with a session bus address
// where no bus listens (tests/app/session/CMakeLists.txt), so the keychain keeps nothing, and a
// registration and the removal after it must still name one device.
#include "SessionTestSupport.h"

#include <app/session/CurrentDevice.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace {

// The warnings the program writes (from any thread), passed on to the handler before.
class WarningLog {
public:
    WarningLog() { s_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg) {
            QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        s_previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// "/ip-web/kunde/devicer/<device>/..." -> "<device>"
QStringList devicesOfRequests(const char *method)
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

} // namespace

TEST(SessionWithoutKeyring, RegistrationAndRemovalNameOneDeviceAndTheLogSaysOnceThatNothingIsKept)
{
    WarningLog warnings;
    Backend::shared().startClean();
    Backend::shared().signInOnTheWeb();
    const QStringList names = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN"};
    NotificationRecorder recorder(names);

    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("tokencreated")) << recorder.names().join(QLatin1Char(' ')).toStdString();
    // Nothing of the session was kept.
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_FALSE(CsrfTokenStore::getCsrfToken());

    TokenController::create()->unregisterDevice();
    ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
    EXPECT_EQ(recorder.names(), (QStringList{"tokencreated", "tokendeletedfinished"}));

    const QStringList registered = devicesOfRequests("POST");
    const QStringList removed = devicesOfRequests("DELETE");
    ASSERT_EQ(registered.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    // Compared without printing: the device identifier stays out of every output.
    EXPECT_TRUE(removed.first() == registered.first()) << "the removal names another device than the registration";
    // The same for the rest of the process.
    for (int call = 0; call < 2; ++call)
        EXPECT_TRUE(CurrentDevice::getCurrentDeviceUUID() == registered.first()) << "call " << call;

    const QStringList said = warnings.lines().filter(QStringLiteral("cannot be kept across starts"));
    EXPECT_EQ(said.size(), 1) << warnings.lines().join(QLatin1Char('\n')).toStdString();
    for (const QString &line : warnings.lines())
        EXPECT_FALSE(line.contains(registered.first(), Qt::CaseInsensitive)) << "a warning names the device";
}
