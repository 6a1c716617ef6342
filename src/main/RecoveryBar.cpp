/*
 * Builds the recovery bar, a tooltip-coloured strip whose buttons only trigger the window's
 * actions, and a read-only window for looking at an offered copy's code. ShowOffer is the bar's
 * one way in: from the keeper's offer, count and undo state it enables the commands, shows or
 * hides the bar, the count and the Undo discard button, and refreshes or closes the code window if
 * that is open. ShowCode makes that window on first use and reuses it after, placing it over the
 * main window only when it is not already showing.
 */
#include "RecoveryBar.h"

#include "editor/DocumentViews.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace orvinel {

RecoveryBar::RecoveryBar(QWidget* parent, QAction* restore, QAction* show, QAction* discard, QAction* undoDiscard)
    : QFrame(parent), undoDiscard_(undoDiscard)
{
    setObjectName("recoveryBar");
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Coloured as a tooltip, so that it stands out from the pages.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    text_ = new QLabel(this);
    text_->setObjectName("recoveryText");
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    // "1 of 2" while several copies wait, beside the line of the first.
    count_ = new QLabel(this);
    count_->setObjectName("recoveryCount");
    count_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    row->addWidget(count_);
    row->addWidget(text_, 1);
    const std::tuple<const char*, const char*, QAction*> buttons[] = {{"Restore", "Restore", restore},
                                                                      {"Show", "Show", show},
                                                                      {"Discard", "Discard", discard},
                                                                      {"UndoDiscard", "Undo discard", undoDiscard}};
    for (const auto& [name, caption, action] : buttons) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString("recovery") + name + "Button");
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        row->addWidget(button);
        // The Undo discard button is kept apart so ShowOffer can hide it; the other three actions
        // are enabled and disabled together.
        if (action == undoDiscard)
            undoDiscardButton_ = button;
        else
            commands_ << action;
    }
    // Hidden explicitly so the bar stays hidden when its parent is shown; ShowOffer(nullptr) then
    // finds it hidden already and only disables the commands and hides the count and the Undo
    // discard button.
    hide();
    ShowOffer(nullptr);
}

void RecoveryBar::ShowOffer(const RecoveryKeeper* keeper)
{
    const RecoveryCopy* offer = keeper ? keeper->Offer() : nullptr;
    for (QAction* command : commands_)
        command->setEnabled(offer != nullptr);
    const bool undoable = keeper && keeper->CanUndoDiscard();
    undoDiscard_->setEnabled(undoable);
    undoDiscardButton_->setVisible(undoable);
    // Hiding a bar already hidden would lay the window out anew, after the
    // layout rule has shared the code page between its views.
    if (isHidden() == (offer != nullptr))
        setVisible(offer != nullptr);
    // With three copies waiting the label reads "1 of 3"; with one or none it is emptied and
    // hidden.
    const int count = keeper ? keeper->OfferCount() : 0;
    count_->setText(count > 1 ? QString("1 of %1").arg(count) : QString());
    count_->setVisible(count > 1);
    if (offer)
        text_->setText(QString::fromLocal8Bit(RecoveryOfferText(*offer)));
    // The code window follows the offer only while the user has it open, so a new offer never
    // opens it on its own.
    if (look_ && look_->isVisible()) {
        // Code too large to show is not shown: the command says why.
        if (offer && offer->state != RecoveryCopy::State::TooLarge)
            ShowCode(*offer);
        else
            look_->close();
    }
}

void RecoveryBar::ShowCode(const RecoveryCopy& offer)
{
    CheckRestorable(offer);
    // Kept for reuse and parented to the bar's parent, so Qt deletes it along with that widget.
    if (!look_)
        look_ = new UnsavedCodeWindow(parentWidget());
    look_->ShowCode(RecoveredCodeName(offer.record), offer.code);
}

QString RecoveryBar::Text() const
{
    return text_->text();
}

QString RecoveryBar::CountText() const
{
    return count_->text();
}

UnsavedCodeWindow::UnsavedCodeWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("unsavedCodeWindow");
    view_.Present({.font = TextViewFont(8), .lineNumbers = true, .cCode = true});
    view_.SetCapacity(TextView::kMaxCapacity - 1);
    view_.SetEditable(false);
    view_.Widget()->setObjectName("unsavedCodeView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_.Widget());
    resize(640, 480);
    // Escape is the window's, not the editor's.
    view_.ReleaseKeys({QKeySequence(Qt::Key_Escape)});
    auto* closeAction = new QAction(this);
    closeAction->setObjectName("closeUnsavedCodeAction");
    closeAction->setShortcut(Qt::Key_Escape);
    closeAction->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);
}

void UnsavedCodeWindow::ShowCode(const std::string& name, const std::string& code)
{
    setWindowTitle(QString::fromLocal8Bit(name) + " - unsaved code, not changed here");
    // Editing is on only around the replacement, so the user can never type into the view.
    view_.SetEditable(true);
    view_.ReplaceAll(code);
    view_.SetEditable(false);
    // Over the window it belongs to, wherever that stands; once open it
    // stays where the user puts it.
    if (!isVisible() && parentWidget()) {
        // A 640 by 480 window over a frame centred at (800, 450) is moved to (480, 210).
        const QRect over = parentWidget()->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

}  // namespace orvinel
