// The coordinator's erase of deleted rows from the store's files, beside another connection that
// reads the same store.
#include "StoreFixture.h"

#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace persistentstorecoordinatortest {

// The names of the store's files that hold `bytes`, comma-separated.
std::string filesHolding(const QString &storePath, const QByteArray &bytes)
{
    QStringList found;
    for (const QFileInfo &file : QFileInfo(storePath).dir().entryInfoList(QDir::Files)) {
        QFile read(file.filePath());
        if (read.open(QIODevice::ReadOnly) && read.readAll().contains(bytes))
            found << file.fileName();
    }
    return found.join(QStringLiteral(", ")).toStdString();
}

// While another connection reads the store, the log that still holds a deleted row cannot be
// emptied: the erase says so at once, as a failure that isBusy() tells, and erases it once that
// connection has let go.
TEST_F(StoreTest, ErasingDeletedRowsFailsWhileAnotherConnectionReadsTheStore)
{
    const QByteArray marker = "utlånt-til-kunde-7100231";
    const auto lent = book(main, QStringLiteral("Novel"), QString::fromUtf8(marker) + QString(3000, u'x'));
    platform::StoreError error;
    ASSERT_TRUE(main->save(&error)) << error.message.toStdString();
    main->deleteObject(lent);
    ASSERT_TRUE(main->save(&error)) << error.message.toStdString();
    ASSERT_NE(filesHolding(path(), marker), "") << "the row never reached the files";

    {
        SQLite::Database reader(path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Transaction reading(reader);
        ASSERT_EQ(reader.execAndGet("SELECT count(*) FROM \"Book\"").getInt(), 0);

        EXPECT_FALSE(coordinator->eraseDeletedRows(&error)) << "the erase said done while the log was held";
        EXPECT_TRUE(platform::PersistentStoreCoordinator::isBusy(error)) << error.message.toStdString();
        EXPECT_NE(filesHolding(path(), marker), "");
    }
    ASSERT_TRUE(coordinator->eraseDeletedRows(&error)) << error.message.toStdString();
    EXPECT_EQ(filesHolding(path(), marker), "");

    coordinator->close();
    EXPECT_FALSE(coordinator->eraseDeletedRows(&error));
    EXPECT_EQ(error.kind, platform::StoreError::Kind::NoStore);
    EXPECT_FALSE(platform::PersistentStoreCoordinator::isBusy(error));
}

} // namespace persistentstorecoordinatortest
