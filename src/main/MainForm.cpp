#include "MainForm.h"

#include "Icons.h"
#include "QtDialogs.h"
#include "RecoveryBar.h"
#include "WindowPlacement.h"
#include "app/Commands.h"
#include "app/Startup.h"
#include "editor/BusyPointer.h"
#include "editor/FindBar.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"
#include "util/Files.h"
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
// A file dialog that keeps the name it was last told to propose: Load
// proposes the dump's name with ".c" for the code, which the locator map's
// pictures are named after too.
class ProposedNameKeeper final : public FileChooser {
public:
    ProposedNameKeeper(std::unique_ptr<FileChooser> chooser, std::string& name)
        : chooser_(std::move(chooser)), name_(name)
    {
    }
    void SetInitialDir(const std::string& dir) override { chooser_->SetInitialDir(dir); }
    void SetFileName(const std::string& name) override
    {
        name_ = name;
        chooser_->SetFileName(name);
    }
    std::optional<std::string> Execute() override { return chooser_->Execute(); }

private:
    std::unique_ptr<FileChooser> chooser_;
    std::string& name_;
};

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
    environment_.saveDialog = std::make_unique<ProposedNameKeeper>(std::move(environment_.saveDialog), proposedCodeName_);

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
    CreateRecoveryBar();
    column->addWidget(ToolBar);
    column->addWidget(recoveryBar_);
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
    m4Code.SetOnChange({});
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
    a4FocusNextView = command("a4FocusNextView", "Next &pane", QKeySequence(Qt::Key_F6),
                              &TMainForm::a4FocusNextViewExecute);
    a4FocusPreviousView = command("a4FocusPreviousView", "Previous pa&ne", QKeySequence(Qt::SHIFT | Qt::Key_F6),
                                  &TMainForm::a4FocusPreviousViewExecute);
    a4NextSuspectLocator = command("a4NextSuspectLocator", "Next suspect &locator", QKeySequence(Qt::Key_F8),
                                   &TMainForm::a4NextSuspectLocatorExecute);
    a4PreviousSuspectLocator = command("a4PreviousSuspectLocator", "Previous suspect l&ocator",
                                       QKeySequence(Qt::SHIFT | Qt::Key_F8),
                                       &TMainForm::a4PreviousSuspectLocatorExecute);
    SetHint(a4NextSuspectLocator, "Next suspect locator|Show the next locator whose coordinates are missing or are "
                                  "not numbers");
    a4RestoreCode = command("a4RestoreCode", "&Restore unsaved code", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                            &TMainForm::a4RestoreCodeExecute);
    a4ShowUnsavedCode = command("a4ShowUnsavedCode", "S&how unsaved code", {}, &TMainForm::a4ShowUnsavedCodeExecute);
    a4DiscardCode = command("a4DiscardCode", "&Discard unsaved code", {}, &TMainForm::a4DiscardCodeExecute);
    SetHint(a4RestoreCode, "Restore|Put the code a window left unsaved into the code view");
    SetHint(a4ShowUnsavedCode, "Show|Show the code a window left unsaved, without changing anything");
    SetHint(a4DiscardCode, "Discard|Delete the copy of the code a window left unsaved");
    for (QAction* action : {a4RestoreCode, a4ShowUnsavedCode, a4DiscardCode})
        action->setEnabled(false);  // only while code is offered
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
    mi4Datei->addAction(a4RestoreCode);
    mi4Datei->addAction(a4ShowUnsavedCode);
    mi4Datei->addAction(a4DiscardCode);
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
    Edit1->addSeparator();
    Edit1->addAction(a4NextSuspectLocator);
    Edit1->addAction(a4PreviousSuspectLocator);

    QMenu* mi4Fenster = menuBar()->addMenu("&Window");
    mi4Fenster->setObjectName("mi4Fenster");
    mi4Fenster->addAction(a4DefaultSize);
    mi4Fenster->addAction(a4MinSize);
    mi4Fenster->addSeparator();
    mi4Fenster->addAction(a4LocatorMap);
    mi4Fenster->addSeparator();
    mi4Fenster->addAction(a4FocusNextView);
    mi4Fenster->addAction(a4FocusPreviousView);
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
    // Above the code view, a line that says when its code is not that of
    // the vertex view.
    p4StaleCode = new QLabel;
    p4StaleCode->setObjectName("p4StaleCode");
    p4StaleCode->setContentsMargins(4, 2, 4, 2);
    p4StaleCode->setAutoFillBackground(true);
    QPalette notice = p4StaleCode->palette();
    notice.setColor(QPalette::Window, QColor(0xff, 0xf1, 0xc4));
    notice.setColor(QPalette::WindowText, Qt::black);
    p4StaleCode->setPalette(notice);
    p4StaleCode->setWordWrap(true);  // narrow at the window's smallest size
    p4StaleCode->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    p4StaleCode->hide();
    auto* codeSide = new QWidget;
    codeSide->setObjectName("p4CodeSide");
    auto* codeColumn = new QVBoxLayout(codeSide);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(0);
    codeColumn->addWidget(p4StaleCode);
    codeColumn->addWidget(view(m4Code, "m4Code"), 1);
    Splitter1->addWidget(codeSide);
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
            if (view == &m4vertex || view == &m4Code)
                lastFilesPageView_ = view;
            findBar_->SetTarget(view);
            UpdateUndoActions();
            UpdateStatusPanel();
        });
        connect(view, &ScintillaTextView::caretMoved, this, [this, view] {
            if (view == &CurrentView())
                UpdateStatusPanel();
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
        UpdateCodeNotice();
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
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(StatusPanel1, 1);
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
    StartRecovery(program);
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

// A page shown by a command or a tab takes the keyboard into its view, on
// the page of two views into the one last worked in (the vertex view at
// first).
void TMainForm::FocusPage(int position)
{
    ScintillaTextView* const filesView = codeFocusPending_ ? &m4Code
                                         : lastFilesPageView_ ? lastFilesPageView_
                                                              : &m4vertex;
    ScintillaTextView* const views[] = {&m4Log, filesView, &m4Doku};
    if (position >= 0 && position < kPageCount)
        views[position]->Widget()->setFocus(Qt::TabFocusReason);
    if (position == 1)
        codeFocusPending_ = false;
}

// F6 and Shift+F6 go round the views of the shown page and the find bar
// when it is open: Tab types a tab into a view, so it cannot.
QList<QWidget*> TMainForm::FocusCycle() const
{
    QList<QWidget*> cycle;
    switch (ActivePageIndex()) {
    case 0:
        cycle = {m4Log.Widget()};
        break;
    case 1:
        cycle = {m4vertex.Widget(), m4Code.Widget()};
        break;
    case 2:
        cycle = {m4Doku.Widget()};
        break;
    default:
        break;
    }
    if (findBar_->isVisible())
        cycle << findBar_;
    return cycle;
}

void TMainForm::MoveFocus(int step)
{
    const QList<QWidget*> cycle = FocusCycle();
    if (cycle.isEmpty())
        return;
    qsizetype at = 0;
    for (qsizetype i = 0; i < cycle.size(); ++i)
        if (cycle[i] == QApplication::focusWidget() || cycle[i]->isAncestorOf(QApplication::focusWidget()))
            at = i;
    cycle[(at + step + cycle.size()) % cycle.size()]->setFocus(Qt::TabFocusReason);
}

// The view that last had the focus; the log view before any had.
ScintillaTextView& TMainForm::CurrentView() const
{
    return lastFocusedView_ ? *lastFocusedView_ : m4Log;
}

// The code view shows, above it, when its code is not that of the vertex
// view; it is checked after every change of the vertex view and every
// command, a comparison of two numbers.
void TMainForm::UpdateCodeNotice()
{
    const std::string notice = StaleCodeNotice(*ws_);
    p4StaleCode->setText(QString::fromLocal8Bit(notice));
    p4StaleCode->setVisible(!notice.empty());
}

// Beside the hints: where the caret stands in the view worked in, and what
// the last Generate or Update found.
void TMainForm::UpdateStatusPanel()
{
    ScintillaTextView& view = CurrentView();
    const auto [line, index] = view.CaretPosition();
    QString text = QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(index + 1);
    QString findings;
    if (ws_ && ws_->findings) {
        text += QStringLiteral("    ") + QString::fromLocal8Bit(FindingsSummary(*ws_->findings));
        if (!ws_->findings->suspects.empty())
            text += QStringLiteral(" (F8)");
        findings = QString::fromLocal8Bit(FindingsText(*ws_->findings));
    }
    StatusPanel1->setText(text);
    StatusPanel1->setToolTip(findings);
}

// Undo and Redo act on the view last worked in, and are greyed out when it
// has nothing to undo or redo.
void TMainForm::UpdateUndoActions()
{
    a4Undo->setEnabled(CurrentView().CanUndo());
    a4Redo->setEnabled(CurrentView().CanRedo());
}

// A command runs to its end or to its first error, which the error report
// shows; meanwhile the pointer says the window is busy. Afterwards the code
// view's notice and the status panel show what the command left. Returns
// whether it ran without error.
template <class Fn>
bool TMainForm::RunCommand(Fn&& command)
{
    bool done = false;
    {
        const BusyPointer busy;
        done = RunReported(ws_->Report, std::forward<Fn>(command));
    }
    UpdateCodeNotice();
    UpdateStatusPanel();
    return done;
}

// After the code was rebuilt, the keys go where the work goes on.
void TMainForm::FocusCodeAfterRebuild()
{
    // On another page, the code view gets the keys once its page is shown
    // (a hidden view given the focus would take the keys unseen).
    if (ActivePageIndex() == 1)
        m4Code.Widget()->setFocus(Qt::OtherFocusReason);
    else
        codeFocusPending_ = true;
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
    if (RunCommand([this] { orvinel::a4GenerateCodeFileExecute(*ws_); }))
        FocusCodeAfterRebuild();
}

void TMainForm::a4UpdateCodeExecute()
{
    if (RunCommand([this] { orvinel::a4UpdateCodeExecute(*ws_); }))
        FocusCodeAfterRebuild();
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

void TMainForm::a4FocusNextViewExecute()
{
    MoveFocus(1);
}

void TMainForm::a4FocusPreviousViewExecute()
{
    MoveFocus(-1);
}

void TMainForm::a4NextSuspectLocatorExecute()
{
    GoToSuspectLocator(true);
}

void TMainForm::a4PreviousSuspectLocatorExecute()
{
    GoToSuspectLocator(false);
}

// F8 and Shift+F8 step through the locators the last Generate or Update
// found suspect, from the caret in the vertex view on, round the end.
void TMainForm::GoToSuspectLocator(bool forward)
{
    if (!ws_->findings || ws_->findings->suspects.empty()) {
        StatusPanel0->setText("No suspect locators: their coordinates are all numbers");
        return;
    }
    const auto& suspects = ws_->findings->suspects;
    const int caret = m4vertex.CaretLine();
    const auto after = std::upper_bound(suspects.begin(), suspects.end(), caret,
                                        [](int line, const auto& s) { return line < s.coordinateLine; });
    const auto before = std::lower_bound(suspects.begin(), suspects.end(), caret,
                                         [](const auto& s, int line) { return s.coordinateLine < line; });
    const auto& target = forward ? (after == suspects.end() ? suspects.front() : *after)
                                 : (before == suspects.begin() ? suspects.back() : *std::prev(before));
    ShowPage(1);
    m4vertex.GoToLine(target.coordinateLine, false);
    m4vertex.Widget()->setFocus(Qt::OtherFocusReason);
}

// Ctrl+K shows the map, and puts it away again; also from the map, where
// the window's shortcuts keep working.
void TMainForm::a4LocatorMapExecute()
{
    if (map_ && map_->isVisible()) {
        map_->close();
        activateWindow();
        return;
    }
    if (!map_)
        CreateLocatorMap();
    PlaceLocatorMap();
    map_->show();
    map_->raise();
    map_->activateWindow();
}

// The map is placed where it leaves the views in sight, and again when it
// opens after the window moved or changed its size, or when it is no longer
// wholly on the screen; otherwise it opens where the user left it.
void TMainForm::PlaceLocatorMap()
{
    constexpr QSize kMapPreferred{640, 520};
    constexpr QSize kMapUsable{320, 300};
    const bool onScreen = screen() && screen()->availableGeometry().contains(map_->frameGeometry());
    if (mapPlacedBeside_ == frameGeometry() && onScreen)
        return;
    // The code view stays in sight; the vertex view's lines are in the
    // map's tooltips. Until its page has been shown, it is the right half.
    QWidget* code = m4Code.Widget();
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
void TMainForm::CreateLocatorMap()
{
    map_ = new LocatorMapWindow(m4vertex, *environment_.imageDialog, *environment_.report, this);
    map_->setObjectName("LocatorMapWindow");
    // Pictures are proposed beside the dump, under its name.
    map_->SetPictureNamedAfter([this] {
        if (proposedCodeName_.empty())
            return std::string();
        return ReadSetting(ws_->ConfigPath, kVertexFolderKey, "") + proposedCodeName_;
    });
    connect(map_, &LocatorMapWindow::locatorActivated, this, [this](int vertex, int, int coordinateLine) {
        ShowPage(1);
        m4vertex.GoToLine(coordinateLine, false);
        m4vertex.MarkLine(coordinateLine);
        const int assignment = FirstAssignmentLine(m4Code, vertex);
        if (assignment >= 0)
            m4Code.GoToLine(assignment, false);
        m4Code.MarkLine(assignment);
    });
}

void TMainForm::CreateRecoveryBar()
{
    recoveryBar_ = new RecoveryBar(this, a4RestoreCode, a4ShowUnsavedCode, a4DiscardCode);
}

// After start-up: the code view's changes are copied beside the program,
// and the copies of windows that have ended are offered.
void TMainForm::StartRecovery(const std::string& program)
{
    recovery_ = std::make_unique<RecoveryKeeper>(*ws_, RecoveryStem(program), &QDateTime::currentDateTime,
                                                 environment_.recoveryTiming);
    ws_->Recovery = recovery_.get();
    m4Code.SetOnChange([this] { recovery_->CodeChanged(); });
    RunReported(ws_->Report, [this] { recovery_->OfferLeftCopies(); });
    ShowRecoveryOffer();
}

// The bar shows the copy offered now, and hides when none is left; an open
// look at a copy moves on with it.
void TMainForm::ShowRecoveryOffer()
{
    const RecoveryCopy* offer = recovery_ ? recovery_->Offer() : nullptr;
    for (QAction* action : {a4RestoreCode, a4ShowUnsavedCode, a4DiscardCode})
        action->setEnabled(offer != nullptr);
    // Hiding a bar already hidden would lay the window out anew, after the
    // layout rule has shared the code page between its views.
    if (recoveryBar_->isHidden() == (offer != nullptr))
        recoveryBar_->setVisible(offer != nullptr);
    if (offer)
        recoveryBar_->SetText(QString::fromLocal8Bit(RecoveryOfferText(*offer)));
    if (unsavedCode_ && unsavedCode_->isVisible()) {
        if (offer)
            a4ShowUnsavedCodeExecute();
        else
            unsavedCode_->close();
    }
}

void TMainForm::a4RestoreCodeExecute()
{
    RunCommand([this] { RestoreUnsavedCode(*ws_); });
    ShowPage(1);
    m4Code.Widget()->setFocus();
    ShowRecoveryOffer();
}

void TMainForm::a4ShowUnsavedCodeExecute()
{
    const RecoveryCopy* offer = recovery_ ? recovery_->Offer() : nullptr;
    if (!offer)
        return;
    if (!unsavedCode_)
        unsavedCode_ = new UnsavedCodeWindow(this);
    RunCommand([&] { unsavedCode_->ShowCode(RecoveredCodeName(offer->record), offer->code); });
}

void TMainForm::a4DiscardCodeExecute()
{
    RunCommand([this] { DiscardUnsavedCode(*ws_); });
    ShowRecoveryOffer();
}

// Exit and closing the window end the program at once and ask nothing; a
// change still waiting for its copy is written first.
void TMainForm::closeEvent(QCloseEvent* e)
{
    if (recovery_)
        RunReported(ws_->Report, [this] { recovery_->Flush(); });
    QMainWindow::closeEvent(e);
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
