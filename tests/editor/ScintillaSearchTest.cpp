#include "editor/DocumentViews.h"
#include "editor/ScintillaTextView.h"
#include "MatchMarks.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvinel {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// A view of a thousand lines, shown offscreen at a fixed size, as the find
// bar meets it.
class ScintillaSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.Present({.font = TextViewFont(8), .lineNumbers = true});
        std::string text;
        for (int i = 0; i < 1000; ++i)
            text += "line " + std::to_string(i) + " Gunboatx\r\n";
        view.LoadFromBytes(text);
        Widget().resize(400, 300);
        Widget().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Widget()));
        rows = Send(QsciScintillaBase::SCI_LINESONSCREEN);
        ASSERT_GT(rows, 6);
    }

    QAbstractScrollArea& Widget() { return *view.Widget(); }
    long Send(unsigned int message, unsigned long w = 0, long l = 0)
    {
        return dynamic_cast<QsciScintillaBase&>(Widget()).SendScintilla(message, w, l);
    }
    std::size_t LineStart(long line)
    {
        return static_cast<std::size_t>(Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    }
    long FirstVisible() { return Send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE); }
    void ScrollTo(long line)
    {
        Send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
        ASSERT_EQ(FirstVisible(), line);
    }
    Ranges Marks() { return test::MatchMarks(Widget()); }

    ScintillaTextView view;
    long rows = 0;
};

// A line found below or above the view, or on its edge rows, goes a third of
// the way down; one standing clear of the edges stays where it is.
TEST_F(ScintillaSearchTest, AFoundLineIsPlacedAThirdDownTheViewUnlessClearOfItsEdges)
{
    struct Case {
        const char* name;
        long first;
        long line;
        long expectedFirst;
    };
    const Case cases[] = {
        {"below the view", 0, 500, 500 - rows / 3},
        {"above the view", 600, 400, 400 - rows / 3},
        {"on the last row", 500, 500 + rows - 1, 500 + rows - 1 - rows / 3},
        {"on the first row", 500, 500, 500 - rows / 3},
        {"in the middle", 500, 500 + rows / 2, 500},
        {"near the start", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTo(c.first);
        const std::size_t from = LineStart(c.line) + 5;
        view.Select(from, from + 3);
        EXPECT_EQ(FirstVisible(), c.expectedFirst);
        EXPECT_EQ(view.Selection(), std::make_pair(from, from + 3));
    }
    // At the end of the text the line is shown, as far down as it must be.
    ScrollTo(0);
    view.Select(LineStart(999), LineStart(999) + 4);
    EXPECT_LE(FirstVisible(), 999);
    EXPECT_GT(FirstVisible() + rows, 999);
}

TEST_F(ScintillaSearchTest, TheShownRangeIsWholeLinesWithAScreenAroundThem)
{
    ScrollTo(500);
    EXPECT_EQ(view.ShownRange(0), std::make_pair(LineStart(500), LineStart(500 + rows + 1)));
    EXPECT_EQ(view.ShownRange(1), std::make_pair(LineStart(500 - rows), LineStart(500 + 2 * rows + 1)));
    ScrollTo(0);
    EXPECT_EQ(view.ShownRange(1).first, 0u);
    view.Select(LineStart(999), LineStart(999));
    EXPECT_EQ(view.ShownRange(1).second, view.Length());
}

// Exactly the ranges given are marked, neighbours apart; the next marking
// takes the last one's place.
TEST_F(ScintillaSearchTest, MarksAreTheRangesGivenAndNoOthers)
{
    EXPECT_EQ(Marks(), Ranges{});
    const Ranges cases[] = {
        {{0, 4}, {4, 8}, {20, 30}},
        {{20, 30}},
        {{LineStart(700), LineStart(700) + 8}},
        {},
    };
    for (const Ranges& marks : cases) {
        view.MarkMatches(marks);
        EXPECT_EQ(Marks(), marks);
    }
}

// The line mark covers the line's text, its break left out; the next one
// takes its place, and a line out of range leaves none. The matches' marks
// are marks of their own.
TEST_F(ScintillaSearchTest, TheLineMarkIsTheLinesTextAlone)
{
    view.Marks().MarkLine(500);
    EXPECT_EQ(Marks(), (Ranges{{LineStart(500), LineStart(501) - 2}}));
    view.Marks().MarkLine(3);
    EXPECT_EQ(Marks(), (Ranges{{LineStart(3), LineStart(4) - 2}}));
    view.Marks().MarkMatches({{LineStart(700), LineStart(700) + 4}});
    view.Marks().MarkMatches({});
    EXPECT_EQ(Marks(), (Ranges{{LineStart(3), LineStart(4) - 2}}));
    view.Marks().MarkLine(5000);
    EXPECT_EQ(Marks(), Ranges{});
}

// The bytes handed out are the text's, also across the place the editor
// last inserted at (where its buffer has its gap) and past the text's end.
TEST_F(ScintillaSearchTest, BytesInAreTheTextsAlsoAcrossTheLastEdit)
{
    view.Select(LineStart(500) + 4, LineStart(500) + 4);
    Widget().setFocus();
    QTest::keyClicks(&Widget(), "abc");
    const std::size_t from = LineStart(499);
    const std::size_t to = LineStart(502);
    const std::string across(view.BytesIn(from, to));
    const std::size_t length = view.Length();
    const std::string end(view.BytesIn(length - 4, length + 100));
    const std::string text = view.Text();
    EXPECT_EQ(across, text.substr(from, to - from));
    EXPECT_NE(across.find("lineabc 500"), std::string::npos);
    EXPECT_EQ(end, text.substr(length - 4));
    EXPECT_EQ(view.BytesIn(length, length + 5), "");
    EXPECT_EQ(view.BytesIn(10, 5), "");
}

// Edits and undos are reported as changes of the text; scrolling, a new size
// and a moved selection as changes of what is shown; nothing once the
// listener is gone.
TEST_F(ScintillaSearchTest, ChangesAreReportedAsTheyHappen)
{
    enum class Change { Text, Shown };
    std::vector<Change> changes;
    const auto seen = [&](Change change) {
        QApplication::processEvents();
        Widget().viewport()->repaint();
        const bool found = std::find(changes.begin(), changes.end(), change) != changes.end();
        changes.clear();
        return found;
    };
    auto listener = std::make_unique<QObject>();
    QObject::connect(&view, &ScintillaTextView::changed, listener.get(), [&] { changes.push_back(Change::Text); });
    QObject::connect(&view, &ScintillaTextView::shownChanged, listener.get(),
                     [&] { changes.push_back(Change::Shown); });
    Widget().setFocus();

    QTest::keyClick(&Widget(), Qt::Key_X);
    EXPECT_TRUE(seen(Change::Text));
    view.Undo();
    EXPECT_TRUE(seen(Change::Text));
    view.ReplaceAll("Gunboatx\r\n");
    EXPECT_TRUE(seen(Change::Text));
    view.LoadFromBytes(std::string(2000, 'x') + "\r\nGunboatx\r\n");
    EXPECT_TRUE(seen(Change::Text));

    view.LoadFromBytes(std::string(1000 * 10, '\n'));
    changes.clear();
    Send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 300);
    EXPECT_TRUE(seen(Change::Shown));
    Widget().resize(400, 500);
    EXPECT_TRUE(seen(Change::Shown));
    view.Select(5, 6);
    EXPECT_TRUE(seen(Change::Shown));

    listener.reset();
    QTest::keyClick(&Widget(), Qt::Key_X);
    Send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 100);
    Widget().resize(400, 300);
    QApplication::processEvents();
    Widget().viewport()->repaint();
    EXPECT_TRUE(changes.empty());
}

// Without an assistive tool listening, the editor's accessible interface is
// a plain widget's, which counts no characters at each paint; a key in the
// middle of a large code waited for that.
TEST_F(ScintillaSearchTest, TheEditorIsAPlainAccessibleWidgetWhileNoToolListens)
{
    ASSERT_FALSE(QAccessible::isActive());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&Widget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->textInterface(), nullptr);
}

}  // namespace
}  // namespace orvinel
