#pragma once

#include <QList>
#include <QObject>

class QTabWidget;
class QWidget;

namespace orvinel {

class ScintillaTextView;

// Where the keys go among the views: the view last worked in (which Undo,
// Redo and the find bar act on), the view a page gives the keys to when it
// is shown, and F6 and Shift+F6, which go round the views of the shown page
// and the find bar when it is open (Tab types a tab into a view, so it
// cannot).
class PaneFocus : public QObject {
    Q_OBJECT
public:
    // The views of the pages, by position; the files page holds two.
    struct Views {
        ScintillaTextView& log;
        ScintillaTextView& vertex;
        ScintillaTextView& code;
        ScintillaTextView& help;
    };
    PaneFocus(Views views, QTabWidget& pages, QWidget& findBar, QObject* parent);

    // The view that last had the focus; the log view before any had.
    ScintillaTextView& CurrentView() const { return current_ ? *current_ : views_.log; }
    // Gives the keys to the view of the page at position: on the files page
    // to the view last worked in there (the vertex view at first).
    void FocusPage(int position);
    // F6 (step 1) and Shift+F6 (step -1).
    void Cycle(int step);

signals:
    // A view took the focus: it is the current view from now on.
    void currentViewChanged(ScintillaTextView& view);

private:
    QList<QWidget*> Panes() const;

    Views views_;
    QTabWidget& pages_;
    QWidget& findBar_;
    ScintillaTextView* current_ = nullptr;
    ScintillaTextView* lastOnFilesPage_ = nullptr;  // of the vertex and code views
    bool codePending_ = false;                      // rebuilt on another page: the code view is next
};

}  // namespace orvinel
