#include <platform/core/DevelopmentOverrides.h>

#include <gtest/gtest.h>

using platform::DevelopmentOverrides;

// The sandbox's host mappings and certificate authority come from the command line of a development
// build only; any other build, and a build that has not said which it is, passes them on untouched.
TEST(DevelopmentOverrides, OnlyADevelopmentBuildTakesThemFromTheCommandLine)
{
    const QStringList arguments{QStringLiteral("solvarkin"), QStringLiteral("--connect-to"),
                                QStringLiteral("www.solvarkin.test:443:127.0.0.1:4443"), QStringLiteral("--ca-file"),
                                QStringLiteral("/tmp/ca.pem"), QStringLiteral("svk-open:reise")};
    auto &overrides = DevelopmentOverrides::shared();
    const bool enabled = DevelopmentOverrides::isEnabled();

    DevelopmentOverrides::setEnabled(false);
    EXPECT_EQ(DevelopmentOverrides::consumeArguments(arguments), arguments);
    EXPECT_TRUE(overrides.connectTo.isEmpty());
    EXPECT_TRUE(overrides.extraCaFile.isEmpty());

    DevelopmentOverrides::setEnabled(true);
    EXPECT_EQ(DevelopmentOverrides::consumeArguments(arguments),
              QStringList({QStringLiteral("solvarkin"), QStringLiteral("svk-open:reise")}));
    EXPECT_EQ(overrides.connectTo, QStringList{QStringLiteral("www.solvarkin.test:443:127.0.0.1:4443")});
    EXPECT_EQ(overrides.extraCaFile, QStringLiteral("/tmp/ca.pem"));

    DevelopmentOverrides::setEnabled(enabled);
    overrides = DevelopmentOverrides{};
}
