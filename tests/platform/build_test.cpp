/*
 * Checks that a QApplication already exists when the tests run.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Build, ApplicationExists)
{
    EXPECT_NE(QApplication::instance(), nullptr);
}
