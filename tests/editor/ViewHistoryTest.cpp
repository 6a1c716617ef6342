#include "editor/ScintillaTextView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvinel {
namespace {

// The code view as the window has it: program changes undoable, shown
// offscreen so that lines on screen and scrolling are real.
class ViewHistoryTest : public ::testing::Test {
protected:
    ViewHistoryTest()
    {
        view.Present({.font = QFont("Courier New", 8), .lineNumbers = true, .cCode = true});
        Widget()->resize(400, 300);
        Widget()->show();
        Widget()->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Widget()));
    }
    QAbstractScrollArea* Widget() { return view.Widget(); }
    QsciScintilla& Editor() { return *qobject_cast<QsciScintilla*>(view.Widget()); }
    long Send(unsigned int message, unsigned long w = 0, long l = 0) { return Editor().SendScintilla(message, w, l); }
    long FirstVisibleLine() { return Send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE); }
    long LinesOnScreen() { return Send(QsciScintillaBase::SCI_LINESONSCREEN); }
    std::size_t Caret() { return static_cast<std::size_t>(Send(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    void ScrollTo(long line) { Send(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line)); }

    ScintillaTextView view{ScintillaTextView::UndoPolicy::ProgramChangesUndoable};
};

// Lines "<tag> line <n>", as Generate writes a code: ReplaceLines.
std::vector<std::string> Lines(const std::string& tag, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(tag + " line " + std::to_string(i));
    return lines;
}

std::string TextOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Whole-text changes one after another, Generates and Replace alls in turn:
// the history keeps within its budget, each Undo brings back the text before
// its step byte for byte, and the steps that went are the oldest.
TEST_F(ViewHistoryTest, WholeTextStepsStayWithinTheBudgetAndTheOldestGoFirst)
{
    constexpr std::size_t kBudget = 8000;
    view.SetHistoryBudget(kBudget);
    std::vector<std::string> texts{""};
    for (int i = 0; i < 40; ++i) {
        const std::vector<std::string> lines = Lines("step " + std::to_string(i), 60);  // about 1,000 bytes
        if (i % 2 == 0)
            view.ReplaceLines(lines);
        else
            view.ReplaceAll(TextOf(lines));
        texts.push_back(TextOf(lines));
        ASSERT_EQ(view.Text(), texts.back());
        EXPECT_LE(view.History().Bytes(), kBudget) << "after step " << i;
    }
    const std::size_t kept = view.History().Steps();
    EXPECT_GE(kept, 3u);
    EXPECT_LT(kept, 40u);
    for (std::size_t back = 1; back <= kept; ++back) {
        ASSERT_TRUE(view.CanUndo());
        view.Undo();
        EXPECT_EQ(view.Text(), texts[texts.size() - 1 - back]) << back << " steps back";
    }
    EXPECT_FALSE(view.CanUndo());
    view.Undo();  // nothing left: the text stays
    EXPECT_EQ(view.Text(), texts[texts.size() - 1 - kept]);
    for (std::size_t forward = 1; forward <= kept; ++forward)
        view.Redo();
    EXPECT_EQ(view.Text(), texts.back());
    EXPECT_FALSE(view.CanRedo());
}

// Generating the same code again, or a Replace all or load that gives the
// same text, leaves no step to undo; a change after them still has one.
TEST_F(ViewHistoryTest, AChangeThatChangesNothingAddsNoStep)
{
    const std::vector<std::string> code = Lines("code", 30);
    view.ReplaceLines(code);
    ASSERT_EQ(view.History().Steps(), 1u);
    QSignalSpy history(&view, &ScintillaTextView::changed);
    const std::pair<const char*, std::function<void()>> unchanged[] = {
        {"Generate", [&] { view.ReplaceLines(code); }},
        {"Replace all", [&] { view.ReplaceAll(TextOf(code)); }},
        {"load", [&] { view.LoadFromBytes(TextOf(code)); }},
    };
    for (const auto& [what, change] : unchanged) {
        change();
        EXPECT_EQ(view.History().Steps(), 1u) << what;
        EXPECT_EQ(view.Text(), TextOf(code)) << what;
    }
    EXPECT_FALSE(view.CanRedo());
    view.Undo();
    EXPECT_EQ(view.Text(), "");
    EXPECT_FALSE(view.CanUndo());
    EXPECT_TRUE(view.CanRedo());
    EXPECT_GE(history.count(), 1);
}

// A Generate over hand-written code keeps only what differs: the step holds
// the edited line, not the whole code, and its Undo brings the edit back.
TEST_F(ViewHistoryTest, GenerateOverAHandEditKeepsOnlyWhatDiffers)
{
    const std::vector<std::string> code = Lines("code", 2000);
    view.ReplaceLines(code);
    const std::size_t line = 1200;
    const std::size_t at = TextOf(Lines("code", static_cast<int>(line))).size();
    view.Select(at, at);
    QTest::keyClicks(Widget(), "edit ");
    const std::string handWritten = view.Text();
    ASSERT_EQ(handWritten.substr(at, 5), "edit ");
    const std::size_t before = view.History().Bytes();
    view.ReplaceLines(code);
    EXPECT_LT(view.History().Bytes() - before, 1000u);
    view.Undo();
    EXPECT_EQ(view.Text(), handWritten);
    EXPECT_EQ(Caret(), at);
}

// After Undo or Redo the caret stands where the change begins, and that
// place is in view: the view stays put when it already shows it, and is
// moved there from wherever it was otherwise.
TEST_F(ViewHistoryTest, UndoAndRedoPutTheCaretWhereTheChangeBegan)
{
    const std::vector<std::string> code = Lines("code", 3000);
    std::vector<std::string> renamed = code;
    for (std::size_t i = 1500; i < renamed.size(); ++i)
        renamed[i] = "renamed" + renamed[i];
    const std::size_t changeAt = TextOf(std::vector<std::string>(code.begin(), code.begin() + 1500)).size();
    struct Case {
        const char* what;
        long firstVisible;  // scrolled there before the step
        bool viewStays;
    };
    const Case cases[] = {
        {"from the end of the text", 2960, false},
        {"from the start", 0, false},
        {"with the change on the screen", 1495, true},
    };
    for (const Case& c : cases) {
        view.ReplaceLines(code);
        view.ReplaceAll(TextOf(renamed));
        ASSERT_GT(LinesOnScreen(), 5);
        for (const bool undo : {true, false}) {
            ScrollTo(c.firstVisible);
            ASSERT_EQ(FirstVisibleLine(), c.firstVisible) << c.what;
            undo ? view.Undo() : view.Redo();
            EXPECT_EQ(view.Text(), TextOf(undo ? code : renamed)) << c.what;
            EXPECT_EQ(Caret(), changeAt) << c.what << (undo ? ", undo" : ", redo");
            EXPECT_EQ(view.CaretLine(), 1500) << c.what;
            const long first = FirstVisibleLine();
            EXPECT_LE(first, 1500) << c.what;
            EXPECT_GT(first + LinesOnScreen(), 1500) << c.what;
            if (c.viewStays) {
                EXPECT_EQ(first, c.firstVisible) << c.what;
            }
        }
    }
}

// The user's keys: letters typed in a row are taken back together, a paste
// and Backspaces by themselves, and the editor's own Undo key and Undo in
// its menu work on the same history.
TEST_F(ViewHistoryTest, TypingIsUndoneWordByWordAndPastesOnTheirOwn)
{
    QTest::keyClicks(Widget(), "abc");
    QApplication::clipboard()->setText("PASTE");
    QTest::keyClick(Widget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(Widget(), "de");
    QTest::keyClick(Widget(), Qt::Key_Backspace);
    QTest::keyClick(Widget(), Qt::Key_Backspace);
    ASSERT_EQ(view.Text(), "abcPASTE");
    const std::vector<std::string> undone = {"abcPASTEde", "abcPASTE", "abc", ""};
    for (const std::string& text : undone) {
        ASSERT_TRUE(view.CanUndo());
        view.Undo();
        EXPECT_EQ(view.Text(), text);
    }
    EXPECT_FALSE(view.CanUndo());
    view.Redo();
    EXPECT_EQ(view.Text(), "abc");
    EXPECT_EQ(Caret(), 0u);  // where the typing began

    // Typing after an Undo drops what could be redone.
    QTest::keyClick(Widget(), Qt::Key_Home);
    QTest::keyClicks(Widget(), "x");
    EXPECT_EQ(view.Text(), "xabc");
    EXPECT_FALSE(view.CanRedo());
    QTest::keyClick(Widget(), Qt::Key_Backspace, Qt::AltModifier);  // the editor's own Undo key
    EXPECT_EQ(view.Text(), "abc");
    Editor().undo();  // as the editor's context menu does
    EXPECT_EQ(view.Text(), "");
    Editor().redo();
    EXPECT_EQ(view.Text(), "abc");
}

// A typed edit over a selection and a paste from outside the editor's own
// events (the context menu) each are one step, undone whole.
TEST_F(ViewHistoryTest, AnEditOverASelectionIsOneStep)
{
    view.ReplaceLines({"first", "second", "third"});
    const std::string generated = view.Text();
    view.Select(7, 13);  // "second"
    QTest::keyClicks(Widget(), "2");
    EXPECT_EQ(view.Text(), "first\r\n2\r\nthird\r\n");
    Editor().selectAll();
    QApplication::clipboard()->setText("all");
    Editor().paste();
    QApplication::processEvents();
    EXPECT_EQ(view.Text(), "all");
    view.Undo();
    EXPECT_EQ(view.Text(), "first\r\n2\r\nthird\r\n");
    view.Undo();
    EXPECT_EQ(view.Text(), generated);
    view.Undo();
    EXPECT_EQ(view.Text(), "");
    view.Redo();
    view.Redo();
    view.Redo();
    EXPECT_EQ(view.Text(), "all");
}

// What the view tells of the part changed since a mark: typing, Backspace,
// Undo and Redo, a replacement of the whole text that differs in a line, and
// Generate, each bounded as tightly as the change, the bytes outside the part
// those of the marked text.
TEST_F(ViewHistoryTest, ThePartChangedSinceTheMarkIsWhereTheEditsWere)
{
    const std::string marked = TextOf(Lines("code", 5));  // lines of 13 bytes with the break
    const std::size_t at = 13 + 4;                        // in the second line, after "code"
    const struct {
        const char* what;
        std::function<void()> edit;
        std::size_t from;
        std::size_t tailKept;
    } cases[] = {
        {"nothing", [] {}, SIZE_MAX, SIZE_MAX},
        {"typed", [&] { QTest::keyClicks(Widget(), "ab"); }, at, marked.size() - at},
        {"Backspace", [&] { QTest::keyClick(Widget(), Qt::Key_Backspace); }, at - 1, marked.size() - at},
        {"typed and undone",
         [&] {
             QTest::keyClicks(Widget(), "ab");
             view.Undo();
         },
         at, marked.size() - at},
        {"typed, undone, redone, in two places",
         [&] {
             QTest::keyClicks(Widget(), "ab");
             view.Undo();
             view.Redo();
             view.Select(3 * 13, 3 * 13);
             QTest::keyClicks(Widget(), "c");
         },
         at, marked.size() - (3 * 13 - 2)},  // the "c" stands 2 bytes later than in the marked text
        {"a line replaced in the whole text",
         [&] {
             std::string text = marked;
             text.replace(2 * 13, 4, "walk");
             view.ReplaceAll(text);
         },
         2 * 13, marked.size() - 2 * 13 - 4},
        {"generated", [&] { view.ReplaceLines(Lines("walk", 5)); }, 0, 0},
        {"a file opened",
         [&] {
             const test::TempDir dir;
             test::WriteFile(dir.File("walk.c"), marked);
             view.LoadFromFile(dir.File("walk.c"));
         },
         0, 0},
    };
    for (const auto& c : cases) {
        view.ReplaceLines(Lines("code", 5));
        view.Select(at, at);
        view.MarkUnchanged();
        c.edit();
        const auto part = view.ChangedSinceMark();
        ASSERT_TRUE(part.has_value()) << c.what;
        EXPECT_EQ(part->lengthThen, marked.size()) << c.what;
        EXPECT_EQ(part->from, c.from) << c.what;
        EXPECT_EQ(part->tailKept, c.tailKept) << c.what;
        const std::string now = view.Text();
        const std::size_t from = std::min(part->from, marked.size());
        const std::size_t tail = std::min(part->tailKept, marked.size() - from);
        EXPECT_EQ(now.substr(0, from), marked.substr(0, from)) << c.what;
        EXPECT_EQ(now.substr(now.size() - tail), marked.substr(marked.size() - tail)) << c.what;
    }
}

}  // namespace
}  // namespace orvinel
