#include "FindBar.h"

#include "BusyPointer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <limits>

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

// Part of one line, short enough to be a search term.
bool IsSearchTerm(std::string_view selected)
{
    return !selected.empty() && selected.size() <= 256 && selected.find_first_of("\r\n") == std::string_view::npos;
}

// Letters, digits and '_' of the single-byte characters read as Latin-1, as
// Whole word knows them.
bool IsWordByte(char c)
{
    static const std::array<bool, 256> word = [] {
        std::array<bool, 256> table{};
        for (unsigned i = 0; i < 256; ++i)
            table[i] = QChar(static_cast<char16_t>(i)).isLetterOrNumber() || i == '_';
        return table;
    }();
    return word[static_cast<unsigned char>(c)];
}

// The word that at is in or at the end of; empty when there is none.
std::string_view WordAt(std::string_view text, std::size_t at)
{
    if (at > text.size())
        return {};
    std::size_t from = at;
    std::size_t to = at;
    while (from > 0 && IsWordByte(text[from - 1]))
        --from;
    while (to < text.size() && IsWordByte(text[to]))
        ++to;
    return text.substr(from, to - from);
}

// Waits on for a search past its time limit with the window answering: it
// draws itself and runs its timers, the bar says how to stop, and the user's
// input is held back (the text must stay as the search has it) but for
// Escape, which stops the search.
class EscapableWait final : public QObject, public SearchPatience {
public:
    explicit EscapableWait(QLabel& message) : message_(message) {}

    bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const override
    {
        const QString before = message_.text();
        message_.setText(QObject::tr("Searching... Escape stops the search"));
        stopped_ = false;
        auto* self = const_cast<EscapableWait*>(this);
        qApp->installEventFilter(self);
        bool done = false;
        while (!(done = waitFor(std::chrono::milliseconds(20))) && !stopped_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qApp->removeEventFilter(self);
        message_.setText(before);
        return done;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claimed, so that no shortcut runs: the key comes as a key press.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                stopped_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QLabel& message_;
    mutable bool stopped_ = false;
};

// Counting goes through the text a piece at a time, each piece whole lines
// of about this many bytes, for at most kSliceNanoseconds at a time.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
constexpr qint64 kSliceNanoseconds = 4'000'000;
// After an edit, counting starts again once the text has stood this long.
constexpr int kRecountDelayMilliseconds = 300;
// Lines are looked for this many bytes at a time.
constexpr std::size_t kLookBytes = 4096;
// Marking looks at no more than this much of the text (a line of megabytes
// is cut) and marks no more than this many matches.
constexpr std::size_t kMarkedBytes = std::size_t{256} << 10;
constexpr std::size_t kMaxMarks = 10'000;
// Lines longer than this are not searched with a regular expression to tell
// the selected match's number.
constexpr std::size_t kNumberedLineBytes = std::size_t{64} << 10;

const QColor kNoMatchTint(255, 214, 214);

}  // namespace

FindBar::FindBar(ErrorReport& report, QWidget* parent)
    : QWidget(parent),
      report_(report),
      findLabel_(new QLabel(tr("Find:"), this)),
      findField_(new QLineEdit(this)),
      nextButton_(new QPushButton(tr("Next"), this)),
      previousButton_(new QPushButton(tr("Previous"), this)),
      matchCaseBox_(new QCheckBox(tr("Match case"), this)),
      wholeWordBox_(new QCheckBox(tr("Whole word"), this)),
      regularExpressionBox_(new QCheckBox(tr("Regular expression"), this)),
      messageLabel_(new QLabel(this)),
      closeButton_(new QToolButton(this)),
      replaceLabel_(new QLabel(tr("Replace with:"), this)),
      replaceField_(new QLineEdit(this)),
      replaceButton_(new QPushButton(tr("Replace"), this)),
      replaceAllButton_(new QPushButton(tr("Replace all"), this)),
      countLabel_(new QLabel(this)),
      patience_(std::make_unique<EscapableWait>(*messageLabel_)),
      tallyTimer_(new QTimer(this))
{
    setObjectName("findBar");
    findLabel_->setObjectName("findLabel");
    findField_->setObjectName("findField");
    nextButton_->setObjectName("findNextButton");
    previousButton_->setObjectName("findPreviousButton");
    matchCaseBox_->setObjectName("matchCaseBox");
    wholeWordBox_->setObjectName("wholeWordBox");
    regularExpressionBox_->setObjectName("regularExpressionBox");
    messageLabel_->setObjectName("findMessage");
    closeButton_->setObjectName("closeFindButton");
    replaceLabel_->setObjectName("replaceLabel");
    replaceField_->setObjectName("replaceField");
    replaceButton_->setObjectName("replaceButton");
    replaceAllButton_->setObjectName("replaceAllButton");
    countLabel_->setObjectName("matchCount");

    findLabel_->setBuddy(findField_);
    replaceLabel_->setBuddy(replaceField_);
    findField_->setMinimumWidth(120);
    replaceField_->setMinimumWidth(120);
    nextButton_->setToolTip(tr("Find the next match (F3)"));
    previousButton_->setToolTip(tr("Find the previous match (Shift+F3)"));
    replaceButton_->setToolTip(tr("Replace the selected match and find the next one"));
    replaceAllButton_->setToolTip(tr("Replace every match in the text"));
    regularExpressionBox_->setToolTip(tr("In the replacement, \\1 to \\9 stand for the groups and \\0 for the match"));
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setAutoRaise(true);
    closeButton_->setToolTip(tr("Close (Escape)"));

    // Three rows that fit the window at its smallest: what to find, what to
    // put instead (when replacing), and the options with the bar's message,
    // which wraps rather than pushing the controls aside.
    messageLabel_->setWordWrap(true);
    messageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(findLabel_, 0, 0);
    grid->addWidget(findField_, 0, 1);
    grid->addWidget(countLabel_, 0, 2);
    grid->addWidget(nextButton_, 0, 3);
    grid->addWidget(previousButton_, 0, 4);
    grid->addWidget(closeButton_, 0, 5);
    grid->addWidget(replaceLabel_, 1, 0);
    grid->addWidget(replaceField_, 1, 1);
    grid->addWidget(replaceButton_, 1, 3);
    grid->addWidget(replaceAllButton_, 1, 4);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCaseBox_);
    options->addWidget(wholeWordBox_);
    options->addWidget(regularExpressionBox_);
    options->addSpacing(12);
    options->addWidget(messageLabel_, 1);
    grid->addLayout(options, 2, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    // The bar as a whole takes the keys into what to find.
    setFocusProxy(findField_);
    // Tab goes from what to find to what to put instead.
    setTabOrder(findField_, replaceField_);
    setTabOrder(replaceField_, nextButton_);

    connect(findField_, &QLineEdit::returnPressed, this, [this] {
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
    });
    connect(replaceField_, &QLineEdit::returnPressed, this, &FindBar::Replace);
    connect(nextButton_, &QPushButton::clicked, this, &FindBar::FindNext);
    connect(previousButton_, &QPushButton::clicked, this, &FindBar::FindPrevious);
    connect(replaceButton_, &QPushButton::clicked, this, &FindBar::Replace);
    connect(replaceAllButton_, &QPushButton::clicked, this, &FindBar::ReplaceAll);
    connect(closeButton_, &QToolButton::clicked, this, &FindBar::Close);
    // A message about other input would mislead.
    const auto clear = [this] { messageLabel_->clear(); };
    connect(findField_, &QLineEdit::textEdited, this, clear);
    connect(replaceField_, &QLineEdit::textEdited, this, clear);
    for (QCheckBox* box : {matchCaseBox_, wholeWordBox_, regularExpressionBox_})
        connect(box, &QCheckBox::toggled, this, clear);
    // The marks and the count follow what is to be found.
    connect(findField_, &QLineEdit::textChanged, this, &FindBar::OnPatternChanged);
    for (QCheckBox* box : {matchCaseBox_, wholeWordBox_, regularExpressionBox_})
        connect(box, &QCheckBox::toggled, this, &FindBar::OnPatternChanged);
    countLabel_->setMinimumWidth(countLabel_->fontMetrics().horizontalAdvance(tr("9999999 of 9999999")));
    tallyTimer_->setObjectName("countTimer");
    tallyTimer_->setSingleShot(true);
    connect(tallyTimer_, &QTimer::timeout, this, [this] { RunReported(report_, [&] { CountSlice(); }); });

    hide();
}

bool FindBar::IsReplacing() const
{
    return !replaceField_->isHidden();
}

void FindBar::OpenForFind(SearchTarget* target)
{
    Open(target, false);
}

void FindBar::OpenForReplace(SearchTarget* target)
{
    Open(target, true);
}

void FindBar::Open(SearchTarget* target, bool replacing)
{
    SetTarget(target);
    for (QWidget* part : {static_cast<QWidget*>(replaceLabel_), static_cast<QWidget*>(replaceField_),
                          static_cast<QWidget*>(replaceButton_), static_cast<QWidget*>(replaceAllButton_)})
        part->setVisible(replacing);
    if (target_) {
        const auto [from, to] = target_->Selection();
        const std::string_view bytes = target_->Bytes();
        std::string_view selected =
            from <= to && to <= bytes.size() ? bytes.substr(from, to - from) : std::string_view();
        if (selected.empty())
            selected = WordAt(bytes, from);
        if (IsSearchTerm(selected))
            findField_->setText(QString::fromLatin1(selected.data(), static_cast<qsizetype>(selected.size())));
    }
    messageLabel_->clear();
    show();
    Follow();
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
}

void FindBar::Close()
{
    Unfollow();
    hide();
    emit closed();
}

void FindBar::SetTarget(SearchTarget* target)
{
    if (target == target_)
        return;
    Unfollow();
    target_ = target;
    Follow();
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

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
                       .patience = patience_.get()});
}

std::string FindBar::ReplacementBytes() const
{
    return SingleByteText(*replaceField_, "The replacement");
}

void FindBar::ShowMessage(const QString& text)
{
    messageLabel_->setText(text);
    // F3 works with the bar closed; what it could not do is still said.
    if (!text.isEmpty() && isHidden()) {
        show();
        Follow();
    }
}

void FindBar::SelectFound(const std::optional<FoundMatch>& found, bool forward)
{
    if (!found) {
        ShowMessage(tr("Not found"));
        SetNoMatch(true);
        return;
    }
    target_->Select(found->range.from, found->range.to);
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
        ReplacedText result = search.ReplaceAll(target.Bytes(), ReplacementBytes());
        if (result.count == 0) {
            ShowMessage(tr("Not found"));
            SetNoMatch(true);
            return;
        }
        ChangeTarget([&] { target.ReplaceAll(std::move(result.text)); });
        ShowMessage(result.count == 1 ? tr("Replaced 1 match") : tr("Replaced %1 matches").arg(result.count));
    });
}

// The bar follows its target while it is shown: the target reports its
// changes, its matches on screen are marked and counted.
void FindBar::Follow()
{
    if (following_ || !target_ || isHidden())
        return;
    following_ = true;
    // The target may outlive the bar.
    target_->SetOnSearchChange([self = QPointer<FindBar>(this)](SearchTarget::Change change) {
        if (self)
            self->OnTargetChanged(change);
    });
    RunReported(report_, [&] { Rebuild(); });
}

void FindBar::Unfollow()
{
    tallyTimer_->stop();
    tally_ = {};
    live_.reset();
    marked_.reset();
    countLabel_->clear();
    SetNoMatch(false);
    if (!following_)
        return;
    following_ = false;
    target_->SetOnSearchChange({});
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
    live_.reset();
    tally_ = {};
    tallyTimer_->stop();
    countLabel_->clear();
    SetNoMatch(false);
    if (!following_)
        return;
    try {
        live_ = std::make_unique<TextSearch>(SingleByteText(*findField_, "The text to find"),
                                             SearchOptions{matchCaseBox_->isChecked(), wholeWordBox_->isChecked(),
                                                           regularExpressionBox_->isChecked()});
        liveRegular_ = regularExpressionBox_->isChecked();
    } catch (const SearchError&) {
        live_.reset();
    }
    RefreshMarks(true);
    RestartTally(true);
}

void FindBar::OnTargetChanged(SearchTarget::Change change)
{
    RunReported(report_, [&] {
        if (!following_)
            return;
        if (change == SearchTarget::Change::Shown) {
            RefreshMarks(false);
            QueueCountUpdate();
            return;
        }
        // The bar's own changes are followed up where they are made.
        if (ownChange_)
            return;
        messageLabel_->clear();
        RefreshMarks(true);
        RestartTally(false);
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
    RestartTally(true);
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

void FindBar::RestartTally(bool now)
{
    tally_ = {};
    tallyTimer_->stop();
    if (!following_ || !live_)
        return;
    if (now)
        CountSlice();
    else
        tallyTimer_->start(kRecountDelayMilliseconds);
}

// Counts pieces until the time of a slice is up, and asks for another slice
// when the text is not through.
void FindBar::CountSlice()
{
    if (!following_ || !live_ || tally_.done)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        do {
            const std::size_t from = tally_.pieces.empty() ? 0 : tally_.pieces.back().first;
            const std::size_t end = PieceEnd(from);
            if (end == from) {  // an empty text
                tally_.done = true;
                break;
            }
            const std::size_t before = tally_.pieces.empty() ? 0 : tally_.pieces.back().second;
            tally_.pieces.emplace_back(end, before + CountIn(from, end));
            tally_.done = target_->BytesIn(end, end + 1).empty();
        } while (!tally_.done && clock.nsecsElapsed() < kSliceNanoseconds);
    } catch (const SearchError&) {
        tally_.done = tally_.failed = true;
    }
    if (tally_.done)
        UpdateCount();
    else
        tallyTimer_->start(0);
}

// The matches of [from, to), which is whole lines.
std::size_t FindBar::CountIn(std::size_t from, std::size_t to) const
{
    return from < to ? live_->Count(target_->BytesIn(from, to)) : 0;
}

// The end of the piece of whole lines that starts at from; from at the end.
std::size_t FindBar::PieceEnd(std::size_t from) const
{
    const std::string_view piece = target_->BytesIn(from, from + kPieceBytes);
    if (piece.size() < kPieceBytes || piece.back() == '\n')
        return from + piece.size();
    return LineEnd(from + piece.size());
}

// Where the line holding at starts.
std::size_t FindBar::LineStart(std::size_t at) const
{
    while (at > 0) {
        const std::size_t from = at > kLookBytes ? at - kLookBytes : 0;
        const std::size_t lineBreak = target_->BytesIn(from, at).rfind('\n');
        if (lineBreak != std::string_view::npos)
            return from + lineBreak + 1;
        at = from;
    }
    return 0;
}

// Just past the first line break at or after at; the text's end without one.
std::size_t FindBar::LineEnd(std::size_t at) const
{
    for (;;) {
        const std::string_view piece = target_->BytesIn(at, at + kLookBytes);
        if (piece.empty())
            return at;
        if (const std::size_t lineBreak = piece.find('\n'); lineBreak != std::string_view::npos)
            return at + lineBreak + 1;
        at += piece.size();
    }
}

// Which match the selection is, counted from 1, when it is one of those the
// count went through; nothing otherwise, while the count is not known, or
// when a regular expression's search of the selection's lines is given up.
std::optional<std::size_t> FindBar::MatchNumber(Range selection) const
{
    const auto [from, to] = selection;
    if (from >= to || !live_ || !tally_.done || tally_.failed)
        return std::nullopt;
    // The matches on the selection's lines, up to the one at the selection.
    const std::size_t linesFrom = LineStart(from);
    const std::string_view lines = target_->BytesIn(linesFrom, LineEnd(to - 1));
    if (liveRegular_ && lines.size() > kNumberedLineBytes)
        return std::nullopt;
    try {
        const std::vector<TextRange> matches = live_->Matches(lines, std::numeric_limits<std::size_t>::max());
        const auto at = std::ranges::find(matches, TextRange{from - linesFrom, to - linesFrom});
        if (at == matches.end())
            return std::nullopt;
        // Those before it on its lines, in the pieces counted before its
        // lines, and from the start of its lines' piece to them.
        std::size_t before = static_cast<std::size_t>(at - matches.begin());
        const auto piece = std::upper_bound(tally_.pieces.begin(), tally_.pieces.end(), linesFrom,
                                            [](std::size_t offset, const auto& p) { return offset < p.first; });
        std::size_t pieceStart = 0;
        if (piece != tally_.pieces.begin()) {
            pieceStart = std::prev(piece)->first;
            before += std::prev(piece)->second;
        }
        return before + CountIn(pieceStart, linesFrom) + 1;
    } catch (const SearchError&) {
        return std::nullopt;
    }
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
    if (!following_ || !live_) {
        countLabel_->clear();
        return;
    }
    if (!tally_.done)
        return;
    const std::size_t total = tally_.pieces.empty() ? 0 : tally_.pieces.back().second;
    if (tally_.failed) {
        countLabel_->clear();
    } else if (total == 0) {
        countLabel_->setText(tr("No matches"));
    } else if (const std::optional<std::size_t> number = MatchNumber(target_->Selection())) {
        countLabel_->setText(tr("%1 of %2").arg(*number).arg(total));
    } else {
        countLabel_->setText(total == 1 ? tr("1 match") : tr("%1 matches").arg(total));
    }
    SetNoMatch(!tally_.failed && total == 0);
}

void FindBar::SetNoMatch(bool noMatch)
{
    if (noMatch == noMatch_)
        return;
    noMatch_ = noMatch;
    if (noMatch) {
        QPalette tinted = findField_->palette();
        tinted.setColor(QPalette::Base, kNoMatchTint);
        findField_->setPalette(tinted);
    } else {
        findField_->setPalette(QPalette());
    }
}

}  // namespace orvinel
