#include "TestMain.h"

#include <platform/core/DevelopmentOverrides.h>

#include <gtest/gtest.h>

namespace testsupport {

int runTests(int &argc, char **argv)
{
    // Tests run as a development build does: they point hosts at the sandbox.
    platform::DevelopmentOverrides::setEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}

} // namespace testsupport
