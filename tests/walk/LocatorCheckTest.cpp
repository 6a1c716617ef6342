#include "walk/LocatorCheck.h"

#include "map/MapDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace orvinel {
namespace {

TEST(ParseCoordinate, ReadsCLocaleNumbersOnly)
{
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12.5", 12.5}, {"-3", -3.0}, {"1e-3", 1e-3}, {"1E+3", 1000.0}, {".5", 0.5}, {"1e-400", 0.0},
        {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
        {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"1,5", std::nullopt}, {"1.5e", std::nullopt},
        {"0x10", std::nullopt}, {"abc", std::nullopt}, {"1.5f", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCoordinate(c.text), c.value) << c.text;
    EXPECT_TRUE(std::signbit(*ParseCoordinate("-1e-400")));
}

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
    EXPECT_EQ(FindingsOf({"1,2,3", "abc, 2, 3", "4,5"}),
              "3 locators found; 2 with coordinates missing or not numbers, on lines 11, 16");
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
    EXPECT_EQ(findings.suspects[0].coordinateLine, test::HeaderLine(1) + 4);
}

}  // namespace
}  // namespace orvinel
