// A start of the app as far as its session with the back end, run by OwedRemovalDeviceTest.cpp
// against a keyring of that test's own (the session bus it names in DBUS_SESSION_BUS_ADDRESS) and the
// test's sandbox. Each argument is a step, taken in order:
//
//   backend=PORT: the web host is the sandbox on 127.0.0.1:PORT (a first step);
//   ca=FILE: the certificate authority that signed the sandbox's certificate (a first step);
//   time-out=S: every later request of the app's session gives up after S seconds without an answer
//     (the app's own is 10 s);
//   device: prints the device identifier;
//   sign-in: a web session from the sandbox, then the device registration; prints "signed in" once
//     the session token is stored, "not signed in" when the registration failed;
//   ping: a request to the private area, with the session's headers; prints "pinged";
//   sign-out: the customer's sign-out (the device removal, the session's items deleted); prints
//     "signed out";
//   sign-in-begins: the web session, then the device registration, and on at once, its requests
//     under way;
//   log-out: "Logg ut" as the window starts it (UserManager), and on at once, its requests under way;
//   log-out-to-end: "Logg ut" as the window starts it, then waits until the sign-out has ended (the
//     logout event, the keychain's deletion of the session's items carried out, which a global
//     queue makes after that event, and the web session's end); prints "logged out" (or "not logged
//     out");
//   kill-at-write=N: from here on counts the writes of the user defaults (each replaces the file:
//     a rename onto it) and the changes of the keychain's items (each write or removal the keychain
//     carried out), and kills the process (SIGKILL) as soon as the N-th is done; 0 counts only;
//   removals-answered: once the owed removals begun so far have their answers (a sign-in's end sends
//     them from a global queue after its answer is announced, so that they would otherwise go on
//     into the next step), prints "removals answered" (or "removals not answered");
//   writes: as "removals-answered", then prints "writes N", the writes counted so far;
//   later=M: the requests in doubt noted as if they had gone M minutes earlier;
//   in-doubt: prints "in doubt N", the number of devices a request in doubt names;
//   token: reads the session token and prints "present", "absent" or "not known";
//   owed-devices: prints each device owed a removal, a line each;
//   start: the launch's steps of the session: the token read, then the removals owed; prints
//     "started" once every removal begun has its answer;
//   start-begins: the launch's steps of the session, and on at once, its removals under way;
//   owed: prints "owed N", the number of devices owed a removal;
//   wait: prints "waiting" and goes on once a line comes on its input; the line "end" ends the
//     program there, as the app ends when its window closes (the network's end, status 0);
//   idle: prints "idling" and runs the event loop, as a start that goes on does, until a line
//     comes on its input;
//   retry=FIRST,LONGEST: a removal that did not settle (the back end did not decide it, or a
//     registration of its device is in doubt) goes again in the process after FIRST ms, then twice
//     as long each time up to LONGEST ms (the app's own: 2 s up to 30 s); without it nothing goes
//     again within the program, so that its requests and writes are the steps' own;
//   until-answered: waits (at most 60 s) until the keychain hands out "devid", then prints
//     "answered" (or "never answered").
#include <app/session/AsyncRequest.h>
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/RequestBuilder.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/session/WebSessionEnd.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/core/DevelopmentOverrides.h>
#include <platform/keychain/KeychainSecretStore.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/UrlSession.h>
#include <platform/notifications/NotificationCenter.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The writes of the user defaults and the keychain counted since "kill-at-write" (-1: not
// counting), and the one after which the process is killed.
std::atomic<int> defaultsWrites{-1};
std::atomic<int> killAtWrite{0};

void counted()
{
    if (defaultsWrites.load() >= 0 && ++defaultsWrites == killAtWrite.load())
        ::raise(SIGKILL);
}

} // namespace

// Every write of the user defaults ends in a rename of the new file onto it: the program's own
// rename() takes the place of the C library's for the libraries it runs (Qt's among them).
extern "C" int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && QByteArray(to).endsWith("/UserDefaults.ini"))
        counted();
    return result;
}

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The notifications posted from now on (any thread).
class Posted {
public:
    explicit Posted(const QStringList &names)
    {
        for (const QString &name : names) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [names = m_names](const platform::Notification &notification) {
                    QMutexLocker lock(&names->mutex);
                    names->list.append(notification.name);
                }));
        }
    }
    ~Posted()
    {
        for (const auto &token : m_tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // The first of `names` posted within 60 s; none when none came.
    std::optional<QString> waitForOneOf(const QStringList &names) const
    {
        std::optional<QString> found;
        (void)QTest::qWaitFor([&] {
            QMutexLocker lock(&m_names->mutex);
            for (const QString &name : m_names->list) {
                if (names.contains(name)) {
                    found = name;
                    return true;
                }
            }
            return false;
        }, 60000);
        return found;
    }

private:
    struct Names {
        QMutex mutex;
        QStringList list;
    };
    std::shared_ptr<Names> m_names = std::make_shared<Names>();
    std::vector<platform::NotificationCenter::Token> m_tokens;
};

// Sends `request` and waits for its answer; its body, none without an answer.
std::optional<QByteArray> fetch(const platform::UrlRequest &request)
{
    struct Answer {
        QMutex mutex;
        bool came = false;
        std::optional<QByteArray> body;
    };
    auto answer = std::make_shared<Answer>();
    svk::AsyncRequest::send(request, [answer](auto data, auto response, auto) {
        QMutexLocker lock(&answer->mutex);
        answer->came = true;
        if (response)
            answer->body = data.value_or(QByteArray());
    });
    (void)QTest::qWaitFor([&] {
        QMutexLocker lock(&answer->mutex);
        return answer->came;
    }, 60000);
    QMutexLocker lock(&answer->mutex);
    return answer->body;
}

QUrl webHost(const QString &path)
{
    return QUrl(QStringLiteral("https://%1%2").arg(svk::Constants::WEB_HOST(), path));
}

// A web session as the BankID login leaves it: the sandbox's session cookie.
bool webSession()
{
    const std::optional<QByteArray> state = fetch(platform::UrlRequest(webHost(QStringLiteral("/__sandbox/session?newsession=1"))));
    if (!state)
        return false;
    platform::HttpCookie cookie;
    cookie.name = QStringLiteral("PD-S-SESSION-ID");
    cookie.value = QJsonDocument::fromJson(*state).object().value(QStringLiteral("newSession")).toString();
    cookie.domain = svk::Constants::WEB_HOST();
    cookie.path = QStringLiteral("/");
    cookie.secure = true;
    cookie.httpOnly = true;
    platform::CookieStore::shared().setCookie(cookie);
    return !cookie.value.isEmpty();
}

QString name(const char *notification)
{
    return QString::fromLatin1(notification);
}

// Waits (at most 30 s) until the owed removals begun so far have their answers.
bool owedRemovalsAnswered()
{
    return QTest::qWaitFor([] { return !svk::TokenController::owedRemovalsUnderWay(); }, 30000);
}

int run(int argc, char *argv[])
{
    svk::DeviceRegistrations::setRetryForTesting(std::nullopt); // until a "retry=" step
    for (int index = 1; index < argc; ++index) {
        const QByteArray step(argv[index]);
        if (step.startsWith("backend=")) {
            platform::DevelopmentOverrides::setEnabled(true);
            platform::DevelopmentOverrides::shared().connectTo = {
                QStringLiteral("%1:443:127.0.0.1:%2").arg(svk::Constants::WEB_HOST(), QString::fromUtf8(step.mid(8)))};
        } else if (step.startsWith("ca=")) {
            platform::DevelopmentOverrides::setEnabled(true);
            platform::DevelopmentOverrides::shared().extraCaFile = QString::fromUtf8(step.mid(3));
        } else if (step.startsWith("time-out=")) {
            const auto session = platform::UrlSession::shared();
            platform::UrlSessionConfiguration configuration = session->configuration();
            configuration.timeoutIntervalForRequest = step.mid(9).toDouble();
            session->setConfiguration(configuration);
        } else if (step == "device") {
            say(svk::CurrentDevice::getCurrentDeviceUUID());
        } else if (step == "sign-in") {
            if (!webSession())
                return 4;
            Posted posted({name(svk::Notification::TOKEN_CREATED), name(svk::Notification::COULD_NOT_RETRIEVE_TOKEN)});
            svk::TokenController::create()->registerDevice();
            const std::optional<QString> outcome = posted.waitForOneOf(
                {name(svk::Notification::TOKEN_CREATED), name(svk::Notification::COULD_NOT_RETRIEVE_TOKEN)});
            say(QString::fromLatin1(outcome == name(svk::Notification::TOKEN_CREATED) ? "signed in" : "not signed in"));
        } else if (step == "sign-in-begins") {
            if (!webSession())
                return 4;
            svk::TokenController::create()->registerDevice();
        } else if (step == "ping") {
            platform::UrlRequest request(QUrl(svk::Constants::URLs::IP_WEB() + QStringLiteral("kunde/ping")));
            svk::RequestBuilder::addHeadersForRequest(request);
            fetch(request);
            say(QStringLiteral("pinged"));
        } else if (step == "sign-out") {
            Posted posted({name(svk::Notification::TOKEN_DELETED_FINISHED)});
            svk::TokenController::create()->unregisterDevice();
            posted.waitForOneOf({name(svk::Notification::TOKEN_DELETED_FINISHED)});
            say(QStringLiteral("signed out"));
        } else if (step == "start") {
            svk::TokenStore::getToken();
            auto done = std::make_shared<std::atomic_bool>(false);
            svk::TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
            (void)QTest::qWaitFor([&] { return done->load(); }, 60000);
            say(QString::fromLatin1(*done ? "started" : "not started"));
        } else if (step == "start-begins") {
            svk::TokenStore::getToken();
            svk::TokenController::create()->removeOwedDeviceRegistration();
        } else if (step == "log-out") {
            svk::UserManager::sharedInstance().unregisterDevice();
        } else if (step == "log-out-to-end") {
            Posted posted({name(svk::Notification::LOGOUT_EVENT)});
            svk::UserManager::sharedInstance().unregisterDevice();
            // The sign-out ends on the device at once; the keychain's deletion of the session's
            // items (its note settled once the keychain has carried it out) and its web session's
            // end (the logout page, and the keychain's note of the session's cookies until it has
            // answered) follow, and with them writes that a later step would otherwise count.
            const QStringList sessionItems{QStringLiteral("token"), QStringLiteral("csrf-token")};
            const bool ended = posted.waitForOneOf({name(svk::Notification::LOGOUT_EVENT)}).has_value()
                && QTest::qWaitFor([&] { return svk::StoredPreferences().sessionItemsDeletionOwed(sessionItems).isEmpty(); }, 60000)
                && QTest::qWaitFor([] { return svk::WebSessionEnd::underWay() == 0; }, 60000);
            say(QString::fromLatin1(ended ? "logged out" : "not logged out"));
        } else if (step.startsWith("kill-at-write=")) {
            killAtWrite = step.mid(14).toInt();
            defaultsWrites = 0;
            platform::KeychainSecretStore::setAfterChangeForTesting(counted);
        } else if (step.startsWith("later=")) {
            const qint64 earlier = step.mid(6).toLongLong() * 60 * 1000;
            svk::StoredPreferences preferences;
            QMap<QString, QStringList> requests = preferences.deviceRequestsInDoubt();
            for (QStringList &notes : requests) {
                for (QString &note : notes)
                    note = note.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@')
                        + QString::number(note.section(QLatin1Char('@'), 1).toLongLong() - earlier);
            }
            preferences.setDeviceRequestsInDoubt(requests);
        } else if (step == "in-doubt") {
            int devices = 0;
            for (const QString &device : svk::StoredPreferences().deviceRequestsInDoubt().keys())
                devices += svk::DeviceRegistrations::isInDoubt(device) ? 1 : 0;
            say(QStringLiteral("in doubt %1").arg(devices));
        } else if (step == "removals-answered") {
            say(QString::fromLatin1(owedRemovalsAnswered() ? "removals answered" : "removals not answered"));
        } else if (step == "writes") {
            (void)owedRemovalsAnswered();
            say(QStringLiteral("writes %1").arg(defaultsWrites.load()));
        } else if (step == "token") {
            auto state = svk::TokenStore::State::NotKnown;
            svk::TokenStore::getToken(&state);
            say(QString::fromLatin1(state == svk::TokenStore::State::Present  ? "present"
                                    : state == svk::TokenStore::State::Absent ? "absent"
                                                                              : "not known"));
        } else if (step == "owed-devices") {
            for (const QString &device : svk::DeviceRegistrations::owedDevices())
                say(device);
        } else if (step == "owed") {
            say(QStringLiteral("owed %1").arg(svk::DeviceRegistrations::owedDevices().size()));
        } else if (step == "until-answered") {
            const bool answered = QTest::qWaitFor(
                [] { return svk::KeychainManager::sharedManager().text(QStringLiteral("devid")).has_value(); }, 60000);
            say(QString::fromLatin1(answered ? "answered" : "never answered"));
        } else if (step.startsWith("retry=")) {
            const QList<QByteArray> times = step.mid(6).split(',');
            svk::DeviceRegistrations::setRetryForTesting(
                svk::DeviceRegistrations::Backoff{times.value(0).toLongLong(), times.value(1).toLongLong()});
        } else if (step == "idle") {
            say(QStringLiteral("idling"));
            (void)QTest::qWaitFor([] {
                pollfd input{STDIN_FILENO, POLLIN, 0};
                return ::poll(&input, 1, 0) > 0;
            }, 120000);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 3;
        } else if (step == "wait") {
            say(QStringLiteral("waiting"));
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 3;
            if (QByteArray(line).trimmed() == "end")
                return 0;
        } else {
            say(QStringLiteral("no such step: ") + QString::fromLatin1(step));
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int status = run(argc, argv);
    // The network ends before the application object, as the app's does.
    platform::shutDownNetwork();
    return status;
}
