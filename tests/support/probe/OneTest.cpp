// A program of one test: run whole it passes; as the second of two shares its share is empty.
#include <gtest/gtest.h>

TEST(TestMainProbe, Runs)
{
    SUCCEED();
}
