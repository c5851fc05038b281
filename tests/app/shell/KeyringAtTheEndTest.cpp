// The app's end on a desktop's logout keeps the keyring: on a keyring that answers (a session bus and
// gnome-keyring of the test's own, OwnKeyring), the first start's removal of an earlier
// installation's items, whose completion runs as the network ends, still deletes them after the
// signal (before, every keychain call after a signal stopped waiting at once, and the session token
// stayed stored).
#include "ProgramStacks.h"

#include <OwnKeyring.h>

#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

TEST(Shell, TheEndOnASignalStillDeletesTheItemsOfAnEarlierInstallation)
{
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString child = QStringLiteral(DEVICE_IDENTITY_CHILD);
    const QString app = QStringLiteral("as=Solvarkin");
    // An earlier installation's session token and device, under the app's name.
    const QStringList stored =
        keyring.run(child, {app, QStringLiteral("store-token"), QStringLiteral("ask"), QStringLiteral("stored-token"),
                            QStringLiteral("read")});
    ASSERT_EQ(stored.size(), 3);
    ASSERT_EQ(stored.mid(1), (QStringList{QStringLiteral("found"), QStringLiteral("found")}));

    // A back end that takes connections and never answers: the removal's CSRF request waits.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QProcess program;
    keyring.start(program, QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--connect-to"), QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(silent.serverPort())});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(silent.waitForNewConnection(120000)) << "no request reached the back end";
    program.terminate();
    const bool ended = program.waitForFinished(20000) || program.state() == QProcess::NotRunning;
    if (!ended)
        shelltest::killAfterStacks(program);
    ASSERT_TRUE(ended) << "still running 20 s after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();

    // Every item goes (before, the first removal after the signal was left unanswered, and the
    // others were refused).
    EXPECT_EQ(keyring.run(child, {app, QStringLiteral("stored-token"), QStringLiteral("read")}),
              (QStringList{QStringLiteral("not found"), QStringLiteral("not found")}))
        << "the end left the earlier installation's items stored";
}
