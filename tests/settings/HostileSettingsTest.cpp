/*
 * These tests check settings files that are oversized, special (a FIFO or a link to one),
 * read-only, or kept in a folder that takes no new file. Reads of such files return the default
 * wherever the test expects it, and any refused write must leave the file byte for byte as it was.
 * Within each test, the fixture's file lives in a temporary folder. MakeFile builds sparse files
 * of a chosen size, and ExpectUnwritable checks that a write throws Error with the "Unable to
 * write to" message. A last test runs start-up with a primary file that names a 1 GiB secondary
 * file and compares the whole log.
 */
#include "settings/IniFile.h"
#include "app/Startup.h"
#include "util/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace orvinel {
namespace {

using Strings = std::vector<std::string>;

class HostileSettingsTest : public ::testing::Test {
protected:
    // A file of size bytes that holds a valid key at its start; sparse, so
    // that a huge one costs no disk.
    void MakeFile(const std::string& name, std::size_t size)
    {
        test::WriteFile(name, kStart);
        // Resizing past the written text adds bytes that read back as zeros, which the check on
        // the first 40 bytes relies on.
        ASSERT_TRUE(QFile::resize(QString::fromStdString(name), static_cast<qint64>(size)));
    }
    void ExpectUnwritable(const std::string& name, const std::string& value = "/new/")
    {
        try {
            WriteIniString(name, "Kesu", "ATGDirectory", value);
            // This is reached only when the write returns normally, so a write that succeeds fails
            // the test instead of passing unseen.
            ADD_FAILURE() << "wrote " << name;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + name);
        }
    }

    static constexpr const char* kStart = "[Kesu]\r\nATGDirectory=/old/\r\n";
    test::TempDir dir;
    std::string file = dir.File("orvinel.ini");
};

TEST_F(HostileSettingsTest, FilesPastOneMebibyteReadAsDefaultsAndAreNotRewritten)
{
    // A file of exactly kMaxIniFileSize is still accepted, so the limit is inclusive and the key
    // at its start reads as "/old/".
    MakeFile(file, kMaxIniFileSize);
    EXPECT_FALSE(IniFileTooLarge(file));
    EXPECT_EQ(ReadIniString(file, "Kesu", "ATGDirectory", "<default>"), "/old/");

    // Both one byte past the limit and 1 << 30 = 1073741824 bytes count as too large.
    for (const std::size_t size : {kMaxIniFileSize + 1, std::size_t{1} << 30}) {
        MakeFile(file, size);
        EXPECT_TRUE(IniFileTooLarge(file));
        EXPECT_EQ(ReadIniString(file, "Kesu", "ATGDirectory", "<default>"), "<default>");
        ExpectUnwritable(file);
        // The size is unchanged, so the refused write neither truncated nor extended the file.
        EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), static_cast<qint64>(size));
        QFile untouched(QString::fromStdString(file));
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        // kStart is 28 bytes, so 12 zero bytes fill the 40 read; the start of the file was not
        // rewritten.
        EXPECT_EQ(untouched.read(40).toStdString(), std::string(kStart) + std::string(40 - std::string(kStart).size(), '\0'));
    }
}

TEST_F(HostileSettingsTest, SpecialAndReadOnlyFilesAreNeverReplaced)
{
    const std::string fifo = dir.File("fifo.ini");
    const std::string link = dir.File("link.ini");
    // A FIFO has no end of data of its own; the read must still come back with the default rather
    // than wait on the pipe.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    for (const auto& name : {fifo, link}) {
        EXPECT_EQ(ReadIniString(name, "Kesu", "ATGDirectory", "<default>"), "<default>");
        ExpectUnwritable(name);
    }
    // stat follows the link, so a FIFO here shows the refused writes did not replace the link's
    // target with a regular file.
    struct stat info {};
    ASSERT_EQ(::stat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    test::WriteFile(file, kStart);
    // Mode 0444 makes the file read-only for its owner, and its contents must stay exactly kStart.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ExpectUnwritable(file);
    EXPECT_EQ(test::ReadFile(file), kStart);
}

// Beside an installed program: the settings file may be written, its folder
// takes no new file, so the file is written in place.
TEST_F(HostileSettingsTest, InPlaceWriteInAFolderWithoutNewFiles)
{
    // Root ignores the folder's mode, so the in-place path could not be shown.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may make files in any folder";
    const std::string old = std::string(kStart) + "; " + std::string(3000, 'c') + "\r\n";
    test::WriteFile(file, old);
    // Mode 0555 leaves the file writable but forbids new files in the folder, so nothing can be
    // written beside it.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    WriteIniString(file, "Kesu", "CodeDirectory", "/code/");
    EXPECT_EQ(ReadIniString(file, "Kesu", "CodeDirectory", "<none>"), "/code/");
    EXPECT_EQ(ReadIniString(file, "Kesu", "ATGDirectory", "<none>"), "/old/");
    const std::string written = test::ReadFile(file);
    {
        // Growth is allowed only 10 bytes past the current length; replacing "/old/" (5
        // characters) with the 41-character value below grows the file by 36, so the in-place
        // write must fail.
        test::FileSizeLimit limit(written.size() + 10);
        ExpectUnwritable(file, "/a/folder/name/longer/than/the/room/left/");
    }
    // The failed in-place write leaves the file as the earlier successful write left it, the long
    // comment line included.
    EXPECT_EQ(test::ReadFile(file), written);
    ::chmod(dir.Path().c_str(), 0755);
}

// A secondary settings file of 1 GB (sparse) named by the first one: start-up
// reads neither it whole nor its keys, and says so. (How quickly it starts is
// measured by scripts/check-hostile-startup.sh.)
TEST(HostileStartup, HugeSecondarySettingsFileWarnsAndUsesTheDefaults)
{
    test::CurrentDirGuard currentDir;
    test::WorkspaceFixture f;
    test::TempDir root;
    const std::string huge = root.File("huge.ini");
    test::WriteFile(huge, "[Kesu]\r\nATGDirectory=/never/\r\n");
    // The secondary file holds a valid key at its start, but at 1 GiB it is over the limit, so
    // "/never/" must not be taken.
    ASSERT_TRUE(QFile::resize(QString::fromStdString(huge), qint64{1} << 30));
    // The primary file names the secondary one through ConfigFile in [Main].
    test::WriteFile(root.File("orvinel.ini"), "[Main]\r\nConfigFile=" + huge + "\r\n");
    // The expected log derives orvinel.ini, orvinel.log and orvinel.txt from this path.
    ASSERT_EQ(RunStartup(f.ws, root.File("orvinel")), StartupResult::Finished);
    const std::string stamp = test::kStamp;
    const Strings expected{stamp + " Kesu walk file parser started",
                           " Read primary configuration file: ",
                           "    " + root.File("orvinel.ini"),
                           " Log file is : ",
                           "    " + root.File("orvinel.log"),
                           " Secondary configuration file is defined :",
                           "    " + huge,
                           "       Warning: configuration file larger than 1 MiB, defaults used",
                           " Read documentation file :",
                           "    " + root.File("orvinel.txt"),
                           "       Warning: documentation file not found",
                           " Initialisation finished",
                           ""};
    // The size warning must follow the secondary file's name directly, with none of its keys read.
    EXPECT_EQ(test::Lines(f.log.Text()), expected);
    EXPECT_EQ(f.openDialog.initialDir, root.Path());
}

}  // namespace
}  // namespace orvinel
