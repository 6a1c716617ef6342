#pragma once

#include "util/TextSearch.h"
#include "util/ErrorReport.h"

#include <QWidget>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvinel {

// A bar of find and replace fields placed under the text views: it searches
// the target it was last given, reports what it found or why it could not in
// its own message label, and never opens a dialog. Input the search cannot
// use (an empty or invalid pattern, a replacement naming a missing group, a
// regular expression matching empty text in a replace) changes nothing and is
// explained in that label; any other error goes to the error report.
//
// Escape anywhere in the bar closes it; Enter in the find field finds the next
// match (with Shift the previous one), Enter in the replace field replaces.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(ErrorReport& report, QWidget* parent = nullptr);

    // Shows the bar on target with the focus in the find field, which takes
    // the target's selection when that is a part of one line. The replace
    // field and its buttons are shown for replacing only.
    void OpenForFind(SearchTarget* target);
    void OpenForReplace(SearchTarget* target);
    // What the bar searches from now on; nullptr for nothing.
    void SetTarget(SearchTarget* target) { target_ = target; }
    bool IsReplacing() const;

    // Selects the next or previous match, going on from the other end of the
    // text when needed.
    void FindNext();
    void FindPrevious();
    // Replaces the selection when it is a match and selects the next one;
    // otherwise selects the next match only.
    void Replace();
    // Replaces every match as one change of the target and says how many.
    void ReplaceAll();
    // Hides the bar; closed() tells the owner to give the focus back.
    void Close();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(SearchTarget* target, bool replacing);
    void Find(bool forward);
    template <class Fn>
    void Run(Fn&& command);
    SearchTarget& RequireTarget() const;
    TextSearch MakeSearch() const;
    std::string ReplacementBytes() const;
    void SelectFound(const std::optional<FoundMatch>& found, bool forward);
    void ShowMessage(const QString& text);

    ErrorReport& report_;
    SearchTarget* target_ = nullptr;

    QLabel* findLabel_;
    QLineEdit* findField_;
    QPushButton* nextButton_;
    QPushButton* previousButton_;
    QCheckBox* matchCaseBox_;
    QCheckBox* wholeWordBox_;
    QCheckBox* regularExpressionBox_;
    QLabel* messageLabel_;
    QToolButton* closeButton_;
    QLabel* replaceLabel_;
    QLineEdit* replaceField_;
    QPushButton* replaceButton_;
    QPushButton* replaceAllButton_;
};

}  // namespace orvinel
