#pragma once

#include "LocatorScan.h"
#include "util/Workspace.h"

#include <string>
#include <vector>

namespace orvinel {

// The walk code for these locators, as the pieces that rebuild the code view
// one Add each: four declarations, an empty line, the function head, "{",
// every coordinate assignment as one block, and "}".
std::vector<std::string> WalkCodePieces(const std::vector<Locator>& locators);

// The size of the largest code that a dump of at most dumpBytes gives: about
// three bytes of code per byte of dump.
std::size_t CodeCapacityFor(std::size_t dumpBytes);

// Rebuilds the walk code in code from the locators in vertices: one pass over
// the lines, and the code view replaced as one Clear and nine Adds.
void WriteWalkCode(const TextView& vertices, TextView& code);

// Generate code: the walk code for the vertex view, logged at start and end.
void a4GenerateCodeFileExecute(Workspace& ws);

}  // namespace orvinel
