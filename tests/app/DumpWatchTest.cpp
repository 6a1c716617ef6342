#include "app/DumpWatch.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

namespace orvinel {
namespace {

// A re-export writes the dump in steps, or replaces it by a new file: the
// change is told once, and the file is watched on; another file's changes,
// or the file before, are not told.
TEST(DumpWatch, TellsOnceWhenTheWatchedDumpIsRewrittenOrReplaced)
{
    test::TempDir dir;
    const std::string dump = dir.File("ship.atg");
    const std::string other = dir.File("other.atg");
    test::WriteFile(dump, "first export");
    test::WriteFile(other, "another dump");
    int told = 0;
    DumpWatch watch([&] { ++told; });
    watch.Watch(dump);

    test::WriteFile(dump, "second");
    test::WriteFile(dump, "second export, written in two steps");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(told, 1);

    // Replaced the way an export writes a new file and renames it.
    test::WriteFile(dump + ".new", "third export");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dump)));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(dump + ".new"), QString::fromStdString(dump)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 2; }, 5000));
    test::WriteFile(dump, "fourth export");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 3; }, 5000));

    watch.Watch(other);
    test::WriteFile(dump, "not watched any more");
    QTest::qWait(600);
    EXPECT_EQ(told, 3);
    watch.Watch("");
    test::WriteFile(other, "nor this");
    QTest::qWait(600);
    EXPECT_EQ(told, 3);
}

}  // namespace
}  // namespace orvinel
