#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace orvinel {

class ScintillaTextView;

// A small bar under the pages that takes a line number and puts the caret on
// that line of a view (Go to line, Ctrl+J). Enter goes there and closes the
// bar; Escape closes it; either gives the keys back to the view.
class GoToLineBar : public QWidget {
    Q_OBJECT
public:
    explicit GoToLineBar(QWidget* parent = nullptr);

    // Shows the bar for view, the field holding the caret's line.
    void Open(ScintillaTextView& view);
    void Close();

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Go();

    QLineEdit* field_;
    QLabel* range_;
    ScintillaTextView* view_ = nullptr;
};

}  // namespace orvinel
