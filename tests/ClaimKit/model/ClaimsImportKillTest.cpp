#include "ClaimsLists.h"
#include "ModelFixture.h"

#include "ClaimKit/model/Claim.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

using namespace ck;

namespace {

// The claims as (number, description) pairs.
using ClaimSet = QSet<QPair<QString, QString>>;

ClaimSet expected(bool newList)
{
    ClaimSet claims;
    for (const QJsonValue &claim : claimslists::list(newList)) {
        const QJsonObject object = claim.toObject();
        claims.insert({object.value("forsikringsnr").toString() + "," + object.value("lopenr").toString(),
                       claimslists::description(newList)});
    }
    return claims;
}

} // namespace

// A child process imports the old and the new claims list by turns and is killed (SIGKILL) at a
// random moment: the store must hold one list or the other, whole, and pass SQLite's own check.
TEST_F(ModelTest, AKilledClaimsImportLeavesTheOldListOrTheNewOne)
{
    const ClaimSet oldList = expected(false);
    const ClaimSet newList = expected(true);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CLAIMS_IMPORT_CHILD), {folder.path()});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 60000));
        const QByteArray ready = child.readLine().trimmed();
        ASSERT_TRUE(ready.startsWith("ready ")) << ready.constData();
        // Anywhere in the next few imports: each takes about as long as the first.
        const int firstImportMs = std::max(1, ready.mid(6).toInt());
        const int delayMs = QRandomGenerator::global()->bounded(3 * firstImportMs + 1);
        QTimer::singleShot(delayMs, &child, [&child] { child.kill(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended on its own";

        const QString path = QDir(folder.path()).filePath(DataManagerConfiguration::sqliteName());
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << "round " << round;
        }
        manager().setApplicationDocumentsDirectory(folder.path());
        ClaimSet stored;
        for (const auto &claim : Claim::fetchAll(mainContext()))
            stored.insert({claim->claimNumber(), claim->claimDescription().value_or(QString())});
        manager().resetDatabase();
        EXPECT_TRUE(stored == oldList || stored == newList)
            << "round " << round << ", killed after " << delayMs << " ms of " << firstImportMs << ": " << stored.size()
            << " claims, neither list";
    }
}
