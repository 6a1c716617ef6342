// FindBar: its searches, and the marks and the count of the matches of what
// its find field holds.

#include "FindBar.h"

#include "ui/BusyPointer.h"
#include "util/Progress.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace orvinel {
namespace {

// A field's text as the views hold text: one byte per character.
std::string SingleByteText(const QLineEdit& field, const char* what)
{
    const QString text = field.text();
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw SearchError(std::string(what) + " may hold Latin-1 characters only");
    return text.toLatin1().toStdString();
}

// After an edit, counting starts again once the text has stood this long.
constexpr int kRecountDelayMilliseconds = 300;
// Marking looks at no more than this much of the text (a line of megabytes
// is cut) and marks no more than this many matches.
constexpr std::size_t kMarkedBytes = std::size_t{256} << 10;
constexpr std::size_t kMaxMarks = 10'000;

}  // namespace

template <class Fn>
void FindBar::Run(Fn&& command)
{
    RunReported(report_, [&] {
        try {
            command();
        } catch (const SearchError& e) {
            ShowMessage(QString::fromLatin1(e.what()));
        }
    });
}

SearchTarget& FindBar::RequireTarget() const
{
    if (!target_)
        throw SearchError("There is no text to search");
    return *target_;
}

TextSearch FindBar::MakeSearch() const
{
    return TextSearch(SingleByteText(*findField_, "The text to find"),
                      {.matchCase = matchCaseBox_->isChecked(),
                       .wholeWord = wholeWordBox_->isChecked(),
                       .regularExpression = regularExpressionBox_->isChecked(),
                       // A Replace all says it is at work, and can be stopped,
                       // as soon as a long command of the window does.
                       .replaceAllTimeLimit = kLongWorkShown,
                       .patience = patience_.get()});
}

std::string FindBar::ReplacementBytes() const
{
    return SingleByteText(*replaceField_, "The replacement");
}

void FindBar::SelectFound(const std::optional<FoundMatch>& found, bool forward)
{
    if (!found) {
        ShowMessage(tr("Not found"));
        SetNoMatch(true);
        return;
    }
    target_->Select(found->range.from, found->range.to);
    // Worded as F8 words going round the suspect locators.
    ShowMessage(!found->wrapped ? QString()
                : forward       ? tr("Continued from the start")
                                : tr("Continued from the end"));
}

void FindBar::Find(bool forward)
{
    Run([&] {
        SearchTarget& target = RequireTarget();
        const TextSearch search = MakeSearch();
        const auto [from, to] = target.Selection();
        SelectFound(forward ? search.FindNext(target.Bytes(), {from, to})
                            : search.FindPrevious(target.Bytes(), {from, to}),
                    forward);
        RefreshMarks(false);
        UpdateCount();
    });
}

void FindBar::FindNext()
{
    Find(true);
}

void FindBar::FindPrevious()
{
    Find(false);
}

void FindBar::Replace()
{
    Run([&] {
        SearchTarget& target = RequireTarget();
        const TextSearch search = MakeSearch();
        const std::string replacement = ReplacementBytes();
        const auto [from, to] = target.Selection();
        const std::optional<std::string> replaced = search.ReplacementFor(target.Bytes(), {from, to}, replacement);
        if (!replaced) {
            SelectFound(search.FindNext(target.Bytes(), {from, to}), true);
            RefreshMarks(false);
            UpdateCount();
            return;
        }
        ChangeTarget([&] { target.ReplaceSelection(*replaced); });
        const std::size_t after = from + replaced->size();
        const std::optional<FoundMatch> next = search.FindNext(target.Bytes(), {after, after});
        if (!next) {
            target.Select(after, after);
            ShowMessage(tr("Replaced the last match"));
        } else {
            SelectFound(next, true);
        }
        RefreshMarks(false);
        UpdateCount();
    });
}

void FindBar::ReplaceAll()
{
    Run([&] {
        const BusyPointer busy;
        SearchTarget& target = RequireTarget();
        const TextSearch search = MakeSearch();
        // Refused before the new text is built when it would not fit.
        ReplacedText result = search.ReplaceAll(target.Bytes(), ReplacementBytes(), target.Capacity());
        if (result.count == 0) {
            ShowMessage(tr("Not found"));
            SetNoMatch(true);
            return;
        }
        ChangeTarget([&] { target.ReplaceAll(std::move(result.text)); });
        ShowMessage(result.count == 1 ? tr("Replaced 1 match") : tr("Replaced %1 matches").arg(result.count));
    });
}

// The bar follows its target while it is shown: it hears the target's
// changes, and the matches on screen are marked and counted.
void FindBar::Follow()
{
    if (following_ || !target_ || isHidden())
        return;
    following_ = true;
    // Connected to the bar: a target that outlives it reports to nobody.
    connect(target_, &FindTarget::changed, this, &FindBar::OnTargetTextChanged);
    connect(target_, &FindTarget::shownChanged, this, &FindBar::OnTargetShownChanged);
    RunReported(report_, [&] { Rebuild(); });
}

void FindBar::Unfollow()
{
    countTimer_->stop();
    counter_.reset();
    live_.reset();
    marked_.reset();
    countLabel_->clear();
    SetNoMatch(false);
    if (!following_)
        return;
    following_ = false;
    disconnect(target_, nullptr, this, nullptr);
    target_->MarkMatches({});
}

void FindBar::OnPatternChanged()
{
    RunReported(report_, [&] { Rebuild(); });
}

// A pattern the search cannot use marks and counts nothing; why is told when
// a search is asked for.
void FindBar::Rebuild()
{
    counter_.reset();
    live_.reset();
    countTimer_->stop();
    countLabel_->clear();
    SetNoMatch(false);
    if (!following_)
        return;
    try {
        live_ = std::make_unique<TextSearch>(SingleByteText(*findField_, "The text to find"),
                                             SearchOptions{matchCaseBox_->isChecked(), wholeWordBox_->isChecked(),
                                                           regularExpressionBox_->isChecked()});
        counter_ = std::make_unique<MatchCounter>(*live_, *target_);
    } catch (const SearchError&) {
        live_.reset();
    }
    RefreshMarks(true);
    RestartCount(true);
}

void FindBar::OnTargetShownChanged()
{
    RunReported(report_, [&] {
        if (!following_)
            return;
        RefreshMarks(false);
        QueueCountUpdate();
    });
}

void FindBar::OnTargetTextChanged()
{
    RunReported(report_, [&] {
        // The bar's own changes are followed up where they are made.
        if (!following_ || ownChange_)
            return;
        messageLabel_->clear();
        RefreshMarks(true);
        RestartCount(false);
    });
}

// A change of the target's text made by the bar: its message stays, and the
// marks and the count start again at once.
template <class Fn>
void FindBar::ChangeTarget(Fn&& change)
{
    struct Own {
        bool& flag;
        explicit Own(bool& f) : flag(f) { flag = true; }
        ~Own() { flag = false; }
    } own(ownChange_);
    change();
    RefreshMarks(true);
    RestartCount(true);
}

// The matches in window, as far as marking goes, in one search. At a cut a
// match may go on past it, or not be a whole word: one that ends there is
// left out.
std::vector<FindBar::Range> FindBar::MatchesIn(Range window) const
{
    const std::string_view text = target_->BytesIn(window.first, std::min(window.second, window.first + kMarkedBytes));
    const bool cut = window.first + text.size() < window.second;
    std::vector<Range> found;
    for (const TextRange& match : live_->Matches(text, kMaxMarks))
        if (!cut || match.to < text.size())
            found.emplace_back(window.first + match.from, window.first + match.to);
    return found;
}

// Marks the matches around what is on screen. Unless forced, marks already
// around it stay: scrolling within the marked part searches nothing.
void FindBar::RefreshMarks(bool force)
{
    if (!following_)
        return;
    if (!live_) {
        if (marked_)
            target_->MarkMatches({});
        marked_.reset();
        return;
    }
    if (!force && marked_) {
        const Range shown = target_->ShownRange(0);
        if (shown.first >= marked_->first && shown.second <= marked_->second)
            return;
    }
    Range window = target_->ShownRange(1);
    window.second = std::min(window.second, window.first + kMarkedBytes);
    // A regular expression too costly to mark with is told of when it is
    // searched for; meanwhile nothing is marked.
    std::vector<Range> matches;
    try {
        matches = MatchesIn(window);
    } catch (const SearchError&) {
    }
    target_->MarkMatches(matches);
    marked_ = window;
}

void FindBar::RestartCount(bool now)
{
    countTimer_->stop();
    if (!following_ || !counter_)
        return;
    counter_->Restart();
    if (now)
        CountSlice();
    else
        countTimer_->start(kRecountDelayMilliseconds);
}

// Counts for a slice of time, and asks for another slice when the text is
// not through. The count runs on the window's thread, between its other
// events, because it reads the target's text where it lies (see
// MatchCounter): no copy of a text of a hundred megabytes after each pause
// in the typing, and no edit while it is read.
void FindBar::CountSlice()
{
    if (!following_ || !counter_ || counter_->Done())
        return;
    if (counter_->CountSlice())
        UpdateCount();
    else
        countTimer_->start(0);
}

// The selection moves with every keystroke and click: the label follows once
// the event that moved it is done.
void FindBar::QueueCountUpdate()
{
    if (countQueued_)
        return;
    countQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { RunReported(report_, [&] { UpdateCount(); }); }, Qt::QueuedConnection);
}

// The figures shown stay until new ones are known.
void FindBar::UpdateCount()
{
    countQueued_ = false;
    if (!following_ || !counter_) {
        countLabel_->clear();
        return;
    }
    if (!counter_->Done())
        return;
    const std::size_t total = counter_->Total();
    if (counter_->Failed()) {
        countLabel_->clear();
    } else if (total == 0) {
        countLabel_->setText(tr("No matches"));
    } else if (const auto [from, to] = target_->Selection();
               const std::optional<std::size_t> number = counter_->MatchNumber(from, to)) {
        countLabel_->setText(tr("%1 of %2").arg(*number).arg(total));
    } else {
        countLabel_->setText(total == 1 ? tr("1 match") : tr("%1 matches").arg(total));
    }
    SetNoMatch(!counter_->Failed() && total == 0);
}

}  // namespace orvinel
