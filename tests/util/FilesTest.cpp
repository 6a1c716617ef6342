#include "util/Error.h"
#include "util/Files.h"
#include "util/TextUtils.h"
#include "util/TextView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>

namespace orvinel {
namespace {

using namespace std::chrono_literals;

bool IsRoot()
{
    return ::geteuid() == 0;
}

// A pipe nobody reads or writes: opening it blocks until someone does.
class FifoTest : public ::testing::Test {
protected:
    FifoTest() { EXPECT_EQ(::mkfifo(fifo.c_str(), 0666), 0); }

    // Runs call, failing the test (and freeing the call) when it blocks.
    template <class Fn>
    auto Unblocked(Fn call)
    {
        auto result = std::async(std::launch::async, call);
        if (result.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on the pipe";
            // Both ends at once: whoever waits in open() goes on.
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            auto value = result.get();
            ::close(fd);
            return value;
        }
        return result.get();
    }

    test::TempDir dir;
    std::string fifo = dir.File("pipe");
};

TEST_F(FifoTest, NoRoutineOpensAnythingButARegularFile)
{
    const std::string link = dir.File("link-to-pipe");
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "Not a regular file"},
        {link, "Not a regular file"},
        {"/dev/zero", "a system file under /proc, /sys or /dev"},
        {dir.Path(), "Is a directory"},
    };
    for (const auto& [name, expected] : cases) {
        std::string reason;
        EXPECT_FALSE(Unblocked([&] { return ReadFileBytes(name, 100, &reason).has_value(); })) << name;
        EXPECT_EQ(reason, expected) << name;
        reason.clear();
        EXPECT_FALSE(Unblocked([&] { return AppendFileBytes(name, "x", &reason); })) << name;
        EXPECT_EQ(reason, expected) << name;
        if (name == "/dev/zero")
            continue;  // never tried on a real device node: a fault would replace it
        reason.clear();
        EXPECT_FALSE(Unblocked([&] { return WriteFileSafely(name, "x", &reason); })) << name;
        EXPECT_EQ(reason, expected) << name;
        EXPECT_FALSE(Unblocked([&] { return WriteFileInPlace(name, "x"); })) << name;
    }
    EXPECT_FALSE(QFileInfo(QString::fromStdString(fifo)).isFile());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    EXPECT_TRUE(FileOfAnyKindExists(fifo));
    EXPECT_TRUE(FileOfAnyKindExists("/dev/zero"));
    EXPECT_FALSE(FileOfAnyKindExists(dir.Path()));
    EXPECT_FALSE(FileOfAnyKindExists(dir.File("missing")));
}

TEST_F(FifoTest, LogFileThatIsAPipeIsAnErrorNotAHang)
{
    const bool raised = Unblocked([&] {
        try {
            AppendStringToFile(fifo, "line\r\n");
            return false;
        } catch (const Error& e) {
            return e.reason() == "Not a regular file";
        }
    });
    EXPECT_TRUE(raised);
}

// A device node of the test's own, so that a fault replaces nothing real.
TEST(WriteFileSafely, LeavesADeviceNodeADevice)
{
    if (!IsRoot())
        GTEST_SKIP() << "making a device node needs root";
    test::TempDir dir;
    const std::string node = dir.File("null");
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::string reason;
    EXPECT_FALSE(WriteFileSafely(node, "x", &reason));
    EXPECT_EQ(reason, "Not a regular file");
    struct stat info {};
    ASSERT_EQ(::lstat(node.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(WriteFileSafely, RefusesReadOnlyFilesAndKeepsTheModeOfOthers)
{
    test::TempDir dir;
    const std::string readOnly = dir.File("read-only.c");
    test::WriteFile(readOnly, "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    for (const WriteMode mode : {WriteMode::AllowInPlace, WriteMode::AllOrNothing, WriteMode::AllOrNothingUnsynced}) {
        std::string reason;
        EXPECT_FALSE(WriteFileSafely(readOnly, "new", &reason, mode));
        EXPECT_EQ(reason, "Permission denied");
    }
    EXPECT_FALSE(WriteFileInPlace(readOnly, "new"));
    EXPECT_EQ(test::ReadFile(readOnly), "old");

    const std::string file = dir.File("walk.c");
    test::WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileSafely(file, "new"));
    EXPECT_EQ(test::ReadFile(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The write that is not waited on to reach the disk still replaces the file
// whole or not at all, through a file of its own name that nothing outlives.
TEST(WriteFileSafely, UnsyncedReplacesWholeOrNotAtAll)
{
    test::TempDir dir;
    const std::string file = dir.File("orvinel.recovery-1");
    const std::string next = file + ".new";
    test::WriteFile(file, std::string(3000, 'o'));
    // One left by a crash, and a link by that name: neither is written through.
    const std::string other = dir.File("other");
    test::WriteFile(other, "other");
    ASSERT_EQ(::symlink(other.c_str(), next.c_str()), 0);

    std::string reason;
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileSafely(file, {std::string(3000, 'n'), std::string(2000, 'n')}, &reason,
                                     WriteMode::AllOrNothingUnsynced));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(test::ReadFile(file), std::string(3000, 'o'));
    EXPECT_EQ(test::ReadFile(other), "other");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(next)));

    ASSERT_TRUE(WriteFileSafely(file, std::vector<std::string_view>{"new ", "copy"}, &reason, WriteMode::AllOrNothingUnsynced));
    EXPECT_EQ(test::ReadFile(file), "new copy");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(next)));
    EXPECT_TRUE(WriteFileSafely(dir.File("fresh"), "made", nullptr, WriteMode::AllOrNothingUnsynced));
    EXPECT_EQ(test::ReadFile(dir.File("fresh")), "made");
}

// The in-place write, on a file the size limit lets shrink but not grow.
TEST(WriteFileInPlace, NeverLeavesLessThanTheOldContent)
{
    test::TempDir dir;
    const std::string file = dir.File("orvinel.ini");
    const std::string old = "[Main]\r\nLogFile=/var/log/orvinel.log\r\n" + std::string(3000, ';') + "\r\n";
    struct Case {
        std::string bytes;
        bool fits;
    };
    const Case cases[] = {
        {std::string(5000, 'n'), false},  // past the limit: the old bytes come back
        {std::string(100000, 'n'), false},
        {"short", true},                  // shrinking needs no room
        {std::string(4096, 'n'), true},   // up to the limit
    };
    for (const auto& c : cases) {
        test::WriteFile(file, old);
        std::string reason;
        bool written = false;
        {
            test::FileSizeLimit limit(4096);
            written = WriteFileInPlace(file, c.bytes, &reason);
        }
        EXPECT_EQ(written, c.fits) << c.bytes.size();
        EXPECT_EQ(test::ReadFile(file), c.fits ? c.bytes : old) << c.bytes.size();
        if (!c.fits) {
            EXPECT_EQ(reason, "File too large");
        }
    }
}

// A folder that takes no new file: the temporary file cannot be made there.
TEST(WriteFileSafely, FolderWithoutNewFilesWritesInPlaceOnlyWhenAllowed)
{
    if (IsRoot())
        GTEST_SKIP() << "root may make files in any folder";
    test::TempDir dir;
    const std::string file = dir.File("orvinel.ini");
    const std::string old(3000, 'o');
    test::WriteFile(file, old);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileSafely(file, "new", nullptr, WriteMode::AllOrNothing));
    EXPECT_EQ(test::ReadFile(file), old);
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileSafely(file, std::string(5000, 'n')));
    }
    EXPECT_EQ(test::ReadFile(file), old);
    EXPECT_TRUE(WriteFileSafely(file, "new"));
    EXPECT_EQ(test::ReadFile(file), "new");
    ::chmod(dir.Path().c_str(), 0755);
}

TEST(RemoveFile, RemovesRegularFilesOnlyAndAMissingOneCountsAsGone)
{
    test::TempDir dir;
    test::WriteFile(dir.File("copy"), "x");
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0666), 0);
    EXPECT_TRUE(RemoveFile(dir.File("copy")));
    EXPECT_FALSE(PathExists(dir.File("copy")));
    EXPECT_TRUE(RemoveFile(dir.File("copy")));
    std::string reason;
    EXPECT_FALSE(RemoveFile(dir.File("pipe"), &reason));
    EXPECT_EQ(reason, "Not a regular file");
    EXPECT_FALSE(RemoveFile(dir.Path(), &reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_TRUE(PathExists(dir.File("pipe")));
}

// Names are compared as bytes: wildcard characters in the prefix are plain.
TEST(FolderEntriesStartingWith, TakesThePrefixLiterally)
{
    test::TempDir dir;
    for (const char* name : {"a[1].r-1", "a[1].r-2.lock", "a1.r-3", "b.r-1"})
        test::WriteFile(dir.File(name), "");
    std::vector<std::string> names = FolderEntriesStartingWith(dir.Path(), "a[1].r-");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a[1].r-1", "a[1].r-2.lock"}));
    EXPECT_TRUE(FolderEntriesStartingWith(dir.File("missing/"), "a").empty());
}

TEST(AppendFileBytes, FailedAppendCutsTheFileBackToItsOldLength)
{
    test::TempDir dir;
    const std::string log = dir.File("orvinel.log");
    const std::string old = "15.12.2026 10:20:30 Kesu walk file parser started\r\n";
    test::WriteFile(log, old);
    try {
        test::FileSizeLimit limit(4096);
        AppendStringToFile(log, std::string(6000, 'x') + "\r\n");
        ADD_FAILURE() << "the append past the limit went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.reason(), "File too large");
        EXPECT_EQ(std::string(e.what()), "Unable to append to file " + log);  // the reason is shown apart
    }
    EXPECT_EQ(test::ReadFile(log), old);
    AppendStringToFile(log, "next\r\n");
    EXPECT_EQ(test::ReadFile(log), old + "next\r\n");
}

// The system ends a process that writes past its file size limit unless the
// signal is ignored; the program ignores it from the start. Run in a child,
// with the signal's default action, as the program starts.
TEST(IgnoreFileSizeLimitSignal, AFailedSaveIsReportedAndTheProgramGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    const std::string file = dir.File("walk.c");
    test::WriteFile(file, "old code\r\n");
    const auto saveOverTheLimit = [&](bool ignoreSignal) {
        std::signal(SIGXFSZ, SIG_DFL);
        if (ignoreSignal)
            IgnoreFileSizeLimitSignal();
        rlimit limit{4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        MemoryTextView code;
        code.Add(std::string(100000, 'x'));
        try {
            code.SaveToFile(file);
        } catch (const Error& e) {
            const bool asSpecified = std::string(e.what()) == "Cannot create file " + file;
            std::_Exit(asSpecified && test::ReadFile(file) == "old code\r\n" ? 0 : 1);
        }
        std::_Exit(2);
    };
    EXPECT_EXIT(saveOverTheLimit(false), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EXIT(saveOverTheLimit(true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvinel

namespace orvinel {
namespace {

// A name Qt cannot carry byte for byte is refused by every routine, and no
// file is looked up, read or made under the name it would become instead.
TEST(FileNames, NamesThatAreNotValidUtf8AreRefusedNotChanged)
{
    test::TempDir dir;
    const std::string bad = dir.File("bad\xff\xfename.atg");
    const std::string changed = dir.File("bad\xef\xbf\xbd\xef\xbf\xbdname.atg");  // as Qt would decode it
    ASSERT_FALSE(IsRepresentableFileName(bad));
    EXPECT_TRUE(IsRepresentableFileName(dir.File("gr\xc3\xbc\xc3\x9f.atg")));
    {
        std::ofstream(bad) << "dump";  // made by a program that keeps bytes
        std::ofstream(changed) << "another file";
    }
    std::string reason;
    EXPECT_FALSE(ReadFileBytes(bad, 100, &reason));
    EXPECT_EQ(reason, "file name is not valid UTF-8");
    for (const auto& write : std::vector<std::function<bool(std::string*)>>{
             [&](std::string* r) { return WriteFileSafely(bad, "code", r); },
             [&](std::string* r) { return WriteFileSafely(bad + ".c", "code", r, WriteMode::AllOrNothing); },
             [&](std::string* r) { return AppendFileBytes(bad, "log", r); },
         }) {
        reason.clear();
        EXPECT_FALSE(write(&reason));
        EXPECT_EQ(reason, "file name is not valid UTF-8");
    }
    EXPECT_FALSE(FileExists(bad));
    EXPECT_FALSE(PathExists(bad));
    EXPECT_FALSE(ForceDirectories(bad + "-folder"));
    EXPECT_EQ(test::ReadFile(bad), "dump");
    EXPECT_EQ(test::ReadFile(changed), "another file");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("bad\xef\xbf\xbd\xef\xbf\xbdname.atg.c"))));
}

// Files under /proc, /sys and /dev may block when read (/proc/kmsg) or never
// end; they are refused by name, at once, also through a symbolic link.
TEST(FileNames, SystemFilesAreRefusedAtOnce)
{
    test::TempDir dir;
    const std::string link = dir.File("ship.atg");
    ASSERT_EQ(::symlink("/proc/self/status", link.c_str()), 0);
    for (const std::string name : {"/proc/kmsg", "/proc/self/status", "/sys/kernel/uevent_seqnum", link.c_str()}) {
        std::string reason;
        EXPECT_FALSE(ReadFileBytes(name, 100, &reason)) << name;  // /proc/kmsg would block for good
        EXPECT_EQ(reason, "a system file under /proc, /sys or /dev") << name;
        EXPECT_TRUE(IsSystemFileName(name)) << name;
    }
    EXPECT_FALSE(IsSystemFileName(dir.File("ship.c")));
    EXPECT_FALSE(IsSystemFileName("/processed/ship.atg"));
}

TEST(AppendStringToFile, CreatesThenAppendsWithoutSeparator)
{
    test::TempDir dir;
    const std::string file = dir.File("log.txt");
    AppendStringToFile(file, "first");
    EXPECT_EQ(test::ReadFile(file), "first");
    AppendStringToFile(file, std::string("\r\nsecond\0!", 10));
    EXPECT_EQ(test::ReadFile(file), std::string("first\r\nsecond\0!", 15));
    AppendStringToFile(file, "");
    EXPECT_EQ(test::ReadFile(file).size(), 15u);
}

TEST(AppendStringToFile, RaisesNamingTheFileAndTheReason)
{
    test::TempDir dir;
    const std::string missingFolder = dir.File("missing/log.txt");
    const std::pair<std::string, std::string> cases[] = {
        {missingFolder, "No such file or directory"},
        {dir.Path(), "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& [name, reason] : cases) {
        try {
            AppendStringToFile(name, "x");
            ADD_FAILURE() << "no error for \"" << name << '"';
        } catch (const Error& e) {
            // The reason is kept apart, so that a message box shows it once.
            EXPECT_EQ(std::string(e.what()), "Unable to append to file " + name);
            EXPECT_EQ(e.reason(), reason) << name;
        }
    }
}

}  // namespace
}  // namespace orvinel
