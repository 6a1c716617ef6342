#pragma once

#include "app/RecoveryCopy.h"
#include "editor/ScintillaTextView.h"

#include <QFrame>
#include <QList>

#include <string>

class QAction;
class QLabel;

namespace orvinel {

class UnsavedCodeWindow;

// The bar above the pages that offers back code a window left unsaved: its
// line, and buttons for the window's Restore, Show and Discard commands,
// which it enables while a copy is offered. Hidden while nothing is offered.
class RecoveryBar : public QFrame {
public:
    RecoveryBar(QWidget* parent, QAction* restore, QAction* show, QAction* discard);
    // Shows the copy offered now, or hides when there is none; a look at a
    // copy that is open moves on with the offer.
    void ShowOffer(const RecoveryCopy* offer);
    // Opens the offered copy read-only in a window of its own.
    void ShowCode(const RecoveryCopy& offer);
    QString Text() const;

private:
    QLabel* text_;
    QList<QAction*> commands_;
    UnsavedCodeWindow* look_ = nullptr;
};

// A window of its own that shows offered code without changing it, so that
// the user can look at it before choosing; no dialog, nothing waits for it.
class UnsavedCodeWindow : public QWidget {
public:
    explicit UnsavedCodeWindow(QWidget* parent);
    void ShowCode(const std::string& name, const std::string& code);
    const ScintillaTextView& View() const { return view_; }

private:
    ScintillaTextView view_;
};

}  // namespace orvinel
