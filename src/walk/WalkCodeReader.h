#pragma once

#include "WalkCode.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvinel {

// Reads walk code back as the writer (WalkCode.h) writes it, and as a user
// leaves it after editing: blanks may differ, the model may be renamed, a
// line may end in ';' or a comment.

// A line that assigns a coordinate slot: optional blanks, an identifier
// ending in "_walk_verts", "[", the slot, "]" and a "=" that is no "==",
// with blanks allowed between the parts, then the value. The value runs to
// a ';', "//" or "/*" or to the end of the line, without blanks at either
// end; what follows it is the user's and is kept by an update.
struct VertsAssignment {
    std::string_view model;  // the identifier without "_walk_verts"
    std::size_t slot = 0;
    std::size_t valueBegin = 0;  // offsets of the value in the line
    std::size_t valueEnd = 0;
};
std::optional<VertsAssignment> ReadVertsAssignment(std::string_view line);

// The vertex a code line assigns to (slot / 3); -1 for any other line.
int VertexOfCodeLine(std::string_view line);
// The line of the first assignment to slot 3 * vertex of the code view; -1
// when there is none.
int FirstAssignmentLine(const TextView& code, int vertex);

// A line that declares one of the walk arrays with a size: one or more
// words (the type, and any qualifier) before an identifier ending in
// "_walk_types", "_walk_graph" or "_walk_verts", then "[", the size in
// decimal and "]", blanks allowed between the parts.
struct ArrayDeclaration {
    WalkArray array = WalkArray::Verts;
    std::string_view model;  // the identifier without its array suffix
    std::size_t size = 0;
    std::size_t sizeBegin = 0;  // offsets of the size's digits in the line
    std::size_t sizeEnd = 0;
};
std::optional<ArrayDeclaration> ReadArrayDeclaration(std::string_view line);

}  // namespace orvinel
