/*
 * Tracks which text view last took the keys and moves them among the views. Each view's
 * focusReceived makes it current and, for the vertex and code views, the one the files page goes
 * back to. A page change on the tab widget calls FocusPage, and Cycle steps round the panes that
 * Panes lists for the shown page.
 */
#include "PaneFocus.h"

#include "editor/ScintillaTextView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTabWidget>

namespace orvinel {

namespace {
constexpr int kProtocolPage = 0;
constexpr int kFilesPage = 1;
constexpr int kHelpPage = 2;
}  // namespace

PaneFocus::PaneFocus(Views views, QTabWidget& pages, QWidget& findBar, QObject* parent)
    : QObject(parent), views_(views), pages_(pages), findBar_(findBar)
{
    for (ScintillaTextView* view : {&views_.log, &views_.vertex, &views_.code, &views_.help}) {
        connect(view, &ScintillaTextView::focusReceived, this, [this, view] {
            current_ = view;
            // Only the files page holds two views, so only it needs to remember which one was last
            // worked in.
            if (view == &views_.vertex || view == &views_.code)
                lastOnFilesPage_ = view;
            emit currentViewChanged(*view);
        });
    }
    connect(&pages_, &QTabWidget::currentChanged, this, &PaneFocus::FocusPage);
}

void PaneFocus::FocusPage(int position)
{
    ScintillaTextView* const filesView = lastOnFilesPage_ ? lastOnFilesPage_ : &views_.vertex;
    ScintillaTextView* const pageViews[] = {&views_.log, filesView, &views_.help};
    // Positions outside the three pages, such as -1 when no page is shown, focus nothing.
    if (position >= kProtocolPage && position <= kHelpPage)
        pageViews[position]->Widget()->setFocus(Qt::TabFocusReason);
}

QList<QWidget*> PaneFocus::Panes() const
{
    QList<QWidget*> panes;
    switch (pages_.currentIndex()) {
    case kProtocolPage:
        panes = {views_.log.Widget()};
        break;
    case kFilesPage:
        panes = {views_.vertex.Widget(), views_.code.Widget()};
        break;
    case kHelpPage:
        panes = {views_.help.Widget()};
        break;
    default:
        break;
    }
    // The find bar joins the round only while it is visible.
    if (findBar_.isVisible())
        panes << &findBar_;
    return panes;
}

void PaneFocus::Cycle(int step)
{
    const QList<QWidget*> panes = Panes();
    if (panes.isEmpty())
        return;
    // When no pane holds the focus, the round counts from the first pane, so a step of 1 goes to
    // the second.
    qsizetype at = 0;
    for (qsizetype i = 0; i < panes.size(); ++i)
        if (panes[i] == QApplication::focusWidget() || panes[i]->isAncestorOf(QApplication::focusWidget()))
            at = i;
    // Adding the size keeps the index from going negative on step -1: with two panes and the focus
    // in the first, (0 - 1 + 2) % 2 = 1, the last pane.
    panes[(at + step + panes.size()) % panes.size()]->setFocus(Qt::TabFocusReason);
}

}  // namespace orvinel
