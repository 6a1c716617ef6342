#pragma once

#include "LocatorScan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// A coordinate as a number in the C locale ("12.5", "-3", "1e-3"), whatever
// the system's locale. Anything else, and values that are not finite (nan,
// inf, 1e400), give nothing.
std::optional<double> ParseCoordinate(std::string_view text);

// What a scan found that the user should hear of: how many locators, and
// those whose coordinates are missing or are not numbers. The code is
// written all the same; this only tells.
struct LocatorFindings {
    std::size_t locators = 0;
    struct Suspect {
        int vertex = 0;
        int coordinateLine = 0;  // 0-based line index in the vertex view
    };
    std::vector<Suspect> suspects;  // in vertex order
};
// Progress is told in locators checked.
LocatorFindings CheckLocators(const std::vector<Locator>& locators, const ProgressHook& progress = {});

// Why a coordinate line makes its locator suspect, for a status bar: the
// first of x, y and z that is missing or not a number, and the line, cut
// short when long: "y is missing: 1,,2", "x is not a number: 1.2.3, 4, 5".
// Empty for a line of three numbers.
std::string SuspectReason(std::string_view coordinateLine);

// "315 locators found", with a warning when there are none or some are
// suspect, naming the first few of their lines as the user counts them
// (from 1): "315 locators found; 2 with coordinates missing or not numbers,
// on lines 1204, 2210".
std::string FindingsText(const LocatorFindings& findings);
// The same in a few words, for a status bar: "315 locators", "No locators",
// "315 locators, 2 suspect".
std::string FindingsSummary(const LocatorFindings& findings);

}  // namespace orvinel
