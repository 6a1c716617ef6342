#include "LocatorScan.h"

#include "util/TextUtils.h"

#include <algorithm>
#include <string>

namespace orvinel {

namespace {
// Lines scanned between two tellings of progress: a few milliseconds' work.
constexpr int kProgressLines = 1 << 16;
}  // namespace

std::array<std::string_view, 3> SplitCoordinates(std::string_view coordinateLine)
{
    // The fields DelimitedFieldView gives as 1, 2 and 3, found in one pass:
    // a field runs from the comma before it to the next comma or the end,
    // and the fields past the last comma are empty.
    std::array<std::string_view, 3> fields;
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t comma = std::min(coordinateLine.find(',', start), coordinateLine.size());
        field = TrimBlanksView(coordinateLine.substr(start, comma - start));
        if (comma == coordinateLine.size())
            break;
        start = comma + 1;
    }
    return fields;
}

std::vector<Locator> ScanLocators(const TextView& vertices, const ProgressHook& progress)
{
    const int lines = vertices.Count();
    std::vector<Locator> locators;
    // A locator takes its header, the coordinate line and the lines between,
    // with no other header among them: at most one per five lines.
    locators.reserve(static_cast<std::size_t>(lines / (kCoordinateLineOffset + 1) + 1));
    int header = -1;
    for (int i = 0; i < lines; ++i) {
        if (i % kProgressLines == 0)
            TellProgress(progress, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(lines));
        const std::string_view line = vertices.LineView(i);
        if (line.starts_with(kLocatorHeader))
            header = i;
        if (header >= 0 && i == header + kCoordinateLineOffset) {
            const auto [x, y, z] = SplitCoordinates(line);
            locators.push_back({static_cast<int>(locators.size()), header, i, x, y, z});
        }
    }
    return locators;
}

std::vector<std::size_t> ScanPieceStarts(std::string_view text, std::size_t pieceBytes)
{
    // A header line is one that begins at a line break.
    const std::string headerLine = std::string(kLineBreak).append(kLocatorHeader);
    const std::size_t step = std::max<std::size_t>(pieceBytes, 1);
    std::vector<std::size_t> starts{0};
    for (std::size_t at = step; at < text.size();) {
        const std::size_t found = text.find(headerLine, at - 1);
        if (found == std::string_view::npos)
            break;
        starts.push_back(found + kLineBreak.size());
        at = starts.back() + step;
    }
    return starts;
}

}  // namespace orvinel
