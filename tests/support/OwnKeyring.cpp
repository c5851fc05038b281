/*
 * Runs a private D-Bus session bus and a gnome-keyring-daemon on it, with all their files in one
 * temporary folder, so that a test can stop, restart, lock or cut off a keyring without touching
 * the session's. The constructor writes the bus rules, starts the bus, reads its address and only
 * then starts the keyring, since every later step needs that address. Questions to the bus go
 * through busCall(), which runs dbus-send; unlocking alone uses a Qt connection. Programs started
 * through start() or run() get the same bus and folders of their own beside the keyring's.
 */
#include "OwnKeyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace testsupport {

// The first failed step returns before any process starts. The runtime folder is open to its owner
// alone, as XDG_RUNTIME_DIR requires, and the read rules must exist before the bus starts, because
// its configuration includes them.
OwnKeyring::OwnKeyring()
{
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("runtime"))
        || !QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeRules(false))
        return;
    // Connected once, before the first start, so it records the end of every keyring process,
    // restarts included. On Unix the code of a crashed process is its signal number: SIGKILL gives
    // "killed by signal 9, seen 1200 ms after its start".
    QObject::connect(&m_keyring, &QProcess::finished, &m_keyring, [this](int code, QProcess::ExitStatus status) {
        m_end = (status == QProcess::NormalExit ? "exit status " : "killed by signal ") + std::to_string(code) + ", seen "
            + std::to_string(m_clock.elapsed()) + " ms after its start";
    });
    m_started = startBus() && startKeyring();
}

// A stopped process acts on SIGTERM only once it is continued, so the keyring is resumed first;
// otherwise end() would wait its full 10 s and then kill it. The bus goes last, so that the
// keyring can end while still connected.
OwnKeyring::~OwnKeyring()
{
    pause(false);
    end(m_keyring);
    end(m_bus);
}

QString OwnKeyring::path(const char *name) const
{
    return m_folder.filePath(QString::fromLatin1(name));
}

// Asks with SIGTERM, then forces with SIGKILL after 10 s. Blocks for up to 20 s in all.
void OwnKeyring::end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// Serves the first start and each later one, always on the bus at m_address. Success means that
// the secrets name has an owner on the bus, not merely that the process runs: a call made earlier
// could find no service.
bool OwnKeyring::startKeyring()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // The keyring's files and control socket apart from those of the keyring the suite runs with.
    environment.insert(QStringLiteral("HOME"), path("home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A process group of its own, whose tie to the session is this program: a keyring stopped in
    // the test's group would get SIGHUP and SIGCONT from the kernel (and end) the moment that group
    // lost its last parent outside it, as when the shell that started a run in the background ends.
    m_keyring.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_clock.start();
    m_end.clear();
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(10000))
        return false;
    // The password that makes (and later unlocks) the login collection.
    m_keyring.write("svk-test");
    // The daemon reads the password up to the end of its input, so it would go on waiting if the
    // channel stayed open.
    m_keyring.closeWriteChannel();
    return QTest::qWaitFor([this] { return keyringOnTheBus(); }, 15000);
}

// The data folder stays in place between the two processes, so stored items outlast the restart.
bool OwnKeyring::restart()
{
    return quit() && startAgain();
}

// The process may be gone a moment before the bus notices its lost connection, so this waits for
// the name to be free as well.
bool OwnKeyring::quit()
{
    end(m_keyring);
    return QTest::qWaitFor([this] { return !keyringOnTheBus(); }, 15000);
}

bool OwnKeyring::startAgain()
{
    return m_keyring.state() == QProcess::NotRunning && startKeyring();
}

// Sends SIGSTOP for true and SIGCONT for false. A true result says only that the signal was sent;
// stopped() tells whether it has taken effect on each thread.
bool OwnKeyring::pause(bool stop)
{
    return m_keyring.state() == QProcess::Running && ::kill(pid_t(m_keyring.processId()), stop ? SIGSTOP : SIGCONT) == 0;
}

// Looks at each thread's state under /proc, as threads stop one after another. An empty listing
// counts as not stopped, since all_of() would be true for it.
bool OwnKeyring::stopped() const
{
    if (m_keyring.state() != QProcess::Running)
        return false;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_keyring.processId());
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return !threads.isEmpty() && std::all_of(threads.begin(), threads.end(), [&tasks](const QString &thread) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        // A thread that ends between the listing and this read gives an empty line, which counts
        // as not stopped.
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        // The state follows the name, which ends with the line's last ')'.
        const qsizetype close = line.lastIndexOf(')');
        // In "1234 (name) T 1", adding 2 to the position of ')' skips the bracket and the space
        // and lands on "T".
        return close >= 0 && line.mid(close + 2, 1) == "T";
    });
}

std::string OwnKeyring::howTheKeyringEnded() const
{
    return m_keyring.state() == QProcess::NotRunning ? "the keyring has ended: " + m_end : std::string("the keyring runs");
}

// Rewrites the included rules, then has the running bus load them again. The keyring and its
// connection stay as they are, so reads can be refused and allowed again in the middle of a test.
bool OwnKeyring::refuseReads(bool refuse)
{
    return writeRules(refuse)
        && busCall(QStringLiteral("org.freedesktop.DBus"),
                   {QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.ReloadConfig")})
               .has_value();
}

// Finds the collection behind the "default" alias, locks it, then reads its Locked property back.
// That last step matters because a Lock call can be answered without the collection being locked
// yet, when the service wants a prompt.
bool OwnKeyring::lockDefaultCollection()
{
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    const std::optional<QString> alias =
        busCall(secrets, {QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"),
                          QStringLiteral("string:default")});
    // dbus-send prints a path as: object path "/a/b". A failed call becomes an empty string here
    // and matches nothing; the path "/" is the service's way to say that no collection has the
    // alias.
    const QRegularExpressionMatch collection =
        QRegularExpression(QStringLiteral("object path \"([^\"]+)\"")).match(alias.value_or(QString()));
    if (!collection.hasMatch() || collection.captured(1) == QLatin1String("/"))
        return false;
    // The service locks without a prompt; the collection then says so.
    return busCall(secrets, {QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                             QStringLiteral("array:objpath:") + collection.captured(1)})
               .has_value()
        && busCall(secrets, {collection.captured(1), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                             QStringLiteral("string:org.freedesktop.Secret.Collection"), QStringLiteral("string:Locked")})
               .value_or(QString())
               .contains(QLatin1String("boolean true"));
}

bool OwnKeyring::unlockDefaultCollection()
{
    // Without a prompt: the keyring's own interface for its password, which travels in the clear
    // over a "plain" session of this connection.
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    const QString service = QStringLiteral("/org/freedesktop/secrets");
    // Qt keeps connections by name for the whole process; the object's address in the name keeps
    // two keyrings alive at once from sharing one.
    const QString name = QStringLiteral("svk-own-keyring-%1").arg(quintptr(this));
    bool unlocked = false;
    {
        // A secret session belongs to the connection that opened it, so opening it and unlocking
        // must share this one. busCall() would not do, as each dbus-send run connects anew. The
        // enclosing block drops this handle before disconnectFromBus(), since the connection stays
        // open while a handle refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
        const auto call = [&bus](const QDBusMessage &message) { return bus.call(message, QDBus::Block, 10000); };
        QDBusMessage open =
            QDBusMessage::createMethodCall(secrets, service, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = call(open);
        QDBusMessage alias =
            QDBusMessage::createMethodCall(secrets, service, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
        alias << QStringLiteral("default");
        const QDBusMessage collection = call(alias);
        // OpenSession answers with two values, the second being the session's path; ReadAlias
        // answers with one. Both shapes are checked before the arguments are taken by index.
        if (bus.isConnected() && opened.type() == QDBusMessage::ReplyMessage && opened.arguments().size() == 2
            && collection.type() == QDBusMessage::ReplyMessage && collection.arguments().size() == 1) {
            // The Secret Service's secret structure, whose field order is part of its D-Bus
            // signature: session, parameters, value, content type.
            QDBusArgument password;
            password.beginStructure();
            password << qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)) << QByteArray() << QByteArray("svk-test")
                     << QStringLiteral("text/plain");
            password.endStructure();
            QDBusMessage unlock = QDBusMessage::createMethodCall(
                secrets, service, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                QStringLiteral("UnlockWithMasterPassword"));
            unlock << QVariant::fromValue(qdbus_cast<QDBusObjectPath>(collection.arguments().at(0))) << QVariant::fromValue(password);
            const QDBusMessage answer = call(unlock);
            unlocked = answer.type() == QDBusMessage::ReplyMessage;
            if (!unlocked)
                qWarning("OwnKeyring: the collection was not unlocked: %s", qPrintable(answer.errorMessage()));
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return unlocked;
}

// Returns without waiting for the child. The caller's extra variables go in first, so the bus
// address and folders set after them win over any of the same name.
void OwnKeyring::start(QProcess &child, const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // The program's settings and data beside this keyring, so that they last as long as its items.
    environment.insert(QStringLiteral("HOME"), path("program"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("program/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path("program/data"));
    // The session's runtime folder, the keyring's: a program that runs once per session runs once
    // beside this keyring, whatever runs beside the test.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
}

// Gives the child's output as lines, without the empty ones. A child that fails or runs past 60 s
// gives a single entry instead, with the reason and its error output, so that a comparison with
// the expected lines fails and shows the cause.
QStringList OwnKeyring::run(const QString &program, const QStringList &arguments) const
{
    QProcess child;
    start(child, program, arguments);
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(10000);
        return {QStringLiteral("the child did not end: ") + QString::fromUtf8(child.readAllStandardError())};
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {QStringLiteral("the child failed (%1 %2): ")
                    .arg(child.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit status") : QStringLiteral("crashed, signal"))
                    .arg(child.exitCode())
                + QString::fromUtf8(child.readAllStandardError())};
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The rules of the moment, in a file that the bus's own rules include.
bool OwnKeyring::writeRules(bool refuseReads) const
{
    // Opening for writing empties the file, so the earlier rules go completely. Without a refusal
    // an empty busconfig element remains, which is still a valid file to include.
    QFile reads(path("reads.conf"));
    if (!reads.open(QIODevice::WriteOnly))
        return false;
    // Denies both ways of reading, several secrets through the service and one through its item,
    // while searching and storing still pass. Among matching rules the bus goes by the last one,
    // so these win over the allow rules that stand before the include.
    const char *refusal = R"(  <policy context="default">
    <deny send_destination="org.freedesktop.secrets" send_interface="org.freedesktop.Secret.Service" send_member="GetSecrets"/>
    <deny send_destination="org.freedesktop.secrets" send_interface="org.freedesktop.Secret.Item" send_member="GetSecret"/>
  </policy>
)";
    reads.write(QByteArray("<busconfig>\n") + (refuseReads ? refusal : "") + "</busconfig>\n");
    return reads.flush();
}

// Needs reads.conf to be there already, and sets m_address, on which every other connection
// depends.
bool OwnKeyring::startBus()
{
    QFile rules(path("bus.conf"));
    if (!rules.open(QIODevice::WriteOnly))
        return false;
    rules.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <include>%2</include>
</busconfig>
)")
                    .arg(path("bus"), path("reads.conf"))
                    .toUtf8());
    // The file is still open here, so its buffered text has to be written out before the daemon
    // reads it.
    if (!rules.flush())
        return false;
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the daemon stays this QProcess's own child, which end() can stop; a fork would
    // leave it out of reach.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + path("bus.conf")});
    if (!m_bus.waitForStarted(10000))
        return false;
    // The address comes on a line of its own once the bus listens.
    if (!QTest::qWaitFor([this] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; }, 15000)
        || !m_bus.canReadLine())
        return false;
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    return !m_address.isEmpty();
}

// Gives the printed reply, or nothing when dbus-send cannot start, takes over 10 s or meets an
// error reply. The caller's list starts with the object path and the method; the options are
// prepended in reverse, so the command reads --bus, --print-reply, --dest, then that list.
std::optional<QString> OwnKeyring::busCall(const QString &destination, QStringList arguments) const
{
    QProcess send;
    send.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    arguments.prepend(QStringLiteral("--dest=") + destination);
    arguments.prepend(QStringLiteral("--print-reply"));
    arguments.prepend(QStringLiteral("--bus=") + m_address);
    send.start(QStringLiteral("dbus-send"), arguments);
    if (!send.waitForFinished(10000) || send.exitStatus() != QProcess::NormalExit || send.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(send.readAllStandardOutput());
}

// Asks the bus itself, not the keyring, so a paused keyring still counts as present and the
// question does not start one. A call that fails counts as absent.
bool OwnKeyring::keyringOnTheBus() const
{
    const std::optional<QString> reply =
        busCall(QStringLiteral("org.freedesktop.DBus"),
                {QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.freedesktop.secrets")});
    return reply && reply->contains(QLatin1String("boolean true"));
}

} // namespace testsupport
