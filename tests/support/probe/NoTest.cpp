// A test file whose every test has dropped out of the build (here: behind a name nobody defines).
// The program built from it runs no test, and its main must call that a failure.
#include <gtest/gtest.h>

#ifdef SVK_TEST_MAIN_PROBE_NEVER_DEFINED
TEST(TestMainProbe, DroppedOut)
{
}
#endif
