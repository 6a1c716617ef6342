#include "RecoveryBar.h"

#include "editor/DocumentViews.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvinel {

RecoveryBar::RecoveryBar(QWidget* parent, QAction* restore, QAction* show, QAction* discard) : QFrame(parent)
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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    row->addWidget(text_, 1);
    const std::pair<const char*, QAction*> buttons[] = {
        {"Restore", restore}, {"Show", show}, {"Discard", discard}};
    for (const auto& [caption, action] : buttons) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString("recovery") + caption + "Button");
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        row->addWidget(button);
        commands_ << action;
    }
    hide();
    ShowOffer(nullptr);
}

void RecoveryBar::ShowOffer(const RecoveryCopy* offer)
{
    for (QAction* command : commands_)
        command->setEnabled(offer != nullptr);
    // Hiding a bar already hidden would lay the window out anew, after the
    // layout rule has shared the code page between its views.
    if (isHidden() == (offer != nullptr))
        setVisible(offer != nullptr);
    if (offer)
        text_->setText(QString::fromLocal8Bit(RecoveryOfferText(*offer)));
    if (look_ && look_->isVisible()) {
        if (offer)
            ShowCode(*offer);
        else
            look_->close();
    }
}

void RecoveryBar::ShowCode(const RecoveryCopy& offer)
{
    if (!look_)
        look_ = new UnsavedCodeWindow(parentWidget());
    look_->ShowCode(RecoveredCodeName(offer.record), offer.code);
}

QString RecoveryBar::Text() const
{
    return text_->text();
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
}

void UnsavedCodeWindow::ShowCode(const std::string& name, const std::string& code)
{
    setWindowTitle(QString::fromLocal8Bit(name) + " - unsaved code, not changed here");
    view_.SetEditable(true);
    view_.ReplaceAll(code);
    view_.SetEditable(false);
    show();
    raise();
    activateWindow();
}

}  // namespace orvinel
