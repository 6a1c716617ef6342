// ScintillaTextView: the program's changes as steps of the history, and the
// swaps that Undo and Redo make.

#include "ScintillaEditor.h"
#include "ScintillaTextView.h"

#include <algorithm>
#include <cstdint>

namespace orvinel {

using namespace scintilla;

bool ScintillaTextView::CanUndo() const
{
    return history_.CanUndo() || !userStep_.swaps.empty();
}

bool ScintillaTextView::CanRedo() const
{
    return history_.CanRedo() && userStep_.swaps.empty();
}

void ScintillaTextView::Undo()
{
    UndoOrRedo(true);
}

void ScintillaTextView::Redo()
{
    UndoOrRedo(false);
}

// Taking back or doing again a step puts the caret where its change begins
// and brings that place into view, keeping the view where it is when the
// place is already shown: after the Undo of a Replace all or a Generate the
// user sees the first place it changed, not the end of the text.
void ScintillaTextView::UndoOrRedo(bool undo)
{
    CommitUserStep();
    ScintillaEditor& e = *editor_;
    // Read before the change: a text cut short for a moment scrolls up.
    const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    std::size_t from = SIZE_MAX;
    bool done = false;
    ChangeByUser([&] {
        const auto swap = [&](TextHistory::Step& step) {
            SwapStep(step, undo);
            for (const TextHistory::Swap& one : step.swaps)
                from = std::min(from, one.position);
        };
        done = undo ? history_.Undo(swap) : history_.Redo(swap);
    });
    if (!done)
        return;
    const auto at = static_cast<unsigned long>(std::min(from, Length()));
    const long line = e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
    const long visible = std::max(1L, e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at);
    // The line goes to the top third of the view, as GoToLine puts it.
    const bool shown = line >= firstLine && line < firstLine + visible;
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                    static_cast<unsigned long>(shown ? firstLine : std::max(0L, line - visible / 3)));
    UpdateCaretBlink();
}

// Does each swap of the step, last first when taking it back: the text goes
// back to what it was before the step (or after it), each swap then holding
// the bytes it took out. The editor reports none of it; the view accounts
// for the change itself.
void ScintillaTextView::SwapStep(TextHistory::Step& step, bool backwards)
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
    const auto swapOne = [this, &e](TextHistory::Swap& swap) {
        std::string out(RangeBytes(e, swap.position, swap.length));
        NoteEdit(swap.position, swap.length, Length());
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(swap.position),
                        Long(swap.position + swap.length));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(swap.text.size()), swap.text.data());
        swap.length = swap.text.size();
        swap.text = std::move(out);
        // A long line taken out is a change as long.
        NoteChanged(swap.position, swap.position + std::max(swap.length, swap.text.size()));
    };
    if (backwards)
        std::for_each(step.swaps.rbegin(), step.swaps.rend(), swapOne);
    else
        std::for_each(step.swaps.begin(), step.swaps.end(), swapOne);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    TextModified();
    editedByUser_ = true;
}

void ScintillaTextView::BeginProgramChange()
{
    if (programChangeDepth_++ > 0)
        return;
    CommitUserStep();
    replacedInChange_ = false;
    documentAdopted_ = false;
    lengthBeforeChange_ = Length();
    // The text view counts its own changes and reports them itself.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
}

// The end of a program change is its report: changed(), right before the
// line rules call their own hook.
void ScintillaTextView::EndProgramChange()
{
    if (--programChangeDepth_ > 0)
        return;
    // A loaded document was looked at for long lines as it was read; lines
    // added to a text are all that changed.
    if (!documentAdopted_)
        NoteChanged(replacedInChange_ ? 0 : lengthBeforeChange_, SIZE_MAX);
    FollowLongLines(false);
    // Styled before the caret is placed: placing it lays out its line, and a
    // line not yet styled would be laid out whole.
    if (farEndsHidden_ && styleBytes_)
        editor_->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // A new text is read from its start; lines added to a text follow on at
    // its end, as in a log, and come into view there.
    editor_->SendScintilla(replacedInChange_ ? QsciScintillaBase::SCI_DOCUMENTSTART
                                             : QsciScintillaBase::SCI_DOCUMENTEND);
    UpdateCaretBlink();
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (undo_ == UndoPolicy::ProgramChangesUndoable) {
        RecordProgramChange();
    } else {
        // The user's edits before the change were made on another text:
        // their history would point at places that have moved.
        history_.Clear();
    }
    textBeforeChange_ = std::string();
    editor_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    emit changed();
}

// A program change as one step: what it replaced, cut to the part that
// differs from the new text, or only the bytes it appended. A change that
// leaves the text as it was is no step.
void ScintillaTextView::RecordProgramChange()
{
    const std::string_view now = StoredText();
    TextHistory::Step step;
    if (!replacedInChange_) {
        if (now.size() == lengthBeforeChange_)
            return;
        step.swaps.push_back({lengthBeforeChange_, now.size() - lengthBeforeChange_, {}});
    } else {
        std::string& old = textBeforeChange_;
        const std::size_t common = std::min(old.size(), now.size());
        const std::size_t prefix =
            static_cast<std::size_t>(std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(common),
                                                   now.begin())
                                         .first
                                     - old.begin());
        if (prefix == old.size() && prefix == now.size())
            return;
        const std::size_t suffix = static_cast<std::size_t>(
            std::mismatch(old.rbegin(), old.rbegin() + static_cast<std::ptrdiff_t>(common - prefix), now.rbegin())
                .first
            - old.rbegin());
        old.erase(old.size() - suffix);
        old.erase(0, prefix);
        old.shrink_to_fit();
        step.swaps.push_back({prefix, now.size() - prefix - suffix, std::move(old)});
    }
    history_.Record(std::move(step));
    TrimHistory();
}

}  // namespace orvinel
