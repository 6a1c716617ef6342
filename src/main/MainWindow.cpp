#include "MainWindow.h"

#include "Icons.h"
#include "QtDialogs.h"
#include "RecoveryBar.h"
#include "WindowPlacement.h"
#include "app/Commands.h"
#include "app/Startup.h"
#include "ui/BusyPointer.h"
#include "editor/FindBar.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "walk/WalkCodeReader.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOption>
#include <QTabWidget>
#include <QDir>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvinel {

namespace {

constexpr int kToolButtonWidth = 80;
constexpr int kToolButtonHeight = 36;
constexpr int kToolBarHeight = 46;
constexpr int kToolSeparatorWidth = 8;
constexpr int kSplitterWidth = 8;
constexpr QSize kMinimumSize{640, 480};
constexpr QSize kDefaultSize{768, 568};

const char* const kProtocolHint = "Protokoll aller bisher ausgeführten Funktionen";

// A vertical etched line between tool bar buttons.
class ToolBarSeparator : public QWidget {
public:
    explicit ToolBarSeparator(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kToolSeparatorWidth, kToolButtonHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
};

// The tool bar's frame; its owner lays out the items again after every
// change of its size.
class ToolBarFrame : public QFrame {
public:
    ToolBarFrame(QWidget* parent, std::function<void()> resized) : QFrame(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        resized_();
    }

private:
    std::function<void()> resized_;
};

// A hint "short|long": the short part is the tooltip, the long part goes to
// the status bar; without a bar both are the whole text.
template <class T> void SetHint(T* target, const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

QFont WindowFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
    font.setPointSize(8);
    return font;
}

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)), placement_(new WindowPlacement(*this, kMinimumSize))
{
    if (!environment_.openDialog)
        environment_.openDialog = std::make_unique<QtFileChooser>(this, OpenDialogSettings());
    if (!environment_.saveDialog)
        environment_.saveDialog = std::make_unique<QtFileChooser>(this, SaveDialogSettings());
    if (!environment_.imageDialog)
        environment_.imageDialog = std::make_unique<QtFileChooser>(this, ImageDialogSettings());
    if (!environment_.report)
        environment_.report = std::make_unique<MessageBoxReport>(this);

    setObjectName("mainWindow");
    setWindowTitle("Orvinel - vertex parser");
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);

    createActions();
    createMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    createToolBar();
    createPages();
    createFindBar();
    createRecoveryBar();
    column->addWidget(toolBar_);
    column->addWidget(recoveryBar_);
    column->addWidget(pages_, 1);
    column->addWidget(findBar_);
    createStatusBar();

    placement_->SetOuterSize(kMinimumSize);

    ws_ = std::make_unique<Workspace>(logView_, vertexView_, codeView_, helpView_, *environment_.openDialog,
                                      *environment_.saveDialog, *environment_.report);
    if (environment_.timeStamp)
        ws_->timeStamp = environment_.timeStamp;
    connectViews();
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
    const auto command = [&](const char* name, const QString& caption, const QKeySequence& shortcut, auto handler,
                             std::optional<WindowIcon> icon = std::nullopt) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        if (icon)
            action->setIcon(NormalIcon(*icon));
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
    showProtocolPageAction_ =
        command("showProtocolPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { showPage(0); });
    showFilesPageAction_ =
        command("showFilesPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_2), [this] { showPage(1); });
    showHelpPageAction_ =
        command("showHelpPageAction", {}, QKeySequence(Qt::CTRL | Qt::Key_3), [this] { showPage(2); });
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

    updateCodeAction_ = command("updateCodeAction", "&Update code", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
                                &MainWindow::updateCode);
    SetHint(updateCodeAction_, "Update code|Bring the code up to date with the vertex view, keeping your edits");
    undoAction_ = command("undoAction", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::undo);
    redoAction_ = command("redoAction", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::redo);
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    findAction_ = command("findAction", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::openFind);
    replaceAction_ =
        command("replaceAction", "R&eplace...", QKeySequence(Qt::CTRL | Qt::Key_H), &MainWindow::openReplace);
    findNextAction_ = command("findNextAction", "Find &next", QKeySequence(Qt::Key_F3), &MainWindow::findNext);
    findPreviousAction_ = command("findPreviousAction", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                  &MainWindow::findPrevious);
    closeFindAction_ =
        command("closeFindAction", "Close find bar", QKeySequence(Qt::Key_Escape), &MainWindow::closeFind);
    closeFindAction_->setEnabled(false);  // only while the bar is open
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
    SetHint(restoreCodeAction_, "Restore|Put the code a window left unsaved into the code view");
    SetHint(showUnsavedCodeAction_, "Show|Show the code a window left unsaved, without changing anything");
    SetHint(discardCodeAction_, "Discard|Delete the copy of the code a window left unsaved");
    for (QAction* action : {restoreCodeAction_, showUnsavedCodeAction_, discardCodeAction_})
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
    QMenu* fileMenu = menuBar()->addMenu("&File");
    fileMenu->setObjectName("fileMenu");
    fileMenu->addAction(loadVertexFileAction_);
    fileMenu->addAction(saveCodeAction_);
    fileMenu->addSeparator();
    fileMenu->addAction(restoreCodeAction_);
    fileMenu->addAction(showUnsavedCodeAction_);
    fileMenu->addAction(discardCodeAction_);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction_);
    SetHint(fileMenu->menuAction(), "Laden und Speichern der Konfiguration, Beenden des Programms");

    QMenu* editMenu = menuBar()->addMenu("&Edit");
    editMenu->setObjectName("editMenu");
    editMenu->addAction(generateCodeAction_);
    editMenu->addAction(updateCodeAction_);
    editMenu->addSeparator();
    editMenu->addAction(undoAction_);
    editMenu->addAction(redoAction_);
    editMenu->addSeparator();
    editMenu->addAction(findAction_);
    editMenu->addAction(replaceAction_);
    editMenu->addAction(findNextAction_);
    editMenu->addAction(findPreviousAction_);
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

void MainWindow::createToolBar()
{
    auto* frame = new ToolBarFrame(this, [this] { applyLayoutRule(); });
    frame->setObjectName("ToolBar");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setFixedHeight(kToolBarHeight);
    toolBar_ = frame;

    const auto button = [&](const char* name, QAction* action, WindowIcon icon) {
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setIcon(ButtonIcon(icon));  // hot under the mouse
        b->setToolTip({});             // commands without a hint show no tooltip
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const auto separator = [&](const char* name) {
        auto* item = new ToolBarSeparator(toolBar_);
        item->setObjectName(name);
        return item;
    };
    QToolButton* loadVertexFileButton =
        button("loadVertexFileButton", loadVertexFileAction_, WindowIcon::LoadVertexFile);
    QToolButton* generateCodeButton = button("generateCodeButton", generateCodeAction_, WindowIcon::GenerateCode);
    QToolButton* saveCodeButton = button("saveCodeButton", saveCodeAction_, WindowIcon::SaveCodeFile);
    QWidget* leftSeparator = separator("leftSeparator");
    toolBarSpacer_ = new QWidget(toolBar_);
    toolBarSpacer_->setObjectName("toolBarSpacer");
    toolBarSpacer_->setFixedHeight(kToolButtonHeight);
    QWidget* rightSeparator = separator("rightSeparator");
    QToolButton* exitButton = button("exitButton", exitAction_, WindowIcon::Exit);
    toolBarItems_ = {loadVertexFileButton, generateCodeButton, saveCodeButton, leftSeparator,
                     toolBarSpacer_,       rightSeparator,     exitButton};

    // Inside the one-pixel border the items are 336 wide beside toolBarSpacer_,
    // which the layout rule sizes so that Exit ends at the right.
    auto* row = new QHBoxLayout(toolBar_);
    const int vertical = (kToolBarHeight - 2 - kToolButtonHeight) / 2;
    row->setContentsMargins(0, vertical, 0, vertical);
    row->setSpacing(0);
    for (QWidget* item : toolBarItems_)
        row->addWidget(item);
    row->addStretch(1);
}

void MainWindow::createPages()
{
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pages");
    pages_->setUsesScrollButtons(false);
    pages_->setDocumentMode(false);
    pages_->setIconSize(QSize(kIconSize, kIconSize));

    const auto filledPage = [](QWidget* content) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        return page;
    };

    const auto view = [](ScintillaTextView& v, const char* name) {
        v.setObjectName(name);
        v.Widget()->setObjectName(name);
        return v.Widget();
    };
    QWidget* protocolPage = filledPage(view(logView_, "logView"));
    protocolPage->setObjectName("protocolPage");
    SetHint(protocolPage, QString::fromUtf8(kProtocolHint));

    filesSplitter_ = new QSplitter(Qt::Horizontal);
    filesSplitter_->setObjectName("filesSplitter");
    filesSplitter_->setHandleWidth(kSplitterWidth);
    filesSplitter_->setChildrenCollapsible(false);
    filesSplitter_->addWidget(view(vertexView_, "vertexView"));
    // Above the code view, a line that says when its code is not that of
    // the vertex view.
    staleCodeNotice_ = new QLabel;
    staleCodeNotice_->setObjectName("staleCodeNotice");
    staleCodeNotice_->setContentsMargins(4, 2, 4, 2);
    staleCodeNotice_->setAutoFillBackground(true);
    QPalette notice = staleCodeNotice_->palette();
    notice.setColor(QPalette::Window, QColor(0xff, 0xf1, 0xc4));
    notice.setColor(QPalette::WindowText, Qt::black);
    staleCodeNotice_->setPalette(notice);
    staleCodeNotice_->setWordWrap(true);  // narrow at the window's smallest size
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
    filesSplitter_->setStretchFactor(1, 1);
    filesSplitter_->setSizes({308, 308});
    QWidget* filesPage = filledPage(filesSplitter_);
    filesPage->setObjectName("filesPage");

    QWidget* helpPage = filledPage(view(helpView_, "helpView"));
    helpPage->setObjectName("helpPage");

    QList<QKeySequence> commandKeys;
    for (const QAction* action : actions())
        commandKeys << action->shortcuts();
    for (ScintillaTextView* v : {&logView_, &vertexView_, &codeView_, &helpView_})
        v->ReleaseKeys(commandKeys);

    pages_->addTab(protocolPage, NormalIcon(WindowIcon::ProtocolPage), "&Protocol");
    pages_->addTab(filesPage, NormalIcon(WindowIcon::FilesPage), "Vertex and code file");
    pages_->addTab(helpPage, NormalIcon(WindowIcon::HelpPage), "&Help");
    // Positions past the last page show nothing: an empty page whose tab
    // is never shown stands for "no page".
    auto* noPage = new QWidget;
    noPage->setObjectName("NoPage");
    pages_->addTab(noPage, QString());
    pages_->setTabVisible(kPageCount, false);
}

void MainWindow::createFindBar()
{
    findBar_ = new FindBar(*environment_.report, this);
    findBar_->hide();
    connect(findBar_, &FindBar::closed, this, [this] {
        closeFindAction_->setEnabled(false);
        currentView().Widget()->setFocus();
    });
}

// The views tell the window which of them the user works in, and where the
// caret stands for the locator map.
void MainWindow::connectViews()
{
    for (ScintillaTextView* view : {&logView_, &vertexView_, &codeView_, &helpView_}) {
        connect(view, &ScintillaTextView::focusReceived, this, [this, view] {
            lastFocusedView_ = view;
            if (view == &vertexView_ || view == &codeView_)
                lastFilesPageView_ = view;
            findBar_->SetTarget(view);
            updateUndoActions();
            updateStatusPanel();
        });
        connect(view, &ScintillaTextView::caretMoved, this, [this, view] {
            if (view == &currentView())
                updateStatusPanel();
        });
        connect(view, &ScintillaTextView::changed, this, [this, view] {
            if (view == &currentView())
                updateUndoActions();
        });
    }
    updateUndoActions();
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::focusPage);
    connect(&vertexView_, &ScintillaTextView::changed, this, [this] {
        if (map_)
            map_->VerticesChanged();
        updateCodeNotice();
    });
    connect(&vertexView_, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_)
            map_->MarkVertex(LocatorAtLine(map_->Map(), line));
    });
    connect(&codeView_, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_ && line < codeView_.Count())
            map_->MarkVertex(VertexOfCodeLine(codeView_.LineView(line)));
    });
}

void MainWindow::createStatusBar()
{
    hintPanel_ = new QLabel;
    hintPanel_->setObjectName("hintPanel");
    hintPanel_->setMinimumWidth(50);
    statusBar()->addWidget(hintPanel_, 1);
    documentPanel_ = new QLabel;
    documentPanel_->setObjectName("documentPanel");
    documentPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(documentPanel_, 1);
    statusBar()->setFixedHeight(19);
}

std::string MainWindow::programFileName() const
{
    if (!environment_.programFileName.empty())
        return environment_.programFileName;
    return orvinel::RunningProgramFileName();
}

// Start-up begins on the first page; the hints show only once it ran to
// its end.
void MainWindow::startUp()
{
    showPage(0);
    std::string program;
    if (!RunReported(ws_->report, [&] { program = programFileName(); }))
        return;
    hintsConnected_ = RunStartup(*ws_, program) == StartupResult::Finished;
    startRecovery(program);
}

int MainWindow::activePageIndex() const
{
    const int index = pages_->currentIndex();
    return index < kPageCount ? index : -1;
}

void MainWindow::showPage(int position)
{
    pages_->setCurrentIndex(position >= 0 && position < kPageCount ? position : kPageCount);
    // Also when the page was already shown: the keys go into it.
    focusPage(position);
}

// A page shown by a command or a tab takes the keyboard into its view, on
// the page of two views into the one last worked in (the vertex view at
// first).
void MainWindow::focusPage(int position)
{
    ScintillaTextView* const filesView = codeFocusPending_    ? &codeView_
                                         : lastFilesPageView_ ? lastFilesPageView_
                                                              : &vertexView_;
    ScintillaTextView* const views[] = {&logView_, filesView, &helpView_};
    if (position >= 0 && position < kPageCount)
        views[position]->Widget()->setFocus(Qt::TabFocusReason);
    if (position == 1)
        codeFocusPending_ = false;
}

// F6 and Shift+F6 go round the views of the shown page and the find bar
// when it is open: Tab types a tab into a view, so it cannot.
QList<QWidget*> MainWindow::focusCycle() const
{
    QList<QWidget*> cycle;
    switch (activePageIndex()) {
    case 0:
        cycle = {logView_.Widget()};
        break;
    case 1:
        cycle = {vertexView_.Widget(), codeView_.Widget()};
        break;
    case 2:
        cycle = {helpView_.Widget()};
        break;
    default:
        break;
    }
    if (findBar_->isVisible())
        cycle << findBar_;
    return cycle;
}

void MainWindow::moveFocus(int step)
{
    const QList<QWidget*> cycle = focusCycle();
    if (cycle.isEmpty())
        return;
    qsizetype at = 0;
    for (qsizetype i = 0; i < cycle.size(); ++i)
        if (cycle[i] == QApplication::focusWidget() || cycle[i]->isAncestorOf(QApplication::focusWidget()))
            at = i;
    cycle[(at + step + cycle.size()) % cycle.size()]->setFocus(Qt::TabFocusReason);
}

// The view that last had the focus; the log view before any had.
ScintillaTextView& MainWindow::currentView() const
{
    return lastFocusedView_ ? *lastFocusedView_ : logView_;
}

// The code view shows, above it, when its code is not that of the vertex
// view; it is checked after every change of the vertex view and every
// command, a comparison of two numbers.
void MainWindow::updateCodeNotice()
{
    const std::string notice = StaleCodeNotice(*ws_);
    staleCodeNotice_->setText(QString::fromLocal8Bit(notice));
    staleCodeNotice_->setVisible(!notice.empty());
}

// Beside the hints: where the caret stands in the view worked in, and what
// the last Generate or Update found.
void MainWindow::updateStatusPanel()
{
    ScintillaTextView& view = currentView();
    const auto [line, index] = view.CaretPosition();
    QString text = QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(index + 1);
    QString findings;
    if (ws_ && ws_->findings) {
        text += QStringLiteral("    ") + QString::fromLocal8Bit(FindingsSummary(*ws_->findings));
        if (!ws_->findings->suspects.empty())
            text += QStringLiteral(" (F8)");
        findings = QString::fromLocal8Bit(FindingsText(*ws_->findings));
    }
    documentPanel_->setText(text);
    documentPanel_->setToolTip(findings);
}

// Undo and Redo act on the view last worked in, and are greyed out when it
// has nothing to undo or redo.
void MainWindow::updateUndoActions()
{
    undoAction_->setEnabled(currentView().CanUndo());
    redoAction_->setEnabled(currentView().CanRedo());
}

// A command runs to its end or to its first error, which the error report
// shows; meanwhile the pointer says the window is busy. Afterwards the code
// view's notice and the status panel show what the command left. Returns
// whether it ran without error.
template <class Fn> bool MainWindow::runCommand(Fn&& command)
{
    bool done = false;
    {
        const BusyPointer busy;
        done = RunReported(ws_->report, std::forward<Fn>(command));
    }
    updateCodeNotice();
    updateStatusPanel();
    return done;
}

// After the code was rebuilt, the keys go where the work goes on.
void MainWindow::focusCodeAfterRebuild()
{
    // On another page, the code view gets the keys once its page is shown
    // (a hidden view given the focus would take the keys unseen).
    if (activePageIndex() == 1)
        codeView_.Widget()->setFocus(Qt::OtherFocusReason);
    else
        codeFocusPending_ = true;
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::resizeToDefault()
{
    placement_->StopKeeping();
    placement_->SetOuterSize(kDefaultSize);
    applyLayoutRule();
}

void MainWindow::resizeToMinimum()
{
    placement_->StopKeeping();
    placement_->SetOuterSize(kMinimumSize);
    applyLayoutRule();
}

void MainWindow::generateCode()
{
    if (runCommand([this] { GenerateCode(*ws_); }))
        focusCodeAfterRebuild();
}

void MainWindow::updateCode()
{
    if (runCommand([this] { UpdateCode(*ws_); }))
        focusCodeAfterRebuild();
}

void MainWindow::loadVertexFile()
{
    runCommand([this] { LoadVertexFile(*ws_); });
}

void MainWindow::saveCode()
{
    runCommand([this] { SaveCode(*ws_); });
}

void MainWindow::undo()
{
    runCommand([this] { currentView().Undo(); });
}

void MainWindow::redo()
{
    runCommand([this] { currentView().Redo(); });
}

void MainWindow::openFind()
{
    findBar_->OpenForFind(&currentView());
    closeFindAction_->setEnabled(true);
}

void MainWindow::openReplace()
{
    findBar_->OpenForReplace(&currentView());
    closeFindAction_->setEnabled(true);
}

void MainWindow::findNext()
{
    findBar_->SetTarget(&currentView());
    findBar_->FindNext();
    closeFindAction_->setEnabled(findBar_->isVisible());
}

void MainWindow::findPrevious()
{
    findBar_->SetTarget(&currentView());
    findBar_->FindPrevious();
    closeFindAction_->setEnabled(findBar_->isVisible());
}

void MainWindow::closeFind()
{
    findBar_->Close();
}

void MainWindow::focusNextPane()
{
    moveFocus(1);
}

void MainWindow::focusPreviousPane()
{
    moveFocus(-1);
}

void MainWindow::nextSuspectLocator()
{
    goToSuspectLocator(true);
}

void MainWindow::previousSuspectLocator()
{
    goToSuspectLocator(false);
}

// F8 and Shift+F8 step through the locators the last Generate or Update
// found suspect, from the caret in the vertex view on, round the end.
void MainWindow::goToSuspectLocator(bool forward)
{
    if (!ws_->findings || ws_->findings->suspects.empty()) {
        hintPanel_->setText("No suspect locators: their coordinates are all numbers");
        return;
    }
    const auto& suspects = ws_->findings->suspects;
    const int caret = vertexView_.CaretLine();
    const auto after = std::upper_bound(suspects.begin(), suspects.end(), caret,
                                        [](int line, const auto& s) { return line < s.coordinateLine; });
    const auto before = std::lower_bound(suspects.begin(), suspects.end(), caret,
                                         [](const auto& s, int line) { return s.coordinateLine < line; });
    const auto& target = forward ? (after == suspects.end() ? suspects.front() : *after)
                                 : (before == suspects.begin() ? suspects.back() : *std::prev(before));
    showPage(1);
    vertexView_.GoToLine(target.coordinateLine, false);
    vertexView_.Widget()->setFocus(Qt::OtherFocusReason);
}

// Ctrl+K shows the map, and puts it away again; also from the map, where
// the window's shortcuts keep working.
void MainWindow::toggleLocatorMap()
{
    if (map_ && map_->isVisible()) {
        map_->close();
        activateWindow();
        return;
    }
    if (!map_)
        createLocatorMap();
    placeLocatorMap();
    map_->show();
    map_->raise();
    map_->activateWindow();
}

// The map is placed where it leaves the views in sight, and again when it
// opens after the window moved or changed its size, or when it is no longer
// wholly on the screen; otherwise it opens where the user left it.
void MainWindow::placeLocatorMap()
{
    constexpr QSize kMapPreferred{640, 520};
    constexpr QSize kMapUsable{320, 300};
    const bool onScreen = screen() && screen()->availableGeometry().contains(map_->frameGeometry());
    if (mapPlacedBeside_ == frameGeometry() && onScreen)
        return;
    // The code view stays in sight; the vertex view's lines are in the
    // map's tooltips. Until its page has been shown, it is the right half.
    QWidget* code = codeView_.Widget();
    const QRect codeView = code->isVisible() ? QRect(code->mapToGlobal(QPoint(0, 0)), code->size())
                                             : QRect(frameGeometry().center().x(), frameGeometry().top(),
                                                     frameGeometry().width() / 2, frameGeometry().height());
    PlaceBeside(*this, *map_, codeView, kMapPreferred, kMapUsable);
    mapPlacedBeside_ = frameGeometry();
}

// The map stands beside the views: a click on a point marks its locator's
// coordinate line in the vertex view and its first assignment in the code
// view, found by its text so that it still works after hand edits. The
// caret goes to the start of each line; nothing is selected, so typing
// replaces nothing.
void MainWindow::createLocatorMap()
{
    map_ = new LocatorMapWindow(vertexView_, *environment_.imageDialog, *environment_.report, this);
    // Pictures are proposed beside the dump, under its name.
    map_->SetPictureNamedAfter([this]() -> std::string {
        const std::string& name = ws_->codeDocument.ProposedName();
        return name.empty() ? name : ExtractFilePath(DumpOfCode(*ws_)) + name;
    });
    connect(map_, &LocatorMapWindow::locatorActivated, this, [this](int vertex, int, int coordinateLine) {
        showPage(1);
        vertexView_.GoToLine(coordinateLine, false);
        vertexView_.Marks().MarkLine(coordinateLine);
        const int assignment = FirstAssignmentLine(codeView_, vertex);
        if (assignment >= 0)
            codeView_.GoToLine(assignment, false);
        codeView_.Marks().MarkLine(assignment);
    });
}

void MainWindow::createRecoveryBar()
{
    recoveryBar_ = new RecoveryBar(this, restoreCodeAction_, showUnsavedCodeAction_, discardCodeAction_);
}

// After start-up: the code view's changes are copied beside the program,
// and the copies of windows that have ended are offered.
void MainWindow::startRecovery(const std::string& program)
{
    recovery_ = std::make_unique<RecoveryKeeper>(*ws_, RecoveryStem(program), &QDateTime::currentDateTime,
                                                 environment_.recoveryTiming);
    connect(&codeView_, &ScintillaTextView::changed, this, [this] { recovery_->CodeChanged(); });
    RunReported(ws_->report, [this] { recovery_->OfferLeftCopies(); });
    showRecoveryOffer();
}

// The bar shows the copy offered now, and hides when none is left; an open
// look at a copy moves on with it.
void MainWindow::showRecoveryOffer()
{
    const RecoveryCopy* offer = recovery_ ? recovery_->Offer() : nullptr;
    for (QAction* action : {restoreCodeAction_, showUnsavedCodeAction_, discardCodeAction_})
        action->setEnabled(offer != nullptr);
    // Hiding a bar already hidden would lay the window out anew, after the
    // layout rule has shared the code page between its views.
    if (recoveryBar_->isHidden() == (offer != nullptr))
        recoveryBar_->setVisible(offer != nullptr);
    if (offer)
        recoveryBar_->SetText(QString::fromLocal8Bit(RecoveryOfferText(*offer)));
    if (unsavedCode_ && unsavedCode_->isVisible()) {
        if (offer)
            showUnsavedCode();
        else
            unsavedCode_->close();
    }
}

void MainWindow::restoreUnsavedCode()
{
    runCommand([this] { RestoreUnsavedCode(*ws_, *recovery_); });
    showPage(1);
    codeView_.Widget()->setFocus();
    showRecoveryOffer();
}

void MainWindow::showUnsavedCode()
{
    const RecoveryCopy* offer = recovery_ ? recovery_->Offer() : nullptr;
    if (!offer)
        return;
    if (!unsavedCode_)
        unsavedCode_ = new UnsavedCodeWindow(this);
    runCommand([&] { unsavedCode_->ShowCode(RecoveredCodeName(offer->record), offer->code); });
}

void MainWindow::discardUnsavedCode()
{
    runCommand([this] { DiscardUnsavedCode(*ws_, *recovery_); });
    showRecoveryOffer();
}

// Exit and closing the window end the program at once and ask nothing; a
// change still waiting for its copy is written first.
void MainWindow::closeEvent(QCloseEvent* e)
{
    if (recovery_)
        RunReported(ws_->report, [this] { recovery_->Flush(); });
    QMainWindow::closeEvent(e);
}

// Files dropped on the window load as if chosen in the open dialog; of
// several, the first. Text dropped into a view stays the view's.
void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls() && e->mimeData()->urls().constFirst().isLocalFile())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    e->acceptProposedAction();
    const std::string fileName = FromQtFileName(QDir::toNativeSeparators(urls.constFirst().toLocalFile()));
    runCommand([this, &fileName] { LoadDroppedFile(*ws_, fileName); });
}

void MainWindow::applyLayoutRule()
{
    const int items = static_cast<int>(toolBarItems_.size());
    toolBarSpacer_->setFixedWidth(std::max(0, toolBar_->width() - (items - 3) * kToolButtonWidth - 20));
    toolBar_->layout()->activate();
    // All pages_ share the visible page's size.
    const int pageWidth = pages_->currentWidget()->width();
    const int vertexWidth = std::max(0, (pageWidth - kSplitterWidth) / 2);
    filesSplitter_->setSizes({vertexWidth, std::max(0, pageWidth - kSplitterWidth - vertexWidth)});
}

void MainWindow::prepareFirstShow()
{
    placement_->CentreOnScreen();
    applyLayoutRule();
    placement_->KeepWhileShowing();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        prepareFirstShow();
    }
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
    if (e->type() != QEvent::StatusTip)
        return QMainWindow::event(e);
    if (hintsConnected_)
        showHintInStatusBar(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
}

}  // namespace orvinel
