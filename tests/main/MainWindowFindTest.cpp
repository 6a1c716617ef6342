#include "MainWindowFixture.h"

#include "editor/MatchMarks.h"
#include "editor/ScintillaTextView.h"

#include <Qsci/qsciscintillabase.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace orvinel {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// Where what occurs in text, each occurrence as a range.
Ranges Occurrences(const std::string& text, const std::string& what)
{
    Ranges found;
    for (std::size_t at = text.find(what); at != text.npos; at = text.find(what, at + what.size()))
        found.emplace_back(at, at + what.size());
    return found;
}

// The find bar in the window, by keys, on the golden dump's code.
class MainWindowFindTest : public GoldenCodeTest {
protected:
    QString Count() const { return Part<QLabel>("matchCount")->text(); }
    QString Message() const { return Part<QLabel>("findMessage")->text(); }
    void FindAnew(const char* text)
    {
        FocusOn(Part<QLineEdit>("findField"));
        Part<QLineEdit>("findField")->selectAll();
        Type(text);
    }
};

// Ctrl+F with the caret in a name searches for that name; every match is
// marked and counted as the text to find is typed, the found one numbered;
// Escape takes the marks away.
TEST_F(MainWindowFindTest, MatchesInTheCodeAreMarkedAndCountedWhileTheBarIsOpen)
{
    StartWithCode();
    FocusOn(View("codeView"));
    const std::size_t caret = golden.find("Gunboatx_walk_verts[3]") + 3;
    Editor("codeView").Select(caret, caret);
    Press(Qt::CTRL | Qt::Key_F);
    EXPECT_EQ(Part<QLineEdit>("findField")->text(), "Gunboatx_walk_verts");
    const Ranges verts = Occurrences(golden, "Gunboatx_walk_verts");
    EXPECT_EQ(test::MatchMarks(*View("codeView")), verts);
    EXPECT_EQ(Count(), QString("%1 matches").arg(verts.size()));

    Type("Gunboatx_walk_");
    const Ranges walk = Occurrences(golden, "Gunboatx_walk_");
    EXPECT_EQ(test::MatchMarks(*View("codeView")), walk);
    // The next match after the caret, and the one after that.
    const auto next = std::find_if(walk.begin(), walk.end(), [&](const auto& r) { return r.first >= caret; });
    ASSERT_LT(next + 1, walk.end());
    const auto number = next - walk.begin() + 1;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("codeView").Selection(), *next);
    EXPECT_EQ(Count(), QString("%1 of %2").arg(number).arg(walk.size()));
    Press(Qt::Key_F3);
    EXPECT_EQ(Count(), QString("%1 of %2").arg(number + 1).arg(walk.size()));

    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_EQ(test::MatchMarks(*View("codeView")), Ranges{});
    EXPECT_TRUE(report->messages.empty());
}

// F3 past the last match goes round to the first, and the bar says so, also
// when it was closed; Shift+F3 before the first goes round the other way.
TEST_F(MainWindowFindTest, GoingRoundAnEndOfTheTextIsSaidInTheBar)
{
    StartWithCode();
    FocusOn(View("codeView"));
    const Ranges verts = Occurrences(golden, "Gunboatx_walk_verts");
    ASSERT_GT(verts.size(), 2U);
    Editor("codeView").Select(verts.back().first, verts.back().second);
    Press(Qt::CTRL | Qt::Key_F);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(Part<QWidget>("findBar")->isHidden());

    Press(Qt::Key_F3);
    EXPECT_EQ(Editor("codeView").Selection(), verts.front());
    EXPECT_FALSE(Part<QWidget>("findBar")->isHidden());
    EXPECT_EQ(Message(), "Continued from the start");
    Press(Qt::Key_F3);
    EXPECT_EQ(Editor("codeView").Selection(), verts[1]);
    EXPECT_EQ(Message(), "");

    Editor("codeView").Select(verts.front().first, verts.front().second);
    Press(Qt::SHIFT | Qt::Key_F3);
    EXPECT_EQ(Editor("codeView").Selection(), verts.back());
    EXPECT_EQ(Message(), "Continued from the end");
    EXPECT_TRUE(report->messages.empty());
}

// "Replaced 20 matches" stays while it is true, through a change of focus,
// and goes with the undo; "Not found" goes with the next keystroke in the
// view. The count follows the undo once the text has stood a moment.
TEST_F(MainWindowFindTest, AMessageGoesAtTheNextEditOrUndoOfTheText)
{
    StartWithCode();
    FocusOn(View("codeView"));
    ReplaceAllByTheBar("Gunboatx", "Frigate");
    const std::size_t renamed = Occurrences(golden, "Gunboatx").size();
    const QString replaced = QString("Replaced %1 matches").arg(renamed);
    ASSERT_EQ(Message(), replaced);
    EXPECT_EQ(Count(), "No matches");
    QTest::qWait(50);
    FocusOn(View("codeView"));
    EXPECT_EQ(Message(), replaced);

    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == QString("%1 matches").arg(renamed); })) << Count().toStdString();

    FindAnew("Nowhere");
    Press(Qt::Key_F3);
    EXPECT_EQ(Message(), "Not found");
    FocusOn(View("codeView"));
    Type("x");
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(report->messages.empty());
}

// A match found below the view comes to a third of the way down, not to its
// last row; the next one, already clear of the edges, moves nothing. Marks
// follow the view there.
TEST_F(MainWindowFindTest, AFoundLineIsPlacedAThirdDownTheView)
{
    std::string dump;
    for (int i = 0; i < 3000; ++i)
        dump += i == 1500 || i == 1502 ? "  marker here\r\n" : "  plain line " + std::to_string(i) + "\r\n";
    test::WriteFile(atg, dump);
    Start();
    openDialog->answers = {atg};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_L);
    FocusOn(View("vertexView"));
    auto& editor = dynamic_cast<QsciScintillaBase&>(*View("vertexView"));
    const long rows = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    ASSERT_GT(rows, 6);

    Press(Qt::CTRL | Qt::Key_F);
    Type("marker");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("vertexView").CaretLine(), 1500);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 1500 - rows / 3);
    EXPECT_EQ(Count(), "1 of 2");
    const Ranges marks = test::MatchMarks(*View("vertexView"));
    EXPECT_EQ(marks, Occurrences(dump, "marker"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("vertexView").CaretLine(), 1502);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 1500 - rows / 3);
    EXPECT_EQ(Count(), "2 of 2");
    EXPECT_TRUE(report->messages.empty());
}

}  // namespace
}  // namespace orvinel
