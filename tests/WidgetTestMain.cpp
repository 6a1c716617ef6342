#include "ui/PlainAccessibleEditors.h"

#include <gtest/gtest.h>

#include <QApplication>

// The programs that test widgets: the application exists before any test or
// parameter table builds Qt values; they run offscreen unless told otherwise,
// which also covers the listing run of gtest_discover_tests.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvinel::UsePlainAccessibleEditors();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
