#pragma once

#include "LocatorCheck.h"
#include "WalkCodeUpdate.h"
#include "util/TextView.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// What Generate code and Update code make of a dump: the one road from a
// vertex view to walk code, taken by the window, orvinel-walk, the tests and
// the fuzz targets alike.
struct WalkCodeBuild {
    // What the scan found; findings.locators is how many locators.
    LocatorFindings findings;
    // Generate: the code, as the pieces that rebuild the code view one Add
    // each (TextView::ReplaceLines; TextView::TextOfLines for its bytes).
    std::vector<std::string> pieces;
    // Update: the updated code and what changed.
    std::optional<WalkCodeUpdate> update;
};

// Scans the locators of vertices, checks them, and writes their walk code;
// given code, updates that code with them instead (UpdateWalkCode), raising
// NotWalkCodeError when it is refused, as it is for a dump without locators. Nothing kept in the result points
// into vertices: its text may go as soon as this returns. Progress is told
// as a whole of kWholeWork; stopped, nothing has changed.
WalkCodeBuild BuildWalkCode(const TextView& vertices, std::optional<std::string_view> code = std::nullopt,
                            const ProgressHook& progress = {});

}  // namespace orvinel
