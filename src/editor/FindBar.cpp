#include "FindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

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
      replaceAllButton_(new QPushButton(tr("Replace all"), this))
{
    setObjectName("p4FindBar");
    findLabel_->setObjectName("lb4Find");
    findField_->setObjectName("ed4Find");
    nextButton_->setObjectName("bt4FindNext");
    previousButton_->setObjectName("bt4FindPrevious");
    matchCaseBox_->setObjectName("cb4MatchCase");
    wholeWordBox_->setObjectName("cb4WholeWord");
    regularExpressionBox_->setObjectName("cb4RegularExpression");
    messageLabel_->setObjectName("lb4FindMessage");
    closeButton_->setObjectName("bt4CloseFind");
    replaceLabel_->setObjectName("lb4Replace");
    replaceField_->setObjectName("ed4Replace");
    replaceButton_->setObjectName("bt4Replace");
    replaceAllButton_->setObjectName("bt4ReplaceAll");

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
    grid->addWidget(nextButton_, 0, 2);
    grid->addWidget(previousButton_, 0, 3);
    grid->addWidget(closeButton_, 0, 4);
    grid->addWidget(replaceLabel_, 1, 0);
    grid->addWidget(replaceField_, 1, 1);
    grid->addWidget(replaceButton_, 1, 2);
    grid->addWidget(replaceAllButton_, 1, 3);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCaseBox_);
    options->addWidget(wholeWordBox_);
    options->addWidget(regularExpressionBox_);
    options->addSpacing(12);
    options->addWidget(messageLabel_, 1);
    grid->addLayout(options, 2, 0, 1, 5);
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
    target_ = target;
    for (QWidget* part : {static_cast<QWidget*>(replaceLabel_), static_cast<QWidget*>(replaceField_),
                          static_cast<QWidget*>(replaceButton_), static_cast<QWidget*>(replaceAllButton_)})
        part->setVisible(replacing);
    if (target_) {
        const auto [from, to] = target_->Selection();
        const std::string_view bytes = target_->Bytes();
        const std::string_view selected =
            from <= to && to <= bytes.size() ? bytes.substr(from, to - from) : std::string_view();
        if (IsSearchTerm(selected))
            findField_->setText(QString::fromLatin1(selected.data(), static_cast<qsizetype>(selected.size())));
    }
    messageLabel_->clear();
    show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
}

void FindBar::Close()
{
    hide();
    emit closed();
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
                      {matchCaseBox_->isChecked(), wholeWordBox_->isChecked(), regularExpressionBox_->isChecked()});
}

std::string FindBar::ReplacementBytes() const
{
    return SingleByteText(*replaceField_, "The replacement");
}

void FindBar::ShowMessage(const QString& text)
{
    messageLabel_->setText(text);
    // F3 works with the bar closed; what it could not do is still said.
    if (!text.isEmpty() && isHidden())
        show();
}

void FindBar::SelectFound(const std::optional<FoundMatch>& found, bool forward)
{
    if (!found) {
        ShowMessage(tr("Not found"));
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
            return;
        }
        target.ReplaceSelection(*replaced);
        const std::size_t after = from + replaced->size();
        const std::optional<FoundMatch> next = search.FindNext(target.Bytes(), {after, after});
        if (!next) {
            target.Select(after, after);
            ShowMessage(tr("Replaced the last match"));
            return;
        }
        SelectFound(next, true);
    });
}

void FindBar::ReplaceAll()
{
    Run([&] {
        SearchTarget& target = RequireTarget();
        const TextSearch search = MakeSearch();
        ReplacedText result = search.ReplaceAll(target.Bytes(), ReplacementBytes());
        if (result.count == 0) {
            ShowMessage(tr("Not found"));
            return;
        }
        target.ReplaceAll(std::move(result.text));
        ShowMessage(result.count == 1 ? tr("Replaced 1 match") : tr("Replaced %1 matches").arg(result.count));
    });
}

}  // namespace orvinel
