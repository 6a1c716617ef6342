#include "ScintillaTextView.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace orvinel {

ScintillaTextView::ScintillaTextView(QWidget* parent)
    : QsciScintilla(parent)
{
    // The views never colour their text: a document without style bytes
    // halves the memory a large dump takes.
    void* document = reinterpret_cast<void*>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    setUtf8(false);
    SendScintilla(SCI_SETCODEPAGE, 0L);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1L);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<long>(SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int, int, int, int, int, int) {
                OnModified(position, type);
            });
}

void ScintillaTextView::ReleaseKeys(const QList<QKeySequence>& keys)
{
    QsciCommandSet* commands = standardCommands();
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty())
            continue;
        const int key = sequence[0].toCombined();
        for (QsciCommand* command : commands->commands()) {
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

std::string_view ScintillaTextView::StoredText() const
{
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    if (length == 0)
        return {};
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {bytes, length};
}

template <class Fn>
void ScintillaTextView::ChangeProgrammatically(Fn&& change)
{
    const bool wasProgrammatic = programmatic_;
    programmatic_ = true;
    // The program's own changes are not undone by the user's Undo; the undo
    // history would otherwise hold positions the program has moved.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    change();
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    programmatic_ = wasProgrammatic;
}

void ScintillaTextView::StoreReplace(std::string_view text)
{
    ChangeProgrammatically([&] {
        SendScintilla(SCI_CLEARALL);
        if (!text.empty())
            SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
    });
}

void ScintillaTextView::StoreAppend(std::string_view text)
{
    ChangeProgrammatically([&] {
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
        // Like a line added to a log: the caret follows it and it comes into view.
        SendScintilla(SCI_DOCUMENTEND);
    });
}

void ScintillaTextView::OnModified(int, int modificationType)
{
    if (!(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    TextModified();
    if (programmatic_)
        return;
    if (userEventDepth_ > 0) {
        editedByUser_ = true;
    } else if (!changePending_) {
        // Edits from outside the editor's own events (the context menu's
        // actions run after the menu's event) may take several steps, such
        // as a paste over a selection: report them once, when they are done.
        changePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changePending_ = false;
                NotifyChange();
            },
            Qt::QueuedConnection);
    }
}

template <class Fn>
bool ScintillaTextView::HandleUserEvent(Fn&& handle)
{
    ++userEventDepth_;
    const bool result = handle();
    if (--userEventDepth_ == 0 && editedByUser_) {
        editedByUser_ = false;
        NotifyChange();
    }
    return result;
}

bool ScintillaTextView::event(QEvent* e)
{
    return HandleUserEvent([&] { return QsciScintilla::event(e); });
}

bool ScintillaTextView::viewportEvent(QEvent* e)
{
    return HandleUserEvent([&] { return QsciScintilla::viewportEvent(e); });
}

}  // namespace orvinel
