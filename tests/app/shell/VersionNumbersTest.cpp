/*
 * Checks the parsing and ordering of semantic versions, and the decisions built on version texts:
 * whether one is newer than another, which version a bundle has, and whether the version stored in
 * the user defaults is the app's. Ordering follows semantic precedence, while the stored version
 * is compared as plain text, so two spellings of one version can differ there.
 */
#include "app/shell/SemanticVersion.h"
#include "app/shell/VersionNumbers.h"

#include <platform/bundle/Bundle.h>
#include <platform/defaults/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace svk;

TEST(SemanticVersion, PrecedenceOfTheSemverExamples)
{
    // Each ranks below the next.
    const char *ordered[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.9.0",            "1.10.0",     "2.0.0",        "2.1.0",
        "2.1.1",       "10.0.0",
    };
    // Compares neighbours in both directions, so a new entry must go at its place in the order.
    // The list covers numeric parts compared as numbers (beta.2 below beta.11, 1.9.0 below
    // 1.10.0), a number below a word (alpha.1 below alpha.beta), and a pre-release below its
    // release.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const auto lower = SemanticVersion::parse(QString::fromLatin1(ordered[i]));
        const auto higher = SemanticVersion::parse(QString::fromLatin1(ordered[i + 1]));
        // Parsing answers an optional, so both must hold a value before they are dereferenced.
        ASSERT_TRUE(lower && higher) << ordered[i] << " / " << ordered[i + 1];
        EXPECT_LT(*lower, *higher) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(*higher, *lower) << ordered[i + 1] << " > " << ordered[i];
    }
}

TEST(SemanticVersion, PartsAndBuildMetadata)
{
    const auto version = SemanticVersion::parse(QStringLiteral("1.2.3-beta.4+exp.sha.5114f85"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major(), 1u);
    EXPECT_EQ(version->minor(), 2u);
    EXPECT_EQ(version->patch(), 3u);
    EXPECT_EQ(version->preRelease(), (QStringList{"beta", "4"}));
    EXPECT_EQ(version->build(), (QStringList{"exp", "sha", "5114f85"}));
    // Build metadata does not count for precedence.
    EXPECT_EQ(*SemanticVersion::parse(QStringLiteral("1.0.0+20130313144700")),
              *SemanticVersion::parse(QStringLiteral("1.0.0+21AF26D3-117B344092BD")));
}

TEST(SemanticVersion, RejectsWhatIsNoSemanticVersion)
{
    // Leading zeros are refused in numeric pre-release parts too (1.0.0-01), and surrounding
    // spaces are not trimmed. The last text is well formed, but its 20-digit major number exceeds
    // what 64 bits hold (about 1.8e19), so it must be refused rather than wrapped round.
    for (const char *text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.02.0", "1.0.0-", "1.0.0-01", "1.0.0-a..b",
                             "1.0.0+", "1.0.0-a_b", "a.b.c", " 1.0.0", "1.0.0 ", "-1.0.0", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(SemanticVersion::parse(QString::fromLatin1(text))) << '"' << text << '"';
    }
}

TEST(VersionNumber, IsNewer)
{
    struct Case {
        const char *version;
        const char *other;
        bool newer;
    };
    // Newer is strict, so equal versions answer false. So does a text that does not parse, on
    // either side: 1.0 lacks its patch number and is not newer than 0.9.0, although it looks
    // higher.
    const Case cases[] = {
        {"1.10.0", "1.9.0", true}, {"1.2.0", "1.2.0", false}, {"2.0.0", "10.0.0", false},
        {"1.0.0", "1.0.0-rc.1", true}, {"1.0.0-rc.1", "1.0.0", false}, {"1.0", "0.9.0", false},
        {"1.0.0", "garbage", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VersionNumber::isNewer(QString::fromLatin1(c.version), QString::fromLatin1(c.other)), c.newer)
            << c.version << " vs " << c.other;
    }
}

TEST(AppVersion, ShortVersionOfTheMainBundle)
{
    const auto version = AppVersion::current();
    ASSERT_TRUE(version);
    EXPECT_TRUE(SemanticVersion::parse(*version)) << version->toStdString();
    EXPECT_FALSE(AppVersion::current(platform::Bundle(QStringLiteral("NoSuchBundle"))));
}

TEST(DatabaseVersion, IsCurrentOnlyForTheSameText)
{
    const QString appVersion = *AppVersion::current();
    struct Case {
        std::optional<QString> stored;
        bool current;
    };
    const Case cases[] = {
        {appVersion, true},
        {std::nullopt, false},
        {appVersion + QLatin1Char(' '), false},
        {appVersion + QStringLiteral(".0"), false}, // same version in another form
        {QStringLiteral("0.0.1"), false},
    };
    for (const auto &c : cases) {
        // A new file for each case, so that no stored version carries over. The absent case leaves
        // the key unset, which differs from storing an empty text.
        QTemporaryDir dir;
        platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        if (c.stored)
            defaults.setString(*c.stored, QStringLiteral("MIGRATE"));
        EXPECT_EQ(DatabaseVersion::isCurrent(defaults, platform::Bundle::main()), c.current)
            << c.stored.value_or(QStringLiteral("(absent)")).toStdString();
        // Without a bundle version nothing is current.
        EXPECT_FALSE(DatabaseVersion::isCurrent(defaults, platform::Bundle(QStringLiteral("NoSuchBundle"))));
    }
}
