#include "editor/ScintillaTextView.h"

#include "TextViewContract.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace orvinel {
// The line rules on the editor-backed view.
namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(Scintilla, TextViewTest, ScintillaTextView);
}  // namespace test

namespace {


// The editor's own behaviour under the user's hands.
class ScintillaUserEditTest : public ::testing::Test {
protected:
    ScintillaUserEditTest()
    {
        view.SetOnChange([this] { seen.push_back(view.Count() ? view.Line(view.Count() - 1) : "<empty>"); });
        Widget()->show();
        Widget()->setFocus();
    }
    QWidget* Widget() { return view.Widget(); }
    QsciScintilla& Editor() { return *qobject_cast<QsciScintilla*>(view.Widget()); }
    ScintillaTextView view;
    std::vector<std::string> seen;
};

// Characters past the first 10,000 of a line are neither measured nor drawn:
// they have a style of their own, which follows the line as it is edited.
TEST_F(ScintillaUserEditTest, OnlyTheStartOfAVeryLongLineIsLaidOut)
{
    view.Present({QFont("Courier New", 8)});
    view.LoadFromBytes("short\r\n" + std::string(25'000, 'x') + "\r\nafter");
    QsciScintilla& e = Editor();
    const auto visibleAt = [&e](long position) {
        e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long style = e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
        return e.SendScintilla(QsciScintillaBase::SCI_STYLEGETVISIBLE, static_cast<unsigned long>(style)) != 0;
    };
    const long longLine = 7;  // where the long line starts
    EXPECT_TRUE(visibleAt(0));
    EXPECT_TRUE(visibleAt(longLine + 9'999));
    EXPECT_FALSE(visibleAt(longLine + 10'000));
    EXPECT_FALSE(visibleAt(longLine + 25'001));  // its break
    EXPECT_TRUE(visibleAt(longLine + 25'002));   // the next line

    // Typed at the long line's start: the boundary moves with the text.
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(longLine));
    QTest::keyClicks(Widget(), "ab");
    EXPECT_TRUE(visibleAt(longLine + 9'999));
    EXPECT_FALSE(visibleAt(longLine + 10'000));
    EXPECT_TRUE(visibleAt(longLine + 25'004));
    // A break typed in its middle makes two lines of 10,000 or more.
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(longLine + 12'000));
    QTest::keyClick(Widget(), Qt::Key_Return);
    EXPECT_FALSE(visibleAt(longLine + 10'000));
    EXPECT_TRUE(visibleAt(longLine + 12'002));
    EXPECT_TRUE(visibleAt(longLine + 12'002 + 9'999));
    EXPECT_FALSE(visibleAt(longLine + 12'002 + 10'000));
    EXPECT_EQ(view.Count(), 4);
}

// A view not coloured as C keeps no style bytes while its lines are short,
// whether it was loaded from a file or given its text; a long line, however
// it comes (loaded, pasted, or made by joining two lines), has its far end
// hidden all the same, and the caret stays where it was.
TEST_F(ScintillaUserEditTest, LongLinesComingIntoAPlainViewAreHidden)
{
    view.Present({QFont("Courier New", 8)});
    QsciScintilla& e = Editor();
    const auto styleBytes = [&e] {
        return (e.SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS) &
                QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE) == 0;
    };
    const auto visibleAt = [&e](long position) {
        e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long style = e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
        return e.SendScintilla(QsciScintillaBase::SCI_STYLEGETVISIBLE, static_cast<unsigned long>(style)) != 0;
    };
    test::TempDir dir;
    const std::string shortLines = dir.File("short.atg");
    const std::string longLine = dir.File("long.atg");
    test::WriteFile(shortLines, "a\r\n" + std::string(6'000, 'x') + "\r\n" + std::string(6'000, 'y') + "\r\nb\r\n");
    test::WriteFile(longLine, "a\n" + std::string(25'000, 'x') + "\nb");

    view.LoadFromFile(longLine);
    EXPECT_TRUE(styleBytes());
    EXPECT_FALSE(visibleAt(3 + 10'000));
    EXPECT_TRUE(visibleAt(3 + 25'002));
    const std::string_view kinds[] = {"paste", "join"};
    for (const std::string_view kind : kinds) {
        SCOPED_TRACE(std::string(kind));
        view.LoadFromFile(shortLines);
        EXPECT_FALSE(styleBytes());
        EXPECT_EQ(view.Count(), 4);
        if (kind == "paste") {
            view.Select(3, 3);
            view.ReplaceSelection(std::string(10'001, 'z'));
        } else {
            // Backspace at the start of the third line joins it to the second.
            e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 3UL + 6'000 + 2);
            QTest::keyClick(Widget(), Qt::Key_Backspace);
        }
        EXPECT_TRUE(styleBytes());
        EXPECT_EQ(view.CaretPosition().first, 1);
        EXPECT_TRUE(visibleAt(3 + 9'999));
        EXPECT_FALSE(visibleAt(3 + 10'000));
        EXPECT_EQ(view.Count(), kind == "paste" ? 4 : 3);
    }
}

// The code view colours C while its lines are short. A line past 10,000
// characters, made by a Replace all or by the user's edits, takes it to the
// styling above, far ends hidden; a change that leaves no such line colours
// it again.
TEST_F(ScintillaUserEditTest, TheCodeViewHidesTheFarEndsOfLongLinesToo)
{
    view.Present({.font = QFont("Courier New", 8), .lineNumbers = true, .cCode = true});
    const std::string code = "int a;\r\nfloat b;\r\n";
    view.LoadFromBytes(code);
    QsciScintilla& e = Editor();
    const auto lexer = [&e] { return e.SendScintilla(QsciScintillaBase::SCI_GETLEXER); };
    const auto visibleAt = [&e](long position) {
        e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long style = e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
        return e.SendScintilla(QsciScintillaBase::SCI_STYLEGETVISIBLE, static_cast<unsigned long>(style)) != 0;
    };
    EXPECT_EQ(lexer(), QsciScintillaBase::SCLEX_CPP);

    std::string line;
    for (int i = 0; i < 2'000; ++i)
        line += "int a" + std::to_string(i) + "; ";
    view.ReplaceAll(line + "\r\nint z;\r\n");
    EXPECT_EQ(lexer(), QsciScintillaBase::SCLEX_CONTAINER);
    EXPECT_TRUE(visibleAt(9'999));
    EXPECT_FALSE(visibleAt(10'000));
    EXPECT_TRUE(visibleAt(static_cast<long>(line.size()) + 2));  // the next line
    view.Undo();
    EXPECT_EQ(view.Text(), code);
    EXPECT_EQ(lexer(), QsciScintillaBase::SCLEX_CPP);

    view.Select(0, 0);
    view.ReplaceSelection(std::string(10'001, 'x'));
    EXPECT_EQ(lexer(), QsciScintillaBase::SCLEX_CONTAINER);
    EXPECT_FALSE(visibleAt(10'000));
    view.Undo();
    EXPECT_EQ(lexer(), QsciScintillaBase::SCLEX_CPP);
    EXPECT_EQ(view.Text(), code);
}

TEST_F(ScintillaUserEditTest, EachKeystrokeIsOneChange)
{
    view.Add("start");
    seen.clear();
    QTest::keyClicks(Widget(), "abc");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "abc"}));
    EXPECT_EQ(view.Text(), "start\r\nabc");
}

TEST_F(ScintillaUserEditTest, EnterAndPasteGiveCrLfBreaks)
{
    QTest::keyClicks(Widget(), "a");
    QTest::keyClick(Widget(), Qt::Key_Return);
    QTest::keyClicks(Widget(), "b");
    EXPECT_EQ(view.Text(), "a\r\nb");
    seen.clear();
    QApplication::clipboard()->setText("x\ny\rz");
    QTest::keyClick(Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.Text(), "a\r\nbx\r\ny\r\nz");
    EXPECT_EQ(view.Count(), 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"z"}));
}

// The context menu's Paste runs outside the editor's own events; pasting over
// a selection (a delete and an insert) is still one change, once it is done.
TEST_F(ScintillaUserEditTest, PasteOverASelectionFromOutsideIsOneChange)
{
    view.Add("old");
    seen.clear();
    Editor().selectAll();
    QApplication::clipboard()->setText("new");
    Editor().paste();
    EXPECT_TRUE(seen.empty());
    QApplication::processEvents();
    EXPECT_EQ(view.Text(), "new");
    EXPECT_EQ(seen, (std::vector<std::string>{"new"}));
}

TEST_F(ScintillaUserEditTest, TypingOverASelectionIsOneChange)
{
    view.Add("hello");
    seen.clear();
    Editor().selectAll();
    QTest::keyClicks(Widget(), "x");
    EXPECT_EQ(view.Text(), "x");
    EXPECT_EQ(seen, (std::vector<std::string>{"x"}));
}

TEST_F(ScintillaUserEditTest, UndoReachesOnlyTheUsersEdits)
{
    view.Add("program");
    QTest::keyClicks(Widget(), "u");
    view.Add("more");
    Editor().undo();
    EXPECT_EQ(view.Text(), "program\r\nu\r\nmore");
}

}  // namespace
}  // namespace orvinel
