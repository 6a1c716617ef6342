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

// The two views share the files page equally after every change of the
// window's width, maximise and restore included.
TEST_F(NextDayTest, TheViewsShareThePageAfterMaximiseAndRestore)
{
    Start();
    form->showPage(MainWindow::kFilesPage);
    const auto shared = [&] {
        const int page = Part("filesPage")->width();
        return View("vertexView")->width() == (page - 8) / 2 && View("codeView")->width() == page - 8 - (page - 8) / 2;
    };
    const auto widths = [&] {
        return std::to_string(View("vertexView")->width()) + " + " + std::to_string(View("codeView")->width()) +
               " of " + std::to_string(Part("filesPage")->width());
    };
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
    QTest::qWait(200);
    EXPECT_TRUE(shared()) << widths();
    form->showNormal();
    QTest::qWait(200);
    EXPECT_TRUE(shared()) << widths();
}

}  // namespace
}  // namespace orvinel
