#include "LocatorScan.h"

#include "util/TextUtils.h"

#include <algorithm>

namespace orvinel {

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

std::vector<Locator> ScanLocators(const TextView& vertices)
{
    const int lines = vertices.Count();
    std::vector<Locator> locators;
    // A locator takes its header, the coordinate line and the lines between,
    // with no other header among them: at most one per five lines.
    locators.reserve(static_cast<std::size_t>(lines / (kCoordinateLineOffset + 1) + 1));
    int header = -1;
    for (int i = 0; i < lines; ++i) {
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

}  // namespace orvinel
