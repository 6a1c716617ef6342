/*
 * Tests how locators are found in a dump. ScanLocators takes a header "LOCATOR ADDED TO
 * HIERARCHY:" at the start of a line and reads the coordinates four lines below it. It numbers
 * locators from zero and keeps each coordinate's spelling. SplitCoordinates must match the first
 * three comma fields, trimmed. ScanPieceStarts cuts text at header lines, so that pieces scanned
 * apart give the same locators as the whole.
 */
#include "walk/LocatorScan.h"

#include "util/TextUtils.h"

#include <gtest/gtest.h>

#include <tuple>

namespace orvinel {
namespace {

// What a locator carries, as one comparable value.
using Found = std::tuple<int, int, int, std::string, std::string, std::string>;

// Loads the lines into a MemoryTextView and turns each locator into a Found tuple, so a whole scan
// compares with one EXPECT_EQ.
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
    // The header at index 1 puts its coordinates at index 5, with fields trimmed, "abc" kept as
    // spelled and the fourth field dropped. The header at 6 reads "nan" at 10 and leaves y and z
    // empty.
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
    // Covers lines with fewer than three fields, extra fields, blank-only fields and inner blanks,
    // which stay, as in "a b".
    const std::string_view lines[] = {
        "", ",", ",,", ",,,", "1", "1,2", "1,2,3", "1,2,3,4", " 1 , 2 ", "1,,3", ",2,", "\t, ,\t",
        "  1.5, -2 ,3e1 , 9", "a,b,c,d,e", "x,", ",y", "a b, c d ,e f",
    };
    for (const std::string_view line : lines) {
        // The expected fields come from the general helpers, with field numbers counted from 1.
        const std::array<std::string_view, 3> expected = {TrimBlanksView(DelimitedFieldView(line, ",", 1)),
                                                          TrimBlanksView(DelimitedFieldView(line, ",", 2)),
                                                          TrimBlanksView(DelimitedFieldView(line, ",", 3))};
        EXPECT_EQ(SplitCoordinates(line), expected) << '"' << line << '"';
    }
}

// Pieces cut where ScanPieceStarts says, each scanned on its own, give the
// locators of the whole text: the same coordinates, their lines moved by the
// lines before the piece.
TEST(LocatorScan, PiecesStartAtHeaderLinesAndScanAsTheWhole)
{
    const std::string H = "LOCATOR ADDED TO HIERARCHY:";
    // A header inside the first locator's window replaces it, and the final header has no
    // coordinate line.
    std::vector<std::string> lines = {"MODEL", H, "", H + " b", "", "", "", "1,2,3", H, "", "", ""};
    // Lines of zero to two x's vary the byte lengths, so the cut points fall at different offsets.
    for (int k = 0; k < 40; ++k)
        for (const std::string& line :
             std::vector<std::string>{H, std::string(k % 3, 'x'), H, "", "", "", std::to_string(k) + ",0,0"})
            lines.push_back(line);
    lines.push_back(H);
    MemoryTextView whole;
    for (const auto& line : lines)
        whole.Add(line);
    const std::string_view text = whole.View();
    const std::vector<Found> expected = Scan(lines);
    // Sizes 0 and 1 ask for a cut at almost every header, while text.size() and more should leave
    // one piece.
    for (const std::size_t pieceBytes : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{40},
                                         std::size_t{200}, text.size(), text.size() + 1}) {
        const std::vector<std::size_t> starts = ScanPieceStarts(text, pieceBytes);
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts[0], 0u);
        std::vector<Found> found;
        int lineOffset = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            // No piece may be empty.
            ASSERT_LT(starts[i], end) << pieceBytes;
            if (i > 0) {
                EXPECT_TRUE(text.substr(starts[i]).starts_with(H)) << pieceBytes;
                // Each piece before a cut is at least pieceBytes long, or one byte when pieceBytes
                // is zero.
                EXPECT_GE(starts[i] - starts[i - 1], std::max<std::size_t>(pieceBytes, 1)) << pieceBytes;
            }
            MemoryTextView piece;
            // Each piece is loaded as a view of its own, so its lines count from zero. lineOffset
            // adds back the lines of the pieces before it. Vertices are renumbered by their place
            // in found.
            piece.LoadFromBytes(std::string(text.substr(starts[i], end - starts[i])));
            for (const Locator& l : ScanLocators(piece))
                found.emplace_back(static_cast<int>(found.size()), l.headerLine + lineOffset,
                                   l.coordinateLine + lineOffset, std::string(l.x), std::string(l.y), std::string(l.z));
            lineOffset += piece.Count();
        }
        EXPECT_EQ(found, expected) << pieceBytes;
        // With 7-byte pieces there must be more than 40 cuts, which shows the text was really
        // split.
        if (pieceBytes == 7) {
            EXPECT_GT(starts.size(), 40u);
        }
    }
}

}  // namespace
}  // namespace orvinel
