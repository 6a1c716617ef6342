#pragma once

#include "util/TextSearch.h"
#include "util/TextView.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class QAbstractScrollArea;

namespace orvinel {

class ScintillaEditor;

// What Undo and Redo of a view go through: the view's own steps, each the
// bytes one change took out, kept within a byte budget.
//
// A step is one or more swaps. A swap knows where a change was made, how
// many bytes it put into the text there, and the bytes it took out. Doing
// the swap puts those bytes back and keeps the ones it takes out instead:
// the same swap undoes the change and, done again, redoes it. A step so
// holds one side of its change only, the side that is not in the text.
//
// The budget counts the bytes of every step; past it, the oldest steps go
// first. The step next to the current place on either side always stays, so
// the change just made (a Generate over hand-written code, say) can always
// be taken back, whatever its size.
class TextHistory {
public:
    struct Swap {
        std::size_t position = 0;
        std::size_t length = 0;  // the bytes the change put in, at position
        std::string text;        // the bytes it took out
    };
    struct Step {
        std::vector<Swap> swaps;
        // A keystroke's insert or delete, which the next one next to it
        // joins, so that Undo takes back typed words rather than letters.
        bool typing = false;
    };

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The bytes the steps hold, with what each step and swap costs besides.
    std::size_t Bytes() const { return bytes_; }
    std::size_t Steps() const { return steps_.size(); }
    // Adds a step after the current place, dropping the steps that could be
    // redone; a typing step next to the typing step before it joins that one.
    void Record(Step step);
    // Hands the step to take back (or do again) to swap, which does it and
    // leaves the step holding the other side; false when there is none.
    template <class Fn>
    bool Undo(Fn&& swap)
    {
        if (!CanUndo())
            return false;
        Change(steps_[--done_], swap);
        return true;
    }
    template <class Fn>
    bool Redo(Fn&& swap)
    {
        if (!CanRedo())
            return false;
        Change(steps_[done_++], swap);
        return true;
    }
    // Drops the oldest steps, then the farthest redoable ones, while more
    // than budget bytes are held; never the steps next to the current place.
    void Trim(std::size_t budget);
    void Clear();

private:
    static std::size_t BytesOf(const Step& step);
    bool Join(const Step& step);
    template <class Fn>
    void Change(Step& step, Fn& swap)
    {
        bytes_ -= BytesOf(step);
        swap(step);
        bytes_ += BytesOf(step);
    }

    std::deque<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are in the text
    std::size_t bytes_ = 0;
};

// A text view of the window: the line rules of TextView over a QScintilla
// editor that holds the bytes as they are (code page 0), with Enter and
// pasted text giving CR LF breaks.
//
// The view owns its editor and hands it out only as a widget, for layout and
// tests; the text changes through the line rules or the user's edits, never
// behind them. One user action (a keystroke, a paste, a drop, typing over a
// selection, an undo) may take the editor through several modifications; it
// is reported as one change once the event that caused it has been handled,
// or, for an edit made from outside the editor's events, once control is back
// in the event loop.
//
// The undo history is the view's own (TextHistory), not the editor's. The
// editor's history has no limit and can only be emptied as a whole: with a
// whole-text step per Generate it held gigabytes after a few hundred. Its
// undo also reports each change it makes, and QScintilla copies the text of
// every report, once for its signal and once more into a QString for
// accessibility: for the Undo of a Replace all of millions of matches ten
// times the work of the change itself.
// Here every edit becomes one step: a user event's inserts and deletes, a
// program change, a Replace all or an Update. A step keeps only the part of
// the text that changed, and only its side that is not in the text; a
// change that leaves the text as it was is no step. Steps are taken back
// and done again as one replacement each, with the editor's reports off.
// The history keeps within a byte budget, dropping its oldest steps first,
// and always keeps the step just made.
class ScintillaTextView final : public QObject, public TextView, public SearchTarget {
    Q_OBJECT
public:
    // How the view looks. Every view keeps its text editable.
    struct Presentation {
        QFont font;
        bool wordWrap = false;
        bool lineNumbers = false;  // in a margin that grows with the digits
        bool cCode = false;        // coloured as C
        int tabWidth = 8;          // columns a tab is shown as; the bytes stay
    };
    // Whether the program's own changes (a load, a rebuild, lines added)
    // can be undone by the user, as one step each, or empty the history.
    enum class UndoPolicy { ProgramChangesUndoable, UserEditsOnly };

    explicit ScintillaTextView(UndoPolicy undo = UndoPolicy::UserEditsOnly);
    ~ScintillaTextView() override;

    // The editor as a widget: for layouts, focus, and tests.
    QAbstractScrollArea* Widget() const;

    void Present(const Presentation& presentation);
    // Whether the user may edit the text (the window's views always may).
    // A view that is not editable takes no change at all.
    void SetEditable(bool editable);
    // Drops the editor's own key bindings for these keys, so that the
    // window's commands get them also while the editor has the focus.
    void ReleaseKeys(const QList<QKeySequence>& keys);

    bool CanUndo() const;
    bool CanRedo() const;
    // Takes back or does again one step, with the caret put where its change
    // begins and that place in view.
    void Undo();
    void Redo();
    // The undo history may hold this many bytes, or twice the text's length
    // when that is more; past it, its oldest steps go first.
    static constexpr std::size_t kDefaultHistoryBudget = std::size_t{32} << 20;
    void SetHistoryBudget(std::size_t bytes) { historyBudget_ = bytes; }
    const TextHistory& History() const { return history_; }

    // The line the caret stands on.
    int CaretLine() const;
    // The caret's line and its character in the line, from 0.
    std::pair<int, int> CaretPosition() const;
    // Puts the caret on the line (selecting it when select is set) and
    // scrolls it into view.
    void GoToLine(int line, bool select);
    // Marks the text of the line (none for a line out of range) with a
    // light box under it that typing does not replace; the mark before goes.
    void MarkLine(int line);
    // The marked text in byte offsets, from and to; {0, 0} for none.
    std::pair<std::size_t, std::size_t> MarkedSpan() const;
    // What find and replace work on, in byte offsets; a replacement is one
    // edit by the user and one undoable step.
    std::string_view Bytes() const override { return StoredText(); }
    std::pair<std::size_t, std::size_t> Selection() const override;
    void Select(std::size_t from, std::size_t to) override;
    void ReplaceSelection(std::string_view text) override;
    void ReplaceAll(std::string text) override { TextView::ReplaceAll(std::move(text)); }

    // What a find bar shows of its matches. The bytes come from the editor's
    // buffer as they lie, moving its gap only when it falls inside them, so
    // a keystroke after them does not move megabytes. Matches are marked by
    // an indicator of their own, boxes under the text; a change is reported
    // after each change the window hears of (historyChanged), and after the
    // view scrolled, was resized or zoomed, or its selection moved.
    std::string_view BytesIn(std::size_t from, std::size_t to) const override;
    std::pair<std::size_t, std::size_t> ShownRange(int screens) const override;
    void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches) override;
    void SetOnSearchChange(std::function<void(Change)> changed) override;

signals:
    void caretLineChanged(int line);
    // The caret moved: its line and its character in the line, from 0.
    void caretMoved(int line, int index);
    void focusReceived();
    // The text changed, so what can be undone or redone may have changed.
    void historyChanged();

protected:
    std::string_view StoredText() const override;
    std::size_t StoredLength() const override;
    void StoreReplace(std::string_view text) override;
    void StoreAppend(std::string_view text) override;
    void StoreReserve(std::size_t bytes) override;
    // Only the part between the unchanged start and end is replaced, as one
    // edit by the user; the view stays where it is.
    void StoreEdit(std::string text) override;
    void BeginProgramChange() override;
    void EndProgramChange() override;

private:
    friend class ScintillaEditor;
    void OnModified(int position, int modificationType, int length);
    void RecordUserEdit(std::size_t position, std::string removed, std::size_t inserted);
    void CommitUserStep();
    void TrimHistory();
    void RecordProgramChange();
    void OnUserEventDone();
    void ReportUserChange();
    void OnEditorDestroyed();
    template <class Fn>
    void ChangeByUser(Fn&& change);
    void UndoOrRedo(bool undo);
    void SwapStep(TextHistory::Step& step, bool backwards);
    void UpdateLineNumberMargin();
    void StyleFarEnds(int position);
    void UpdateCaretBlink();
    void UseNewDocument(int options);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int MatchIndicator();
    void PlaceAwayFromEdges(long line);

    QPointer<ScintillaEditor> editor_;
    UndoPolicy undo_;
    TextHistory history_;
    std::size_t historyBudget_ = kDefaultHistoryBudget;
    // The user's edits since the last event of theirs was handled.
    TextHistory::Step userStep_;
    bool userStepInEvent_ = true;  // made by keys or the mouse in the editor
    // A program change: the length before it, and the text it replaced
    // when it replaced the text rather than only appending to it.
    std::size_t lengthBeforeChange_ = 0;
    std::string textBeforeChange_;
    bool replacedInChange_ = false;
    bool lineNumbers_ = false;
    bool farEndsHidden_ = false;
    long caretPeriod_ = 0;
    int marginDigits_ = 0;
    int programChangeDepth_ = 0;
    bool editedByUser_ = false;
    bool editable_ = true;
    bool changePending_ = false;
    int lastCaretLine_ = 0;

    // Marking matches for a find bar.
    std::function<void(Change)> onSearchChange_;
    bool searchWatched_ = false;
    int matchIndicator_ = -1;
};

}  // namespace orvinel
