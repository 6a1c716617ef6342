/*
 * Builds the find bar's widgets in a three-row grid, wires its fields, buttons, check boxes and
 * keys to the search commands, and opens, closes and retargets the bar. Opening picks the target
 * first, shows or hides the replace row, then seeds the find field from the target's selection or
 * the word at the caret. Following the target (its signals, marks and count) only starts once the
 * bar is shown, so each path that shows the bar calls Follow after show. The count is driven by a
 * single-shot timer.
 */
#include "FindBar.h"

#include "EscapableWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <array>

namespace orvinel {
namespace {

// Part of one line, short enough to be a search term.
bool IsSearchTerm(std::string_view selected)
{
    // A selection reaching over a line break, or longer than 256 bytes, leaves the find field as
    // it was.
    return !selected.empty() && selected.size() <= 256 && selected.find_first_of("\r\n") == std::string_view::npos;
}

// Letters, digits and '_' of the single-byte characters read as Latin-1, as
// Whole word knows them.
bool IsWordByte(char c)
{
    // Built once, on the first call: each byte value is taken as the Latin-1 code point of the
    // same number, so 0xE9 counts as a letter, as do A to Z and 0 to 9.
    static const std::array<bool, 256> word = [] {
        std::array<bool, 256> table{};
        for (unsigned i = 0; i < 256; ++i)
            table[i] = QChar(static_cast<char16_t>(i)).isLetterOrNumber() || i == '_';
        return table;
    }();
    // Through unsigned char, so bytes above 0x7F index 128 to 255 rather than going negative.
    return word[static_cast<unsigned char>(c)];
}

// The word that at is in or at the end of; empty when there is none.
std::string_view WordAt(std::string_view text, std::size_t at)
{
    // A caret past the end has no word.
    if (at > text.size())
        return {};
    std::size_t from = at;
    std::size_t to = at;
    // Example: in "int foo;" at 7 scans back to 4 and gives "foo"; at 3 gives "int", the word it
    // ends; at 4 scans forward to 7.
    while (from > 0 && IsWordByte(text[from - 1]))
        --from;
    while (to < text.size() && IsWordByte(text[to]))
        ++to;
    return text.substr(from, to - from);
}

// The find field's background while what it holds has no match.
const QColor kNoMatchTint(255, 214, 214);

}  // namespace

// patience_ takes *messageLabel_, which exists by then only because messageLabel_ is declared
// before patience_ in the class. Each widget is a child of the bar, so Qt deletes it with the bar.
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
      countTimer_(new QTimer(this))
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
    replaceAllButton_->setToolTip(tr("Replace every match in the text (Ctrl+Alt+Return)"));
    regularExpressionBox_->setToolTip(tr("In the replacement, \\1 to \\9 stand for the groups and \\0 for the match"));
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setAutoRaise(true);
    closeButton_->setToolTip(tr("Close (Escape)"));

    // Three rows that fit the window at its smallest: what to find, what to
    // put instead (when replacing), and the options with the bar's message,
    // which wraps rather than pushing the controls aside.
    messageLabel_->setWordWrap(true);
    // Ignored horizontally, so a long message never widens the bar; its width comes from the
    // layout alone.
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
    // The options row spans all six columns under the two field rows.
    grid->addLayout(options, 2, 0, 1, 6);
    // Only the field column takes extra width.
    grid->setColumnStretch(1, 1);
    // The bar as a whole takes the keys into what to find.
    setFocusProxy(findField_);
    // Tab goes from what to find to what to put instead.
    setTabOrder(findField_, replaceField_);
    // After the replace field, Tab goes on to Next.
    setTabOrder(replaceField_, nextButton_);

    connect(findField_, &QLineEdit::returnPressed, this, [this] {
        // Shift is read when the signal arrives, since returnPressed carries no modifiers.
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
    // Replace all from the keyboard, wherever the focus is in the bar; a
    // shortcut, so that the field's own Enter does not run as well.
    for (const QKeyCombination key : {Qt::CTRL | Qt::ALT | Qt::Key_Return, Qt::CTRL | Qt::ALT | Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Active only while the focus is in the bar or one of its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // In a bar opened for finding only, the keys do nothing.
            if (replaceAllButton_->isVisible())
                ReplaceAll();
        });
    }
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
    // Room for a large count, so the field beside the label does not shift as counts change.
    countLabel_->setMinimumWidth(countLabel_->fontMetrics().horizontalAdvance(tr("9999999 of 9999999")));
    countTimer_->setObjectName("countTimer");
    // Single-shot: each timeout counts one slice, and CountSlice starts the timer again while the
    // text is not through.
    countTimer_->setSingleShot(true);
    connect(countTimer_, &QTimer::timeout, this, [this] { RunReported(report_, [&] { CountSlice(); }); });

    // Hidden until OpenForFind or OpenForReplace.
    hide();
}

void FindBar::OpenForFind(FindTarget* target)
{
    Open(target, false);
}

void FindBar::OpenForReplace(FindTarget* target)
{
    Open(target, true);
}

void FindBar::Open(FindTarget* target, bool replacing)
{
    // Before reading the selection, so that it is the new target's.
    SetTarget(target);
    for (QWidget* part : {static_cast<QWidget*>(replaceLabel_), static_cast<QWidget*>(replaceField_),
                          static_cast<QWidget*>(replaceButton_), static_cast<QWidget*>(replaceAllButton_)})
        part->setVisible(replacing);
    if (target_) {
        const auto [from, to] = target_->Selection();
        const std::string_view bytes = target_->Bytes();
        // A selection out of order or past the text's end is treated as none.
        std::string_view selected =
            from <= to && to <= bytes.size() ? bytes.substr(from, to - from) : std::string_view();
        // With no selection, the word at the caret (from) is tried.
        if (selected.empty())
            selected = WordAt(bytes, from);
        if (IsSearchTerm(selected))
            findField_->setText(QString::fromLatin1(selected.data(), static_cast<qsizetype>(selected.size())));
    }
    messageLabel_->clear();
    show();
    // After show: Follow does nothing while the bar is hidden.
    Follow();
    findField_->setFocus(Qt::ShortcutFocusReason);
    // Selected, so typing replaces the seeded term.
    findField_->selectAll();
}

void FindBar::Close()
{
    // Before hiding: stops the count and clears the marks from the target.
    Unfollow();
    hide();
    emit closed();
}

void FindBar::SetTarget(FindTarget* target)
{
    // The same target again keeps its marks and count without a rebuild.
    if (target == target_)
        return;
    // Unfollow disconnects from target_ and clears its marks, so it must run while target_ is
    // still the old target.
    Unfollow();
    target_ = target;
    // Does nothing for nullptr or while the bar is hidden.
    Follow();
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes; Escape with a modifier and every other key go to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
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

void FindBar::SetNoMatch(bool noMatch)
{
    // Unchanged state leaves the palette as it is.
    if (noMatch == noMatch_)
        return;
    noMatch_ = noMatch;
    if (noMatch) {
        QPalette tinted = findField_->palette();
        tinted.setColor(QPalette::Base, kNoMatchTint);
        findField_->setPalette(tinted);
    } else {
        // An empty palette drops the tint, leaving the field's default colours.
        findField_->setPalette(QPalette());
    }
}

}  // namespace orvinel

