#pragma once

#include "FindTarget.h"
#include "TextMarks.h"
#include "util/TextHistory.h"
#include "util/TextView.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class QsciLexer;

namespace orvinel {

class ScintillaEditor;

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
// How the view reports: by its Qt signals, and only by them. changed() comes
// once for every change of the text when it is complete (a program change at
// its end, the user's edits, an Undo or Redo, a Replace all), and with it
// what can be undone or redone may have changed; shownChanged() when it was
// scrolled, resized or zoomed or its selection moved; caretMoved() and
// caretLineChanged() when the caret moved; focusReceived() when it got the
// keys. The window, its find bar, its map and the copies of unsaved code
// listen to these. The line rules' own hook, TextView::SetOnChange, is how
// the logic that knows a view only as a TextView hears of the same changes
// (the activity log's file).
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
//
// The marks on the text (the map's line, the find bar's matches) are kept by
// a TextMarks on the view's editor (Marks()).
//
// The view's work is in four files by its jobs: this one's .cpp (the store,
// the caret and what is shown), ScintillaTextViewEdits.cpp (recording the
// user's edits), ScintillaTextViewHistory.cpp (program changes and the swaps
// of Undo and Redo) and ScintillaTextViewPresentation.cpp (lexer, margins,
// long lines, the caret's blink); ScintillaEditor.cpp has the editor widget.
class ScintillaTextView final : public FindTarget, public TextView {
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
    std::uint64_t HistoryPlace() const override { return history_.Place(); }
    HistoryReach ReachOf(std::uint64_t place) const override { return history_.ReachOf(place); }

    // The line the caret stands on.
    int CaretLine() const;
    // The caret's line and its character in the line, from 0.
    std::pair<int, int> CaretPosition() const;
    // Puts the caret on the line (selecting it when select is set) and
    // scrolls it into view.
    void GoToLine(int line, bool select);
    // The marks on the text.
    TextMarks& Marks() { return marks_; }

    // What find and replace work on, in byte offsets; a replacement is one
    // edit by the user and one undoable step.
    std::string_view Bytes() const override { return StoredText(); }
    std::pair<std::size_t, std::size_t> Selection() const override;
    void Select(std::size_t from, std::size_t to) override;
    void ReplaceSelection(std::string_view text) override;
    void ReplaceAll(std::string text) override { TextView::ReplaceAll(std::move(text)); }
    // The line rules' capacity, which a find bar's Replace all checks first.
    std::size_t Capacity() const override { return TextView::Capacity(); }

    // What a find bar shows of its matches. The bytes come from the editor's
    // buffer as they lie, moving its gap only when it falls inside them, so
    // a keystroke after them does not move megabytes. The matches are marked
    // by Marks().
    std::string_view BytesIn(std::size_t from, std::size_t to) const override;
    std::pair<std::size_t, std::size_t> ShownRange(int screens) const override;
    void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches) override
    {
        marks_.MarkMatches(matches);
    }

signals:
    void caretLineChanged(int line);
    // The caret moved: its line and its character in the line, from 0.
    void caretMoved(int line, int index);
    void focusReceived();

protected:
    std::string_view StoredText() const override;
    std::size_t StoredLength() const override;
    void StoreReplace(std::string_view text) override;
    void StoreAppend(std::string_view text) override;
    void StoreReserve(std::size_t bytes) override;
    // A view not coloured as C loads into a document of its own, swapped in
    // whole: the text goes into the editor once, straight from the file.
    std::unique_ptr<TextLoad> StoreLoad(std::size_t bytes) override;
    // Only the part between the unchanged start and end is replaced, as one
    // edit by the user; the view stays where it is.
    void StoreEdit(std::string text) override;
    void BeginProgramChange() override;
    void EndProgramChange() override;

private:
    friend class ScintillaEditor;
    // Recording the user's edits (ScintillaTextViewEdits.cpp).
    void OnModified(int position, int modificationType, int length);
    void RecordUserEdit(std::size_t position, std::string removed, std::size_t inserted);
    void CommitUserStep();
    void TrimHistory();
    void OnUserEventDone();
    void ReportUserChange();
    template <class Fn>
    void ChangeByUser(Fn&& change);
    // Program changes and the history's swaps (ScintillaTextViewHistory.cpp).
    void RecordProgramChange();
    void UndoOrRedo(bool undo);
    void SwapStep(TextHistory::Step& step, bool backwards);
    // Presentation (ScintillaTextViewPresentation.cpp).
    void UpdateLineNumberMargin();
    void StyleFarEnds(int position);
    void HideFarEnds();
    void NoteChanged(std::size_t from, std::size_t to);
    void FollowLongLines(bool styleNow);
    void ShowLongLines(bool longLines);
    void UpdateCaretBlink();

    void UseNewDocument(int options);
    void AttachDocument(void* document, bool styleBytes);
    void AdoptLoadedDocument(void* document, bool longLines);
    void UseStyleBytes();
    bool ChangeMadeLongLine(long firstLine, long lastLine, bool wide);
    void OnEditorDestroyed();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PlaceAwayFromEdges(long line);

    QPointer<ScintillaEditor> editor_;
    UndoPolicy undo_;
    TextMarks marks_;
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
    // The far ends of long lines are hidden: always in a view not coloured
    // as C, in the code view while it has a line past kLaidOutLineLength.
    bool farEndsHidden_ = false;
    bool styleNeededConnected_ = false;
    // The document keeps a style byte per byte of text. A view not coloured
    // as C needs them only to hide far ends: it goes without them, half the
    // memory of a large dump, for as long as no line is long.
    bool styleBytes_ = false;
    bool documentAdopted_ = false;  // in the program change under way
    Presentation presentation_;
    QsciLexer* cLexer_ = nullptr;  // the editor's child; none for other views
    // The part of the text changed since the long lines were last looked
    // for; from > to when none.
    std::pair<std::size_t, std::size_t> changed_{SIZE_MAX, 0};
    long caretPeriod_ = 0;
    int marginDigits_ = 0;
    int programChangeDepth_ = 0;
    bool editedByUser_ = false;
    bool editable_ = true;
    bool changePending_ = false;
    int lastCaretLine_ = 0;
};

}  // namespace orvinel
