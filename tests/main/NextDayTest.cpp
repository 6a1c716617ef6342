#include "MainWindowFixture.h"

namespace orvinel {
namespace {

// The work of another day: saved code opened again, the dump re-exported,
// the window found the way it was left.
class NextDayTest : public GoldenCodeTest {};

// Ctrl+O brings saved code into the code view and shows it; one Ctrl+Z
// brings back what the view held before, and Save proposes the file opened.
TEST_F(NextDayTest, OpenCodeFileShowsTheCodeAndOneUndoBringsBackTheViewBefore)
{
    StartWithCode();
    const std::string file = ships.File("frigate.c");
    test::WriteFile(file, "void Frigate_walk_init()\n{\n}\n");
    openCodeDialog->answers = {file};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(form->activePageIndex(), MainWindow::kFilesPage);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_EQ(workspace().codeView.Text(), "void Frigate_walk_init()\r\n{\r\n}\r\n");
    EXPECT_EQ(saveDialog->fileName, "frigate.c");
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_TRUE(report->messages.empty());
}

}  // namespace
}  // namespace orvinel
