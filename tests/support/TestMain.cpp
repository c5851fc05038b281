#include "TestMain.h"

#include <gtest/gtest.h>

namespace testsupport {

int runTests(int &argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}

} // namespace testsupport
