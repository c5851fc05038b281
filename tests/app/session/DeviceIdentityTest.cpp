// The device identity against a keyring that keeps its items and will not hand them out: a session
// bus and an unlocked gnome-keyring of this test's own, whose bus can be told to refuse every request
// for a secret while it still passes the keyring's writes. The app's side runs as a program of its
// own (DeviceIdentityChild.cpp), one start per step, on that bus.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace deviceidentitytest {

// A session bus with only the keyring on it, both in a folder of their own.
class OwnKeyring {
public:
    OwnKeyring()
    {
        if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("runtime"))
            || !QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            || !writeRules(false))
            return;
        if (!startBus())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // The keyring's files and control socket apart from those of the keyring the suite runs with.
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        m_keyring.setProcessEnvironment(environment);
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(10000))
            return;
        m_keyring.write("svk-test");
        m_keyring.closeWriteChannel();
        m_started = QTest::qWaitFor([this] { return keyringOnTheBus(); }, 15000);
    }

    ~OwnKeyring()
    {
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    bool started() const { return m_started; }

    // From now on the bus refuses (or passes again) every request for a secret: the keyring's reads.
    bool refuseReads(bool refuse)
    {
        return writeRules(refuse)
            && busCall({QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.ReloadConfig")})
                   .has_value();
    }

    // Starts the app's side with `steps` and gives the lines it printed.
    QStringList run(const QStringList &steps)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(DEVICE_IDENTITY_CHILD), steps);
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(10000);
            return {QStringLiteral("the child did not end")};
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return {QStringLiteral("the child failed")};
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // The rules of the moment, in a file that the bus's own rules include.
    bool writeRules(bool refuseReads) const
    {
        QFile reads(path("reads.conf"));
        if (!reads.open(QIODevice::WriteOnly))
            return false;
        const char *refusal = R"(  <policy context="default">
    <deny send_destination="org.freedesktop.secrets" send_interface="org.freedesktop.Secret.Service" send_member="GetSecrets"/>
    <deny send_destination="org.freedesktop.secrets" send_interface="org.freedesktop.Secret.Item" send_member="GetSecret"/>
  </policy>
)";
        reads.write(QByteArray("<busconfig>\n") + (refuseReads ? refusal : "") + "</busconfig>\n");
        return reads.flush();
    }

    bool startBus()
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
        if (!rules.flush())
            return false;
        m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--config-file=") + path("bus.conf")});
        if (!m_bus.waitForStarted(10000))
            return false;
        // The address comes on a line of its own once the bus listens.
        if (!QTest::qWaitFor([this] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; }, 15000)
            || !m_bus.canReadLine())
            return false;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    // A call of the bus itself; its printed reply, none when it failed.
    std::optional<QString> busCall(QStringList arguments) const
    {
        QProcess send;
        send.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arguments.prepend(QStringLiteral("--dest=org.freedesktop.DBus"));
        arguments.prepend(QStringLiteral("--print-reply"));
        arguments.prepend(QStringLiteral("--bus=") + m_address);
        send.start(QStringLiteral("dbus-send"), arguments);
        if (!send.waitForFinished(10000) || send.exitStatus() != QProcess::NormalExit || send.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(send.readAllStandardOutput());
    }

    bool keyringOnTheBus() const
    {
        const std::optional<QString> reply =
            busCall({QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                     QStringLiteral("string:org.freedesktop.secrets")});
        return reply && reply->contains(QLatin1String("boolean true"));
    }

    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    bool m_started = false;
};

// The identifiers are compared without printing them: they stay out of every output.
TEST(DeviceIdentity, AKeychainThatCannotBeReadKeepsTheDeviceItHolds)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());

    // The first start stores the vendor identifier as the device.
    const QStringList first = keyring.run({QStringLiteral("ask")});
    ASSERT_EQ(first.size(), 1);
    const QString device = first.first();
    ASSERT_FALSE(QUuid::fromString(device).isNull());

    // A start whose reads are refused uses an identifier of its own, the same on every call.
    ASSERT_TRUE(keyring.refuseReads(true));
    const QStringList unread = keyring.run({QStringLiteral("ask"), QStringLiteral("ask")});
    ASSERT_EQ(unread.size(), 2);
    EXPECT_FALSE(QUuid::fromString(unread.first()).isNull());
    EXPECT_TRUE(unread.first() == unread.last()) << "two calls name two devices";
    // Else nothing was refused, and the test shows nothing.
    ASSERT_TRUE(unread.first() != device) << "the stored device was read";

    // Neither item was written over: "devid" still names the device, and once a sign-out has
    // cleared it, the vendor identifier names the same device again.
    ASSERT_TRUE(keyring.refuseReads(false));
    const QStringList later = keyring.run({QStringLiteral("ask"), QStringLiteral("clear"), QStringLiteral("ask")});
    ASSERT_EQ(later.size(), 2);
    EXPECT_TRUE(later.first() == device) << "the stored device was written over";
    EXPECT_TRUE(later.last() == device) << "the stored vendor identifier was written over";
}

} // namespace deviceidentitytest
