#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widget and web-view tests need a GUI application; everything runs offscreen (scripts/test).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    return RUN_ALL_TESTS();
}
