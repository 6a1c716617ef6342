#include "util/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvinel {
namespace {

// On a file system with no free block and no free inode, prepared by
// scripts/check-full-disk.sh; skipped elsewhere. A settings file there can
// only be written in place, as beside an installed program, and a log file
// can only grow into the rest of its last block.
TEST(FullFileSystem, WritesNeverLeaveLessThanTheOldContent)
{
    const char* name = std::getenv("ORVINEL_FULL_FS_FILE");
    if (!name)
        GTEST_SKIP() << "needs a full file system: scripts/check-full-disk.sh";
    const std::string file = name;
    const std::string old = test::ReadFile(file);
    ASSERT_FALSE(old.empty());

    std::string reason;
    EXPECT_FALSE(WriteFileSafely(file, old + std::string(8192, 'n'), &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(test::ReadFile(file), old);
    EXPECT_FALSE(WriteFileSafely(file, "short", &reason, WriteMode::AllOrNothing));
    EXPECT_EQ(test::ReadFile(file), old);

    // An append that gets part way before the disk is full is cut back.
    EXPECT_FALSE(AppendFileBytes(file, std::string(8192, 'l'), &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(test::ReadFile(file), old);

    // Room there is: shrinking, and growing again into the file's own block.
    EXPECT_TRUE(WriteFileSafely(file, "short", &reason)) << reason;
    EXPECT_EQ(test::ReadFile(file), "short");
    EXPECT_TRUE(WriteFileSafely(file, old, &reason)) << reason;
    EXPECT_EQ(test::ReadFile(file), old);
}

}  // namespace
}  // namespace orvinel
