#pragma once

#include "util/Workspace.h"

#include <string>

namespace orvinel {

// One locator's coordinates as the dump spells them, trimmed; views into the
// coordinate line.
struct WalkVertex {
    std::string_view x, y, z;
};

// The header line that announces a locator; its coordinates stand four lines on.
inline constexpr std::string_view kLocatorHeader = "LOCATOR ADDED TO HIERARCHY:";
inline constexpr int kCoordinateLineOffset = 4;

// Rebuilds the walk code in code from the locators in vertices: one pass over
// the lines, one Clear and nine Adds of the code view.
void WriteWalkCode(const TextView& vertices, TextView& code);

// Generate code: the walk code for the vertex view, logged at start and end.
void a4GenerateCodeFileExecute(Workspace& ws);

}  // namespace orvinel
