#pragma once

#include "LocatorScan.h"
#include "util/Error.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// Code that Update leaves as it is; the message says why, in a few words:
// what the code lacks ("no declaration of a _walk_verts array"), or what
// stands in the way.
class NotWalkCodeError : public Error {
public:
    // NoWalkCode: the code holds no walk code to update. Blocked: it does,
    // but the update cannot be made as the code stands. NoLocators: the dump
    // has none, and an update would take every assignment away.
    enum class Kind { NoWalkCode, Blocked, NoLocators };
    explicit NotWalkCodeError(const std::string& reason, Kind kind = Kind::NoWalkCode) : Error(reason), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct WalkCodeUpdate {
    std::string text;                // the updated code
    std::size_t verticesBefore = 0;  // as the code's verts declaration sized them
    std::size_t verticesAfter = 0;   // the dump's locators
    std::size_t changed = 0;         // assignments whose value became another
    std::size_t added = 0;           // assignment lines added
    std::size_t removed = 0;         // assignment lines removed
    std::size_t commentsKept = 0;    // comments of removed lines kept on lines of their own
    // "12 coordinates changed, 6 added, 0 removed", then ", 1 comment kept"
    // when there are any.
    std::string Summary() const;
};

// The walk code in code brought up to date with the locators of a dump,
// changing only what the dump decides and keeping every other byte. The
// code is read in C's terms (WalkCodeReader.h: declarations, the init
// function, generated assignments); for the dump's N locators:
// - the sizes of the types, graph and verts declarations become N, 2N and
//   3N;
// - a generated assignment of a slot below 3N whose value is not the
//   slot's coordinate gets it in place of its value, its tail staying;
// - generated assignments of slots from 3N up go, line and all; a comment
//   on such a line stays on a line of its own (its leading blanks, the
//   comment, its break), and where dropping the line would make one CR LF
//   of a lone CR before it and an LF after it, its break stays;
// - slots below 3N that no generated assignment assigns are added in the
//   writer's form, in order, named after the verts declaration's model:
//   after the last generated assignment that does not end inside a
//   comment, ending in ';' when it does; else after the line of the init
//   function's '{' when the body is still open at its end, or else right
//   after the '{', what followed it starting a line of its own; there they
//   end in ';' when the verts declaration does.
// Every other line, assignment-like or not, stays byte for byte, and lines
// end as the text's own do: CR LF, LF or CR. Raises NotWalkCodeError when
// the code declares no verts array, when assignments are to be added and
// there is no definition of the init function (or what follows its '{'
// would read otherwise on a line of its own), and when a value to be
// replaced is followed by a comment without its end.
WalkCodeUpdate UpdateWalkCode(std::string_view code, const std::vector<Locator>& locators,
                              const ProgressHook& progress = {});

// The words of an update's warnings and refusals, the window's and
// orvinel-walk's alike; each program puts them in its own frame.

// After an update that changed the number of vertices: "the number of
// vertices changed; graph and type entries may now refer to other
// vertices", the numbers named ("changed from 2 to 3") or not. Empty when
// the number stayed.
enum class VertexNumbers { Unnamed, Named };
std::string VertexCountWarning(const WalkCodeUpdate& update, VertexNumbers numbers);
// A refusal, for what holds the code ("The code view", "ship.c"): "ship.c
// holds no walk code to update (no declaration of a _walk_verts array)",
// "ship.c cannot be updated (no definition of Frigate_walk_init to add the
// assignments to)".
std::string RefusalText(std::string_view holder, const NotWalkCodeError& refusal);

}  // namespace orvinel
