#pragma once

#include "BenchDump.h"
#include "editor/ScintillaTextView.h"
#include "util/Workspace.h"
#include "walk/WalkCode.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <string>

namespace orvinel::bench {

// The text views' font as the window picks it.
inline QFont ViewFont()
{
    QFont font("Courier New", 8);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The vertex view as the window makes it: the program's loads are undoable
// steps; line numbers.
inline void PresentAsVertexView(ScintillaTextView& view)
{
    view.Present({.font = ViewFont(), .lineNumbers = true});
}

// The log, vertex and code views of the window, with the window's undo
// policies, presentation and capacities. The widgets are not shown: the
// commands timed here only change the editors' documents, and painting
// happens afterwards in the event loop (see LongLineBench for painting).
struct WindowViews {
    WindowViews()
    {
        log.Present({.font = ViewFont()});
        PresentAsVertexView(vertex);
        code.Present({.font = ViewFont(), .lineNumbers = true, .cCode = true});
        code.SetCapacity(CodeCapacityFor(vertex.Capacity()));
    }

    ScintillaTextView log;
    ScintillaTextView vertex;
    ScintillaTextView code{ScintillaTextView::UndoPolicy::ProgramChangesUndoable};
    MemoryTextView doku;
    NoChooser openDialog, saveDialog;
    NoReport report;
    Workspace ws{log, vertex, code, doku, openDialog, saveDialog, report,
                 [] { return std::string("15.12.2026 10:20:30"); }};
};

}  // namespace orvinel::bench
