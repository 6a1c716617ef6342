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

class QAbstractScrollArea;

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
class ScintillaTextView final : public QObject, public TextView, public SearchTarget {
    Q_OBJECT
public:
    // How the view looks. Every view keeps its text editable.
    struct Presentation {
        QFont font;
        bool wordWrap = false;
        bool lineNumbers = false;  // in a margin that grows with the digits
        bool cCode = false;        // coloured as C
    };
    // Whether the program's own replacements of the whole text (a load, a
    // rebuild) can be undone by the user, as one step each. Lines added at
    // the end never enter the undo history.
    enum class UndoPolicy { ProgramChangesUndoable, UserEditsOnly };

    explicit ScintillaTextView(UndoPolicy undo = UndoPolicy::UserEditsOnly);
    ~ScintillaTextView() override;

    // The editor as a widget: for layouts, focus, and tests.
    QAbstractScrollArea* Widget() const;

    void Present(const Presentation& presentation);
    // Drops the editor's own key bindings for these keys, so that the
    // window's commands get them also while the editor has the focus.
    void ReleaseKeys(const QList<QKeySequence>& keys);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // The line the caret stands on.
    int CaretLine() const;
    // Puts the caret on the line (selecting it when select is set) and
    // scrolls it into view.
    void GoToLine(int line, bool select);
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
    void focusReceived();
    // The text changed, so what can be undone or redone may have changed.
    void historyChanged();

protected:
    std::string_view StoredText() const override;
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
    void OnModified(int modificationType);
    void OnUserEventDone();
    void ReportUserChange();
    void OnEditorDestroyed();
    template <class Fn>
    void ChangeByUser(Fn&& change);
    template <class Fn>
    void UndoOrRedo(Fn&& step);
    void UpdateLineNumberMargin();
    void StyleFarEnds(int position);
    void UpdateCaretBlink();
    void UseNewDocument(int options);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int MatchIndicator();
    void PlaceAwayFromEdges(long line);

    // The bytes an undo or redo touched, from first to last.
    struct ChangedSpan {
        std::size_t from = SIZE_MAX;
        std::size_t to = 0;
        void Include(int position, int length)
        {
            from = std::min(from, static_cast<std::size_t>(position));
            to = std::max(to, static_cast<std::size_t>(position) + static_cast<std::size_t>(length));
        }
    };

    QPointer<ScintillaEditor> editor_;
    ChangedSpan* changedSpan_ = nullptr;
    UndoPolicy undo_;
    bool replacedInChange_ = false;
    bool lineNumbers_ = false;
    bool farEndsHidden_ = false;
    long caretPeriod_ = 0;
    int marginDigits_ = 0;
    int programChangeDepth_ = 0;
    bool editedByUser_ = false;
    bool changePending_ = false;
    int lastCaretLine_ = 0;

    // Marking matches for a find bar.
    std::function<void(Change)> onSearchChange_;
    bool searchWatched_ = false;
    int matchIndicator_ = -1;
};

}  // namespace orvinel
