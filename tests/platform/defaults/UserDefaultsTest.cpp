#include <platform/defaults/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QTemporaryDir dir;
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
