// Settings files as people keep them: in UTF-16 or with a UTF-8 mark, aligned
// by hand, with LF or CR line ends.
#include "settings/IniEncoding.h"
#include "settings/IniFile.h"
#include "util/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace orvinel {
namespace {

// A UTF-16 file of these units, its mark first.
std::string Utf16(std::u16string_view units, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}
std::string Le(std::u16string_view units)
{
    return Utf16(units, false);
}
std::string Be(std::u16string_view units)
{
    return Utf16(units, true);
}

const std::string kMark = "\xEF\xBB\xBF";
const std::string kUntouched = "<untouched>";  // no write at all
const std::string kRefused = "<refused>";      // "Unable to write to", the file as it was

TEST(IniFileFormTest, ReadsAndWritesTheFileAsItIsKept)
{
    enum Op { Read, Write };
    struct Row {
        const char* what;
        std::string before;
        Op op;
        std::string key;    // in [Kesu]
        std::string value;  // Read: what the key reads as; Write: what is written
        std::string after = {};  // Write: the file's bytes, or kUntouched, or kRefused
    };
    // Beyond Latin-1, outside the basic plane, and a lone surrogate.
    const std::u16string kept = u"; Schiffe ü 船\r\n[Kesu]\r\nATGDirectory=/old/\r\n"
                                u"CodeDirectory=/船/🚢/\xDC00/\r\n";
    const Row rows[] = {
        // UTF-16, either byte order: read as UTF-8, written back in UTF-16.
        {"UTF-16 LE read", Le(u"[Kesu]\r\nATGDirectory=/home/u/Schiffe/\r\n"), Read, "ATGDirectory",
         "/home/u/Schiffe/"},
        {"UTF-16 BE read", Be(u"[Kesu]\r\nATGDirectory=/home/u/Schiffe/\r\n"), Read, "ATGDirectory",
         "/home/u/Schiffe/"},
        {"UTF-16 beyond Latin-1 reads as UTF-8", Le(kept), Read, "CodeDirectory", "/船/🚢/\xEF\xBF\xBD/"},
        {"UTF-16 lone surrogate reads as U+FFFD", Le(u"[Kesu]\r\nA=/a\xD800" u"b/\r\n"), Read, "A",
         "/a\xEF\xBF\xBD" "b/"},
        {"UTF-16 odd last byte ignored", Le(u"[Kesu]\r\nA=/a/\r\n") + "x", Read, "A", "/a/"},
        {"UTF-16 cut before a pair, not through it",
         Le(u"[Kesu]\r\nA=" + std::u16string(2046, u'v') + u"🚢\r\n"), Read, "A", std::string(2046, 'v')},
        {"UTF-16 other lines kept unit for unit", Le(kept), Write, "ATGDirectory", "/new/ü/",
         Le(u"; Schiffe ü 船\r\n[Kesu]\r\nATGDirectory=/new/ü/\r\nCodeDirectory=/船/🚢/\xDC00/\r\n")},
        {"UTF-16 BE new section", Be(u"[Main]\r\n"), Write, "CodeDirectory", "/c/",
         Be(u"[Main]\r\n[Kesu]\r\nCodeDirectory=/c/\r\n")},
        {"UTF-16 mark alone", Le(u""), Write, "A", "/🚢/", Le(u"[Kesu]\r\nA=/🚢/\r\n")},
        {"UTF-16 odd byte count not rewritten", Le(u"[Kesu]\r\nA=/a/\r\n") + "x", Write, "A", "/b/", kRefused},
        {"UTF-16 takes no value that is not UTF-8", Le(u"[Kesu]\r\nA=/a/\r\n"), Write, "A", "/\xFF/", kRefused},
        {"UTF-16 takes no encoded surrogate", Le(u"[Kesu]\r\nA=/a/\r\n"), Write, "A", "/\xED\xA0\x80/", kRefused},

        // A UTF-8 mark is no part of the first section's header.
        {"UTF-8 mark read", kMark + "[Kesu]\r\nATGDirectory=/ships/\r\n", Read, "ATGDirectory", "/ships/"},
        {"UTF-8 mark kept", kMark + "[Kesu]\r\nATGDirectory=/ships/\r\n", Write, "ATGDirectory", "/new/",
         kMark + "[Kesu]\r\nATGDirectory=/new/\r\n"},
        {"UTF-8 mark, new key", kMark + "[Kesu]\r\n", Write, "A", "1", kMark + "[Kesu]\r\nA=1\r\n"},
        {"UTF-8 mark alone", kMark, Write, "A", "1", kMark + "[Kesu]\r\nA=1\r\n"},

        // A key that reads as the value already: no write at all.
        {"same value, aligned by hand", "[Kesu]\r\n  ATGDirectory = /home/u/data/  \r\n", Write, "ATGDirectory",
         "/home/u/data/", kUntouched},
        {"same value in quotes", "[Kesu]\r\nATGDirectory = \"/a b/\"\r\n", Write, "ATGDirectory", "/a b/",
         kUntouched},
        {"same value in UTF-16", Le(kept), Write, "ATGDirectory", "/old/", kUntouched},
        {"same value in UTF-16 of odd length", Le(u"[Kesu]\r\nA=/a/\r\n") + "x", Write, "A", "/a/", kUntouched},
        {"same value, file with a UTF-8 mark", kMark + "[Kesu]\nA=/a/", Write, "A", "/a/", kUntouched},
        {"value in another case is another value", "[Kesu]\r\nA = /Data/\r\n", Write, "A", "/data/",
         "[Kesu]\r\nA=/data/\r\n"},
        {"compared with the first key, the one read", "[Kesu]\r\nA=/x/\r\nA=/y/\r\n", Write, "A", "/y/",
         "[Kesu]\r\nA=/y/\r\nA=/y/\r\n"},
        {"a longer value that reads the same when cut", "[Kesu]\r\nA=" + std::string(2047, 'v') + "\r\n", Write, "A",
         std::string(2048, 'v'), "[Kesu]\r\nA=" + std::string(2048, 'v') + "\r\n"},

        // Lines written end as the file's first line does.
        {"LF: changed key", "[Main]\nLogFile=/l\n\n[Kesu]\nATGDirectory=/old/\n", Write, "ATGDirectory", "/new/",
         "[Main]\nLogFile=/l\n\n[Kesu]\nATGDirectory=/new/\n"},
        {"LF: new key", "[Kesu]\nATGDirectory=/old/\n; end\n", Write, "CodeDirectory", "/c/",
         "[Kesu]\nATGDirectory=/old/\nCodeDirectory=/c/\n; end\n"},
        {"LF: new section", "[Main]\n", Write, "A", "1", "[Main]\n[Kesu]\nA=1\n"},
        {"LF: after a last line without break", "[Kesu]\nA=1", Write, "B", "2", "[Kesu]\nA=1\nB=2\n"},
        {"CR: an LF empty line after stays a line", "[Kesu]\rA=1\n\n", Write, "A", "9", "[Kesu]\rA=9\r\n\n"},
        {"mixed: the first break counts", "[Kesu]\r\nA=1\nB=2\n", Write, "A", "9", "[Kesu]\r\nA=9\r\nB=2\n"},
        {"UTF-16 LF", Le(u"[Kesu]\nA=1\n"), Write, "B", "2", Le(u"[Kesu]\nA=1\nB=2\n")},
        {"UTF-8 mark, CR", kMark + "[Kesu]\rA=1\r", Write, "B", "2", kMark + "[Kesu]\rA=1\rB=2\r"},
    };

    test::TempDir dir;
    const std::string file = dir.File("orvinel.ini");
    // Long ago, so that any write shows in the time stamp.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::WriteFile(file, row.before);
        if (row.op == Read) {
            EXPECT_EQ(ReadIniString(file, "Kesu", row.key, "<default>"), row.value);
            continue;
        }
        std::filesystem::last_write_time(file, old);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        try {
            WriteIniString(file, "Kesu", row.key, row.value);
            EXPECT_NE(row.after, kRefused) << "wrote";
        } catch (const Error& e) {
            EXPECT_EQ(row.after, kRefused) << e.what() << ": " << e.reason();
            EXPECT_EQ(e.what(), "Unable to write to " + file);
        }
        if (row.after == kRefused || row.after == kUntouched) {
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_EQ(test::ReadFile(file), row.before);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else {
            EXPECT_EQ(test::ReadFile(file), row.after);
            EXPECT_EQ(ReadIniString(file, "Kesu", row.key, "<default>"), row.value.substr(0, kMaxIniValueLength));
        }
    }
}

// Decoded and encoded again, a UTF-16 file comes back unit for unit, also
// where its surrogates do not pair up.
TEST(IniEncodingTest, EveryUnitComesBack)
{
    const std::u16string texts[] = {
        u"",
        u"plain [Kesu]\r\n",
        u"ü船🚢\uFFFF",
        u"\xD800",                   // a lead at the end
        u"\xDC00\xD800",             // a trail before a lead: no pair
        u"\xD800\xD800\xDC00",       // a lead, then a pair
        u"a\xDBFF" u"b\xDFFF" u"c",  // each alone between letters
        std::u16string(1, u'\0') + u"=\0",
    };
    for (const auto& units : texts) {
        for (const bool bigEndian : {false, true}) {
            const std::string bytes = Utf16(units, bigEndian);
            const IniText decoded = DecodeIniFile(bytes);
            EXPECT_EQ(decoded.encoding, bigEndian ? IniEncoding::Utf16Be : IniEncoding::Utf16Le);
            EXPECT_TRUE(decoded.whole);
            EXPECT_EQ(EncodeIniFile(decoded.encoding, decoded.text), bytes);
        }
    }
    EXPECT_EQ(DecodeIniFile(Le(u"a🚢")).text, "a🚢");
    EXPECT_EQ(DecodeIniFile(Be(u"\xD800")).text, "\xED\xA0\x80");
    for (const std::string bytes : {"", "plain", "\xFF", "\xFE", "\xEF\xBB", "\xFF\xFF\xFE"})
        EXPECT_EQ(DecodeIniFile(bytes).encoding, IniEncoding::Bytes) << bytes;
}

TEST(IniEncodingTest, Utf8IsCheckedStrictly)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"/home/ü/船/🚢/", true},
        {"\xEF\xBF\xBD\xF4\x8F\xBF\xBF", true},  // U+FFFD, U+10FFFF
        {"\xFF", false},
        {"\x80", false},              // a continuation byte alone
        {"\xC3", false},              // cut short
        {"\xE8\xA0", false},          // cut short
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xF0\x80\x80\xAF", false},  // overlong '/'
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xED\xBF\xBF", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xC3\x28", false},          // a continuation missing
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsUtf8(text), valid) << testing::PrintToString(text);
}

}  // namespace
}  // namespace orvinel
