#pragma once

#include "app/RecoveryCopy.h"
#include "app/RecoveryKeeper.h"
#include "editor/ScintillaTextView.h"

#include <QFrame>
#include <QList>

#include <string>

class QAction;
class QLabel;
class QPushButton;

namespace orvinel {

class UnsavedCodeWindow;

// The bar above the pages that offers back code a window left unsaved: its
// line, and buttons for the window's Restore, Show and Discard commands,
// which it enables while a copy is offered, and Undo discard, shown and
// enabled while the copy last discarded can be brought back. Hidden while
// nothing is offered.
class RecoveryBar : public QFrame {
public:
    RecoveryBar(QWidget* parent, QAction* restore, QAction* show, QAction* discard, QAction* undoDiscard);
    // Shows the copy the keeper offers now, or hides when there is none
    // (or no keeper); a look at a copy that is open moves on with the offer.
    void ShowOffer(const RecoveryKeeper* keeper);
    // Opens the offered copy read-only in a window of its own.
    void ShowCode(const RecoveryCopy& offer);
    // The offered copy's line, and "1 of 2" while more than one waits
    // (empty while one does).
    QString Text() const;
    QString CountText() const;

private:
    QLabel* text_;
    QLabel* count_;
    QList<QAction*> commands_;
    QAction* undoDiscard_;
    QPushButton* undoDiscardButton_ = nullptr;
    UnsavedCodeWindow* look_ = nullptr;
};

// A window of its own that shows offered code without changing it, so that
// the user can look at it before choosing; no dialog, nothing waits for it.
// It opens over the window it belongs to; Escape closes it.
class UnsavedCodeWindow : public QWidget {
public:
    explicit UnsavedCodeWindow(QWidget* parent);
    void ShowCode(const std::string& name, const std::string& code);
    const ScintillaTextView& View() const { return view_; }

private:
    ScintillaTextView view_;
};

}  // namespace orvinel
