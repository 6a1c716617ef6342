/*
 * Tests the checks on locator coordinates. ParseCoordinate must accept exactly the texts
 * std::from_chars reads in full as a finite double, bit for bit. CheckLocators, FindingsText and
 * FindingsSummary must count locators and name suspect lines. SuspectReason must explain why a
 * line fails. Each dump comes from test::MapDump and is loaded into a MemoryTextView. ScanLocators
 * reads it before CheckLocators runs.
 */
#include "walk/LocatorCheck.h"

#include "MapDump.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace orvinel {
namespace {

TEST(ParseCoordinate, ReadsCLocaleNumbersOnly)
{
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    // Underflow such as 1e-400 reads as zero, but overflow such as 1e400 fails. Comma decimals,
    // hex, suffixes and inner blanks fail because the whole text must be read.
    const Case cases[] = {
        {"12.5", 12.5}, {"-3", -3.0}, {"1e-3", 1e-3}, {"1E+3", 1000.0}, {".5", 0.5}, {"1e-400", 0.0},
        {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
        {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"1,5", std::nullopt}, {"1.5e", std::nullopt},
        {"0x10", std::nullopt}, {"abc", std::nullopt}, {"1.5f", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCoordinate(c.text), c.value) << c.text;
    // A value that underflows keeps the sign of its text, so -1e-400 gives negative zero.
    EXPECT_TRUE(std::signbit(*ParseCoordinate("-1e-400")));
}

// Plain decimals, the spelling of nearly every coordinate, are read by a
// short way of their own; each gives the very double from_chars gives, down
// to the sign of a zero, and any the short way cannot read exactly goes the
// long way.
TEST(ParseCoordinate, PlainDecimalsGiveFromCharsBitForBit)
{
    // The reference reads with std::from_chars, which ignores the locale. It counts empty text, or
    // text not read to its end, as no number.
    const auto fromChars = [](std::string_view text) -> std::optional<double> {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            return std::nullopt;
        return value;
    };
    const auto expectSame = [&](const std::string& text) {
        const auto parsed = ParseCoordinate(text);
        const auto expected = fromChars(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        if (parsed) {
            // Comparing bit patterns rather than values tells -0.0 from 0.0, which compare equal
            // as doubles.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*parsed), std::bit_cast<std::uint64_t>(*expected)) << text;
        }
    };
    // Fixed texts near the edges of the short way: integers around the limit of exact doubles,
    // lone signs and points, doubled points and signs, runs of digits longer than a 64-bit integer
    // holds, long zero runs and leading zeros.
    for (const char* text : {"9007199254740992", "9007199254740993", "-9007199254740993", "0.1", "-0.0", "-0", "5.",
                             "-.5", ".", "-", "1..2", "1.2.3", "--1", "-+1", "1234567890123456789", "12345678901234567890",
                             "0.0000000000000000000001", "0.00000000000000000000001", "0.30000000000000004",
                             "179769313486231570000000000", "000000000000000000012.5", "1.7976931348623157"})
        expectSame(text);
    // A fixed seed makes the 200,000 random texts the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(20261215);
    for (int i = 0; i < 200'000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 22);
        // For 3 digits, point 0 gives ".123", 3 gives "123." and 4 gives "123" with no point.
        const int point = static_cast<int>(random() % (digits + 2));  // past the end: none
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == digits)
            text += '.';
        expectSame(text);
    }
}

// Builds a dump from the given coordinate lines, scans and checks it, and returns the findings in
// the words the user reads.
std::string FindingsOf(const std::vector<std::string>& coordinateLines)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(test::MapDump(coordinateLines));
    return FindingsText(CheckLocators(ScanLocators(vertices)));
}

TEST(CheckLocators, CountsAndNamesTheLinesOfSuspectCoordinates)
{
    // Coordinate lines of MapDump stand on lines 6, 11, 16, ... as a user counts.
    EXPECT_EQ(FindingsOf({}), "No locators found: a header must read \"LOCATOR ADDED TO HIERARCHY:\" at the start of "
                              "its line");
    EXPECT_EQ(FindingsOf({"1,2,3"}), "1 locator found");
    EXPECT_EQ(FindingsOf({"1,2,3", "4, 5 , 6e1"}), "2 locators found");
    // "abc" fails as a number and "4,5" lacks its z, so both count as suspect.
    EXPECT_EQ(FindingsOf({"1,2,3", "abc, 2, 3", "4,5"}),
              "3 locators found; 2 with coordinates missing or not numbers, on lines 11, 16");
    // An empty coordinate line counts as missing coordinates.
    EXPECT_EQ(FindingsOf({"", "1,2,3"}), "2 locators found; 1 with coordinates missing or not numbers, on line 6");
    EXPECT_EQ(FindingsOf({"x", "x", "1,2,3", "x", "x"}),
              "5 locators found; 4 with coordinates missing or not numbers, on lines 6, 11, 21, ...");

    MemoryTextView vertices;
    vertices.LoadFromBytes(test::MapDump({"1,2,3", "nan,0,0"}));
    const LocatorFindings findings = CheckLocators(ScanLocators(vertices));
    EXPECT_EQ(FindingsSummary(findings), "2 locators, 1 suspect");
    EXPECT_EQ(FindingsSummary(LocatorFindings{}), "No locators");
    ASSERT_EQ(findings.suspects.size(), 1u);
    EXPECT_EQ(findings.suspects[0].vertex, 1);
    // The stored coordinate line is four lines below its locator's header.
    EXPECT_EQ(findings.suspects[0].coordinateLine, test::HeaderLine(1) + 4);
}

// F8 tells why a locator is suspect: the first field that fails, and the
// line as the user sees it, cut short when long.
TEST(SuspectReason, NamesTheFirstFieldThatFailsAndShowsTheLine)
{
    // The failing line is 107 characters long. In the reason it is cut to its first 60 characters,
    // followed by "...".
    const std::string longLine = "1, 2, " + std::string(100, '7') + "x";
    // A good line gives an empty reason, and blanks around fields are allowed. An empty line fails
    // on x first and is shown empty after the colon.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1, 2, 3", ""},
        {"  -0.5, 1e3 , 2  ", ""},
        {"1,,2", "y is missing: 1,,2"},
        {"-0.5", "y is missing: -0.5"},
        {"", "x is missing: "},
        {"1.2.3, 4, 5", "x is not a number: 1.2.3, 4, 5"},
        {"1, 2, nan", "z is not a number: 1, 2, nan"},
        {longLine, "z is not a number: " + longLine.substr(0, 60) + "..."},
    };
    for (const auto& [line, reason] : cases)
        EXPECT_EQ(SuspectReason(line), reason) << line;
}

}  // namespace
}  // namespace orvinel
