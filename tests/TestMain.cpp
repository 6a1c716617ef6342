#include "ui/PlainAccessibleEditors.h"

#include <gtest/gtest.h>

#include <QApplication>

// The application exists before any test or parameter table builds Qt values;
// tests run offscreen unless told otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvinel::UsePlainAccessibleEditors();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
