#pragma once

#include "LocatorScan.h"
#include "util/Progress.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// The form of the walk code, shared by its writer (here) and its reader
// (WalkCodeReader.h): every identifier is the model name followed by one of
// these, and each coordinate is assigned on a line of its own,
//   "\t" model "_walk_verts[" slot "] = " value
// with vertex k owning the slots 3k, 3k+1 and 3k+2 (x, y and z).
inline constexpr std::string_view kGeneratedModelName = "Gunboatx";
inline constexpr std::string_view kWalkCount = "_walk_count";
inline constexpr std::string_view kWalkTypes = "_walk_types";
inline constexpr std::string_view kWalkGraph = "_walk_graph";
inline constexpr std::string_view kWalkVerts = "_walk_verts";
inline constexpr std::string_view kWalkInit = "_walk_init";
inline constexpr std::string_view kAssignmentIndent = "\t";
inline constexpr std::string_view kAssignmentEquals = " = ";
inline constexpr int kSlotsPerVertex = 3;

// The arrays the code declares, each sized for the number of vertices.
enum class WalkArray { Types, Graph, Verts };
inline constexpr WalkArray kWalkArrays[] = {WalkArray::Types, WalkArray::Graph, WalkArray::Verts};
// What the model name is followed by in the array's name: "_walk_types", ...
std::string_view WalkArraySuffix(WalkArray array);
// The array's size for that many vertices: one type, two graph entries and
// three coordinates each.
std::size_t WalkArraySize(WalkArray array, std::size_t vertices);

// The walk code for these locators, as the pieces that rebuild the code view
// one Add each: four declarations, an empty line, the function head, "{",
// every coordinate assignment as one block, and "}". Progress is told in
// locators written.
std::vector<std::string> WalkCodePieces(const std::vector<Locator>& locators, const ProgressHook& progress = {});

// The coordinate a slot takes: x, y or z of vertex slot / 3 (which must be
// one of locators).
std::string_view CoordinateOfSlot(const std::vector<Locator>& locators, std::size_t slot);

// One assignment line as the writer spells it, without its line break.
std::string AssignmentLine(std::string_view model, std::size_t slot, std::string_view value);

// The size of the largest code that a dump of at most dumpBytes gives: about
// three bytes of code per byte of dump.
std::size_t CodeCapacityFor(std::size_t dumpBytes);

}  // namespace orvinel
