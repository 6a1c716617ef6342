#pragma once

#include "Workspace.h"

#include "util/Error.h"

#include <string>

namespace orvinel {

// The window's document commands, on the workspace alone: each logs what it
// does in the activity log and works on the views as they stand.

// Load Vertex file: the file chosen in the open dialog into the vertex
// view, its folder recorded as the open dialog's next start folder, its
// name with ".c" proposed for saving.
void LoadVertexFile(Workspace& ws);
// The same with the file already chosen.
void LoadVertexFile(Workspace& ws, const std::string& fileName);
// A file dropped on the window: loaded as if chosen; a folder is refused
// with a message.
void LoadDroppedFile(Workspace& ws, const std::string& fileName);

// Open code file: the code file chosen in the open-code dialog into the code
// view, by the line rules and within the capacity of the views, as one step
// the user can undo (the code it replaces is the step before). Its folder
// is recorded as the code folder, where both code dialogs start next, and
// its name is proposed for saving. A dump of the workspace is refused.
void OpenCodeFile(Workspace& ws);
// The same with the file already chosen.
void OpenCodeFile(Workspace& ws, const std::string& fileName);

// Loads or opens a file of the recent list as its kind says. One that is no
// longer there is taken off the list, and false is returned.
bool OpenRecentFile(Workspace& ws, const RecentFile& file);

// Generate code: the walk code for the vertex view, logged at start and end.
void GenerateCode(Workspace& ws);

// Update code: the code view brought up to date with the vertex view's
// locators, keeping the user's work (see UpdateWalkCode), as one step the
// user can undo; logged at start and end with what changed.
void UpdateCode(Workspace& ws);
// Update code refused because the vertex view holds no locators: a word for
// the status bar rather than an error box, the code left as it is.
class UpdateWithoutLocators : public Error {
public:
    using Error::Error;
};

// Reload and update: the dump loaded into the vertex view loaded again from
// its file, and the code updated from it, as the two commands do it.
void ReloadAndUpdate(Workspace& ws);

// What is known of the code where the code view's history stands now (what
// it was made from, what the scan found), remembered so that Undo and Redo
// find it again ...
void RememberCodePlace(Workspace& ws);
// ... and found again after the code view changed: when Undo or Redo
// brought its text back to a place remembered, the code's origin and the
// findings are those of that place.
void FollowCodeHistory(Workspace& ws);

// The vertex view's text as the user knows it: the name of the dump last
// loaded ("ship.atg"), with ", edited since" once it changed; or "text typed
// by hand".
std::string VertexViewLabel(const Workspace& ws);
// When the vertex view no longer holds what the code was generated or
// updated from, a line that says so and what to do; empty otherwise.
std::string StaleCodeNotice(const Workspace& ws);
// Save code file: the code view into the chosen file, its folder recorded as
// the save dialog's next start folder. A file that is a dump of the
// workspace's, whatever name leads to it, is refused untouched.
void SaveCode(Workspace& ws);

}  // namespace orvinel
