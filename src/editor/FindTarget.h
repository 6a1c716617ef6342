#pragma once

#include "util/TextSearch.h"

#include <QObject>

#include <cstddef>
#include <utility>
#include <vector>

namespace orvinel {

// What a find bar works on: a text it searches and changes (SearchTarget),
// shown in a view that marks the matches on screen and reports its changes
// by the two signals below. A view of the window is one (ScintillaTextView);
// the find bar's tests make one in memory.
class FindTarget : public QObject, public SearchTarget {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whole lines, breaks included: those on screen with about `screens`
    // screens' worth of lines before and after them.
    virtual std::pair<std::size_t, std::size_t> ShownRange(int screens) const = 0;
    // Shows exactly these ranges as matches; they are sorted and do not overlap.
    virtual void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches) = 0;

signals:
    // The text changed (an edit, an undo, a load): offsets from before mean
    // nothing now. Once per change, when it is complete.
    void changed();
    // What is shown changed: scrolled, resized, zoomed, or the selection
    // moved. The text is the same.
    void shownChanged();
};

}  // namespace orvinel
