/*
 * Table-driven checks of four text helpers: cutting a numbered field at any of a set of delimiter
 * characters, trimming low control codes and spaces from both ends, shortening runs of repeated
 * set characters, and normalizing a path's slashes and trailing delimiter. Each test loops over
 * its rows and streams the input on failure, so a failing row names itself.
 */
#include "util/TextUtils.h"

#include <gtest/gtest.h>

namespace orvinel {
namespace {

// One row for GetDelimitedField: fields are numbered from 1, and each character of delimiters on
// its own separates fields.
struct FieldCase {
    std::string text;
    std::string delimiters;
    int n;
    std::string field;
};

TEST(GetDelimitedField, CutsAtEveryDelimiterAndCountsEmptyFields)
{
    // Adjacent delimiters make an empty field, and a number of zero or less or past the last field
    // gives an empty string: "a,b,,c" has four fields, so field 5 is empty.
    const FieldCase cases[] = {
        {"a,b,,c", ",", 1, "a"},
        {"a,b,,c", ",", 2, "b"},
        {"a,b,,c", ",", 3, ""},
        {"a,b,,c", ",", 4, "c"},
        {"a,b,,c", ",", 5, ""},
        {"abc", ",", 1, "abc"},
        {"abc", ",", 2, ""},
        {"a,", ",", 2, ""},
        {",a", ",", 1, ""},
        {",a", ",", 2, "a"},
        {"", ",", 1, ""},
        {"", ",", 3, ""},
        {"a,b", ",", 0, ""},
        {"a,b", ",", -1, ""},
        {"x;y,z w", ";, ", 1, "x"},
        {"x;y,z w", ";, ", 2, "y"},
        {"x;y,z w", ";, ", 3, "z"},
        {"x;y,z w", ";, ", 4, "w"},
        {" 1.5 , 2 ", ",", 1, " 1.5 "},  // nothing is trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.delimiters, c.n), c.field)
            << '"' << c.text << "\" delimiters \"" << c.delimiters << "\" field " << c.n;
}

TEST(TrimBlanks, RemovesCodesUpTo32AtBothEndsOnly)
{
    // Tab, CR and LF fall within codes up to 32 and go; 127 lies past 32 and stays.
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"\t \r\n", ""},
        {"", ""},
        {std::string("\x01x\x1f", 3), "x"},
        {"\x7f", "\x7f"},
        // Bytes of 128 and more are characters of the code page, not blanks.
        {"\xa0value\xe9", "\xa0value\xe9"},
        {" \xff ", "\xff"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(TrimBlanks(text), trimmed) << '"' << text << '"';
}

TEST(CollapseRepeatedChars, ShortensRunsOfSetCharactersOnly)
{
    const std::string slashes = "\\/";
    // Only a run of one repeated set character shrinks, so alternating "\\/\\/" is left as it is.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"a//b\\\\c", slashes, "a/b\\c"},
        {"aabb", slashes, "aabb"},
        {"\\/\\/", slashes, "\\/\\/"},  // neighbours that differ stay
        {"/", slashes, "/"},
        {"", slashes, ""},
        {"xx", "x", "x"},
        {"a---b", "-", "a-b"},
    };
    for (const auto& [text, set, collapsed] : cases)
        EXPECT_EQ(CollapseRepeatedChars(text, set), collapsed) << '"' << text << '"';
}

TEST(NormalizePath, AppendsDelimiterAndCollapsesSlashes)
{
    // The delimiter's first character is appended when the path doesn't already end in it; an
    // empty path stays empty, and an empty delimiter appends nothing. A leading "//" survives
    // collapsing, but a leading pair of backslashes becomes one.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"C:\\ships\\", "\\", "C:\\ships\\"},
        {"C:\\ships\\\\gunboat", "\\", "C:\\ships\\gunboat\\"},
        {"//server//share\\\\dir", "\\", "//server/share\\dir\\"},
        {"\\\\server\\share", "\\", "\\server\\share\\"},  // only a leading "//" survives
        {"", "\\", ""},
        {"", "", ""},
        {"/home//me", "/", "/home/me/"},
        {"/home/me/", "/", "/home/me/"},
        {"dir", "", "dir"},
        {"dir", "/x", "dir/"},  // the first character of the delimiter
    };
    for (const auto& [path, delimiter, normal] : cases)
        EXPECT_EQ(NormalizePath(path, delimiter), normal) << '"' << path << "\" with \"" << delimiter << '"';
}

}  // namespace
}  // namespace orvinel
