// Entry point of every test program: a QApplication exists for the whole run,
// on the platform the test's environment chose (offscreen, or xcb under xvfb-run).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
