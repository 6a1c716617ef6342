#pragma once

#include "editor/ScintillaTextView.h"

#include <QFrame>

#include <string>

class QAction;
class QLabel;

namespace orvinel {

// The bar above the pages that offers back code a window left unsaved: its
// line, and buttons for the window's Restore, Show and Discard commands.
// Hidden while nothing is offered.
class RecoveryBar : public QFrame {
public:
    RecoveryBar(QWidget* parent, QAction* restore, QAction* show, QAction* discard);
    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* text_;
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
