/*
 * These tests cover reading and writing keys in settings files through ReadIniString and
 * WriteIniString, each test against one file in a fresh temporary folder. Reads are checked case
 * by case: names are compared without case, blanks are trimmed, and one pair of matching quotes is
 * removed. The first matching section and key win, lines may end in CR, LF or CR LF, values are
 * cut to 2047 characters, and a missing file or a folder gives the default. Writes are compared
 * byte for byte with the expected file and then read back. Failed writes must throw Error naming
 * the file and keep the old contents.
 */
#include "settings/IniFile.h"
#include "util/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>


namespace orvinel {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder; the file is named here but not created.
    test::TempDir dir;
    std::string file = dir.File("orvinel.ini");
};

TEST_F(IniFileTest, ReadsByTheUsualRules)
{
    struct Case {
        const char* what;
        std::string content;
        std::string section, key;
        // "<default>" is also the default every read passes, so a case expecting it shows the key
        // was not found.
        std::string value;  // "<default>" when the default comes back
    };
    // In "first section wins", the second [Main] is never searched, so its LogFile is ignored. A
    // header without its closing bracket still opens the section, and a key before any header
    // belongs to none.
    const Case cases[] = {
        {"plain", "[Kesu]\r\nATGDirectory=/ships/\r\n", "Kesu", "ATGDirectory", "/ships/"},
        {"names in any case", "[kEsU]\r\natgdirectory=/ships/\r\n", "KESU", "AtgDirectory", "/ships/"},
        {"blanks around everything", "  [ Kesu ]  \r\n  ATGDirectory  =  /a b/  \r\n", "Kesu", "ATGDirectory", "/a b/"},
        {"double quotes removed", "[Main]\r\nLogFile=\" /log file \"\r\n", "Main", "LogFile", " /log file "},
        {"single quotes removed", "[Main]\r\nLogFile='x'\r\n", "Main", "LogFile", "x"},
        {"unmatched quotes kept", "[Main]\r\nLogFile=\"x'\r\n", "Main", "LogFile", "\"x'"},
        {"one pair only", "[Main]\r\nLogFile=\"\"x\"\"\r\n", "Main", "LogFile", "\"x\""},
        {"lone quote kept", "[Main]\r\nLogFile=\"\r\n", "Main", "LogFile", "\""},
        {"comment lines", "[Main]\r\n;LogFile=/no\r\n  ; LogFile=/no\r\nLogFile=/yes\r\n", "Main", "LogFile", "/yes"},
        {"first key wins", "[Main]\r\nLogFile=/one\r\nLogFile=/two\r\n", "Main", "LogFile", "/one"},
        {"first section wins", "[Main]\r\nOther=1\r\n[Main]\r\nLogFile=/second\r\n", "Main", "LogFile", "<default>"},
        {"key of another section", "[Kesu]\r\nLogFile=/x\r\n[Main]\r\n", "Main", "LogFile", "<default>"},
        {"key before any section", "LogFile=/x\r\n[Main]\r\n", "Main", "LogFile", "<default>"},
        {"missing section", "[Kesu]\r\nA=1\r\n", "Main", "A", "<default>"},
        {"empty value is a value", "[Main]\r\nLogFile=\r\n", "Main", "LogFile", ""},
        {"value with equals sign", "[Main]\r\nLogFile=a=b\r\n", "Main", "LogFile", "a=b"},
        {"lone LF", "[Main]\nA=1\nB=2\n", "Main", "B", "2"},
        {"lone CR", "[Main]\rA=1\rB=2", "Main", "B", "2"},
        {"no final break", "[Main]\r\nB=2", "Main", "B", "2"},
        {"section without closing bracket", "[Main\r\nB=2\r\n", "Main", "B", "2"},
        {"value cut to 2047", "[Main]\r\nA=" + std::string(3000, 'v') + "\r\n", "Main", "A", std::string(2047, 'v')},
    };
    for (const auto& c : cases) {
        test::WriteFile(file, c.content);
        EXPECT_EQ(ReadIniString(file, c.section, c.key, "<default>"), c.value) << c.what;
    }
    // A file that does not exist gives the default.
    EXPECT_EQ(ReadIniString(dir.File("missing.ini"), "Main", "A", "/base/"), "/base/");
    // A folder given as the file also gives the default.
    EXPECT_EQ(ReadIniString(dir.Path(), "Main", "A", "/base/"), "/base/");
}

TEST_F(IniFileTest, WriteChangesOneLineAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::string before;  // "<none>" for no file
        std::string section, key, value;
        std::string after;
    };
    // The text mixes CR LF and LF lines and ends with a section holding a line that has no equals
    // sign, all of which must survive a write unchanged.
    const std::string commented = "; settings\r\n\r\n[Main]\r\n;LogFile=/x\r\nLogFile=/var/log/o.log\r\n\r\n"
                                  "[Kesu]\r\n  atgdirectory = /old/  \r\n; end\r\n\r\n[Other]\nkept as is\n";
    // A changed key keeps its own spelling but loses its padding. A new key goes after the
    // section's last key, before any comment that follows it. A new section is appended at the
    // end. Only the first of two same-named sections is written, even when the second already
    // holds the key.
    const Case cases[] = {
        {"created", "<none>", "Kesu", "ATGDirectory", "/ships/", "[Kesu]\r\nATGDirectory=/ships/\r\n"},
        {"empty file", "", "Kesu", "ATGDirectory", "/ships/", "[Kesu]\r\nATGDirectory=/ships/\r\n"},
        {"existing key keeps its place and spelling", commented, "KESU", "ATGDirectory", "/new/",
         "; settings\r\n\r\n[Main]\r\n;LogFile=/x\r\nLogFile=/var/log/o.log\r\n\r\n"
         "[Kesu]\r\natgdirectory=/new/\r\n; end\r\n\r\n[Other]\nkept as is\n"},
        {"new key after the last key of its section", commented, "Kesu", "CodeDirectory", "/code/",
         "; settings\r\n\r\n[Main]\r\n;LogFile=/x\r\nLogFile=/var/log/o.log\r\n\r\n"
         "[Kesu]\r\n  atgdirectory = /old/  \r\nCodeDirectory=/code/\r\n; end\r\n\r\n[Other]\nkept as is\n"},
        {"new section at the end", commented, "Extra", "Key", "v", commented + "[Extra]\r\nKey=v\r\n"},
        {"empty section gets the key after its header", "[Main]\r\n\r\n[Kesu]\r\n", "Main", "LogFile", "/l",
         "[Main]\r\nLogFile=/l\r\n\r\n[Kesu]\r\n"},
        {"section at the end without a final break", "[Main]\r\nA=1", "Main", "B", "2", "[Main]\r\nA=1\r\nB=2\r\n"},
        {"new section after a last line without break", "; note", "Kesu", "A", "1", "; note\r\n[Kesu]\r\nA=1\r\n"},
        {"first of two sections", "[Kesu]\r\nA=1\r\n[Kesu]\r\nB=2\r\n", "Kesu", "B", "3",
         "[Kesu]\r\nA=1\r\nB=3\r\n[Kesu]\r\nB=2\r\n"},
        {"lone CR lines kept", "[Kesu]\rA=1\r[Main]\rB=2\r", "Kesu", "A", "9", "[Kesu]\rA=9\r[Main]\rB=2\r"},
    };
    for (const auto& c : cases) {
        std::remove(file.c_str());
        if (c.before != "<none>")
            test::WriteFile(file, c.before);
        WriteIniString(file, c.section, c.key, c.value);
        EXPECT_EQ(test::ReadFile(file), c.after) << c.what;
        // Reading back returns exactly the value written.
        EXPECT_EQ(ReadIniString(file, c.section, c.key, "<default>"), c.value) << c.what;
    }
}

TEST_F(IniFileTest, FailedWriteRaisesAndKeepsTheOldFile)
{
    // The first two entries give a folder and a file in a missing folder. The last two carry
    // values with line breaks, which would add lines of their own to the file.
    const std::pair<std::string, std::string> unwritable[] = {
        {dir.Path(), "1"},
        {dir.File("no/such/folder.ini"), "1"},
        {file, "/a\n[Main]\nLogFile=/planted"},  // a line break would plant keys
        {file, "/a\r"},
    };
    for (const auto& [name, value] : unwritable) {
        try {
            WriteIniString(name, "Kesu", "A", value);
            ADD_FAILURE() << "wrote " << name << " = " << value;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "Unable to write to " + name);
        }
    }

    // None of the refused writes created the file, not even those refused only for their value.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    // A write that fails part way leaves the old settings whole.
    const std::string old = "[Kesu]\r\nATGDirectory=/old/\r\n; " + std::string(5000, 'c') + "\r\n";
    test::WriteFile(file, old);
    {
        // The limit holds only inside this block.
        test::FileSizeLimit limit(4096);
        EXPECT_THROW(WriteIniString(file, "Kesu", "ATGDirectory", "/new/"), Error);
    }
    // The failed write left the old file byte for byte.
    EXPECT_EQ(test::ReadFile(file), old);
}

}  // namespace
}  // namespace orvinel
