#include "LocatorScan.h"

#include "util/TextUtils.h"

namespace orvinel {

std::array<std::string_view, 3> SplitCoordinates(std::string_view coordinateLine)
{
    return {TrimBlanksView(DelimitedFieldView(coordinateLine, ",", 1)),
            TrimBlanksView(DelimitedFieldView(coordinateLine, ",", 2)),
            TrimBlanksView(DelimitedFieldView(coordinateLine, ",", 3))};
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
