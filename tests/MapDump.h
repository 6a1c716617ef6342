#pragma once

#include "walk/LocatorScan.h"

#include <string>
#include <vector>

namespace orvinel::test {

// A vertex dump with one locator per coordinate line: a title line, then for
// each locator its header, three lines of other text and the coordinates.
inline std::string MapDump(const std::vector<std::string>& coordinateLines)
{
    std::string dump = "MODEL DUMP\r\n";
    for (std::size_t k = 0; k < coordinateLines.size(); ++k)
        dump.append(kLocatorHeader)
            .append(" walk_")
            .append(std::to_string(k))
            .append("\r\n  name: walk\r\n  parent: deck\r\n  position:\r\n")
            .append(coordinateLines[k])
            .append("\r\n");
    return dump;
}

// The line index of locator k's header in MapDump.
inline int HeaderLine(int k)
{
    return 1 + 5 * k;
}

}  // namespace orvinel::test
