// ScintillaTextView: recording the user's edits as steps of its history and
// reporting them, one change per event of the user's.

#include "ScintillaEditor.h"
#include "ScintillaTextView.h"

#include <algorithm>

namespace orvinel {

using namespace scintilla;

void ScintillaTextView::OnModified(int position, int modificationType, int length)
{
    if (!(modificationType & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
        return;
    // The editor makes the change as soon as this returns, and nothing reads
    // the text in between: the text counts as changed from here on.
    TextModified();
    const auto at = static_cast<std::size_t>(position);
    const auto bytes = static_cast<std::size_t>(length);
    NoteEdit(at, modificationType & QsciScintillaBase::SC_MOD_BEFOREDELETE ? bytes : 0, Length());
    if (programChangeDepth_ > 0)
        return;
    NoteChanged(at, at + bytes);
    if (modificationType & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
        // The bytes about to go, read while they are still there. Asked for
        // as a range: the whole text would move the editor's gap to its end,
        // megabytes for each Backspace near the start of a large text.
        RecordUserEdit(at, std::string(RangeBytes(*editor_, at, bytes)), 0);
    } else {
        RecordUserEdit(at, {}, bytes);
    }
    if (editor_->depth_ > 0) {
        editedByUser_ = true;
    } else if (!changePending_) {
        // Edits from outside the editor's own events (the context menu's
        // actions run after the menu's event) may take several steps, such
        // as a paste over a selection: report them once, when they are done.
        userStepInEvent_ = false;
        changePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changePending_ = false;
                ReportUserChange();
            },
            Qt::QueuedConnection);
    }
}

// Adds one insert (inserted bytes at position) or delete (removed from
// position) by the user to the step of the event that made it. A delete
// within what the step put in takes it out of the step again, an insert
// right behind it adds to it, and a paste over a selection is one swap.
void ScintillaTextView::RecordUserEdit(std::size_t position, std::string removed, std::size_t inserted)
{
    if (!userStep_.swaps.empty()) {
        TextHistory::Swap& last = userStep_.swaps.back();
        if (removed.empty() && position == last.position + last.length) {
            last.length += inserted;
            return;
        }
        if (!removed.empty() && position >= last.position
            && position + removed.size() <= last.position + last.length) {
            last.length -= removed.size();
            return;
        }
    }
    userStep_.swaps.push_back({position, inserted, std::move(removed)});
}

// The user's edits since their last event was handled become one step.
void ScintillaTextView::CommitUserStep()
{
    TextHistory::Step step = std::move(userStep_);
    userStep_ = {};
    // A letter typed and taken out again within one event changed nothing.
    std::erase_if(step.swaps, [](const TextHistory::Swap& swap) { return swap.length == 0 && swap.text.empty(); });
    if (step.swaps.empty()) {
        userStepInEvent_ = true;
        return;
    }
    const TextHistory::Swap& only = step.swaps.front();
    step.typing = userStepInEvent_ && step.swaps.size() == 1
                  && (only.text.empty() ? only.length <= kTypedBytes : only.length == 0 && only.text.size() <= kTypedBytes);
    userStepInEvent_ = true;
    history_.Record(std::move(step));
    TrimHistory();
}

void ScintillaTextView::TrimHistory()
{
    history_.Trim(std::max(historyBudget_, 2 * Length()));
}

void ScintillaTextView::OnUserEventDone()
{
    CommitUserStep();
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (editedByUser_) {
        editedByUser_ = false;
        ReportUserChange();
    }
}

// The one report of a change by the user: the line rules' hook, then the
// signal.
void ScintillaTextView::ReportUserChange()
{
    CommitUserStep();
    FollowLongLines(true);
    NotifyChange();
    emit changed();
}

void ScintillaTextView::ReplaceSelection(std::string_view text)
{
    ChangeByUser([&] {
        editor_->SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
        editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(text.size()), text.data());
    });
}

void ScintillaTextView::StoreEdit(std::string text)
{
    CommitUserStep();
    ChangeByUser([&] {
        ScintillaEditor& e = *editor_;
        const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        // Only the part between the unchanged start and end is replaced. The
        // editor hands back its buffers when its whole text is deleted, and
        // would then copy and clear all of it again; the undo step also keeps
        // no more than what changed.
        const std::string_view old = StoredText();
        const std::string_view now = text;
        const std::size_t prefix = static_cast<std::size_t>(
            std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(std::min(old.size(), now.size())),
                          now.begin())
                .first
            - old.begin());
        const std::size_t most = std::min(old.size(), now.size()) - prefix;
        const std::size_t suffix = static_cast<std::size_t>(
            std::mismatch(old.rbegin(), old.rbegin() + static_cast<std::ptrdiff_t>(most), now.rbegin()).first
            - old.rbegin());
        // A replacement by the same text is still reported as an edit, as it
        // always was, but changes nothing and leaves no step to undo.
        editedByUser_ = true;
        if (old == now)
            return;
        const std::string_view middle = now.substr(prefix, now.size() - prefix - suffix);
        TextHistory::Step step;
        step.swaps.push_back({prefix, middle.size(), std::string(old.substr(prefix, old.size() - prefix - suffix))});
        // The whole text goes at once, so the edit is accounted for here
        // rather than through the editor's reports.
        NoteEdit(prefix, old.size() - prefix - suffix, old.size());
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(prefix),
                        Long(old.size() - suffix));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(middle.size()), middle.data());
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
        TextModified();
        NoteChanged(prefix, prefix + std::max(middle.size(), old.size() - prefix - suffix));
        history_.Record(std::move(step));
        TrimHistory();
        e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
    });
}

}  // namespace orvinel
