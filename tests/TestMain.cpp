#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// Leak reports from Qt's and fontconfig's own caches are listed in this file;
// the path comes from the build.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" ORVINEL_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
