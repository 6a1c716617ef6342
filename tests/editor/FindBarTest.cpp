#include "editor/FindBar.h"
#include "editor/FindTarget.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvinel {
namespace {

// A text in memory that counts the edits made to it and, as a view does,
// reports its changes and keeps the marks it is given.
class FakeTarget : public FindTarget {
public:
    explicit FakeTarget(std::string text) : text(std::move(text)) {}

    std::string_view Bytes() const override { return text; }
    std::pair<std::size_t, std::size_t> Selection() const override { return selection; }
    void Select(std::size_t from, std::size_t to) override { selection = {from, to}; }
    void ReplaceSelection(std::string_view replacement) override
    {
        text.replace(selection.first, selection.second - selection.first, replacement);
        selection.first = selection.second = selection.first + replacement.size();
        ++selectionReplaced;
        emit changed();
    }
    void ReplaceAll(std::string whole) override
    {
        cursorDuringReplaceAll = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        if (failure)
            throw Error(failure);
        text = std::move(whole);
        selection = {0, 0};
        ++allReplaced;
        emit changed();
    }
    std::size_t Capacity() const override { return capacity; }
    std::pair<std::size_t, std::size_t> ShownRange(int screens) const override
    {
        return shown ? std::pair(shown->first - std::min(shown->first, screens * margin),
                                 std::min(text.size(), shown->second + screens * margin))
                     : std::pair(std::size_t{0}, text.size());
    }
    void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches) override
    {
        marks = matches;
        ++markings;
    }

    // An edit by the user.
    void Edit(std::string whole)
    {
        text = std::move(whole);
        emit changed();
    }
    // Scrolled, or the selection moved.
    void ShowMoved() { emit shownChanged(); }
    // How many of its two reports a bar hears: 2 while one follows it.
    int Followers() const
    {
        return int{isSignalConnected(QMetaMethod::fromSignal(&FindTarget::changed))}
               + int{isSignalConnected(QMetaMethod::fromSignal(&FindTarget::shownChanged))};
    }

    std::string text;
    std::pair<std::size_t, std::size_t> selection{0, 0};
    int selectionReplaced = 0;
    int allReplaced = 0;
    const char* failure = nullptr;
    std::size_t capacity = SIZE_MAX;
    Qt::CursorShape cursorDuringReplaceAll = Qt::BitmapCursor;
    // What is on screen (the whole text when not set), and how many bytes a
    // screen's worth of margin is.
    std::optional<std::pair<std::size_t, std::size_t>> shown;
    std::size_t margin = 0;
    std::vector<std::pair<std::size_t, std::size_t>> marks;
    int markings = 0;
};

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

class FindBarTest : public ::testing::Test {
protected:
    template <class Part>
    Part* Get(const char* name)
    {
        Part* part = bar.findChild<Part*>(name);
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    QLineEdit* FindField() { return Get<QLineEdit>("findField"); }
    QLineEdit* ReplaceField() { return Get<QLineEdit>("replaceField"); }
    std::string Message() { return Get<QLabel>("findMessage")->text().toStdString(); }
    std::string Count() { return Get<QLabel>("matchCount")->text().toStdString(); }
    bool Tinted() { return FindField()->palette().color(QPalette::Base) == QColor(255, 214, 214); }
    void SetOptions(bool matchCase, bool wholeWord, bool regularExpression)
    {
        Get<QCheckBox>("matchCaseBox")->setChecked(matchCase);
        Get<QCheckBox>("wholeWordBox")->setChecked(wholeWord);
        Get<QCheckBox>("regularExpressionBox")->setChecked(regularExpression);
    }

    // Shown as a window of its own, active, so that keys reach its fields.
    void OpenActive(bool replacing)
    {
        replacing ? bar.OpenForReplace(&target) : bar.OpenForFind(&target);
        bar.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }

    test::RecordingReport report;
    FakeTarget target{"Gunboatx_walk_verts[0] = 1;\r\nint Gunboatx_count;\r\nGUNBOATX\r\n"};
    FindBar bar{report};
};

TEST_F(FindBarTest, EveryPartIsNamedAndTheReplaceRowShowsForReplacingOnly)
{
    EXPECT_EQ(bar.objectName(), "findBar");
    for (const char* name : {"findLabel", "findField", "findNextButton", "findPreviousButton", "matchCaseBox", "wholeWordBox",
                             "regularExpressionBox", "findMessage", "closeFindButton", "replaceLabel", "replaceField",
                             "replaceButton", "replaceAllButton"})
        EXPECT_NE(bar.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(bar.isHidden());

    bar.OpenForFind(&target);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(Get<QLabel>("replaceLabel")->isVisible());
    EXPECT_FALSE(ReplaceField()->isVisible());
    EXPECT_FALSE(Get<QPushButton>("replaceAllButton")->isVisible());

    bar.OpenForReplace(&target);
    EXPECT_TRUE(Get<QLabel>("replaceLabel")->isVisible());
    EXPECT_TRUE(ReplaceField()->isVisible());
    EXPECT_TRUE(Get<QPushButton>("replaceAllButton")->isVisible());
}

TEST_F(FindBarTest, OpeningTakesASelectionWithinOneLineAsTheTextToFind)
{
    target.selection = {3, 22};
    bar.OpenForFind(&target);
    EXPECT_EQ(FindField()->text().toStdString(), "boatx_walk_verts[0]");

    FindField()->setText("kept");
    target.selection = {20, 35};  // over a line break
    bar.OpenForFind(&target);
    EXPECT_EQ(FindField()->text().toStdString(), "kept");
}

TEST_F(FindBarTest, EnterFindsNextShiftEnterPreviousAndEscapeCloses)
{
    OpenActive(false);
    ASSERT_EQ(QApplication::focusWidget(), FindField());
    QTest::keyClicks(FindField(), "gunboatx");
    QTest::keyClick(FindField(), Qt::Key_Return);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{0}, std::size_t{8}));
    QTest::keyClick(FindField(), Qt::Key_Return);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{33}, std::size_t{41}));
    QTest::keyClick(FindField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{0}, std::size_t{8}));
    EXPECT_EQ(Message(), "");

    QTest::keyClick(FindField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{50}, std::size_t{58}));
    EXPECT_EQ(Message(), "Continued from the end");

    QSignalSpy closed(&bar, &FindBar::closed);
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(FindBarTest, NotFoundAndBadInputAreSaidInTheBarAndChangeNothing)
{
    struct Case {
        const char* name;
        QString find;
        bool regularExpression;
        QString replacement;
        std::string message;
    };
    const Case cases[] = {
        {"not found", "Frigate", false, "x", "Not found"},
        {"nothing to find", "", false, "x", "Enter the text to find"},
        {"invalid regex", "Gunboatx(", true, "x", "Invalid regular expression: missing closing parenthesis (at position 9)"},
        {"empty matches", "x*", true, "y", "The regular expression matches empty text; nothing was replaced"},
        {"missing group", "Gunboatx", true, "\\1",
         "The replacement names group \\1, but the regular expression has no groups"},
        {"beyond Latin-1", QString::fromUtf8("\u20AC"), false, "x", "The text to find may hold Latin-1 characters only"},
        {"replacement beyond Latin-1", "Gunboatx", false, QString::fromUtf8("\u20AC"),
         "The replacement may hold Latin-1 characters only"},
    };
    const std::string before = target.text;
    bar.OpenForReplace(&target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindField()->setText(c.find);
        ReplaceField()->setText(c.replacement);
        Get<QCheckBox>("regularExpressionBox")->setChecked(c.regularExpression);
        QTest::mouseClick(Get<QPushButton>("replaceAllButton"), Qt::LeftButton);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(target.text, before);
        EXPECT_EQ(target.allReplaced, 0);
    }
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FindBarTest, ReplaceAllIsOneChangeAndSaysHowMany)
{
    bar.OpenForReplace(&target);
    FindField()->setText("Gunboatx");
    ReplaceField()->setText("Frigate");
    Get<QCheckBox>("matchCaseBox")->setChecked(true);
    QTest::mouseClick(Get<QPushButton>("replaceAllButton"), Qt::LeftButton);
    EXPECT_EQ(target.text, "Frigate_walk_verts[0] = 1;\r\nint Frigate_count;\r\nGUNBOATX\r\n");
    EXPECT_EQ(target.allReplaced, 1);
    EXPECT_EQ(Message(), "Replaced 2 matches");

    Get<QCheckBox>("matchCaseBox")->setChecked(false);
    FindField()->setText("gunboatx");
    bar.ReplaceAll();
    EXPECT_EQ(Message(), "Replaced 1 match");
    EXPECT_EQ(target.allReplaced, 2);
}

// Ctrl+Alt+Return replaces all from anywhere in the bar, once, and neither
// finds nor replaces the one match as Return would; with the replace row
// hidden it does nothing.
TEST_F(FindBarTest, CtrlAltReturnReplacesAllWhileReplacing)
{
    OpenActive(true);
    FindField()->setText("gunboatx");
    ReplaceField()->setText("Ship");
    QTest::keyClick(FindField(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(target.text, "Ship_walk_verts[0] = 1;\r\nint Ship_count;\r\nShip\r\n");
    EXPECT_EQ(target.allReplaced, 1);
    EXPECT_EQ(target.selectionReplaced, 0);
    EXPECT_EQ(Message(), "Replaced 3 matches");

    FindField()->setText("Ship");
    ReplaceField()->setText("Boat");
    ReplaceField()->setFocus();
    QTest::keyClick(ReplaceField(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(target.allReplaced, 2);
    EXPECT_EQ(target.selectionReplaced, 0);
    EXPECT_EQ(target.text, "Boat_walk_verts[0] = 1;\r\nint Boat_count;\r\nBoat\r\n");

    bar.OpenForFind(&target);
    FindField()->setText("Boat");
    QTest::keyClick(FindField(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(target.allReplaced, 2);
    EXPECT_TRUE(report.messages.empty());
}

// A Replace all whose text would not fit the target is refused before that
// text is built: the target is not asked, and the refusal is reported as the
// target would report it.
TEST_F(FindBarTest, ReplaceAllPastTheTargetsCapacityIsRefusedBeforeTheTargetIsAsked)
{
    bar.OpenForReplace(&target);
    ReplaceField()->setText("Frigate_of_the_line");
    const std::string before = target.text;
    for (const bool regularExpression : {false, true}) {
        SCOPED_TRACE(regularExpression);
        report.messages.clear();
        Get<QCheckBox>("regularExpressionBox")->setChecked(regularExpression);
        FindField()->setText("gunboatx");
        target.capacity = before.size() + 3 * (19 - 8) - 1;
        bar.ReplaceAll();
        EXPECT_EQ(report.messages, std::vector<std::string>{"Text exceeds memo capacity"});
        EXPECT_EQ(target.allReplaced, 0);
        EXPECT_EQ(target.cursorDuringReplaceAll, Qt::BitmapCursor);
        EXPECT_EQ(target.text, before);
    }
    // Exactly at the capacity it fits.
    target.capacity = before.size() + 3 * (19 - 8);
    bar.ReplaceAll();
    EXPECT_EQ(target.allReplaced, 1);
    EXPECT_EQ(target.text.size(), target.capacity);
}

TEST_F(FindBarTest, AFailingTargetGoesToTheErrorReport)
{
    target.failure = "Text exceeds memo capacity";
    bar.OpenForReplace(&target);
    FindField()->setText("Gunboatx");
    bar.ReplaceAll();
    EXPECT_EQ(report.messages, std::vector<std::string>{"Text exceeds memo capacity"});
    EXPECT_EQ(Message(), "");
}

TEST_F(FindBarTest, ReplaceTakesASelectedMatchAndSelectsTheNext)
{
    OpenActive(true);
    FindField()->setText("Gunboatx");
    QTest::keyClicks(ReplaceField(), "Ship");
    // The caret is no match: the first Enter only selects one.
    QTest::keyClick(ReplaceField(), Qt::Key_Return);
    EXPECT_EQ(target.selectionReplaced, 0);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{0}, std::size_t{8}));

    QTest::keyClick(ReplaceField(), Qt::Key_Return);
    EXPECT_EQ(target.selectionReplaced, 1);
    EXPECT_TRUE(target.text.starts_with("Ship_walk_verts"));
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{29}, std::size_t{37}));

    bar.Replace();
    bar.Replace();
    EXPECT_EQ(target.text, "Ship_walk_verts[0] = 1;\r\nint Ship_count;\r\nShip\r\n");
    EXPECT_EQ(Message(), "Replaced the last match");
}

// A search past its time limit goes on with the window answering; what the
// user types meanwhile reaches nothing but Escape, which stops the search.
TEST_F(FindBarTest, ALongSearchGoesOnUntilItEndsOrEscapeStopsIt)
{
    // Eight megabytes of digits: millions of matches of '.' and of \d, and
    // no DFA for the third expression, whose search RE2 takes seconds over.
    target.text.clear();
    std::uint32_t seed = 1;
    for (int line = 0; line < 125'000; ++line) {
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1'103'515'245 + 12'345;
            target.text += static_cast<char>('0' + (seed >> 16) % 10);
        }
        target.text += "\r\n";
    }
    const std::string before = target.text;
    bar.OpenForReplace(&target);
    Get<QCheckBox>("regularExpressionBox")->setChecked(true);
    // Keys sent while the search runs: a letter, then Escape.
    std::vector<QString> messagesSeen;
    const auto typeThenEscape = [&] {
        QTimer::singleShot(500, &bar, [&] {
            messagesSeen.push_back(QString::fromStdString(Message()));
            QTest::keyClick(FindField(), Qt::Key_Q);
        });
        QTimer::singleShot(700, &bar, [&] { QTest::keyClick(FindField(), Qt::Key_Escape); });
    };

    FindField()->setText(".");
    ReplaceField()->setText("x");
    typeThenEscape();
    QTest::mouseClick(Get<QPushButton>("replaceAllButton"), Qt::LeftButton);
    EXPECT_EQ(messagesSeen, std::vector<QString>{"Searching... Escape stops the search"});
    EXPECT_EQ(Message(), "Search stopped");
    EXPECT_EQ(FindField()->text(), ".");  // the Q reached nothing
    EXPECT_TRUE(bar.isVisible());         // nor the Escape the bar
    EXPECT_EQ(target.allReplaced, 0);
    EXPECT_TRUE(target.text == before);

    FindField()->setText("[0-4][^#]{200}#");
    target.selection = {5, 5};
    typeThenEscape();
    bar.FindNext();
    EXPECT_EQ(Message(), "Search stopped");
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{5}, std::size_t{5}));

    // Left alone, a search past its limit ends with its answer: the last of
    // eight million matches.
    FindField()->setText("\\d");
    target.selection = {target.text.size(), target.text.size()};
    bar.FindPrevious();
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(target.selection, std::make_pair(target.text.size() - 3, target.text.size() - 2));
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FindBarTest, FindingWithTheBarClosedOpensItToSayWhy)
{
    bar.SetTarget(&target);
    bar.FindNext();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(Message(), "Enter the text to find");

    bar.SetTarget(nullptr);
    FindField()->setText("x");
    bar.FindNext();
    EXPECT_EQ(Message(), "There is no text to search");
}

// What is marked and counted follows the text to find and the options as
// they are set; the field is tinted only when the text holds no match.
TEST_F(FindBarTest, MatchesAreMarkedAndCountedAsTheTextToFindIsTyped)
{
    struct Case {
        const char* name;
        QString find;
        bool matchCase, wholeWord, regularExpression;
        Ranges marks;
        std::string count;
        bool tinted;
    };
    const Case cases[] = {
        {"any case", "gunboatx", false, false, false, {{0, 8}, {33, 41}, {50, 58}}, "3 matches", false},
        {"match case", "Gunboatx", true, false, false, {{0, 8}, {33, 41}}, "2 matches", false},
        {"whole word", "gunboatx", false, true, false, {{50, 58}}, "1 match", false},
        {"regex", "gun\\w*x", false, false, true, {{0, 8}, {33, 41}, {50, 58}}, "3 matches", false},
        {"regex at a line start", "^int", false, false, true, {{29, 32}}, "1 match", false},
        {"regex at a line end", "1;$", false, false, true, {{25, 27}}, "1 match", false},
        {"no match", "Frigate", false, false, false, {}, "No matches", true},
        {"nothing to find", "", false, false, false, {}, "", false},
        {"invalid regex", "Gunboatx(", false, false, true, {}, "", false},
        {"beyond Latin-1", QString::fromUtf8("\u20AC"), false, false, false, {}, "", false},
        // Empty matches cannot be counted; the others are still marked.
        {"regex matching empty text", "x*", false, false, true, {{7, 8}, {40, 41}, {57, 58}}, "", false},
    };
    bar.OpenForFind(&target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOptions(c.matchCase, c.wholeWord, c.regularExpression);
        FindField()->setText(c.find);
        EXPECT_EQ(target.marks, c.marks);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(Tinted(), c.tinted);
    }
    FindField()->setText("gunboatx");
    EXPECT_FALSE(Tinted());
    EXPECT_TRUE(Get<QLabel>("matchCount")->isVisible());
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FindBarTest, TheCountNumbersTheSelectedMatch)
{
    OpenActive(false);
    FindField()->setText("gunboatx");
    for (const char* expected : {"1 of 3", "2 of 3", "3 of 3", "1 of 3"}) {
        QTest::keyClick(FindField(), Qt::Key_Return);
        EXPECT_EQ(Count(), expected);
    }
    EXPECT_EQ(Message(), "Continued from the start");
    QTest::keyClick(FindField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Count(), "3 of 3");

    // A selection that is no match, made in the view, counts all of them.
    target.selection = {1, 8};
    target.ShowMoved();
    QApplication::processEvents();
    EXPECT_EQ(Count(), "3 matches");

    // Of overlapping candidates only those a search goes through count.
    FakeTarget runs("aaa");
    bar.SetTarget(&runs);
    FindField()->setText("aa");
    const std::pair<std::pair<std::size_t, std::size_t>, const char*> selections[] = {
        {{1, 3}, "1 match"}, {{0, 2}, "1 of 1"}, {{0, 0}, "1 match"}};
    for (const auto& [selection, expected] : selections) {
        runs.selection = selection;
        runs.ShowMoved();
        QApplication::processEvents();
        EXPECT_EQ(Count(), expected) << selection.first << "-" << selection.second;
    }
    bar.SetTarget(nullptr);
}

// Only the part on screen and a screen's worth around it is marked; the marks
// are searched again only when the view leaves that part.
TEST_F(FindBarTest, MarksFollowThePartOnScreen)
{
    const std::string line = "Gunboatx_walk_verts[0] = 1;\r\n";
    const auto lineStart = [&](std::size_t i) { return i * line.size(); };
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += line;
    FakeTarget lines(text);
    lines.shown = {lineStart(100), lineStart(110)};
    lines.margin = lineStart(10);
    bar.OpenForFind(&lines);
    FindField()->setText("Gunboatx");
    ASSERT_EQ(lines.marks.size(), 30u);
    EXPECT_EQ(lines.marks.front(), std::pair(lineStart(90), lineStart(90) + 8));
    EXPECT_EQ(Count(), "200 matches");

    const int markings = lines.markings;
    lines.shown = {lineStart(95), lineStart(105)};
    lines.ShowMoved();
    EXPECT_EQ(lines.markings, markings);

    lines.shown = {lineStart(150), lineStart(160)};
    lines.ShowMoved();
    ASSERT_EQ(lines.marks.size(), 30u);
    EXPECT_EQ(lines.marks.front(), std::pair(lineStart(140), lineStart(140) + 8));
    EXPECT_EQ(lines.marks.back(), std::pair(lineStart(169), lineStart(169) + 8));
    bar.Close();
}

// "Replaced 3 matches" or "Not found" is about the text as it was: the next
// edit of it takes the message away, the bar's own changes do not. The count
// follows the edit once the typing has paused.
TEST_F(FindBarTest, AnEditOfTheTargetTakesTheMessageAwayAndIsCountedAfterAPause)
{
    bar.OpenForReplace(&target);
    FindField()->setText("Gunboatx");
    ReplaceField()->setText("Frigate");
    bar.ReplaceAll();
    EXPECT_EQ(Message(), "Replaced 3 matches");
    target.Edit(target.text + "Frigate");
    EXPECT_EQ(Message(), "");

    FindField()->setText("Frigate");
    ReplaceField()->setText("Ship");
    EXPECT_EQ(Count(), "4 matches");
    bar.Replace();  // selects the first
    EXPECT_EQ(Count(), "1 of 4");
    bar.Replace();
    EXPECT_EQ(target.selectionReplaced, 1);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Count(), "1 of 3");

    target.Edit(target.text + " Frigate");
    EXPECT_EQ(Count(), "1 of 3");  // until the text has stood a while
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == "1 of 4"; })) << Count();

    FindField()->setText("Nowhere");
    bar.FindNext();
    EXPECT_EQ(Message(), "Not found");
    EXPECT_TRUE(Tinted());
    target.Edit(target.text + "x");
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FindBarTest, OpeningWithoutASelectionTakesTheWordAtTheCaret)
{
    const std::string longWord(300, 'w');
    struct Case {
        std::size_t caret;
        std::string field;
    };
    const Case cases[] = {
        {0, "Gunboatx_walk_verts"},   // at the start of a word
        {3, "Gunboatx_walk_verts"},   // inside
        {19, "Gunboatx_walk_verts"},  // at its end
        {20, "0"},
        {23, "kept"},  // between " " and "="
        {58, "GUNBOATX"},
        {60, "kept"},        // between line breaks
        {62 + 150, "kept"},  // inside a word too long to search for
    };
    target.text += "\r\n" + longWord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        FindField()->setText("kept");
        target.selection = {c.caret, c.caret};
        bar.OpenForFind(&target);
        EXPECT_EQ(FindField()->text().toStdString(), c.field);
    }
}

// The wait cursor is shown while Replace all works and is gone after it, also
// when there was nothing to replace, the input was bad or the target failed.
TEST_F(FindBarTest, ReplaceAllShowsTheWaitCursorAndPutsItBackOnEveryPath)
{
    struct Case {
        const char* name;
        QString find;
        bool regularExpression;
        const char* failure;
        int replaced;
    };
    const Case cases[] = {
        {"replaced", "Gunboatx", false, nullptr, 1},
        {"not found", "Frigate", false, nullptr, 0},
        {"bad input", "Gunboatx(", true, nullptr, 0},
        {"the target fails", "gunboatx", false, "Text exceeds memo capacity", 0},
    };
    bar.OpenForReplace(&target);
    ReplaceField()->setText("gunboatx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.cursorDuringReplaceAll = Qt::BitmapCursor;
        target.failure = c.failure;
        const int before = target.allReplaced;
        FindField()->setText(c.find);
        Get<QCheckBox>("regularExpressionBox")->setChecked(c.regularExpression);
        bar.ReplaceAll();
        EXPECT_EQ(target.allReplaced - before, c.replaced);
        if (c.replaced > 0 || c.failure) {
            EXPECT_EQ(target.cursorDuringReplaceAll, Qt::WaitCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(report.messages, std::vector<std::string>{"Text exceeds memo capacity"});
}

// The marks and the reports go with the bar: to the target it is given, and
// away from the one it leaves or when it closes.
TEST_F(FindBarTest, MarksMoveWithTheTargetAndGoWhenTheBarCloses)
{
    FakeTarget other("int Gunboatx;\r\n");
    bar.OpenForFind(&target);
    FindField()->setText("Gunboatx");
    EXPECT_EQ(target.marks.size(), 3u);
    EXPECT_EQ(target.Followers(), 2);

    bar.SetTarget(&other);
    EXPECT_TRUE(target.marks.empty());
    EXPECT_EQ(target.Followers(), 0);
    EXPECT_EQ(other.marks, (Ranges{{4, 12}}));
    EXPECT_EQ(Count(), "1 match");

    bar.Close();
    EXPECT_TRUE(other.marks.empty());
    EXPECT_EQ(other.Followers(), 0);
    EXPECT_EQ(Count(), "");

    // Closed, a search marks nothing.
    bar.FindNext();
    EXPECT_EQ(other.selection, std::make_pair(std::size_t{4}, std::size_t{12}));
    EXPECT_TRUE(other.marks.empty());
    bar.OpenForFind(&other);
    EXPECT_EQ(other.marks, (Ranges{{4, 12}}));
    EXPECT_EQ(Count(), "1 of 1");
    bar.SetTarget(nullptr);
}

// A target reporting to a bar that is gone reports to nobody.
TEST_F(FindBarTest, ATargetOutlivesItsBar)
{
    FakeTarget longLived("Gunboatx\r\n");
    {
        FindBar shortLived(report);
        shortLived.OpenForFind(&longLived);
        ASSERT_EQ(longLived.Followers(), 2);
    }
    longLived.Edit("changed");
    longLived.ShowMoved();
    QApplication::processEvents();
    EXPECT_TRUE(report.messages.empty());
}

// A text of several megabytes is counted a piece at a time between other
// events, with no match lost where one piece ends and the next begins (a
// line of more than a piece included), and counted anew when it changes
// while being counted.
TEST_F(FindBarTest, ALargeTextIsCountedInPiecesWithNoMatchLostBetweenThem)
{
    std::string text;
    std::vector<std::size_t> starts;
    const auto add = [&](const std::string& before) {
        text += before;
        starts.push_back(text.size());
        text += "Gunboatx";
    };
    for (int i = 0; text.size() < (std::size_t{5} << 20); ++i) {
        add(std::string(static_cast<std::size_t>(i % 97), '.'));
        text += "\r\n";
        if (i == 5000) {  // one line running over a piece's end
            for (int j = 0; j < 100'000; ++j)
                add(" xx ");
            text += "\r\n";
        }
    }
    FakeTarget large(text);
    bar.OpenForFind(&large);
    Get<QCheckBox>("matchCaseBox")->setChecked(true);
    FindField()->setText("Gunboatx");
    const std::string all = std::to_string(starts.size()) + " matches";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == all; })) << Count() << " for " << all;

    for (const std::size_t k : {std::size_t{0}, starts.size() / 2, starts.size() - 1}) {
        large.selection = {starts[k], starts[k] + 8};
        large.ShowMoved();
        QApplication::processEvents();
        EXPECT_EQ(Count(), std::to_string(k + 1) + " of " + std::to_string(starts.size()));
    }

    FindField()->setText("Gunboat");
    large.Edit(large.text + "Gunboatx");
    const std::string more = std::to_string(starts.size() + 1) + " matches";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == more; })) << Count() << " for " << more;
    bar.SetTarget(nullptr);
}

}  // namespace
}  // namespace orvinel
