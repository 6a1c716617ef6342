#include <gtest/gtest.h>

#include <QCoreApplication>

// The programs that test the logic without a window: the application exists
// before any test or parameter table builds Qt values.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
