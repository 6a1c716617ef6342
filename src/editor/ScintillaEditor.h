#pragma once

// Internal to ScintillaTextView's files: the editor widget behind a view and
// what those files share about talking to it.

#include "ScintillaTextView.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <string_view>

namespace orvinel {

// The editor widget behind a view. It tells the view when an event that may
// have edited the text is done, and leaves drops of files to the window.
// Its Undo and Redo, by key or context menu, are the view's.
class ScintillaEditor final : public QsciScintilla {
public:
    explicit ScintillaEditor(ScintillaTextView& view) : view_(view) {}
    void undo() override;
    void redo() override;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    template <class Fn>
    bool HandleUserEvent(Fn&& handle);

    friend class ScintillaTextView;
    ScintillaTextView& view_;
    // How deep the editor is in handling events (or the view in changes the
    // user asked for); the view reports the user's edits once it is back at 0.
    int depth_ = 0;
};

namespace scintilla {

// The editor's messages take integers; text lengths and pointers go as such.
inline long Long(std::size_t n)
{
    return static_cast<long>(n);
}

// The modifications the view listens to: the user's inserts and deletes,
// each reported before it is made, while a delete's bytes can still be kept
// for the history. The reports after a change are left out on purpose:
// QScintilla hands each of them to its accessibility support, which copies
// the changed text into a QString and counts the characters from the start
// of the text to the change, whether or not anyone listens; at the end of a
// code of a million locators, half a second a key. Changes the view makes
// on its own and accounts for itself (a load, a Generate, a Replace all, an
// undo) are made with no reports at all (kNoModificationEvents).
inline constexpr long kModificationEvents =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
inline constexpr long kNoModificationEvents = 0;

// A keystroke's insert or delete is at most a CR LF long.
inline constexpr std::size_t kTypedBytes = 2;

// A line is laid out (measured and drawn) up to this many characters.
inline constexpr std::size_t kLaidOutLineLength = 10'000;
inline constexpr int kFarEndStyle = 1;

// Whether a line of a text read in pieces is longer than the editor lays
// out: a run of kLaidOutLineLength bytes or more without an LF.
class LongLineWatch {
public:
    bool Take(std::string_view piece)
    {
        for (std::size_t at = 0; at < piece.size() && !seen_;) {
            const std::size_t brk = std::min(piece.find('\n', at), piece.size());
            run_ += brk - at;
            seen_ = run_ >= kLaidOutLineLength;
            if (brk < piece.size())
                run_ = 0;
            at = brk + 1;
        }
        return seen_;
    }
    bool Seen() const { return seen_; }

private:
    std::size_t run_ = 0;
    bool seen_ = false;
};

// The editor's bytes from position on, without a copy; valid until the text
// next changes. The editor's gap moves only when it lies within them.
inline std::string_view RangeBytes(QsciScintillaBase& e, std::size_t position, std::size_t length)
{
    if (length == 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(e.SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), Long(length)));
    return {bytes, length};
}

}  // namespace scintilla

// An edit the user asked for through a command rather than a key in the
// editor: one change, reported when it is done.
template <class Fn>
void ScintillaTextView::ChangeByUser(Fn&& change)
{
    ++editor_->depth_;
    change();
    --editor_->depth_;
    if (editor_->depth_ == 0)
        OnUserEventDone();
}

}  // namespace orvinel
