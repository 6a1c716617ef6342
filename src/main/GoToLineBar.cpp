/*
 * A hidden bar that, once opened for a view, takes a 1-based line number in a field limited to
 * that view's line count and moves the view's caret there. Open must come first to give Go a view
 * to act on. Go and Escape both end in Close, which hides the bar, gives the focus back to the
 * view and emits closed.
 */
#include "GoToLineBar.h"

#include "editor/ScintillaTextView.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace orvinel {

GoToLineBar::GoToLineBar(QWidget* parent) : QWidget(parent), field_(new QLineEdit(this)), range_(new QLabel(this))
{
    setObjectName("goToLineBar");
    field_->setObjectName("goToLineField");
    range_->setObjectName("goToLineRange");
    auto* label = new QLabel("&Go to line:", this);
    label->setBuddy(field_);
    field_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(field_);
    row->addWidget(range_);
    row->addStretch(1);
    connect(field_, &QLineEdit::returnPressed, this, &GoToLineBar::Go);
    hide();
}

void GoToLineBar::Open(ScintillaTextView& view)
{
    view_ = &view;
    // A view that reports no lines still gets the range 1 to 1, so the validator's range is never
    // empty.
    const int lines = std::max(1, view.Count());
    field_->setValidator(new QIntValidator(1, lines, field_));
    range_->setText(QStringLiteral("of %1").arg(lines));
    field_->setText(QString::number(view.CaretLine() + 1));
    field_->selectAll();
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
}

void GoToLineBar::Close()
{
    hide();
    if (view_)
        view_->Widget()->setFocus(Qt::OtherFocusReason);
    emit closed();
}

void GoToLineBar::Go()
{
    bool number = false;
    const int line = field_->text().toInt(&number);
    if (view_ && number && line >= 1)
        view_->GoToLine(std::min(line, std::max(1, view_->Count())) - 1, false);
    Close();
}

// Escape is the bar's while it has the keys, before any shortcut of the
// window's (the find bar's Escape among them).
bool GoToLineBar::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void GoToLineBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvinel
