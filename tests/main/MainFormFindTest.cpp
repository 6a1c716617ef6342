#include "MainFormFixture.h"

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
class MainFormFindTest : public GoldenCodeTest {
protected:
    QString Count() const { return Part<QLabel>("lb4MatchCount")->text(); }
    QString Message() const { return Part<QLabel>("lb4FindMessage")->text(); }
    void FindAnew(const char* text)
    {
        FocusOn(Part<QLineEdit>("ed4Find"));
        Part<QLineEdit>("ed4Find")->selectAll();
        Type(text);
    }
};

// Ctrl+F with the caret in a name searches for that name; every match is
// marked and counted as the text to find is typed, the found one numbered;
// Escape takes the marks away.
TEST_F(MainFormFindTest, MatchesInTheCodeAreMarkedAndCountedWhileTheBarIsOpen)
{
    StartWithCode();
    FocusOn(View("m4Code"));
    const std::size_t caret = golden.find("Gunboatx_walk_verts[3]") + 3;
    Editor("m4Code").Select(caret, caret);
    Press(Qt::CTRL | Qt::Key_F);
    EXPECT_EQ(Part<QLineEdit>("ed4Find")->text(), "Gunboatx_walk_verts");
    const Ranges verts = Occurrences(golden, "Gunboatx_walk_verts");
    EXPECT_EQ(test::MatchMarks(*View("m4Code")), verts);
    EXPECT_EQ(Count(), QString("%1 matches").arg(verts.size()));

    Type("Gunboatx_walk_");
    const Ranges walk = Occurrences(golden, "Gunboatx_walk_");
    EXPECT_EQ(test::MatchMarks(*View("m4Code")), walk);
    // The next match after the caret, and the one after that.
    const auto next = std::find_if(walk.begin(), walk.end(), [&](const auto& r) { return r.first >= caret; });
    ASSERT_LT(next + 1, walk.end());
    const auto number = next - walk.begin() + 1;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("m4Code").Selection(), *next);
    EXPECT_EQ(Count(), QString("%1 of %2").arg(number).arg(walk.size()));
    Press(Qt::Key_F3);
    EXPECT_EQ(Count(), QString("%1 of %2").arg(number + 1).arg(walk.size()));

    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), View("m4Code"));
    EXPECT_EQ(test::MatchMarks(*View("m4Code")), Ranges{});
    EXPECT_TRUE(report->messages.empty());
}

// "Replaced 20 matches" stays while it is true, through a change of focus,
// and goes with the undo; "Not found" goes with the next keystroke in the
// view. The count follows the undo once the text has stood a moment.
TEST_F(MainFormFindTest, AMessageGoesAtTheNextEditOrUndoOfTheText)
{
    StartWithCode();
    FocusOn(View("m4Code"));
    ReplaceAllByTheBar("Gunboatx", "Frigate");
    const std::size_t renamed = Occurrences(golden, "Gunboatx").size();
    const QString replaced = QString("Replaced %1 matches").arg(renamed);
    ASSERT_EQ(Message(), replaced);
    EXPECT_EQ(Count(), "No matches");
    QTest::qWait(50);
    FocusOn(View("m4Code"));
    EXPECT_EQ(Message(), replaced);

    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Documents().m4Code.Text(), golden);
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == QString("%1 matches").arg(renamed); })) << Count().toStdString();

    FindAnew("Nowhere");
    Press(Qt::Key_F3);
    EXPECT_EQ(Message(), "Not found");
    FocusOn(View("m4Code"));
    Type("x");
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(report->messages.empty());
}

// A match found below the view comes to a third of the way down, not to its
// last row; the next one, already clear of the edges, moves nothing. Marks
// follow the view there.
TEST_F(MainFormFindTest, AFoundLineIsPlacedAThirdDownTheView)
{
    std::string dump;
    for (int i = 0; i < 3000; ++i)
        dump += i == 1500 || i == 1502 ? "  marker here\r\n" : "  plain line " + std::to_string(i) + "\r\n";
    test::WriteFile(atg, dump);
    Start();
    openDialog->answers = {atg};
    FocusOn(View("m4Log"));
    Press(Qt::CTRL | Qt::Key_L);
    FocusOn(View("m4vertex"));
    auto& editor = dynamic_cast<QsciScintillaBase&>(*View("m4vertex"));
    const long rows = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    ASSERT_GT(rows, 6);

    Press(Qt::CTRL | Qt::Key_F);
    Type("marker");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("m4vertex").CaretLine(), 1500);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 1500 - rows / 3);
    EXPECT_EQ(Count(), "1 of 2");
    const Ranges marks = test::MatchMarks(*View("m4vertex"));
    EXPECT_EQ(marks, Occurrences(dump, "marker"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Editor("m4vertex").CaretLine(), 1502);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 1500 - rows / 3);
    EXPECT_EQ(Count(), "2 of 2");
    EXPECT_TRUE(report->messages.empty());
}

}  // namespace
}  // namespace orvinel
