#include "MainForm.h"

#include "Icons.h"
#include "QtDialogs.h"
#include "WindowPlacement.h"
#include "app/Commands.h"
#include "app/Startup.h"
#include "editor/FindBar.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "util/Files.h"
#include "walk/WalkCodeReader.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOption>
#include <QTabWidget>
#include <QDir>
#include <QToolButton>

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
    explicit ToolBarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(kToolSeparatorWidth, kToolButtonHeight); }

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
template <class T>
void SetHint(T* target, const QString& hint)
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

TMainForm::TMainForm(Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)), il4Default(DefaultImages()),
      il4Highlight(HighlightImages()), placement_(new WindowPlacement(*this, kMinimumSize))
{
    if (!environment_.openDialog)
        environment_.openDialog = std::make_unique<QtFileChooser>(this, OpenDialogSettings());
    if (!environment_.saveDialog)
        environment_.saveDialog = std::make_unique<QtFileChooser>(this, SaveDialogSettings());
    if (!environment_.imageDialog)
        environment_.imageDialog = std::make_unique<QtFileChooser>(this, ImageDialogSettings());
    if (!environment_.report)
        environment_.report = std::make_unique<MessageBoxReport>(this);

    setObjectName("MainForm");
    setWindowTitle("Orvinel - vertex parser");
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);

    CreateActions();
    CreateMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    CreateToolBar();
    CreatePages();
    CreateFindBar();
    column->addWidget(ToolBar);
    column->addWidget(PageControl, 1);
    column->addWidget(findBar_);
    CreateStatusBar();

    placement_->SetOuterSize(kMinimumSize);

    ws_ = std::make_unique<Workspace>(m4Log, m4vertex, m4Code, m4Doku, *environment_.openDialog,
                                      *environment_.saveDialog, *environment_.report);
    if (environment_.timeStamp)
        ws_->TimeStamp = environment_.timeStamp;
    ConnectViews();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The log view's change handler refers to the workspace, which goes first.
    m4Log.SetOnChange({});
    m4vertex.SetOnChange({});
    // The find bar, a child widget, outlives the views it marks.
    findBar_->SetTarget(nullptr);
}

void TMainForm::CreateActions()
{
    const auto command = [&](const char* name, const QString& caption, const QKeySequence& shortcut, auto handler,
                             int image = -1) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        if (image >= 0)
            action->setIcon(il4Default[image]);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    a4Exit = command("a4Exit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4), &TMainForm::a4ExitExecute, kImageExit);
    a4DefaultSize = command("a4DefaultSize", "&Default size", QKeySequence(Qt::CTRL | Qt::Key_N), &TMainForm::a4DefaultSizeExecute);
    a4MinSize = command("a4MinSize", QString::fromUtf8("&Minimale Größe"), QKeySequence(Qt::CTRL | Qt::Key_M),
                        &TMainForm::a4MinSizeExecute);
    a4ShowProtocollPage = command("a4ShowProtocollPage", {}, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { ShowPage(0); });
    a4ShowReport = command("a4ShowReport", {}, QKeySequence(Qt::CTRL | Qt::Key_2), [this] { ShowPage(1); });
    a4ShowPage2 = command("a4ShowPage2", {}, QKeySequence(Qt::CTRL | Qt::Key_3), [this] { ShowPage(2); });
    a4ShowPage3 = command("a4ShowPage3", {}, QKeySequence(Qt::CTRL | Qt::Key_5), [this] { ShowPage(3); });
    a4ShowPage4 = command("a4ShowPage4", {}, QKeySequence(Qt::CTRL | Qt::Key_4), [this] { ShowPage(4); });
    a4GenerateCodeFile = command("a4GenerateCodeFile", "Generate code", QKeySequence(Qt::CTRL | Qt::Key_G),
                                 &TMainForm::a4GenerateCodeFileExecute, kImageGenerateCode);
    a4LoadVertexFile = command("a4LoadVertexFile", "Load Vertex file", QKeySequence(Qt::CTRL | Qt::Key_L),
                               &TMainForm::a4LoadVertexFileExecute, kImageLoadVertexFile);
    a4SafeCodeFile = command("a4SafeCodeFile", "Save code file", QKeySequence(Qt::CTRL | Qt::Key_S), &TMainForm::a4SafeCodeFileExecute,
                             kImageSaveCodeFile);

    a4UpdateCode = command("a4UpdateCode", "&Update code", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
                           &TMainForm::a4UpdateCodeExecute);
    SetHint(a4UpdateCode, "Update code|Bring the code up to date with the vertex view, keeping your edits");
    a4Undo = command("a4Undo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &TMainForm::a4UndoExecute);
    a4Redo = command("a4Redo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), &TMainForm::a4RedoExecute);
    a4Redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    a4Find = command("a4Find", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), &TMainForm::a4FindExecute);
    a4Replace = command("a4Replace", "R&eplace...", QKeySequence(Qt::CTRL | Qt::Key_H), &TMainForm::a4ReplaceExecute);
    a4FindNext = command("a4FindNext", "Find &next", QKeySequence(Qt::Key_F3), &TMainForm::a4FindNextExecute);
    a4FindPrevious = command("a4FindPrevious", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3),
                             &TMainForm::a4FindPreviousExecute);
    a4CloseFind = command("a4CloseFind", "Close find bar", QKeySequence(Qt::Key_Escape), &TMainForm::a4CloseFindExecute);
    a4CloseFind->setEnabled(false);  // only while the bar is open
    a4LocatorMap = command("a4LocatorMap", "Locator &map", QKeySequence(Qt::CTRL | Qt::Key_K),
                           &TMainForm::a4LocatorMapExecute);
    SetHint(a4Find, "Find|Find text in the view that last had the focus");
    SetHint(a4Replace, "Replace|Replace text in the view that last had the focus");
    SetHint(a4LocatorMap, "Locator map|Show every locator of the vertex view as a numbered point");

    SetHint(a4DefaultSize, "Resize to default size|Resize the program window to the default size "
                           "(Suitable for screen resolution of 1024x768 and above)");
    SetHint(a4MinSize, "Resize to minimum size|Resize the program window to the minimum size "
                       "(Suitable for screen resolution of 800x600)");
}

void TMainForm::CreateMenus()
{
    QMenu* mi4Datei = menuBar()->addMenu("&File");
    mi4Datei->setObjectName("mi4Datei");
    mi4Datei->addAction(a4LoadVertexFile);
    mi4Datei->addAction(a4SafeCodeFile);
    mi4Datei->addSeparator();
    mi4Datei->addAction(a4Exit);
    SetHint(mi4Datei->menuAction(), "Laden und Speichern der Konfiguration, Beenden des Programms");

    QMenu* Edit1 = menuBar()->addMenu("&Edit");
    Edit1->setObjectName("Edit1");
    Edit1->addAction(a4GenerateCodeFile);
    Edit1->addAction(a4UpdateCode);
    Edit1->addSeparator();
    Edit1->addAction(a4Undo);
    Edit1->addAction(a4Redo);
    Edit1->addSeparator();
    Edit1->addAction(a4Find);
    Edit1->addAction(a4Replace);
    Edit1->addAction(a4FindNext);
    Edit1->addAction(a4FindPrevious);

    QMenu* mi4Fenster = menuBar()->addMenu("&Window");
    mi4Fenster->setObjectName("mi4Fenster");
    mi4Fenster->addAction(a4DefaultSize);
    mi4Fenster->addAction(a4MinSize);
    mi4Fenster->addSeparator();
    mi4Fenster->addAction(a4LocatorMap);
    SetHint(mi4Fenster->menuAction(), QString::fromUtf8("Einstellen der Größe des Programmfensters und von "
                                                        "Einzelnen Fensterelementen"));
}

void TMainForm::CreateToolBar()
{
    auto* frame = new ToolBarFrame(this, [this] { FormResize(); });
    frame->setObjectName("ToolBar");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setFixedHeight(kToolBarHeight);
    ToolBar = frame;

    const auto button = [&](const char* name, QAction* action, int image) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setIcon(ImageWithHotForm(il4Default, il4Highlight, image));  // hot under the mouse
        b->setToolTip({});  // commands without a hint show no tooltip
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        b->setIconSize(QSize(kImageSize, kImageSize));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const auto separator = [&](const char* name) {
        auto* item = new ToolBarSeparator(ToolBar);
        item->setObjectName(name);
        return item;
    };
    QToolButton* ToolButton2 = button("ToolButton2", a4LoadVertexFile, kImageLoadVertexFile);
    QToolButton* ToolButton4 = button("ToolButton4", a4GenerateCodeFile, kImageGenerateCode);
    QToolButton* ToolButton1 = button("ToolButton1", a4SafeCodeFile, kImageSaveCodeFile);
    QWidget* ToolButton6 = separator("ToolButton6");
    p4Separator = new QWidget(ToolBar);
    p4Separator->setObjectName("p4Separator");
    p4Separator->setFixedHeight(kToolButtonHeight);
    QWidget* ToolButton11 = separator("ToolButton11");
    QToolButton* ToolButton10 = button("ToolButton10", a4Exit, kImageExit);
    toolBarItems_ = {ToolButton2, ToolButton4, ToolButton1, ToolButton6, p4Separator, ToolButton11, ToolButton10};

    // Inside the one-pixel border the items are 336 wide beside p4Separator,
    // which the layout rule sizes so that Exit ends at the right.
    auto* row = new QHBoxLayout(ToolBar);
    const int vertical = (kToolBarHeight - 2 - kToolButtonHeight) / 2;
    row->setContentsMargins(0, vertical, 0, vertical);
    row->setSpacing(0);
    for (QWidget* item : toolBarItems_)
        row->addWidget(item);
    row->addStretch(1);
}

void TMainForm::CreatePages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setUsesScrollButtons(false);
    PageControl->setDocumentMode(false);
    PageControl->setIconSize(QSize(kImageSize, kImageSize));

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
    QWidget* TabSheet1 = filledPage(view(m4Log, "m4Log"));
    TabSheet1->setObjectName("TabSheet1");
    SetHint(TabSheet1, QString::fromUtf8(kProtocolHint));

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(view(m4vertex, "m4vertex"));
    Splitter1->addWidget(view(m4Code, "m4Code"));
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({308, 308});
    QWidget* ts4Files = filledPage(Splitter1);
    ts4Files->setObjectName("ts4Files");

    QWidget* TabSheet4 = filledPage(view(m4Doku, "m4Doku"));
    TabSheet4->setObjectName("TabSheet4");

    QList<QKeySequence> commandKeys;
    for (const QAction* action : actions())
        commandKeys << action->shortcuts();
    for (ScintillaTextView* v : {&m4Log, &m4vertex, &m4Code, &m4Doku})
        v->ReleaseKeys(commandKeys);

    PageControl->addTab(TabSheet1, il4Default[kImageProtocolPage], "&Protocol");
    PageControl->addTab(ts4Files, il4Default[kImageFilesPage], "Vertex and code file");
    PageControl->addTab(TabSheet4, il4Default[kImageHelpPage], "&Help");
    // Positions past the last page show nothing: an empty page whose tab
    // is never shown stands for "no page".
    auto* noPage = new QWidget;
    noPage->setObjectName("NoPage");
    PageControl->addTab(noPage, QString());
    PageControl->setTabVisible(kPageCount, false);
}

void TMainForm::CreateFindBar()
{
    findBar_ = new FindBar(*environment_.report, this);
    findBar_->hide();
    connect(findBar_, &FindBar::closed, this, [this] {
        a4CloseFind->setEnabled(false);
        CurrentView().Widget()->setFocus();
    });
}

// The views tell the window which of them the user works in, and where the
// caret stands for the locator map.
void TMainForm::ConnectViews()
{
    for (ScintillaTextView* view : {&m4Log, &m4vertex, &m4Code, &m4Doku}) {
        connect(view, &ScintillaTextView::focusReceived, this, [this, view] {
            lastFocusedView_ = view;
            findBar_->SetTarget(view);
            UpdateUndoActions();
        });
        connect(view, &ScintillaTextView::historyChanged, this, [this, view] {
            if (view == &CurrentView())
                UpdateUndoActions();
        });
    }
    UpdateUndoActions();
    connect(PageControl, &QTabWidget::currentChanged, this, &TMainForm::FocusPage);
    m4vertex.SetOnChange([this] {
        if (map_)
            map_->VerticesChanged();
    });
    connect(&m4vertex, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_)
            map_->MarkVertex(LocatorAtLine(map_->Map(), line));
    });
    connect(&m4Code, &ScintillaTextView::caretLineChanged, this, [this](int line) {
        if (map_ && line < m4Code.Count())
            map_->MarkVertex(VertexOfCodeLine(m4Code.LineView(line)));
    });
}

void TMainForm::CreateStatusBar()
{
    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setMinimumWidth(50);
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->setFixedHeight(19);
}

std::string TMainForm::ProgramFileName() const
{
    if (!environment_.programFileName.empty())
        return environment_.programFileName;
    return orvinel::RunningProgramFileName();
}

// Start-up begins on the first page; the hints show only once it ran to
// its end.
void TMainForm::FormCreate()
{
    ShowPage(0);
    std::string program;
    if (!RunReported(ws_->Report, [&] { program = ProgramFileName(); }))
        return;
    hintsConnected_ = orvinel::FormCreate(*ws_, program) == StartupResult::Finished;
}

int TMainForm::ActivePageIndex() const
{
    const int index = PageControl->currentIndex();
    return index < kPageCount ? index : -1;
}

void TMainForm::ShowPage(int position)
{
    PageControl->setCurrentIndex(position >= 0 && position < kPageCount ? position : kPageCount);
    // Also when the page was already shown: the keys go into it.
    FocusPage(position);
}

// A page shown by a command or a tab takes the keyboard into its first view.
void TMainForm::FocusPage(int position)
{
    ScintillaTextView* const firstViews[] = {&m4Log, &m4vertex, &m4Doku};
    if (position >= 0 && position < kPageCount)
        firstViews[position]->Widget()->setFocus(Qt::TabFocusReason);
}

// The view that last had the focus; the log view before any had.
ScintillaTextView& TMainForm::CurrentView() const
{
    return lastFocusedView_ ? *lastFocusedView_ : m4Log;
}

// Undo and Redo act on the view last worked in, and are greyed out when it
// has nothing to undo or redo.
void TMainForm::UpdateUndoActions()
{
    a4Undo->setEnabled(CurrentView().CanUndo());
    a4Redo->setEnabled(CurrentView().CanRedo());
}

// A command runs to its end or to its first error, which the error report
// shows; meanwhile the pointer says the window is busy.
template <class Fn>
void TMainForm::RunCommand(Fn&& command)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunReported(ws_->Report, std::forward<Fn>(command));
    QApplication::restoreOverrideCursor();
}

void TMainForm::a4ExitExecute()
{
    close();
}

void TMainForm::a4DefaultSizeExecute()
{
    placement_->StopKeeping();
    placement_->SetOuterSize(kDefaultSize);
    FormResize();
}

void TMainForm::a4MinSizeExecute()
{
    placement_->StopKeeping();
    placement_->SetOuterSize(kMinimumSize);
    FormResize();
}

void TMainForm::a4GenerateCodeFileExecute()
{
    RunCommand([this] { orvinel::a4GenerateCodeFileExecute(*ws_); });
}

void TMainForm::a4UpdateCodeExecute()
{
    RunCommand([this] { orvinel::a4UpdateCodeExecute(*ws_); });
}

void TMainForm::a4LoadVertexFileExecute()
{
    RunCommand([this] { orvinel::a4LoadVertexFileExecute(*ws_); });
}

void TMainForm::a4SafeCodeFileExecute()
{
    RunCommand([this] { orvinel::a4SafeCodeFileExecute(*ws_); });
}

void TMainForm::a4UndoExecute()
{
    RunCommand([this] { CurrentView().Undo(); });
}

void TMainForm::a4RedoExecute()
{
    RunCommand([this] { CurrentView().Redo(); });
}

void TMainForm::a4FindExecute()
{
    findBar_->OpenForFind(&CurrentView());
    a4CloseFind->setEnabled(true);
}

void TMainForm::a4ReplaceExecute()
{
    findBar_->OpenForReplace(&CurrentView());
    a4CloseFind->setEnabled(true);
}

void TMainForm::a4FindNextExecute()
{
    findBar_->SetTarget(&CurrentView());
    findBar_->FindNext();
    a4CloseFind->setEnabled(findBar_->isVisible());
}

void TMainForm::a4FindPreviousExecute()
{
    findBar_->SetTarget(&CurrentView());
    findBar_->FindPrevious();
    a4CloseFind->setEnabled(findBar_->isVisible());
}

void TMainForm::a4CloseFindExecute()
{
    findBar_->Close();
}

void TMainForm::a4LocatorMapExecute()
{
    if (!map_) {
        CreateLocatorMap();
        PlaceBeside(*this, *map_);
    }
    map_->show();
    map_->raise();
    map_->activateWindow();
}

// The map stands beside the views: a click on a point shows its locator in
// the vertex view and its first assignment in the code view, found by its
// text so that it still works after hand edits.
void TMainForm::CreateLocatorMap()
{
    map_ = new LocatorMapWindow(m4vertex, *environment_.imageDialog, *environment_.report, this);
    map_->setObjectName("LocatorMapWindow");
    connect(map_, &LocatorMapWindow::locatorActivated, this, [this](int vertex, int, int coordinateLine) {
        ShowPage(1);
        m4vertex.GoToLine(coordinateLine, true);
        if (const int assignment = FirstAssignmentLine(m4Code, vertex); assignment >= 0)
            m4Code.GoToLine(assignment, true);
    });
}

// Files dropped on the window load as if chosen in the open dialog; of
// several, the first. Text dropped into a view stays the view's.
void TMainForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls() && e->mimeData()->urls().constFirst().isLocalFile())
        e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    e->acceptProposedAction();
    const std::string fileName = FromQtFileName(QDir::toNativeSeparators(urls.constFirst().toLocalFile()));
    RunCommand([this, &fileName] { LoadDroppedFile(*ws_, fileName); });
}

void TMainForm::FormResize()
{
    const int items = static_cast<int>(toolBarItems_.size());
    p4Separator->setFixedWidth(std::max(0, ToolBar->width() - (items - 3) * kToolButtonWidth - 20));
    ToolBar->layout()->activate();
    // All pages share the visible page's size.
    const int pageWidth = PageControl->currentWidget()->width();
    const int vertexWidth = std::max(0, (pageWidth - kSplitterWidth) / 2);
    Splitter1->setSizes({vertexWidth, std::max(0, pageWidth - kSplitterWidth - vertexWidth)});
}

void TMainForm::FormShow()
{
    placement_->CentreOnScreen();
    FormResize();
    placement_->KeepWhileShowing();
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::ShowHintInStatusBar(const QString& hint)
{
    StatusPanel0->setText(hint);
}

// Qt sends the hint of the control under the mouse, or of the highlighted
// menu entry, as a status tip through the control's parents to the window;
// a control without a hint of its own shows that of the nearest enclosing
// one that has one. Until start-up ran to its end nothing is shown.
bool TMainForm::event(QEvent* e)
{
    if (e->type() != QEvent::StatusTip)
        return QMainWindow::event(e);
    if (hintsConnected_)
        ShowHintInStatusBar(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
}

}  // namespace orvinel
