#pragma once

#include "ScintillaTextView.h"

#include <QFont>

#include <cstddef>

namespace orvinel {

// The four text views of the window, each made and presented as the window
// shows it: the log, vertex and code views in an 8 point typewriter font
// without word wrap, the vertex and code views with line numbers, the code
// view coloured as C with tabs four columns wide, the help view in 9 point
// with word wrap.
//
// A load of the vertex view is no undoable step: keeping the replaced dump
// and the loaded one in the undo history would take the memory a large dump
// may have. The code view keeps Generate undoable: hand-written code is what
// a user cannot get back any other way. Each view's undo history keeps
// within a budget, its oldest steps dropped first. Whatever dump the vertex
// view takes, its code fits the code view: the code view takes
// codeCapacityFor(the vertex view's capacity) bytes, by the rule of whoever
// knows the code's form (walk's CodeCapacityFor).
//
// The window lays the views' widgets out; benchmarks time commands on views
// made here, so they measure what the window does.
struct DocumentViews {
    explicit DocumentViews(std::size_t (*codeCapacityFor)(std::size_t dumpBytes));

    ScintillaTextView log;
    ScintillaTextView vertex;
    ScintillaTextView code{ScintillaTextView::UndoPolicy::ProgramChangesUndoable};
    ScintillaTextView help;
};

// Courier New where it exists; fontconfig maps it to Liberation Mono.
QFont TextViewFont(int pointSize);

}  // namespace orvinel
