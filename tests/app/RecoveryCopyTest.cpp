/*
 * Tests the recovery copy format: RecoveryCopyHeader followed by the code bytes, then any
 * RecoveryEdit records, is parsed by ParseRecoveryCopy into a record, the code and a state. The
 * states tell whole, cut, damaged, edit-cut and too-large copies apart, and RecoveryCopyFault and
 * RecoveryOfferText turn them into text. The file tests cover three things: WriteRecoveryCopy
 * leaves the old file when a write fails, AppendRecoveryEdit needs the file size the edit was made
 * for, and ReadRecoveryCopy judges size against a capacity with little memory growth.
 */
#include "app/RecoveryCopy.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/resource.h>

namespace orvinel {
namespace {

// A fixed time, so that record.written and the offer text can be compared exactly; the offer shows
// only hours and minutes, 16:10, not the 42 seconds.
const QDateTime kWritten(QDate(2026, 12, 15), QTime(16, 10, 42));

RecoveryRecord Record(std::string dump = "/home/me/ships/ship.atg", std::string proposed = "ship.c")
{
    return {kWritten, std::move(dump), std::move(proposed)};
}

// Builds the bytes of a whole copy in the layout that ParseRecoveryCopy reads: the header, then
// the code as it stands.
std::string CopyBytes(const RecoveryRecord& record, const std::string& code)
{
    return RecoveryCopyHeader(record, code) + code;
}

TEST(RecoveryCopy, ReadsBackEveryByteAndName)
{
    // The literal holds a NUL, so the case builds its string from sizeof minus the terminator
    // rather than stopping at the NUL. Its last lines look like a header, which the parser must
    // not take for one.
    static constexpr char kOddCode[] = "x\0y\rz\n\nOrvinel unsaved code 1\nLength: 0\n\n";
    const std::pair<RecoveryRecord, std::string> cases[] = {
        {Record(), "int a;\r\nint b;\r\n"},
        {Record("", ""), ""},
        // Names with line breaks, escapes and bytes beyond ASCII; code with
        // NUL, lone CR and LF and a header-like line of its own.
        {Record("/tmp/a\nb%41\r.atg", "sch\xc3\xa4""del%.c"),
         std::string(kOddCode, sizeof kOddCode - 1)},
    };
    for (const auto& [record, code] : cases) {
        const auto copy = ParseRecoveryCopy(CopyBytes(record, code));
        ASSERT_TRUE(copy.has_value()) << record.dumpName;
        EXPECT_EQ(copy->code, code);
        EXPECT_EQ(copy->state, RecoveryCopy::State::Whole);
        EXPECT_EQ(copy->record.dumpName, record.dumpName);
        EXPECT_EQ(copy->record.proposedName, record.proposedName);
        EXPECT_EQ(copy->record.written, kWritten);
    }
}

TEST(RecoveryCopy, CutOrChangedCopiesAreToldApart)
{
    const std::string code = "void Gunboatx_walk_init()\r\n{\r\n}\r\n";
    const std::string whole = CopyBytes(Record(), code);
    // The copy is the header followed by the code, so the code starts at the total size minus the
    // 33 code bytes.
    const std::size_t codeStart = whole.size() - code.size();
    std::string flipped = whole;
    // XOR 0x20 changes the byte at code offset 5, 'G', to 'g'. The length still matches, so only
    // the CRC-32 can tell the copy is Damaged.
    flipped[codeStart + 5] ^= 0x20;
    std::string badChecksum = whole;
    // Puts non-hex text in the 8 checksum digits, so the header cannot be read and no copy comes
    // back.
    badChecksum.replace(badChecksum.find("CRC-32: ") + 8, 8, "zzzzzzzz");

    using State = RecoveryCopy::State;
    const struct {
        const char* what;
        std::string bytes;
        std::optional<State> state;
    } cases[] = {
        {"cut in the code", whole.substr(0, codeStart + 10), State::Cut},
        {"cut right after the header", whole.substr(0, codeStart), State::Cut},
        {"a byte changed", flipped, State::Damaged},
        {"bytes added", whole + "x", State::Damaged},
        {"cut in the header", whole.substr(0, codeStart - 3), std::nullopt},
        {"checksum unreadable", badChecksum, std::nullopt},
        {"no header", code, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto copy = ParseRecoveryCopy(c.bytes);
        // Presence is compared first: the nullopt rows expect the bytes to be rejected outright,
        // and only a copy that comes back has its state compared.
        ASSERT_EQ(copy.has_value(), c.state.has_value()) << c.what;
        if (copy) {
            EXPECT_EQ(copy->state, *c.state) << c.what;
        }
    }
    // The code is 33 bytes and 10 were kept, so the fault reads "only 10 of 33".
    EXPECT_EQ(RecoveryCopyFault(*ParseRecoveryCopy(whole.substr(0, codeStart + 10))),
              "incomplete: only 10 of " + std::to_string(code.size()) + " bytes were kept");
}

// Edits after the code: each puts its bytes in place of a part of the code
// above them, the last whole one wins, and one cut short or changed leaves
// the code of the one before.
TEST(RecoveryCopy, EditsAfterTheCodeGiveTheCodeOfTheLastWholeOne)
{
    const std::string code = "int a;\r\nint b;\r\n";
    const std::string whole = CopyBytes(Record(), code);
    const QDateTime later = kWritten.addSecs(30);
    // Inserts 8 bytes at offset 8 of the 16-byte code, replacing none: "int a;\r\nint c;\r\nint
    // b;\r\n".
    const std::string typed = RecoveryEdit(kWritten.addSecs(10), 8, 0, "int c;\r\n");
    // Replaces bytes 0 to 16 with "float d;\r\n". The expected result is "float d;\r\n" alone, not
    // that text followed by "int b;\r\n", so this edit is laid over the copy's 16-byte code, not
    // over the result of typed.
    const std::string retyped = RecoveryEdit(later, 0, 16, "float d;\r\n");
    std::string changed = whole + typed + retyped;
    // Changes a byte 3 from the end, inside the last edit's bytes. Only that edit fails, so the
    // code and time fall back to those of typed.
    changed[changed.size() - 3] ^= 0x20;

    using State = RecoveryCopy::State;
    const struct {
        const char* what;
        std::string bytes;
        State state;
        std::string code;
        QDateTime written;
    } cases[] = {
        {"one edit", whole + typed, State::Whole, "int a;\r\nint c;\r\nint b;\r\n", kWritten.addSecs(10)},
        {"the last of two, each of the code above", whole + typed + retyped, State::Whole, "float d;\r\n", later},
        {"an edit of nothing", whole + RecoveryEdit(later, 16, 0, ""), State::Whole, code, later},
        {"an edit that takes all, its bytes null", whole + RecoveryEdit(later, 0, 16, std::string_view()), State::Whole,
         "", later},
        {"the last cut in its bytes", whole + typed + retyped.substr(0, retyped.size() - 2), State::EditCut,
         "int a;\r\nint c;\r\nint b;\r\n", kWritten.addSecs(10)},
        {"the last cut in its line", whole + typed + retyped.substr(0, 12), State::EditCut,
         "int a;\r\nint c;\r\nint b;\r\n", kWritten.addSecs(10)},
        {"the only one cut", whole + typed.substr(0, typed.size() - 1), State::EditCut, code, kWritten},
        {"the last changed", changed, State::EditCut, "int a;\r\nint c;\r\nint b;\r\n", kWritten.addSecs(10)},
        {"past the code's end", whole + RecoveryEdit(later, 10, 7, "x"), State::EditCut, code, kWritten},
        {"no edit after the code", whole + "Edid: x\n", State::Damaged, code, kWritten},
    };
    for (const auto& c : cases) {
        const auto copy = ParseRecoveryCopy(c.bytes);
        ASSERT_TRUE(copy.has_value()) << c.what;
        EXPECT_EQ(copy->state, c.state) << c.what;
        // A Damaged row is checked only by its state, since trailing bytes that are no edit, like
        // "Edid: x\n", leave no code to compare.
        if (c.state != State::Damaged) {
            EXPECT_EQ(copy->code, c.code) << c.what;
            EXPECT_EQ(copy->record.written, c.written) << c.what;
        }
    }
    EXPECT_EQ(RecoveryCopyFault(*ParseRecoveryCopy(whole + typed.substr(0, 5))),
              "incomplete: its last edit was cut short, so it holds the code as it was one copy earlier");

    // An edit goes only onto the copy it was made for.
    test::TempDir dir;
    const std::string file = dir.File("orvinel.recovery-1");
    ASSERT_TRUE(WriteRecoveryCopy(file, Record(), code, nullptr));
    std::string reason;
    // The edit names the file size it follows; one byte more than the real size is refused, and
    // the file is left as it was.
    EXPECT_FALSE(AppendRecoveryEdit(file, whole.size() + 1, typed, &reason));
    EXPECT_EQ(test::ReadFile(file), whole) << reason;
    ASSERT_TRUE(AppendRecoveryEdit(file, whole.size(), typed, &reason)) << reason;
    // With a capacity of 100, the 24 bytes of code after the edit fit and are read whole.
    EXPECT_EQ(ReadRecoveryCopy(file, 100)->code, "int a;\r\nint c;\r\nint b;\r\n");
}

TEST(RecoveryCopy, OfferNamesTheCodeItsDumpAndTime)
{
    const auto offer = [](const RecoveryRecord& record, std::string code = "x") {
        RecoveryCopy copy{record, std::move(code), 1};
        return RecoveryOfferText(copy);
    };
    // The dump is shown by its file name alone, and the time to the minute; with empty names,
    // "unnamed code" stands in and the "from" part is left out.
    EXPECT_EQ(offer(Record()), "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 16:10)");
    EXPECT_EQ(offer(Record("", "")), "Code not saved when Orvinel last ended: unnamed code (15 Dec 2026 16:10)");
    // The third field is the length the header recorded: 3 bytes of code against 10 give the "only
    // 3 of 10" fault.
    RecoveryCopy cut{Record(), "abc", 10, RecoveryCopy::State::Cut};
    EXPECT_EQ(RecoveryOfferText(cut), "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 "
                                      "16:10) - incomplete: only 3 of 10 bytes were kept");
}

TEST(RecoveryCopy, WriteIsAllOrNothing)
{
    test::TempDir dir;
    const std::string file = dir.File("orvinel.recovery-1");
    ASSERT_TRUE(WriteRecoveryCopy(file, Record(), "old code\r\n", nullptr));
    const std::string old = test::ReadFile(file);
    {
        // Caps file size at the old copy plus 100 bytes, so the 1000-byte write fails with "File
        // too large" while the old bytes must stay readable.
        test::FileSizeLimit limit(old.size() + 100);
        std::string reason;
        EXPECT_FALSE(WriteRecoveryCopy(file, Record(), std::string(1000, 'n'), &reason));
        EXPECT_EQ(reason, "File too large");
    }
    EXPECT_EQ(test::ReadFile(file), old);
    EXPECT_EQ(ParseRecoveryCopy(old)->code, "old code\r\n");
}

// The peak memory of the process so far, in bytes.
std::uint64_t PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // getrusage reports ru_maxrss in kilobytes on Linux, hence the factor 1024. A peak never
    // falls, so a difference between two calls is the growth between them.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

TEST(RecoveryCopy, ReadingTakesNoMoreThanTheCapacityAHeaderAndEdits)
{
    test::TempDir dir;
    const std::string file = dir.File("orvinel.recovery-1");
    using State = RecoveryCopy::State;
    const struct {
        std::size_t codeBytes;
        State state;
    } cases[] = {{100, State::Whole}, {101, State::TooLarge}, {0, State::Whole}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteRecoveryCopy(file, Record(), std::string(c.codeBytes, 'c'), nullptr));
        const auto copy = ReadRecoveryCopy(file, 100);
        ASSERT_TRUE(copy.has_value()) << c.codeBytes;
        EXPECT_EQ(copy->state, c.state) << c.codeBytes;
        EXPECT_EQ(copy->code.size(), c.state == State::Whole ? c.codeBytes : 0) << c.codeBytes;
        EXPECT_EQ(copy->record.proposedName, "ship.c") << "known by its header";
    }

    // A copy of 3 GB, its code a hole in the file: told too large from its
    // size and its header alone.
    constexpr std::uint64_t kCodeBytes = 3'000'000'000;
    const std::string header = RecoveryCopyHeader(Record(), "");
    test::WriteFile(file, header);
    // Growing the file leaves the 3,000,000,000 code bytes as a hole. The fault then reports the
    // whole file size, header included.
    ASSERT_TRUE(QFile::resize(QString::fromStdString(file), static_cast<qint64>(header.size() + kCodeBytes)));
    const std::uint64_t peakBefore = PeakMemory();
    const auto copy = ReadRecoveryCopy(file, TextView::kDefaultCapacity);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->state, State::TooLarge);
    EXPECT_EQ(RecoveryCopyFault(*copy),
              "too large: " + std::to_string(header.size() + kCodeBytes) + " bytes, more than the code view takes");
    // The read must not pull the code into memory: peak growth stays under 64 MiB (64 << 20
    // bytes).
    EXPECT_LT(PeakMemory() - peakBefore, std::uint64_t{64} << 20);

    // A missing file and a file with no header give no copy at all, rather than a faulty state.
    EXPECT_FALSE(ReadRecoveryCopy(dir.File("none"), 100).has_value());
    test::WriteFile(file, "no header");
    EXPECT_FALSE(ReadRecoveryCopy(file, 100).has_value());
}

}  // namespace
}  // namespace orvinel
