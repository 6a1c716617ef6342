#pragma once

#include "BenchDump.h"
#include "app/Workspace.h"
#include "editor/DocumentViews.h"
#include "walk/WalkCode.h"

#include <string>

namespace orvinel::bench {

// The window's text views, made by the window's own factory, and a workspace
// over them with dialogs that are always cancelled. The widgets are not
// shown: the commands timed here only change the editors' documents, and
// painting happens afterwards in the event loop (see LongLineBench for
// painting).
struct WindowViews {
    DocumentViews views{&CodeCapacityFor};
    ScintillaTextView& log = views.log;
    ScintillaTextView& vertex = views.vertex;
    ScintillaTextView& code = views.code;
    NoChooser openDialog, saveDialog, openCodeDialog;
    NoReport report;
    Workspace ws{log, vertex, code, views.help, openDialog, saveDialog, openCodeDialog, report, [] {
                     return std::string("15.12.2026 10:20:30");
                 }};
};

}  // namespace orvinel::bench
