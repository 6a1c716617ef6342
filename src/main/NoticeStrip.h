#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QLabel;

namespace orvinel {

// Gives a widget the pale yellow of the strips that say something about a
// view above it.
void PaintAsNotice(QWidget& widget);

// Such a strip with the commands it offers as buttons beside its text,
// hidden until there is something to say.
class NoticeStrip : public QFrame {
public:
    NoticeStrip(const QString& name, const QList<QAction*>& commands, QWidget* parent = nullptr);
    // Shows the strip with this text.
    void Say(const QString& text);
    QString Text() const;

private:
    QLabel* text_;
};

}  // namespace orvinel
