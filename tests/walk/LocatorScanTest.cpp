#include "walk/LocatorScan.h"

#include "util/TextUtils.h"

#include <gtest/gtest.h>

#include <tuple>

namespace orvinel {
namespace {

// What a locator carries, as one comparable value.
using Found = std::tuple<int, int, int, std::string, std::string, std::string>;

std::vector<Found> Scan(const std::vector<std::string>& lines)
{
    MemoryTextView view;
    for (const auto& line : lines)
        view.Add(line);
    std::vector<Found> found;
    for (const Locator& l : ScanLocators(view))
        found.emplace_back(l.vertex, l.headerLine, l.coordinateLine, std::string(l.x), std::string(l.y),
                           std::string(l.z));
    return found;
}

TEST(LocatorScan, NumbersLocatorsAndKeepsTheirLinesAndSpelling)
{
    const std::string H = "LOCATOR ADDED TO HIERARCHY:";
    EXPECT_EQ(Scan({}), std::vector<Found>{});
    EXPECT_EQ(Scan({"x", H + " a", "1", "2", "3", " 1e-3 ,-0, abc ,4", H, "", "", "", "nan"}),
              (std::vector<Found>{{0, 1, 5, "1e-3", "-0", "abc"}, {1, 6, 10, "nan", "", ""}}));
    // A later header takes over; a header where coordinates are due yields none.
    EXPECT_EQ(Scan({H, "", H, "", "", "", "7,8,9", H, "", "", "", H, "", "", "", "1,2"}),
              (std::vector<Found>{{0, 2, 6, "7", "8", "9"}, {1, 11, 15, "1", "2", ""}}));
    // No header: leading blanks, lower case, or no fourth line.
    EXPECT_EQ(Scan({" " + H, "", "", "", "1", "locator added to hierarchy:", "", "", "", "2", H, "", "", ""}),
              std::vector<Found>{});
}

TEST(LocatorScan, CoordinatesAreTheFirstThreeDelimitedFieldsTrimmed)
{
    const std::string_view lines[] = {
        "", ",", ",,", ",,,", "1", "1,2", "1,2,3", "1,2,3,4", " 1 , 2 ", "1,,3", ",2,", "\t, ,\t",
        "  1.5, -2 ,3e1 , 9", "a,b,c,d,e", "x,", ",y", "a b, c d ,e f",
    };
    for (const std::string_view line : lines) {
        const std::array<std::string_view, 3> expected = {TrimBlanksView(DelimitedFieldView(line, ",", 1)),
                                                          TrimBlanksView(DelimitedFieldView(line, ",", 2)),
                                                          TrimBlanksView(DelimitedFieldView(line, ",", 3))};
        EXPECT_EQ(SplitCoordinates(line), expected) << '"' << line << '"';
    }
}

}  // namespace
}  // namespace orvinel
