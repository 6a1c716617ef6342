#pragma once

#include "FindTarget.h"
#include "util/ErrorReport.h"
#include "util/MatchCounter.h"
#include "util/TextSearch.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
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
// match (with Shift the previous one), Enter in the replace field replaces,
// and Ctrl+Alt+Return anywhere in the bar replaces all while the replace
// row is shown. A search that went round an end of the text says so.
//
// While the bar is open, every match on the target's screen is marked as the
// text to find is typed, and a label beside the field says how many matches
// the whole text holds ("3 of 17" when the selection is one of them); the
// field turns light red when there is none. Marking searches the lines on
// screen and a screen's worth above and below, again when the view leaves
// them or the text changes. Counting (a MatchCounter) goes through the text
// in pieces of a quarter megabyte, a few milliseconds of work at a time
// between the window's other events; after an edit it starts again once the
// typing has paused. A message goes when the target's text next changes,
// other than by the bar.
//
// The bar's work is in two files: FindBar.cpp makes its widgets, opens and
// closes it; FindBarSearches.cpp runs its searches, marks and counts.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(ErrorReport& report, QWidget* parent = nullptr);

    // Shows the bar on target with the focus in the find field, which takes
    // the target's selection when that is a part of one line, or with no
    // selection the word the caret is in or at the end of. The replace field
    // and its buttons are shown for replacing only.
    void OpenForFind(FindTarget* target);
    void OpenForReplace(FindTarget* target);
    // What the bar searches from now on; nullptr for nothing. The marks move
    // there from the target before.
    void SetTarget(FindTarget* target);

    // Selects the next or previous match, going on from the other end of the
    // text when needed.
    void FindNext();
    void FindPrevious();
    // Replaces the selection when it is a match and selects the next one;
    // otherwise selects the next match only.
    void Replace();
    // Replaces every match as one change of the target and says how many,
    // with the wait cursor shown meanwhile.
    void ReplaceAll();
    // Hides the bar; closed() tells the owner to give the focus back.
    void Close();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(FindTarget* target, bool replacing);
    void Find(bool forward);
    template <class Fn>
    void Run(Fn&& command);
    SearchTarget& RequireTarget() const;
    TextSearch MakeSearch() const;
    std::string ReplacementBytes() const;
    void SelectFound(const std::optional<FoundMatch>& found, bool forward);
    void ShowMessage(const QString& text);

    // Marking and counting the matches of what the find field holds.
    using Range = std::pair<std::size_t, std::size_t>;
    void Follow();
    void Unfollow();
    void OnPatternChanged();
    void OnTargetTextChanged();
    void OnTargetShownChanged();
    void Rebuild();
    template <class Fn>
    void ChangeTarget(Fn&& change);
    void RefreshMarks(bool force);
    std::vector<Range> MatchesIn(Range window) const;
    void RestartCount(bool now);
    void CountSlice();
    void QueueCountUpdate();
    void UpdateCount();
    void SetNoMatch(bool noMatch);

    ErrorReport& report_;
    FindTarget* target_ = nullptr;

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
    QLabel* countLabel_;

    // Waits on for the bar's searches past their time limits; marking and
    // counting are never waited for.
    std::unique_ptr<SearchPatience> patience_;
    std::unique_ptr<TextSearch> live_;  // none for an empty or unusable pattern
    std::unique_ptr<MatchCounter> counter_;  // of live_ in the target
    bool following_ = false;  // the target reports its changes to the bar
    bool ownChange_ = false;  // the bar is changing the target's text
    bool countQueued_ = false;
    bool noMatch_ = false;
    std::optional<Range> marked_;  // the part whose matches are marked
    QTimer* countTimer_;
};

}  // namespace orvinel
