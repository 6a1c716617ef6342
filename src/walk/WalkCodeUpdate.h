#pragma once

#include "LocatorScan.h"
#include "util/Error.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// Code that cannot be updated; the message says what it lacks ("no
// declaration of a _walk_verts array").
class NotWalkCodeError : public Error {
public:
    using Error::Error;
};

struct WalkCodeUpdate {
    std::string text;                // the updated code
    std::size_t verticesBefore = 0;  // as the code's verts declaration sized them
    std::size_t verticesAfter = 0;   // the dump's locators
    std::size_t changed = 0;         // assignments whose value became another
    std::size_t added = 0;           // assignment lines added
    std::size_t removed = 0;         // assignment lines removed
    // "12 coordinates changed, 6 added, 0 removed"
    std::string Summary() const;
};

// The walk code in code brought up to date with the locators of a dump,
// changing only what the dump decides and keeping every other byte:
// - the sizes of the types, graph and verts declarations become N, 2N and
//   3N for the dump's N locators, whatever the model is named;
// - the value of every assignment of a slot below 3N becomes the dump's
//   coordinate (on each line that assigns it), what follows the value
//   (a ';', a comment) staying;
// - assignments of slots from 3N up are removed, line and all;
// - slots below 3N that nothing assigns are added in the writer's form,
//   in order, after the last assignment (or at the start of the init
//   function when there is none), named after the model of the verts
//   declaration and ending in ';' when that last assignment does.
// Lines end as the text's own do: CR LF, LF or CR. Raises NotWalkCodeError
// when code declares no verts array, or when assignments are to be added
// and there is neither an assignment nor an init function to put them in.
WalkCodeUpdate UpdateWalkCode(std::string_view code, const std::vector<Locator>& locators);

// The words of an update's warnings and refusals, the window's and
// orvinel-walk's alike; each program puts them in its own frame.

// After an update that changed the number of vertices: "the number of
// vertices changed; graph and type entries may now refer to other
// vertices", the numbers named ("changed from 2 to 3") or not. Empty when
// the number stayed.
enum class VertexNumbers { Unnamed, Named };
std::string VertexCountWarning(const WalkCodeUpdate& update, VertexNumbers numbers);
// A refusal, for what holds the code ("The code view", "ship.c"): "ship.c
// holds no walk code to update (no declaration of a _walk_verts array)".
std::string RefusalText(std::string_view holder, const NotWalkCodeError& refusal);

}  // namespace orvinel
