#pragma once

#include "util/Workspace.h"

namespace orvinel {

// Load Vertex file: the chosen file into the vertex view, its folder recorded
// as the open dialog's next start folder, its name with ".c" proposed for
// saving.
void a4LoadVertexFileExecute(Workspace& ws);
// The same with the file already chosen (dropped on the window).
void LoadVertexFile(Workspace& ws, const std::string& fileName);

// Save code file: the code view into the chosen file, its folder recorded as
// the save dialog's next start folder.
void a4SafeCodeFileExecute(Workspace& ws);

}  // namespace orvinel
