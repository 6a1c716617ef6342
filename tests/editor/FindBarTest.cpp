#include "editor/FindBar.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <string>
#include <utility>

namespace orvinel {
namespace {

// A text in memory that counts the edits made to it.
class FakeTarget : public SearchTarget {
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
    }
    void ReplaceAll(std::string whole) override
    {
        if (failure)
            throw Error(failure);
        text = std::move(whole);
        selection = {0, 0};
        ++allReplaced;
    }

    std::string text;
    std::pair<std::size_t, std::size_t> selection{0, 0};
    int selectionReplaced = 0;
    int allReplaced = 0;
    const char* failure = nullptr;
};

class FindBarTest : public ::testing::Test {
protected:
    template <class Part>
    Part* Get(const char* name)
    {
        Part* part = bar.findChild<Part*>(name);
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    QLineEdit* FindField() { return Get<QLineEdit>("ed4Find"); }
    QLineEdit* ReplaceField() { return Get<QLineEdit>("ed4Replace"); }
    std::string Message() { return Get<QLabel>("lb4FindMessage")->text().toStdString(); }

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
    EXPECT_EQ(bar.objectName(), "p4FindBar");
    for (const char* name : {"lb4Find", "ed4Find", "bt4FindNext", "bt4FindPrevious", "cb4MatchCase", "cb4WholeWord",
                             "cb4RegularExpression", "lb4FindMessage", "bt4CloseFind", "lb4Replace", "ed4Replace",
                             "bt4Replace", "bt4ReplaceAll"})
        EXPECT_NE(bar.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(bar.isHidden());

    bar.OpenForFind(&target);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(bar.IsReplacing());
    EXPECT_FALSE(ReplaceField()->isVisible());
    EXPECT_FALSE(Get<QPushButton>("bt4ReplaceAll")->isVisible());

    bar.OpenForReplace(&target);
    EXPECT_TRUE(bar.IsReplacing());
    EXPECT_TRUE(ReplaceField()->isVisible());
    EXPECT_TRUE(Get<QPushButton>("bt4ReplaceAll")->isVisible());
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
        Get<QCheckBox>("cb4RegularExpression")->setChecked(c.regularExpression);
        QTest::mouseClick(Get<QPushButton>("bt4ReplaceAll"), Qt::LeftButton);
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
    Get<QCheckBox>("cb4MatchCase")->setChecked(true);
    QTest::mouseClick(Get<QPushButton>("bt4ReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(target.text, "Frigate_walk_verts[0] = 1;\r\nint Frigate_count;\r\nGUNBOATX\r\n");
    EXPECT_EQ(target.allReplaced, 1);
    EXPECT_EQ(Message(), "Replaced 2 matches");

    Get<QCheckBox>("cb4MatchCase")->setChecked(false);
    FindField()->setText("gunboatx");
    bar.ReplaceAll();
    EXPECT_EQ(Message(), "Replaced 1 match");
    EXPECT_EQ(target.allReplaced, 2);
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

TEST_F(FindBarTest, AnAbandonedSearchSaysSoAndChangesNothing)
{
    // Eight megabytes of digits: millions of matches of '.', and no DFA for
    // the second expression, whose search RE2 would take seconds over.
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
    Get<QCheckBox>("cb4RegularExpression")->setChecked(true);
    const std::string abandoned = "Search abandoned: the regular expression is too costly for this text";

    FindField()->setText(".");
    ReplaceField()->setText("x");
    QTest::mouseClick(Get<QPushButton>("bt4ReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(Message(), abandoned);
    EXPECT_EQ(target.allReplaced, 0);
    EXPECT_TRUE(target.text == before);

    FindField()->setText("[0-4][^#]{200}#");
    target.selection = {5, 5};
    bar.FindNext();
    EXPECT_EQ(Message(), abandoned);
    EXPECT_EQ(target.selection, std::make_pair(std::size_t{5}, std::size_t{5}));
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

}  // namespace
}  // namespace orvinel
