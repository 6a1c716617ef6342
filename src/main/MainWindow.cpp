/*
 * Builds the tool's main window and wires its commands, views and workspace together. The
 * constructor first replaces any empty part of the environment with Qt file choosers and a
 * message-box report. It then creates the actions, before the menus, tool bar, pages and notice
 * strip that refer to them, and stacks tool bar, recovery bar, pages, find bar and go-to-line bar
 * in one column above the status bar. Only after that does it build the workspace that ties the
 * four views to those dialogs and that report, and then it runs start-up. A pane-focus helper
 * tracks the view the user works in, and the find bar, undo actions and status panel follow it. A
 * layout rule runs on first show and whenever the tool bar is resized: it keeps Exit at the right
 * end and splits the files page evenly.
 */
#include "MainWindow.h"

#include "FileDropTarget.h"
#include "GoToLineBar.h"
#include "Icons.h"
#include "LocatorMapDock.h"
#include "NoticeStrip.h"
#include "PaneFocus.h"
#include "QtDialogs.h"
#include "RecoveryBar.h"
#include "WindowPlacement.h"
#include "app/Startup.h"
#include "editor/FindBar.h"
#include "util/Files.h"
#include "util/Platform.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvinel {

namespace {

constexpr int kToolButtonWidth = 80;
constexpr int kToolButtonHeight = 36;
constexpr int kToolBarHeight = 46;
constexpr int kToolSeparatorWidth = 8;
constexpr int kSplitterWidth = 8;

const char* const kProtocolHint = "Protokoll aller bisher ausgeführten Funktionen";

// A hint "short|long": the short part is the tooltip, the long part goes to
// the status bar; without a bar both are the whole text.
template <class T> void SetHint(T* target, const QString& hint)
{
    // indexOf gives -1 when there is no bar. For "Find|Find text in the view..." it gives 4, so
    // the tooltip is "Find" and the status tip is everything after the bar.
    const qsizetype bar = hint.indexOf(u'|');
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

QFont WindowFont()
{
    QFont font;
    // The first installed family in the list is used, and the later ones stand in on systems that
    // lack it.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
    font.setPointSize(8);
    return font;
}

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)), placement_(new WindowPlacement(*this, kMinimumSize))
{
    // Each chooser and the report are owned by environment_. The workspace later takes references
    // to them, so they must exist before it is built and live as long as the window.
    if (!environment_.openDialog)
        environment_.openDialog = std::make_unique<QtFileChooser>(this, OpenDialogSettings());
    if (!environment_.saveDialog)
        environment_.saveDialog = std::make_unique<QtFileChooser>(this, SaveDialogSettings());
    if (!environment_.openCodeDialog)
        environment_.openCodeDialog = std::make_unique<QtFileChooser>(this, OpenCodeDialogSettings());
    if (!environment_.imageDialog)
        environment_.imageDialog = std::make_unique<QtFileChooser>(this, ImageDialogSettings());
    if (!environment_.report)
        environment_.report = std::make_unique<MessageBoxReport>(this);

    setObjectName("mainWindow");
    setWindowTitle("Orvinel - vertex parser");
    setWindowIcon(ApplicationIcon());
    // The window's background takes the palette's button colour instead of the usual window
    // colour.
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);

    // Actions come first because the menus, tool bar buttons, recovery bar and dump notice strip
    // take these pointers. createPages also collects their shortcuts.
    createActions();
    createMenus();
    auto* central = new QWidget(this);
    // With no margins and no spacing, the stacked bars and pages touch each other.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    createToolBar();
    createPages();
    createFindBar();
    // The recovery bar is handed the four recovery actions, which start disabled until code is
    // offered.
    recoveryBar_ =
        new RecoveryBar(this, restoreCodeAction_, showUnsavedCodeAction_, discardCodeAction_, undoDiscardAction_);
    // The order of these calls gives the order from top to bottom. Only the pages have a stretch
    // factor, so they take all the spare height.
    column->addWidget(toolBar_);
    column->addWidget(recoveryBar_);
    column->addWidget(pages_, 1);
    column->addWidget(findBar_);
    goToLineBar_ = new GoToLineBar(this);
    column->addWidget(goToLineBar_);
    createStatusBar();

    // The window starts at its minimum size; the first showEvent centres it on the screen.
    placement_->SetOuterSize(kMinimumSize);

    // The workspace is created only after the views and every dialog exist, because it holds
    // references to all of them.
    ws_ = std::make_unique<Workspace>(logView_, vertexView_, codeView_, helpView_, *environment_.openDialog,
                                      *environment_.saveDialog, *environment_.openCodeDialog, *environment_.report);
    // The workspace keeps its own time stamp source unless the environment supplies one.
    if (environment_.timeStamp)
        ws_->timeStamp = environment_.timeStamp;
    // Long commands report their progress through this callback to progress_. progress_ is made in
    // createStatusBar, so the status bar has to exist before any command runs.
    ws_->progress = [this](std::string_view what, std::uint64_t done, std::uint64_t total, bool canStop) {
        progress_->Tell(what, done, total, canStop);
    };
    // connectViews gives the locator map *ws_, so it must come after the workspace is made.
    connectViews();
    new FileDropTarget(*this, [this](const std::string& fileName) { loadDroppedFile(fileName); });
    // A dump that changes on disk calls dumpChangedOnDisk, which drives the notice strip above the
    // vertex view.
    dumpWatch_ = std::make_unique<DumpWatch>([this] { dumpChangedOnDisk(); });
    // Asked to end by the system (a shutdown, a logout), the window closes
    // as Exit closes it: a change still waiting for its copy is kept first.
    OnTerminationRequest(this, [this] { close(); });
    // Start-up runs last, once every part and connection is in place.
    startUp();
}

MainWindow::~MainWindow()
{
    // The log view's change handler refers to the workspace, which goes first.
    logView_.SetOnChange({});
    // The find bar, a child widget, outlives the views it marks.
    findBar_->SetTarget(nullptr);
}

void MainWindow::createActions()
{
    // Every command is added to the window with a window-wide shortcut context. Its key therefore
    // fires whichever child has the focus, even when no menu or button shows the action. The
    // action also lands in actions(), where createPages collects its keys.
    const auto command = [&](const char* name, const QString& caption, const QKeySequence& shortcut, auto handler,
                             std::optional<WindowIcon> icon = std::nullopt) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        if (icon)
            action->setIcon(NormalIcon(*icon));
        // The handler may be a member function pointer or a lambda. Either one runs with the
        // window as its context.
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    exitAction_ =
        command("exitAction", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4), &MainWindow::exitProgram, WindowIcon::Exit);
    defaultSizeAction_ =
        command("defaultSizeAction", "&Default size", QKeySequence(Qt::CTRL | Qt::Key_N), &MainWindow::resizeToDefault);
    minimumSizeAction_ = command("minimumSizeAction", QString::fromUtf8("&Minimale Größe"),
                                 QKeySequence(Qt::CTRL | Qt::Key_M), &MainWindow::resizeToMinimum);
    // The page commands have no caption and appear in no menu, so only their keys reach them.
    showProtocolPageAction_ =
        command("showProtocolPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { showPage(0); });
    showFilesPageAction_ =
        command("showFilesPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_2), [this] { showPage(1); });
    showHelpPageAction_ =
        command("showHelpPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_3), [this] { showPage(2); });
    // Ctrl+5 asks for position 3 and Ctrl+4 for position 4. Neither position holds a page, so
    // showPage shows the hidden empty page for both.
    showPosition3Action_ =
        command("showPosition3Action", {}, QKeySequence(Qt::CTRL | Qt::Key_5), [this] { showPage(3); });
    showPosition4Action_ =
        command("showPosition4Action", {}, QKeySequence(Qt::CTRL | Qt::Key_4), [this] { showPage(4); });
    generateCodeAction_ = command("generateCodeAction", "Generate code", QKeySequence(Qt::CTRL | Qt::Key_G),
                                  &MainWindow::generateCode, WindowIcon::GenerateCode);
    loadVertexFileAction_ = command("loadVertexFileAction", "Load Vertex file", QKeySequence(Qt::CTRL | Qt::Key_L),
                                    &MainWindow::loadVertexFile, WindowIcon::LoadVertexFile);
    saveCodeAction_ = command("saveCodeAction", "Save code file", QKeySequence(Qt::CTRL | Qt::Key_S),
                              &MainWindow::saveCode, WindowIcon::SaveCodeFile);

    openCodeFileAction_ = command("openCodeFileAction", "&Open code file...", QKeySequence(Qt::CTRL | Qt::Key_O),
                                  &MainWindow::openCodeFile);
    SetHint(openCodeFileAction_, "Open code file|Open a saved code file in the code view, to update or finish it");
    // An empty key sequence leaves this command without a shortcut. It is reached through the Edit
    // menu and the dump notice strip.
    reloadDumpAction_ = command("reloadDumpAction", "&Reload dump and update", {}, &MainWindow::reloadAndUpdate);
    reloadDumpAction_->setIconText("Reload and update");
    SetHint(reloadDumpAction_, "Reload and update|Load the dump again from its file and update the code from it, "
                               "keeping your edits");
    ignoreDumpChangeAction_ = command("ignoreDumpChangeAction", "Ignore", {}, &MainWindow::ignoreDumpChange);
    SetHint(ignoreDumpChangeAction_, "Ignore|Keep the dump as the vertex view holds it");
    reloadDumpAction_->setEnabled(false);  // while a dump is loaded
    updateCodeAction_ = command("updateCodeAction", "&Update code", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
                                &MainWindow::updateCode);
    SetHint(updateCodeAction_, "Update code|Bring the code up to date with the vertex view, keeping your edits");
    undoAction_ = command("undoAction", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::undo);
    redoAction_ = command("redoAction", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::redo);
    // The shortcut given above is replaced by two, so both Ctrl+Y and Ctrl+Shift+Z redo.
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    findAction_ = command("findAction", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::openFind);
    replaceAction_ =
        command("replaceAction", "R&eplace...", QKeySequence(Qt::CTRL | Qt::Key_H), &MainWindow::openReplace);
    findNextAction_ = command("findNextAction", "Find &next", QKeySequence(Qt::Key_F3), &MainWindow::findNext);
    findPreviousAction_ = command("findPreviousAction", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                  &MainWindow::findPrevious);
    closeFindAction_ =
        command("closeFindAction", "Close find bar", QKeySequence(Qt::Key_Escape), &MainWindow::closeFind);
    // While this action is disabled its Escape shortcut does not fire, so Escape still reaches the
    // focused widget.
    closeFindAction_->setEnabled(false);  // only while the bar is open
    goToLineAction_ =
        command("goToLineAction", "&Go to line...", QKeySequence(Qt::CTRL | Qt::Key_J), &MainWindow::goToLine);
    SetHint(goToLineAction_, "Go to line|Put the caret on a line of the view you last worked in");
    locatorMapAction_ =
        command("locatorMapAction", "Locator &map", QKeySequence(Qt::CTRL | Qt::Key_K), &MainWindow::toggleLocatorMap);
    nextPaneAction_ = command("nextPaneAction", "Next &pane", QKeySequence(Qt::Key_F6), &MainWindow::focusNextPane);
    previousPaneAction_ = command("previousPaneAction", "Previous pa&ne", QKeySequence(Qt::SHIFT | Qt::Key_F6),
                                  &MainWindow::focusPreviousPane);
    nextSuspectAction_ = command("nextSuspectAction", "Next suspect &locator", QKeySequence(Qt::Key_F8),
                                 &MainWindow::nextSuspectLocator);
    previousSuspectAction_ = command("previousSuspectAction", "Previous suspect l&ocator",
                                     QKeySequence(Qt::SHIFT | Qt::Key_F8), &MainWindow::previousSuspectLocator);
    SetHint(nextSuspectAction_, "Next suspect locator|Show the next locator whose coordinates are missing or are "
                                "not numbers");
    restoreCodeAction_ = command("restoreCodeAction", "&Restore unsaved code",
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &MainWindow::restoreUnsavedCode);
    showUnsavedCodeAction_ = command("showUnsavedCodeAction", "S&how unsaved code", {}, &MainWindow::showUnsavedCode);
    discardCodeAction_ = command("discardCodeAction", "&Discard unsaved code", {}, &MainWindow::discardUnsavedCode);
    undoDiscardAction_ = command("undoDiscardAction", "&Undo discard", {}, &MainWindow::undoDiscardUnsavedCode);
    SetHint(restoreCodeAction_, "Restore|Put the code a window left unsaved into the code view");
    SetHint(showUnsavedCodeAction_, "Show|Show the code a window left unsaved, without changing anything");
    SetHint(discardCodeAction_, "Discard|Delete the copy of the code a window left unsaved");
    SetHint(undoDiscardAction_, "Undo discard|Offer again the copy of unsaved code last discarded");
    // The four commands of the recovery bar stay disabled until unsaved code is offered.
    for (QAction* action : {restoreCodeAction_, showUnsavedCodeAction_, discardCodeAction_, undoDiscardAction_})
        action->setEnabled(false);  // only while code is offered
    SetHint(findAction_, "Find|Find text in the view that last had the focus");
    SetHint(replaceAction_, "Replace|Replace text in the view that last had the focus");
    SetHint(locatorMapAction_, "Locator map|Show every locator of the vertex view as a numbered point");

    SetHint(defaultSizeAction_, "Resize to default size|Resize the program window to the default size "
                                "(Suitable for screen resolution of 1024x768 and above)");
    SetHint(minimumSizeAction_, "Resize to minimum size|Resize the program window to the minimum size "
                                "(Suitable for screen resolution of 800x600)");
}

void MainWindow::createMenus()
{
    // The File menu is kept in a member so the recent files can be rebuilt inside it.
    fileMenu_ = menuBar()->addMenu("&File");
    QMenu* fileMenu = fileMenu_;
    fileMenu->setObjectName("fileMenu");
    fileMenu->addAction(loadVertexFileAction_);
    fileMenu->addAction(openCodeFileAction_);
    fileMenu->addAction(saveCodeAction_);
    fileMenu->addSeparator();
    fileMenu->addAction(restoreCodeAction_);
    fileMenu->addAction(showUnsavedCodeAction_);
    fileMenu->addAction(discardCodeAction_);
    fileMenu->addAction(undoDiscardAction_);
    fileMenu->addSeparator();
    // The recent files go here, each shown anew as the menu opens.
    recentFilesEnd_ = fileMenu->addSeparator();
    fileMenu->addAction(exitAction_);
    connect(fileMenu, &QMenu::aboutToShow, this, &MainWindow::showRecentFiles);
    // The hint has no bar, so both the tooltip and the status tip of the menu title are the whole
    // text.
    SetHint(fileMenu->menuAction(), "Laden und Speichern der Konfiguration, Beenden des Programms");

    QMenu* editMenu = menuBar()->addMenu("&Edit");
    editMenu->setObjectName("editMenu");
    editMenu->addAction(generateCodeAction_);
    editMenu->addAction(updateCodeAction_);
    editMenu->addAction(reloadDumpAction_);
    editMenu->addSeparator();
    editMenu->addAction(undoAction_);
    editMenu->addAction(redoAction_);
    editMenu->addSeparator();
    editMenu->addAction(findAction_);
    editMenu->addAction(replaceAction_);
    editMenu->addAction(findNextAction_);
    editMenu->addAction(findPreviousAction_);
    editMenu->addAction(goToLineAction_);
    editMenu->addSeparator();
    editMenu->addAction(nextSuspectAction_);
    editMenu->addAction(previousSuspectAction_);

    QMenu* windowMenu = menuBar()->addMenu("&Window");
    windowMenu->setObjectName("windowMenu");
    windowMenu->addAction(defaultSizeAction_);
    windowMenu->addAction(minimumSizeAction_);
    windowMenu->addSeparator();
    windowMenu->addAction(locatorMapAction_);
    windowMenu->addSeparator();
    windowMenu->addAction(nextPaneAction_);
    windowMenu->addAction(previousPaneAction_);
    SetHint(windowMenu->menuAction(), QString::fromUtf8("Einstellen der Größe des Programmfensters und von "
                                                        "Einzelnen Fensterelementen"));
}

// A plain tool bar: its buttons side by side inside a one-pixel frame, the
// separators 8 wide, and a spacer that the layout rule sizes so that Exit
// ends at the right.
void MainWindow::createToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar_->setFixedHeight(kToolBarHeight);
    toolBar_->setIconSize(QSize(kIconSize, kIconSize));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // arg fills in the separator width, so with 8 the rule reads "width: 8px".
    toolBar_->setStyleSheet(QStringLiteral("QToolBar { border: 1px solid palette(mid); padding: 0px; spacing: 0px; }"
                                           "QToolBar::separator { width: %1px; }")
                                .arg(kToolSeparatorWidth));
    const auto button = [&](QAction* action, WindowIcon icon, const char* name) {
        toolBar_->addAction(action);
        // widgetForAction returns the button the tool bar made for the action, and the cast
        // expects that button to be a QToolButton.
        auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action));
        b->setObjectName(name);
        // The button gets its own icon in place of the action's normal icon.
        b->setIcon(ButtonIcon(icon));  // hot under the mouse
        b->setToolTip({});             // commands without a hint show no tooltip
        b->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        // Without focus, a click on a button leaves the keyboard focus in the view the user was
        // working in.
        b->setFocusPolicy(Qt::NoFocus);
    };
    const auto separator = [&](const char* name) {
        // The separator's widget is named so it can be found by its object name.
        toolBar_->widgetForAction(toolBar_->addSeparator())->setObjectName(name);
    };
    button(loadVertexFileAction_, WindowIcon::LoadVertexFile, "loadVertexFileButton");
    button(generateCodeAction_, WindowIcon::GenerateCode, "generateCodeButton");
    button(saveCodeAction_, WindowIcon::SaveCodeFile, "saveCodeButton");
    separator("leftSeparator");
    // The spacer takes what room there is up to the width the layout rule
    // gives it: a fixed width would push Exit out of a narrowed tool bar
    // before the rule had run.
    toolBarSpacer_ = new QWidget;
    toolBarSpacer_->setObjectName("toolBarSpacer");
    toolBarSpacer_->setFixedHeight(kToolButtonHeight);
    // Expanding lets the spacer take free width at once, and applyLayoutRule then caps that width.
    toolBarSpacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBar_->addWidget(toolBarSpacer_);
    separator("rightSeparator");
    button(exitAction_, WindowIcon::Exit, "exitButton");
    // The filter catches the tool bar's resize events so that eventFilter can rerun the layout
    // rule.
    toolBar_->installEventFilter(this);
}

void MainWindow::createPages()
{
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    pages_->setUsesScrollButtons(false);
    pages_->setDocumentMode(false);
    pages_->setIconSize(QSize(kIconSize, kIconSize));

    // Every page wraps its content in a margin-free column so the content fills the whole tab.
    const auto filledPage = [](QWidget* content) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        return page;
    };

    // The view object and its widget get the same name, and the widget is what goes into the page.
    const auto view = [](ScintillaTextView& v, const char* name) {
        v.setObjectName(name);
        v.Widget()->setObjectName(name);
        return v.Widget();
    };
    QWidget* protocolPage = filledPage(view(logView_, "logView"));
    protocolPage->setObjectName("protocolPage");
    // This hint has no bar, so the whole text becomes the page's status tip. Controls on the page
    // that have no hint of their own show it.
    SetHint(protocolPage, QString::fromUtf8(kProtocolHint));

    filesSplitter_ = new QSplitter(Qt::Horizontal);
    filesSplitter_->setObjectName("filesSplitter");
    filesSplitter_->setHandleWidth(kSplitterWidth);
    // Neither view can be dragged down to zero width.
    filesSplitter_->setChildrenCollapsible(false);
    // Above the vertex view, a strip that says when its dump changed on disk.
    dumpChangedStrip_ = new NoticeStrip("dumpChanged", {reloadDumpAction_, ignoreDumpChangeAction_});
    auto* vertexSide = new QWidget;
    vertexSide->setObjectName("vertexSide");
    auto* vertexColumn = new QVBoxLayout(vertexSide);
    vertexColumn->setContentsMargins(0, 0, 0, 0);
    vertexColumn->setSpacing(0);
    vertexColumn->addWidget(dumpChangedStrip_);
    vertexColumn->addWidget(view(vertexView_, "vertexView"), 1);
    filesSplitter_->addWidget(vertexSide);
    // Above the code view, a line that says when its code is not that of
    // the vertex view.
    staleCodeNotice_ = new QLabel;
    staleCodeNotice_->setObjectName("staleCodeNotice");
    staleCodeNotice_->setContentsMargins(4, 2, 4, 2);
    PaintAsNotice(*staleCodeNotice_);
    staleCodeNotice_->setWordWrap(true);  // narrow at the window's smallest size
    // Ignored width keeps a long notice from widening the code side; the text wraps instead.
    staleCodeNotice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    staleCodeNotice_->hide();
    auto* codeSide = new QWidget;
    codeSide->setObjectName("codeSide");
    auto* codeColumn = new QVBoxLayout(codeSide);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(0);
    codeColumn->addWidget(staleCodeNotice_);
    codeColumn->addWidget(view(codeView_, "codeView"), 1);
    filesSplitter_->addWidget(codeSide);
    // Extra width from the splitter goes to the code side, until shareFilesPage splits the width
    // again.
    filesSplitter_->setStretchFactor(1, 1);
    // Equal starting widths are used until the layout rule runs on first show.
    filesSplitter_->setSizes({308, 308});
    // The splitter is watched so that a change in its width splits the files page again.
    filesSplitter_->installEventFilter(this);
    QWidget* filesPage = filledPage(filesSplitter_);
    filesPage->setObjectName("filesPage");

    QWidget* helpPage = filledPage(view(helpView_, "helpView"));
    helpPage->setObjectName("helpPage");

    // The keys of every command added to the window so far are passed to each view's ReleaseKeys.
    // A command created after this point would not be in the list.
    QList<QKeySequence> commandKeys;
    for (const QAction* action : actions())
        commandKeys << action->shortcuts();
    for (ScintillaTextView* v : {&logView_, &vertexView_, &codeView_, &helpView_})
        v->ReleaseKeys(commandKeys);

    // The tab order fixes the positions: protocol 0, files 1, help 2. showPage and kPageCount rely
    // on these.
    pages_->addTab(protocolPage, NormalIcon(WindowIcon::ProtocolPage), "&Protocol");
    pages_->addTab(filesPage, NormalIcon(WindowIcon::FilesPage), "Vertex and code file");
    pages_->addTab(helpPage, NormalIcon(WindowIcon::HelpPage), "&Help");
    // Positions past the last page show nothing: an empty page whose tab
    // is never shown stands for "no page".
    auto* noPage = new QWidget;
    noPage->setObjectName("NoPage");
    pages_->addTab(noPage, QString());
    // The empty tab sits at index kPageCount and is never shown; it is the page used for "no
    // page".
    pages_->setTabVisible(kPageCount, false);
}

void MainWindow::createFindBar()
{
    findBar_ = new FindBar(*environment_.report, this);
    findBar_->hide();
    // Closing the bar disables its Escape command and gives the keyboard back to the current view.
    connect(findBar_, &FindBar::closed, this, [this] {
        closeFindAction_->setEnabled(false);
        currentView().Widget()->setFocus();
    });
}

// The views tell the window which of them the user works in, and the map
// where the caret stands.
void MainWindow::connectViews()
{
    // The helper watches the four views, the pages and the find bar to decide which view is
    // current.
    focus_ = new PaneFocus({logView_, vertexView_, codeView_, helpView_}, *pages_, *findBar_, this);
    // Each change of current view sets the find bar's target and refreshes the undo actions and
    // the status panel for that view.
    connect(focus_, &PaneFocus::currentViewChanged, this, [this](ScintillaTextView& view) {
        findBar_->SetTarget(&view);
        updateUndoActions();
        updateStatusPanel();
    });
    for (ScintillaTextView* view : {&logView_, &vertexView_, &codeView_, &helpView_}) {
        // Caret moves and changes in any view other than the current one are ignored here.
        connect(view, &ScintillaTextView::caretMoved, this, [this, view] {
            if (view == &currentView())
                updateStatusPanel();
        });
        connect(view, &ScintillaTextView::changed, this, [this, view] {
            if (view == &currentView())
                updateUndoActions();
        });
    }
    // The undo actions are set once for the view that is current at start.
    updateUndoActions();
    map_ = new LocatorMapDock(*this, *ws_, vertexView_, codeView_, *environment_.imageDialog);
    // Activating a locator on the map brings up the files page, where the vertex and code views
    // are.
    connect(map_, &LocatorMapDock::locatorActivated, this, [this] { showPage(kFilesPage); });
    // Each change to the vertex view updates the map's points and the stale-code notice.
    connect(&vertexView_, &ScintillaTextView::changed, this, [this] {
        map_->VerticesChanged();
        updateCodeNotice();
    });
}

void MainWindow::createStatusBar()
{
    hintPanel_ = new QLabel;
    hintPanel_->setObjectName("hintPanel");
    hintPanel_->setMinimumWidth(50);
    statusBar()->addWidget(hintPanel_, 1);
    // When the environment gives no progress delay, the class's default delay is used.
    progress_ = std::make_unique<LongCommandProgress>(
        *hintPanel_, environment_.progressDelay.value_or(LongCommandProgress::kDefaultDelay));
    documentPanel_ = new QLabel;
    documentPanel_->setObjectName("documentPanel");
    // Ignored width keeps long document text from widening the status bar.
    documentPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(documentPanel_, 1);
    statusBar()->setFixedHeight(19);
}

std::string MainWindow::programFileName() const
{
    // A file name put into the environment, as tests do, wins over the running program's own.
    if (!environment_.programFileName.empty())
        return environment_.programFileName;
    return orvinel::RunningProgramFileName();
}

// Start-up begins on the first page; the hints show only once it ran to
// its end.
void MainWindow::startUp()
{
    // The protocol page is shown before start-up, so its messages are visible.
    showPage(0);
    std::string program;
    // If the program's name cannot be found, the error is reported and start-up stops here. Hints
    // then stay off and recovery is never started.
    if (!RunReported(ws_->report, [&] { program = programFileName(); }))
        return;
    // Status hints are shown only when RunStartup returns Finished.
    hintsConnected_ = RunStartup(*ws_, program) == StartupResult::Finished;
    // Recovery starts even when start-up ended early.
    startRecovery(program);
}

int MainWindow::activePageIndex() const
{
    // The empty page at index kPageCount counts as no page. For example, after showPage(4) the
    // index is 3 and this returns -1.
    const int index = pages_->currentIndex();
    return index < kPageCount ? index : -1;
}

void MainWindow::showPage(int position)
{
    // Any position outside 0..2, negative ones included, shows the empty page. So showPage(4) and
    // showPage(-1) both select index 3.
    pages_->setCurrentIndex(position >= 0 && position < kPageCount ? position : kPageCount);
    // Also when the page was already shown: the keys go into it.
    focus_->FocusPage(position);
}

ScintillaTextView& MainWindow::currentView() const
{
    return focus_->CurrentView();
}

// Exit and closing the window end the program at once and ask nothing; a
// change still waiting for its copy is written first.
void MainWindow::closeEvent(QCloseEvent* e)
{
    // A change waiting to be copied is written only when a recovery keeper exists. If writing
    // fails, the failure is reported and the window still closes.
    if (recovery_)
        RunReported(ws_->report, [this] { recovery_->Flush(); });
    QMainWindow::closeEvent(e);
}

// The tool bar's spacer leaves Exit at the right end, and the two views
// share the files page equally.
void MainWindow::applyLayoutRule()
{
    // The tool bar holds seven actions: four buttons, two separators and the spacer. With a width
    // of 800, items is 7, so the spacer may grow to 800 - 4*80 - 20 = 460.
    const int items = static_cast<int>(toolBar_->actions().size());
    toolBarSpacer_->setMaximumWidth(std::max(0, toolBar_->width() - (items - 3) * kToolButtonWidth - 20));
    // Activating the layout applies the new maximum at once rather than at the next layout pass.
    toolBar_->layout()->activate();
    // All pages share the visible page's size.
    shareFilesPage(pages_->currentWidget()->width());
}

void MainWindow::shareFilesPage(int pageWidth)
{
    // For a width of 625, the vertex view gets (625-8)/2 = 308 and the code view 309, so an odd
    // pixel goes to the code view. The max keeps both sizes from going negative at tiny widths.
    const int vertexWidth = std::max(0, (pageWidth - kSplitterWidth) / 2);
    filesSplitter_->setSizes({vertexWidth, std::max(0, pageWidth - kSplitterWidth - vertexWidth)});
}

// Shown the first time: centred, and laid out before it appears.
void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // shown_ makes sure the centring and the first layout happen only on the first show.
    if (!shown_) {
        shown_ = true;
        placement_->CentreOnScreen();
        applyLayoutRule();
        placement_->KeepWhileShowing();
    }
}

// The layout rule runs whenever the tool bar follows the window's width.
// A window manager may resize the pages only after the tool bar (at
// maximise and restore): the files page shares its width again then too.
bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    // The tool bar's resizes rerun the layout rule. The splitter splits its width again only when
    // that width changed; a change in height alone does nothing.
    if (e->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(e);
        if (watched == toolBar_)
            applyLayoutRule();
        else if (watched == filesSplitter_ && resize->oldSize().width() != resize->size().width())
            shareFilesPage(resize->size().width());
    }
    // The event is passed on, not consumed, so the watched widgets still handle their own resize.
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::showHintInStatusBar(const QString& hint)
{
    hintPanel_->setText(hint);
}

// Qt sends the hint of the control under the mouse, or of the highlighted
// menu entry, as a status tip through the control's parents to the window;
// a control without a hint of its own shows that of the nearest enclosing
// one that has one. Until start-up ran to its end nothing is shown.
bool MainWindow::event(QEvent* e)
{
    // Any event that is not a status tip goes to the base class unchanged.
    if (e->type() != QEvent::StatusTip)
        return QMainWindow::event(e);
    // The status tip is consumed even when it is not shown. This stops the base class from putting
    // it in the status bar before start-up has finished.
    if (hintsConnected_)
        showHintInStatusBar(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
}

}  // namespace orvinel
