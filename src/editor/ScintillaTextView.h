#pragma once

#include "util/TextView.h"

#include <Qsci/qsciscintilla.h>

#include <QKeySequence>
#include <QList>

namespace orvinel {

// The text view of the window: a QScintilla editor holding the bytes as they
// are (code page 0), with Enter and pasted text giving CR LF breaks.
//
// One user action (a keystroke, a paste, a drop, typing over a selection) may
// take the editor through several modifications; it is reported as one change
// once the event that caused it has been handled, or, for an edit made from
// outside the editor's events, once control is back in the event loop.
class ScintillaTextView : public QsciScintilla, public TextView {
    Q_OBJECT
public:
    explicit ScintillaTextView(QWidget* parent = nullptr);

    // Drops the editor's own key bindings for these keys, so that the
    // window's commands get them also while the editor has the focus.
    void ReleaseKeys(const QList<QKeySequence>& keys);

protected:
    std::string_view StoredText() const override;
    void StoreReplace(std::string_view text) override;
    void StoreAppend(std::string_view text) override;

    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void OnModified(int position, int modificationType);
    template <class Fn>
    bool HandleUserEvent(Fn&& handle);
    template <class Fn>
    void ChangeProgrammatically(Fn&& change);

    int userEventDepth_ = 0;
    bool programmatic_ = false;
    bool editedByUser_ = false;
    bool changePending_ = false;
};

}  // namespace orvinel
