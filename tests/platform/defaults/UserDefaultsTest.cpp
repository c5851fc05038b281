#include <platform/defaults/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace platform;

namespace {

QVariantMap customer()
{
    return {{QStringLiteral("partref"), QStringLiteral("12345")},
            {QStringLiteral("kundeForhold"), QStringLiteral("PRIVAT")},
            {QStringLiteral("navn"), QStringLiteral("Åse Ødegård")},
            {QStringLiteral("antall"), 3},
            {QStringLiteral("avtaler"), QVariantList{QStringLiteral("bil"), QStringLiteral("hus")}},
            {QStringLiteral("adresse"), QVariantMap{{QStringLiteral("postnr"), QStringLiteral("0150")}}}};
}

} // namespace

TEST(UserDefaults, AbsentValues)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("HasLaunchedPreviously")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("userModel")), std::nullopt);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("x")), std::nullopt);
}

TEST(UserDefaults, ValuesSurviveAReopen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub/d.ini"));
    // Texts that look like the file format's own markers or like other types stay texts.
    const QStringList texts{QString(), QStringLiteral("true"), QStringLiteral("@Variant(abc)"),
                            QStringLiteral("a=b;c\nd"), QStringLiteral("Ærlig 1 234,50")};
    {
        UserDefaults defaults(file);
        defaults.setBool(true, QStringLiteral("HasLaunchedPreviously"));
        defaults.setBool(false, QStringLiteral("cachingDisabled"));
        for (int i = 0; i < texts.size(); ++i)
            defaults.setString(texts[i], QStringLiteral("text%1").arg(i));
        defaults.setDictionary(customer(), QStringLiteral("userModel"));
        defaults.setDictionary({}, QStringLiteral("empty"));
        defaults.synchronize();
    }
    UserDefaults reopened(file);
    EXPECT_TRUE(reopened.boolForKey(QStringLiteral("HasLaunchedPreviously")));
    EXPECT_FALSE(reopened.boolForKey(QStringLiteral("cachingDisabled")));
    EXPECT_TRUE(reopened.objectForKey(QStringLiteral("cachingDisabled")).has_value());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(reopened.stringForKey(QStringLiteral("text%1").arg(i)), texts[i]) << i;
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("userModel")), customer());
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("empty")), QVariantMap());
    // A value of another kind is not read as a text or a dictionary.
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("userModel")), std::nullopt);
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("text1")), std::nullopt);
}

TEST(UserDefaults, RemoveAndOverwrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.ini"));
    {
        UserDefaults defaults(file);
        defaults.setDictionary(customer(), QStringLiteral("userModel"));
        defaults.setString(QStringLiteral("a"), QStringLiteral("s"));
        defaults.setString(QStringLiteral("b"), QStringLiteral("s"));
        defaults.setBool(true, QStringLiteral("flag"));
        defaults.removeObjectForKey(QStringLiteral("userModel"));
        defaults.setObject(QVariant(), QStringLiteral("flag")); // no value: removed
        EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("userModel")), std::nullopt);
        defaults.synchronize();
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("userModel")), std::nullopt);
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("flag")).has_value());
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("s")), QStringLiteral("b"));
}

TEST(UserDefaults, StandardLivesInTheAppDataFolder)
{
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/UserDefaults.ini");
    QFile::remove(expected);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(true, QStringLiteral("HAS_DELETED_OLD_PUBLIC_DATA"));
    defaults.synchronize();
    ASSERT_TRUE(QFile::exists(expected));
    EXPECT_TRUE(QSettings(expected, QSettings::IniFormat).value(QStringLiteral("HAS_DELETED_OLD_PUBLIC_DATA")).toBool());
    defaults.removeObjectForKey(QStringLiteral("HAS_DELETED_OLD_PUBLIC_DATA"));
    defaults.synchronize();
}

namespace {

// For the rest of its life, the process's file rights are those of the user "nobody" when it runs
// as root (whom no folder's mode binds), else its own. `folders` become that user's.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const QStringList &folders)
    {
        if (::geteuid() != 0)
            return;
        for (const QString &folder : folders) {
            if (::chown(QFile::encodeName(folder).constData(), nobody, nobody) != 0)
                return;
        }
        m_dropped = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
    }
    ~OrdinaryUser()
    {
        if (m_dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
            ADD_FAILURE() << "the process's rights were not given back";
    }
    bool bound() const { return ::geteuid() != 0; }

private:
    static constexpr uid_t nobody = 65534;
    bool m_dropped = false;
};

} // namespace

// A durable write syncs the file's folder after the rename and says when it could not; a plain
// write never opens the folder. The folder here can be written (the file is replaced) but not
// read, so it cannot be opened to be synced (before, no write synced the folder, and none said so).
TEST(UserDefaults, ADurableWriteSyncsTheFolderAndSaysWhenItCannot)
{
    // The ordinary user must reach the test's folder: the temporary folder may be private
    // (`mktemp -d` as TMPDIR), so the first of it and the usual shared ones that all can enter.
    const auto reachable = [](QString path) {
        for (; !path.isEmpty() && path != QLatin1String("/"); path = QFileInfo(path).absolutePath()) {
            if (!(QFileInfo(path).permissions() & QFileDevice::ExeOther))
                return false;
        }
        return true;
    };
    QString base;
    for (const QString &candidate : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (base.isEmpty() && QFileInfo(candidate).isDir() && reachable(candidate))
            base = candidate;
    }
    if (base.isEmpty())
        GTEST_SKIP() << "no temporary folder that an ordinary user can enter";
    QTemporaryDir dir(base + QStringLiteral("/defaults-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("defaults"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/d.ini");
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions unreadable = QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    struct Case {
        const char *name;
        UserDefaults::Sync how;
        QFileDevice::Permissions folderMode;
        bool reported;
    };
    const Case cases[] = {
        {"written", UserDefaults::Sync::Written, readable, true},
        {"durable", UserDefaults::Sync::Durable, readable, true},
        {"written, folder unreadable", UserDefaults::Sync::Written, unreadable, true},
        {"durable, folder unreadable", UserDefaults::Sync::Durable, unreadable, false},
    };
    OrdinaryUser user({dir.path(), folder});
    if (!user.bound())
        GTEST_SKIP() << "the process cannot take the rights of a user whom a folder's mode binds";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            UserDefaults defaults(file);
            ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
            defaults.setString(QString::fromLatin1(c.name), QStringLiteral("note"));
            EXPECT_EQ(defaults.synchronize(c.how), c.reported);
            ASSERT_TRUE(QFile::setPermissions(folder, readable));
        }
        // The file holds the note either way.
        EXPECT_EQ(UserDefaults(file).stringForKey(QStringLiteral("note")), QString::fromLatin1(c.name));
    }
}

// Several changes in one: values set, an invalid one removes its key.
TEST(UserDefaults, SetObjectsChangesSeveralKeysAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.ini"));
    {
        UserDefaults defaults(file);
        defaults.setString(QStringLiteral("old"), QStringLiteral("gone"));
        defaults.setObjects({{QStringLiteral("a"), QVariantMap{{QStringLiteral("token"), true}}},
                             {QStringLiteral("b"), 3},
                             {QStringLiteral("gone"), QVariant()}});
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("a")), (QVariantMap{{QStringLiteral("token"), true}}));
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("b")).value_or(QVariant()).toInt(), 3);
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("gone")).has_value());
}

// Every change is in the file when it returns, made on a thread that runs no event loop and that
// ends right after (the file's settings wait for no thread's loop to turn).
TEST(UserDefaults, EachChangeIsInTheFileWhenItReturns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.ini"));
    const auto inFile = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    std::unique_ptr<UserDefaults> defaults;
    std::thread([&] {
        defaults = std::make_unique<UserDefaults>(file);
        defaults->setString(QStringLiteral("ja"), QStringLiteral("note"));
    }).join();
    EXPECT_TRUE(inFile().contains("note=ja")) << inFile().toStdString();
    std::thread([&] { defaults->setObjects({{QStringLiteral("a"), 1}, {QStringLiteral("note"), QVariant()}}); }).join();
    EXPECT_TRUE(inFile().contains("a=1") && !inFile().contains("note")) << inFile().toStdString();
    std::thread([&] { defaults->removeObjectForKey(QStringLiteral("a")); }).join();
    EXPECT_FALSE(inFile().contains("a=")) << inFile().toStdString();
}

// Each write answers for itself: after one that failed (the folder's place taken by a file), the
// next one that succeeds says so, and the change the failed one could not write is in the file.
TEST(UserDefaults, AWriteAfterAFailedOneSaysItWorked)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("defaults"));
    const QString file = folder + QStringLiteral("/d.ini");
    UserDefaults defaults(file);
    defaults.setString(QStringLiteral("først"), QStringLiteral("a"));
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    defaults.setString(QStringLiteral("så"), QStringLiteral("b"));
    EXPECT_FALSE(defaults.synchronize());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(defaults.synchronize());
    defaults.setString(QStringLiteral("til slutt"), QStringLiteral("c"));
    EXPECT_TRUE(defaults.synchronize());
    const UserDefaults reopened(file);
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("a")), QStringLiteral("først"));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("b")), QStringLiteral("så"));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("c")), QStringLiteral("til slutt"));
}

// The keys of one setObjects() are in every version of the file together: this thread changes two
// keys to the same number again and again while another writes the file as often as it can, and
// every version of the file is read as it is written (in the defaults' hook, which runs after each
// write), as another program would read it (the process's own settings share what they read, so
// the file is read as text). A change written key by key leaves a version with one key changed; a
// change whose keys another write can come between, one with the other thread's write.
TEST(UserDefaults, NoVersionOfTheFileHoldsPartOfOneChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.ini"));
    UserDefaults defaults(file);
    defaults.setObjects({{QStringLiteral("first"), 0}, {QStringLiteral("second"), 0}});
    // Every version of the file, read as it is written.
    QStringList split;
    int versions = 0;
    defaults.setAfterWriteForTesting([&] {
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            return;
        QMap<QByteArray, QByteArray> values;
        for (const QByteArray &line : read.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
        ++versions;
        if (values.value("first") != values.value("second"))
            split.append(QString::fromLatin1(values.value("first") + " / " + values.value("second")));
    });
    constexpr int kChanges = 300;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done)
            defaults.synchronize();
    });
    for (int i = 1; i <= kChanges; ++i)
        defaults.setObjects({{QStringLiteral("first"), i}, {QStringLiteral("second"), i}});
    done = true;
    writer.join();
    defaults.setAfterWriteForTesting({});
    EXPECT_TRUE(split.isEmpty()) << split.size() << " of " << versions << " versions split, e.g. " << split.value(0).toStdString();
    EXPECT_GE(versions, kChanges) << "a change was not written";
}
