/*
 * Builds the strips that tell about a view: a frame painted by PaintAsNotice, holding a
 * word-wrapping label that takes the spare width, then one push button per given action that
 * triggers that action when clicked. The strip starts hidden; Say fills the label and shows it,
 * and only callers hide it again.
 */
#include "NoticeStrip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvinel {

void PaintAsNotice(QWidget& widget)
{
    // Without auto-fill the frame paints no background, so the palette's Window colour would not
    // show.
    widget.setAutoFillBackground(true);
    QPalette notice = widget.palette();
    notice.setColor(QPalette::Window, QColor(0xff, 0xf1, 0xc4));
    notice.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(notice);
}

NoticeStrip::NoticeStrip(const QString& name, const QList<QAction*>& commands, QWidget* parent)
    : QFrame(parent), text_(new QLabel(this))
{
    setObjectName(name);
    PaintAsNotice(*this);
    text_->setObjectName(name + "Text");
    text_->setWordWrap(true);  // narrow at the window's smallest size
    text_->setTextFormat(Qt::PlainText);
    // An ignored width lets a long text wrap instead of widening the strip.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->addWidget(text_, 1);
    for (QAction* command : commands) {
        auto* button = new QPushButton(command->iconText(), this);
        // Each button is named after its action, so an action named "fooAction" gives a button
        // "fooButton".
        button->setObjectName(command->objectName().replace("Action", "Button"));
        button->setToolTip(command->toolTip());
        button->setStatusTip(command->statusTip());
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
        row->addWidget(button);
    }
    hide();
}

void NoticeStrip::Say(const QString& text)
{
    text_->setText(text);
    show();
}

QString NoticeStrip::Text() const
{
    return text_->text();
}

}  // namespace orvinel
