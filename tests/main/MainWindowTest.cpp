/*
 * Tests of the main window's start-up report, centring, page shortcuts, sizes, status hints, the
 * load, generate and save path by keys, error reporting and exit, then of the icon sets and the
 * file dialog settings. Each window test calls Start before it inspects the window, so anything
 * start-up reads, such as the guide or an ini, is written first. Answers for the scripted dialogs
 * are queued before the key that opens them. The tests declared with TEST build their own widgets
 * and need no window.
 */
#include "MainWindowFixture.h"
#include "Icons.h"
#include "QtDialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QScreen>

namespace orvinel {
namespace {

TEST_F(MainWindowTest, StartsOnTheProtocolPageWithTheStartUpReport)
{
    // The guide is written before Start because the help view shows what start-up read; it comes
    // back with CR LF line ends.
    test::WriteFile(programDir.File("orvinel.txt"), "The guide\n");
    Start();
    EXPECT_EQ(form->windowTitle(), "Orvinel - vertex parser");
    EXPECT_EQ(form->frameGeometry().size(), QSize(640, 480));
    EXPECT_EQ(form->activePageIndex(), 0);
    // The protocol ends with a line break, so splitting leaves an empty last element; entry 7 is
    // the start-up report's closing line.
    EXPECT_EQ(Lines(workspace().logView.Text()).back(), "");
    EXPECT_EQ(Lines(workspace().logView.Text()).at(7), " Initialisation finished");
    EXPECT_EQ(workspace().helpView.Text(), "The guide\r\n");
    // The log file on disk holds exactly the protocol view's text.
    EXPECT_EQ(test::ReadFile(programDir.File("orvinel.log")), workspace().logView.Text());
    EXPECT_TRUE(report->messages.empty());

    const std::pair<QToolButton*, QString> buttons[] = {
        {Part<QToolButton>("loadVertexFileButton"), "Load Vertex file"},
        {Part<QToolButton>("generateCodeButton"), "Generate code"},
        {Part<QToolButton>("saveCodeButton"), "Save code file"},
        {Part<QToolButton>("exitButton"), "Exit"},
    };
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->size(), QSize(80, 36));
        EXPECT_TRUE(button->toolTip().isEmpty());
        // The hot picture under the mouse, the normal one elsewhere.
        const QIcon icon = button->icon();
        // The button's own icon changes under the mouse, while its default action's icon in Active
        // mode is still the normal picture, so only the button carries the hot form.
        EXPECT_NE(icon.pixmap(16, QIcon::Active).toImage(), icon.pixmap(16, QIcon::Normal).toImage()) << caption.toStdString();
        EXPECT_EQ(button->defaultAction()->icon().pixmap(16, QIcon::Active).toImage(),
                  icon.pixmap(16, QIcon::Normal).toImage()) << caption.toStdString();
    }
    // The ampersand gives the first and third tabs an Alt mnemonic; the middle tab has none.
    EXPECT_EQ(Part<QTabWidget>("pages")->tabText(0), "&Protocol");
    EXPECT_EQ(Part<QTabWidget>("pages")->tabText(1), "Vertex and code file");
    EXPECT_EQ(Part<QTabWidget>("pages")->tabText(2), "&Help");
}

TEST_F(MainWindowTest, ComesUpCentredOnTheScreen)
{
    Start();
    const QRect screen = form->screen()->geometry();
    const QRect outer = form->frameGeometry();
    EXPECT_EQ(outer.size(), QSize(640, 480));
    // On a screen 1920 wide the left edge lies (1920 - 640) / 2 = 640 in; a screen narrower than
    // the window clamps the offset to 0 rather than going negative.
    EXPECT_EQ(outer.left() - screen.left(), std::max(0, (screen.width() - 640) / 2));
    EXPECT_EQ(outer.top() - screen.top(), std::max(0, (screen.height() - 480) / 2));
}

TEST_F(MainWindowTest, PageShortcutsShowTheirPositionOrNoPage)
{
    Start();
    FocusOn(View("logView"));
    // Ctrl+1 to Ctrl+3 pick pages 0 to 2, while Ctrl+4 and Ctrl+5 give -1, no page shown; each
    // no-page key follows a shown page.
    const std::pair<QKeyCombination, int> cases[] = {
        {Qt::CTRL | Qt::Key_2, 1}, {Qt::CTRL | Qt::Key_5, -1}, {Qt::CTRL | Qt::Key_1, 0},
        {Qt::CTRL | Qt::Key_3, 2}, {Qt::CTRL | Qt::Key_4, -1}, {Qt::CTRL | Qt::Key_2, 1},
    };
    QWidget* const pages[] = {Part("protocolPage"), Part("filesPage"), Part("helpPage")};
    for (const auto& [key, page] : cases) {
        // If the focus went away with a hidden page, the form takes it back so the next shortcut
        // still reaches the window.
        if (!QApplication::focusWidget())
            FocusOn(form.get());
        Press(key);
        EXPECT_EQ(form->activePageIndex(), page) << QKeySequence(key).toString().toStdString();
        // Only the active page is visible; with -1 none of the three is.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->isVisible(), i == page) << QKeySequence(key).toString().toStdString() << " page " << i;
    }
}

TEST_F(MainWindowTest, WindowSizesAndTheLayoutRule)
{
    Start();
    form->showPage(1);
    const auto checkLayout = [&](QSize size) {
        EXPECT_EQ(form->frameGeometry().size(), size);  // the outer size, frame included
        // The spacer takes all of the tool bar but 340 pixels, which keeps Exit pushed to the
        // right end.
        EXPECT_EQ(Part("toolBarSpacer")->width(), Part("toolBar")->width() - 340);
        // Exit sits at the right end of the tool bar.
        EXPECT_GE(Part<QToolButton>("exitButton")->geometry().right(), Part("toolBar")->width() - 4);
        EXPECT_LE(Part<QToolButton>("exitButton")->geometry().right(), Part("toolBar")->width() - 1);
        const int page = Part("filesPage")->width();
        // The two views share the page less an 8 pixel gap, and an odd pixel goes to the code
        // view: for a page 627 wide, 619 / 2 gives 309 for the vertex view and 310 for the code
        // view.
        EXPECT_EQ(View("vertexView")->width(), (page - 8) / 2);
        EXPECT_EQ(View("codeView")->width(), page - 8 - (page - 8) / 2);
    };
    checkLayout(QSize(640, 480));
    FocusOn(View("vertexView"));
    // Ctrl+N sets the default size of 768 by 568 and Ctrl+M the minimum of 640 by 480, both
    // pressed with the focus in the vertex view.
    Press(Qt::CTRL | Qt::Key_N);
    checkLayout(QSize(768, 568));
    Press(Qt::CTRL | Qt::Key_M);
    checkLayout(QSize(640, 480));

    // A size below the minimum is refused, and the outer size stays 640 by 480.
    form->resize(500, 300);  // as a user's drag would
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), QSize(640, 480));
    // Ctrl+N and Ctrl+M acted as commands, so no letter reached the vertex view.
    EXPECT_EQ(workspace().vertexView.Text(), "");  // the keys did not reach the view
}

TEST_F(MainWindowTest, HintsFollowTheMouseAndTheMenu)
{
    Start();
    Hover(View("logView")->viewport());
    EXPECT_EQ(StatusText(), kProtocolHint);
    Hover(Part<QTabWidget>("pages")->tabBar());
    // The tab bar has no hint of its own, so leaving the protocol for it clears the status text.
    EXPECT_EQ(StatusText(), "");

    QMenuBar* menu = form->menuBar();
    menu->setActiveAction(Part<QMenu>("fileMenu")->menuAction());  // as Alt+F or a click would
    QApplication::processEvents();
    EXPECT_EQ(StatusText(), "Laden und Speichern der Konfiguration, Beenden des Programms");
    Part<QMenu>("fileMenu")->close();

    EXPECT_EQ(Part<QAction>("defaultSizeAction")->toolTip(), "Resize to default size");
    EXPECT_EQ(Part("protocolPage")->toolTip(), kProtocolHint);
}

TEST_F(MainWindowTest, NoHintsAfterAStartUpThatEndedOnAnError)
{
    // The log path lies under /proc, where the file cannot be made, so start-up ends on exactly
    // one reported error; after that, neither hovering nor the menu puts a hint in the status bar.
    Start("[Main]\r\nLogFile=/proc/orvinel-test/run.log\r\n");
    ASSERT_EQ(report->messages.size(), 1u);
    Hover(View("logView")->viewport());
    form->menuBar()->setActiveAction(Part<QMenu>("fileMenu")->menuAction());
    QApplication::processEvents();
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(form->statusBar()->currentMessage(), "");
    Part<QMenu>("fileMenu")->close();
}

// The road a user takes, by shortcuts alone, with the focus in the text views.
TEST_F(MainWindowTest, LoadGenerateSaveByShortcuts)
{
    // The dump gets a folder of its own, so the ini can be checked for that one folder as both
    // dump and code folder.
    test::TempDir ships;
    const std::string atg = ships.File("gunboat.atg");
    test::WriteFile(atg, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    Start();
    const std::string startupBlock = workspace().logView.Text();

    openDialog->answers = {atg};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_L);
    // Loading alone sets the name the save dialog will propose, taken from the dump's name.
    EXPECT_EQ(saveDialog->fileName, "gunboat.c");
    Press(Qt::CTRL | Qt::Key_G);
    // The answer must equal ships.File("gunboat.c"), since the log and ini below are checked
    // against that path.
    saveDialog->answers = {ships.Path() + saveDialog->fileName};
    // Ctrl+2 shows the files page so the code view can take the focus before Ctrl+S.
    Press(Qt::CTRL | Qt::Key_2);
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_S);

    EXPECT_TRUE(report->messages.empty());
    EXPECT_EQ(test::ReadFile(ships.File("gunboat.c")), test::ReadFile(ORVINEL_TEST_DATA "gunboat.c"));
    const std::string stamp = test::kStamp;
    // Each step adds stamped lines, and load and save put the path on a following line indented
    // four spaces.
    EXPECT_EQ(test::ReadFile(programDir.File("orvinel.log")),
              startupBlock + stamp + " Loading vertex file \r\n    " + atg + "\r\n" + stamp +
                  " Generating code file now ...\r\n" + stamp + " code file generated\r\n" + stamp +
                  " Saving code file \r\n    " + ships.File("gunboat.c") + "\r\n");
    // Recent files are listed newest first: the saved code, then the loaded dump.
    EXPECT_EQ(test::ReadFile(programDir.File("orvinel.ini")),
              "[Main]\r\n[Kesu]\r\nATGDirectory=" + ships.Path() + "\r\nCodeDirectory=" + ships.Path() +
                  "\r\n[Recent]\r\nFile1=code:" + ships.File("gunboat.c") + "\r\nFile2=dump:" + atg + "\r\n");
    EXPECT_EQ(workspace().logView.Text(), test::ReadFile(programDir.File("orvinel.log")).substr(0));
}

TEST_F(MainWindowTest, ACommandsErrorIsReportedAndTheWindowGoesOn)
{
    // A folder standing at the ini's path makes writing the ini fail.
    QDir().mkpath(QString::fromStdString(programDir.File("orvinel.ini")));  // cannot be written as a file
    const std::string atg = programDir.File("gunboat.atg");
    test::WriteFile(atg, "vertex text");
    Start("");
    openDialog->answers = {atg};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_L);
    // The failed write is reported once and the load still completes.
    EXPECT_EQ(report->messages, Strings{"Unable to write to " + programDir.File("orvinel.ini")});
    EXPECT_EQ(workspace().vertexView.Text(), "vertex text");  // a folder not remembered stops no load

    Press(Qt::CTRL | Qt::Key_G);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Lines(workspace().logView.Text()).back(), std::string(test::kStamp) + " code file generated");
    // Generating after the error adds no further message and leaves the window open.
    EXPECT_EQ(report->messages.size(), 1u);
}

TEST_F(MainWindowTest, ExitEndsAtOnce)
{
    Start();
    FocusOn(View("helpView"));
    // The protocol now holds a line never saved, yet Alt+F4 closes without asking.
    workspace().logView.Add("unsaved work is not asked about");
    Press(Qt::ALT | Qt::Key_F4);
    EXPECT_FALSE(form->isVisible());
}

TEST(WindowIcons, EveryIconDrawnWithAHotFormOfItsOwn)
{
    // The check returns true at the first pixel that is not fully transparent, so an
    // all-transparent pixmap counts as not drawn.
    const auto drawn = [](const QIcon& icon) {
        const QImage image = icon.pixmap(16).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    for (const WindowIcon icon : kWindowIcons) {
        const int i = static_cast<int>(icon);
        EXPECT_TRUE(drawn(NormalIcon(icon))) << i;
        EXPECT_EQ(NormalIcon(icon).pixmap(16).size(), QSize(16, 16)) << i;
        EXPECT_NE(NormalIcon(icon).pixmap(16).toImage(), HotIcon(icon).pixmap(16).toImage()) << i;
    }
}

// Every picture has its own pixels for a device pixel ratio of 2, and a tool
// button shows the hot picture under the mouse at either ratio.
TEST(WindowIcons, AtOneAndTwoDevicePixelsPerPixel)
{
    for (const WindowIcon icon : kWindowIcons) {
        const int i = static_cast<int>(icon);
        const QIcon normal = NormalIcon(icon);
        const QIcon hot = HotIcon(icon);
        const QIcon button = ButtonIcon(icon);
        for (const qreal ratio : {1.0, 2.0}) {
            const auto image = [ratio](const QIcon& of, QIcon::Mode mode) {
                return of.pixmap(QSize(16, 16), ratio, mode).toImage();
            };
            // At ratio 2 the image is 32 by 32 pixels for the same 16 by 16 logical size.
            const QSize pixels = QSize(16, 16) * ratio;
            EXPECT_EQ(image(normal, QIcon::Normal).size(), pixels) << i << " at " << ratio;
            EXPECT_EQ(image(hot, QIcon::Normal).size(), pixels) << i << " at " << ratio;
            // The button icon gives the hot picture in Active mode and the normal picture in
            // Normal mode.
            EXPECT_EQ(image(button, QIcon::Active), image(hot, QIcon::Normal)) << i << " at " << ratio;
            EXPECT_EQ(image(button, QIcon::Normal), image(normal, QIcon::Normal)) << i << " at " << ratio;
        }
    }
}

TEST(WindowIcons, ApplicationIconAtTheSizesADesktopAsksFor)
{
    const QIcon icon = ApplicationIcon();
    // Each of the six square sides must be among the icon's available sizes.
    for (const int side : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
}

// What the open dialog lists under each of its filters: vertex files only,
// or every file, also one without a dot in its name.
TEST(FileDialogs, OpenDialogListsWhatItsFiltersSay)
{
    test::TempDir dir;
    // README has no dot, so only the all-files filter's "*" lists it; "*.*" alone would not.
    for (const char* name : {"ship.atg", "README", "notes.txt"})
        test::WriteFile(dir.File(name), "");
    QFileDialog dialog;
    ConfigureFileDialog(dialog, OpenDialogSettings());
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    // The assertion stops the test if the dialog holds no such model to read its listing from.
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const auto listed = [&] {
        QStringList names;
        const QModelIndex root = model->index(QString::fromStdString(dir.Path()));
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            // Rows a filter rejects may stay in the model disabled, so only enabled rows count as
            // listed.
            if (model->flags(index) & Qt::ItemIsEnabled)
                names << index.data().toString();
        }
        names.sort();
        return names;
    };
    const auto waitFor = [&](const QStringList& expected) {
        // The model fills in the background, so the listing is polled up to 100 times at 20 ms,
        // about two seconds, and the last listing is returned for the comparison.
        for (int i = 0; i < 100 && listed() != expected; ++i)
            QTest::qWait(20);
        return listed();
    };
    dialog.selectNameFilter(dialog.nameFilters().at(0));
    EXPECT_EQ(waitFor({"ship.atg"}), QStringList({"ship.atg"}));
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    EXPECT_EQ(waitFor({"README", "notes.txt", "ship.atg"}), QStringList({"README", "notes.txt", "ship.atg"}));
}

TEST(FileDialogs, OpenAndSaveSettings)
{
    QFileDialog open;
    ConfigureFileDialog(open, OpenDialogSettings());
    EXPECT_EQ(open.windowTitle(), "Please select a vertex file");
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.nameFilters(), QStringList({"Kesu vertex files (*.atg) (*.atg)", "All files (*.*) (*)"}));

    QFileDialog save;
    ConfigureFileDialog(save, SaveDialogSettings());
    EXPECT_EQ(save.windowTitle(), "Select a filename");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    // With no default suffix, a name typed without .c is saved as typed.
    EXPECT_EQ(save.defaultSuffix(), "");
    // Confirmation before overwriting an existing file stays on.
    EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save.nameFilters(), QStringList({"Code files (*.c) (*.c)", "All files (*.*) (*)"}));
}

}  // namespace
}  // namespace orvinel
