#include "TestMain.h"

#include <platform/core/DevelopmentOverrides.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace testsupport {

int runTests(int &argc, char **argv)
{
    // A share of a program's tests (CTest runs a slow program as several, cmake/Svk.cmake) runs
    // beside the other shares: under a name of its own it keeps its own keychain items, settings,
    // stores and caches, as another program would.
    const QByteArray shard = qgetenv("GTEST_SHARD_INDEX");
    if (!shard.isEmpty() && qEnvironmentVariableIsSet("GTEST_TOTAL_SHARDS"))
        QCoreApplication::setApplicationName(QCoreApplication::applicationName() + QStringLiteral("-shard")
                                             + QString::fromLatin1(shard));
    // Tests run as a development build does: they point hosts at the sandbox.
    platform::DevelopmentOverrides::setEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}

} // namespace testsupport
