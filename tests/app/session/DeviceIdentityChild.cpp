// A start of the app as far as its device identity and session token, run by DeviceIdentityTest.cpp
// against a keyring of that test's own (the session bus it names in DBUS_SESSION_BUS_ADDRESS). Each
// argument is a step, taken in order:
//
//   ask: asks for the device identifier and prints it on a line of its own;
//   ask-session: prints the device the session's requests go by, as a request names it;
//   owed-removals: prints each device whose registration's removal is owed, a line each;
//   read: prints what the app's keychain says of the item "devid": "found", "not found",
//     "not text" or "unreadable";
//   clear: deletes the session token, which clears every keychain item of the app (a sign-out);
//   store-token: stores a session token (a sign-in); store-token=TEXT stores TEXT;
//   launched: notes in the user defaults that the app has been started before (so that a start
//     with a stored token is a signed-in start, not the first start of a reinstalled app);
//   store-csrf: stores a CSRF token (a sign-in stores one before its session token);
//   token-text: prints the session token as the app reads it, or "none";
//   sign-out-and-close: the customer signs out ("Logg ut"), the app's requests built as in the app
//     (its URL-loading interceptor adds the session token), and the window is closed once the
//     sign-out's first request is under way: the program quits and ends as the app does, its
//     network ended first;
//   token: reads the session token and prints "present", "absent" or "not known";
//   known: prints what the process knows of the session token without asking the keychain, as
//     "token" does;
//   devid=TEXT: stores TEXT as the device identifier;
//   tracked: prints usage tracking's signed-in parameter, "wa_sta=" and its value;
//   as=NAME: from now on the program's keychain items are those of the application NAME (a first
//     step: the keychain takes the name at its first use);
//   stored-token: prints what the keychain itself says of the item "token", as "read" does;
//   wait: prints "waiting" and goes on once a line comes on its input;
//   until-found: waits (at most 60 s) until the app's keychain hands out "devid", then prints
//     "found" (or "never found");
//   until-token=TEXT: waits (at most 30 s) until the app's keychain itself hands out TEXT as the
//     session token, then prints "kept" (or "never kept");
//   serve: asks for the device identifier and the session token on the main thread over and over,
//     as the app's requests do, until a termination signal ends the program; prints "serving" just
//     before the first of them.
#include <app/cache/UrlProtocol.h>
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/TrackedUserManager.h>
#include <app/session/UserManager.h>
#include <app/tracking/TrackingMetaCreator.h>
#include <platform/core/TerminationSignals.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/SessionTasksUnderWay.h>
#include <platform/net/UrlProtocol.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

using ReadError = platform::SecretStore::ReadError;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

const char *readItem(const QString &key)
{
    auto error = ReadError::NotFound;
    if (svk::KeychainManager::sharedManager().text(key, &error))
        return "found";
    switch (error) {
    case ReadError::NotFound:
        return "not found";
    case ReadError::NotText:
        return "not text";
    case ReadError::Unreadable:
        return "unreadable";
    }
    return "?";
}

const char *readDevid()
{
    return readItem(QStringLiteral("devid"));
}

const char *nameOf(svk::TokenStore::State state)
{
    switch (state) {
    case svk::TokenStore::State::Present:
        return "present";
    case svk::TokenStore::State::Absent:
        return "absent";
    case svk::TokenStore::State::NotKnown:
        return "not known";
    }
    return "?";
}

int serve(QCoreApplication &application)
{
    platform::quitOnTerminationSignals();
    QTimer requests;
    bool first = true;
    QObject::connect(&requests, &QTimer::timeout, &application, [&first] {
        if (std::exchange(first, false))
            say(QStringLiteral("serving"));
        svk::CurrentDevice::getCurrentDeviceUUID();
        svk::TokenStore::getToken();
    });
    requests.start(0);
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    for (int index = 1; index < argc; ++index) {
        const QByteArray step(argv[index]);
        if (step == "ask") {
            say(svk::CurrentDevice::getCurrentDeviceUUID());
        } else if (step == "ask-session") {
            say(svk::DeviceRegistrations::deviceOfSession(svk::TokenStore::getToken()));
        } else if (step == "owed-removals") {
            for (const QString &device : svk::DeviceRegistrations::owedDevices())
                say(device);
        } else if (step == "read") {
            say(QString::fromLatin1(readDevid()));
        } else if (step == "clear") {
            svk::TokenStore::deleteToken();
        } else if (step == "store-token") {
            svk::TokenStore::storeToken(QStringLiteral("sesjon"));
        } else if (step.startsWith("store-token=")) {
            svk::TokenStore::storeToken(QString::fromUtf8(step.mid(12)));
        } else if (step == "launched") {
            // In the app's own user defaults, under the organisation its main names.
            const QString organization = QCoreApplication::organizationName();
            QCoreApplication::setOrganizationName(QStringLiteral("Solvarkin"));
            platform::UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                            + QStringLiteral("/UserDefaults.ini"));
            svk::StoredPreferences(defaults).setHasLaunchedPreviously();
            defaults.synchronize();
            QCoreApplication::setOrganizationName(organization);
        } else if (step == "store-csrf") {
            svk::CsrfTokenStore::storeCsrfToken(QStringLiteral("csrf"));
        } else if (step == "token-text") {
            say(svk::TokenStore::getToken().value_or(QStringLiteral("none")));
        } else if (step == "sign-out-and-close") {
            platform::UrlProtocol::registerClass<svk::UrlProtocol>();
            svk::UserManager::sharedInstance().unregisterDevice();
            if (!QTest::qWaitFor([] { return !platform::sessionTasksUnderWay().empty(); }, 30000))
                say(QStringLiteral("no request under way"));
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
            application.exec();
            platform::shutDownNetwork();
            return 0;
        } else if (step == "token") {
            auto state = svk::TokenStore::State::NotKnown;
            svk::TokenStore::getToken(&state);
            say(QString::fromLatin1(nameOf(state)));
        } else if (step == "known") {
            say(QString::fromLatin1(nameOf(svk::TokenStore::knownTokenState())));
        } else if (step.startsWith("as=")) {
            QCoreApplication::setApplicationName(QString::fromUtf8(step.mid(3)));
        } else if (step == "tracked") {
            svk::TrackedUserManager::install();
            say(QStringLiteral("wa_sta=") + svk::TrackingMetaCreator().customData().value(QStringLiteral("wa_sta")));
        } else if (step == "stored-token") {
            say(QString::fromLatin1(readItem(QStringLiteral("token"))));
        } else if (step.startsWith("devid=")) {
            svk::KeychainManager::sharedManager().setText(QString::fromUtf8(step.mid(6)), QStringLiteral("devid"));
        } else if (step == "wait") {
            say(QStringLiteral("waiting"));
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 3;
        } else if (step == "until-found") {
            const bool found = QTest::qWaitFor([] { return qstrcmp(readDevid(), "found") == 0; }, 60000);
            say(QString::fromLatin1(found ? "found" : "never found"));
        } else if (step.startsWith("until-token=")) {
            const QString wanted = QString::fromUtf8(step.mid(12));
            const bool kept = QTest::qWaitFor(
                [&wanted] { return svk::KeychainManager::sharedManager().text(QStringLiteral("token")) == wanted; }, 30000);
            say(QString::fromLatin1(kept ? "kept" : "never kept"));
        } else if (step == "serve") {
            return serve(application);
        } else {
            say(QStringLiteral("no such step: ") + QString::fromLatin1(step));
            return 2;
        }
    }
    return 0;
}
