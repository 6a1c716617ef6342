#include "ScintillaEditor.h"

#include "ScintillaTextView.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace orvinel {

void ScintillaEditor::undo()
{
    view_.Undo();
}

void ScintillaEditor::redo()
{
    view_.Redo();
}

template <class Fn>
bool ScintillaEditor::HandleUserEvent(Fn&& handle)
{
    ++depth_;
    const bool result = handle();
    if (--depth_ == 0)
        view_.OnUserEventDone();
    return result;
}

bool ScintillaEditor::event(QEvent* e)
{
    return HandleUserEvent([&] { return QsciScintilla::event(e); });
}

bool ScintillaEditor::viewportEvent(QEvent* e)
{
    return HandleUserEvent([&] { return QsciScintilla::viewportEvent(e); });
}

void ScintillaEditor::focusInEvent(QFocusEvent* e)
{
    QsciScintilla::focusInEvent(e);
    emit view_.focusReceived();
}

// Files dropped on a view are documents to open, not text to insert: the
// window takes them. Dropped text stays an insert.
void ScintillaEditor::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->ignore();
    else
        QsciScintilla::dragEnterEvent(e);
}

void ScintillaEditor::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->ignore();
    else
        QsciScintilla::dragMoveEvent(e);
}

void ScintillaEditor::dropEvent(QDropEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->ignore();
    else
        QsciScintilla::dropEvent(e);
}

// The editor's own key bindings of Undo and Redo would reach its own
// history, which the view leaves empty.
void ScintillaEditor::keyPressEvent(QKeyEvent* e)
{
    const int key = e->keyCombination().toCombined();
    const auto bound = [&](QsciCommand::Command command) {
        const QsciCommand* c = standardCommands()->find(command);
        return c != nullptr && key != 0 && (c->key() == key || c->alternateKey() == key);
    };
    if (bound(QsciCommand::Undo))
        view_.Undo();
    else if (bound(QsciCommand::Redo))
        view_.Redo();
    else
        return QsciScintilla::keyPressEvent(e);
    e->accept();
}

// The standard menu enables its Undo and Redo by the editor's history.
void ScintillaEditor::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr)
        return;
    const QList<QAction*> actions = menu->actions();
    if (actions.size() >= 2) {
        actions[0]->setEnabled(view_.CanUndo());
        actions[1]->setEnabled(view_.CanRedo());
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

}  // namespace orvinel
