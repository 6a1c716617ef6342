#include "LocatorScan.h"

#include "util/TextUtils.h"

namespace orvinel {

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
            locators.push_back({static_cast<int>(locators.size()), header, i,
                                TrimBlanksView(DelimitedFieldView(line, ",", 1)),
                                TrimBlanksView(DelimitedFieldView(line, ",", 2)),
                                TrimBlanksView(DelimitedFieldView(line, ",", 3))});
        }
    }
    return locators;
}

}  // namespace orvinel
