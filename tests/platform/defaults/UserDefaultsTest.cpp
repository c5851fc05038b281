#include <platform/defaults/UserDefaults.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
