#include "MainForm.h"

#include "Icons.h"
#include "QtDialogs.h"
#include "util/Files.h"
#include "editor/ScintillaTextView.h"
#include "walk/FileCommands.h"
#include "walk/WalkCode.h"

#include <QAction>
#include <QApplication>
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
#include <QToolButton>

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

// A hint "short|long": the short part is the tooltip, the long part goes to
// the status bar; without a bar both are the whole text.
template <class T>
void SetHint(T* target, const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QFont WindowFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
    font.setPointSize(8);
    return font;
}

enum class Wrap { None, Words };

void PresentTextView(ScintillaTextView* view, int pointSize, Wrap wrap)
{
    // Courier New where it exists; fontconfig maps it to Liberation Mono.
    QFont font("Courier New", pointSize);
    font.setStyleHint(QFont::TypeWriter);
    view->setFont(font);
    view->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    for (int margin = 0; margin < view->margins(); ++margin)
        view->setMarginWidth(margin, 0);
    view->setWrapMode(wrap == Wrap::Words ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(wrap == Wrap::Words ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    view->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, wrap == Wrap::Words ? 0L : 1L);
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
}

}  // namespace

TMainForm::TMainForm(Environment environment, QWidget* parent)
    : QMainWindow(parent), il4Default(DefaultImages()), il4Highlight(HighlightImages()),
      environment_(std::move(environment))
{
    if (!environment_.openDialog)
        environment_.openDialog = std::make_unique<QtFileChooser>(this, OpenDialogSettings());
    if (!environment_.saveDialog)
        environment_.saveDialog = std::make_unique<QtFileChooser>(this, SaveDialogSettings());
    if (!environment_.report)
        environment_.report = std::make_unique<MessageBoxReport>(this);

    setObjectName("MainForm");
    setWindowTitle("Orvinel - vertex parser");
    setWindowIcon(ApplicationIcon());
    setFont(WindowFont());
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
    column->addWidget(ToolBar);
    column->addWidget(PageControl, 1);
    CreateStatusBar();

    SetOuterSize(kMinimumSize.width(), kMinimumSize.height());

    ws_ = std::make_unique<Workspace>(*m4Log, *m4vertex, *m4Code, *m4Doku, *environment_.openDialog,
                                      *environment_.saveDialog, *environment_.report);
    if (environment_.timeStamp)
        ws_->TimeStamp = environment_.timeStamp;
    FormCreate();
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // The views, deleted with the window's children, outlive the workspace
    // the log view's change handler refers to.
    m4Log->SetOnChange({});
}

void TMainForm::CreateActions()
{
    const auto command = [&](const QString& caption, const QKeySequence& shortcut, auto handler, int image = -1) {
        auto* action = new QAction(caption, this);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        if (image >= 0)
            action->setIcon(il4Default[image]);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    a4Exit = command("E&xit", QKeySequence(Qt::ALT | Qt::Key_F4), &TMainForm::a4ExitExecute, kImageExit);
    a4DefaultSize = command("&Default size", QKeySequence(Qt::CTRL | Qt::Key_N), &TMainForm::a4DefaultSizeExecute);
    a4MinSize = command(QString::fromUtf8("&Minimale Größe"), QKeySequence(Qt::CTRL | Qt::Key_M),
                        &TMainForm::a4MinSizeExecute);
    a4ShowProtocollPage = command({}, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { ShowPage(0); });
    a4ShowReport = command({}, QKeySequence(Qt::CTRL | Qt::Key_2), [this] { ShowPage(1); });
    a4ShowPage2 = command({}, QKeySequence(Qt::CTRL | Qt::Key_3), [this] { ShowPage(2); });
    a4ShowPage3 = command({}, QKeySequence(Qt::CTRL | Qt::Key_5), [this] { ShowPage(3); });
    a4ShowPage4 = command({}, QKeySequence(Qt::CTRL | Qt::Key_4), [this] { ShowPage(4); });
    a4GenerateCodeFile = command("Generate code", QKeySequence(Qt::CTRL | Qt::Key_G),
                                 &TMainForm::a4GenerateCodeFileExecute, kImageGenerateCode);
    a4LoadVertexFile = command("Load Vertex file", QKeySequence(Qt::CTRL | Qt::Key_L),
                               &TMainForm::a4LoadVertexFileExecute, kImageLoadVertexFile);
    a4SafeCodeFile = command("Save code file", QKeySequence(Qt::CTRL | Qt::Key_S), &TMainForm::a4SafeCodeFileExecute,
                             kImageSaveCodeFile);

    SetHint(a4DefaultSize, "Resize to default size|Resize the program window to the default size "
                           "(Suitable for screen resolution of 1024x768 and above)");
    SetHint(a4MinSize, "Resize to minimum size|Resize the program window to the minimum size "
                       "(Suitable for screen resolution of 800x600)");
}

void TMainForm::CreateMenus()
{
    mi4Datei = menuBar()->addMenu("&File");
    mi4Datei->addAction(a4LoadVertexFile);
    mi4Datei->addAction(a4SafeCodeFile);
    mi4Datei->addSeparator();
    mi4Datei->addAction(a4Exit);
    SetHint(mi4Datei->menuAction(), "Laden und Speichern der Konfiguration, Beenden des Programms");

    Edit1 = menuBar()->addMenu("&Edit");
    Edit1->addAction(a4GenerateCodeFile);

    mi4Fenster = menuBar()->addMenu("&Window");
    mi4Fenster->addAction(a4DefaultSize);
    mi4Fenster->addAction(a4MinSize);
    SetHint(mi4Fenster->menuAction(), QString::fromUtf8("Einstellen der Größe des Programmfensters und von "
                                                        "Einzelnen Fensterelementen"));
}

void TMainForm::CreateToolBar()
{
    auto* frame = new QFrame(this);
    frame->setObjectName("ToolBar");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setFixedHeight(kToolBarHeight);
    ToolBar = frame;

    const auto button = [&](QAction* action, int image) {
        auto* b = new QToolButton(ToolBar);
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
    ToolButton2 = button(a4LoadVertexFile, kImageLoadVertexFile);
    ToolButton4 = button(a4GenerateCodeFile, kImageGenerateCode);
    ToolButton1 = button(a4SafeCodeFile, kImageSaveCodeFile);
    ToolButton6 = new ToolBarSeparator(ToolBar);
    p4Separator = new QWidget(ToolBar);
    p4Separator->setFixedHeight(kToolButtonHeight);
    ToolButton11 = new ToolBarSeparator(ToolBar);
    ToolButton10 = button(a4Exit, kImageExit);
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
    ToolBar->installEventFilter(this);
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

    m4Log = new ScintillaTextView;
    m4Log->setObjectName("m4Log");
    TabSheet1 = filledPage(m4Log);
    TabSheet1->setObjectName("TabSheet1");
    SetHint(TabSheet1, QString::fromUtf8(kProtocolHint));

    m4vertex = new ScintillaTextView;
    m4vertex->setObjectName("m4vertex");
    m4Code = new ScintillaTextView;
    m4Code->setObjectName("m4Code");
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(m4vertex);
    Splitter1->addWidget(m4Code);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({308, 308});
    ts4Files = filledPage(Splitter1);
    ts4Files->setObjectName("ts4Files");

    m4Doku = new ScintillaTextView;
    m4Doku->setObjectName("m4Doku");
    TabSheet4 = filledPage(m4Doku);
    TabSheet4->setObjectName("TabSheet4");

    for (ScintillaTextView* view : {m4Log, m4vertex, m4Code})
        PresentTextView(view, 8, Wrap::None);
    PresentTextView(m4Doku, 9, Wrap::Words);

    QList<QKeySequence> commandKeys;
    for (const QAction* action : actions())
        commandKeys << action->shortcut();
    for (ScintillaTextView* view : {m4Log, m4vertex, m4Code, m4Doku})
        view->ReleaseKeys(commandKeys);

    PageControl->addTab(TabSheet1, il4Default[kImageProtocolPage], "&Protocol");
    PageControl->addTab(ts4Files, il4Default[kImageFilesPage], "Vertex and code file");
    PageControl->addTab(TabSheet4, il4Default[kImageHelpPage], "&Help");
    // Positions past the last page show nothing: an empty page whose tab
    // is never shown stands for "no page".
    PageControl->addTab(new QWidget, QString());
    PageControl->setTabVisible(kPageCount, false);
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
    return FromQtFileName(QApplication::applicationFilePath());
}

void TMainForm::ShowFirstPage()
{
    ShowPage(0);
}

void TMainForm::ConnectHints()
{
    hintsConnected_ = true;
    qApp->installEventFilter(this);
}

void TMainForm::FormCreate()
{
    RunReported(ws_->Report, [this] { orvinel::FormCreate(*ws_, *this); });
}

int TMainForm::ActivePageIndex() const
{
    const int index = PageControl->currentIndex();
    return index < kPageCount ? index : -1;
}

void TMainForm::ShowPage(int position)
{
    PageControl->setCurrentIndex(position >= 0 && position < kPageCount ? position : kPageCount);
}

void TMainForm::a4ExitExecute()
{
    close();
}

void TMainForm::a4DefaultSizeExecute()
{
    SetOuterSize(kDefaultSize.width(), kDefaultSize.height());
    FormResize();
}

void TMainForm::a4MinSizeExecute()
{
    SetOuterSize(kMinimumSize.width(), kMinimumSize.height());
    FormResize();
}

void TMainForm::a4GenerateCodeFileExecute()
{
    RunReported(ws_->Report, [this] { orvinel::a4GenerateCodeFileExecute(*ws_); });
}

void TMainForm::a4LoadVertexFileExecute()
{
    RunReported(ws_->Report, [this] { orvinel::a4LoadVertexFileExecute(*ws_); });
}

void TMainForm::a4SafeCodeFileExecute()
{
    RunReported(ws_->Report, [this] { orvinel::a4SafeCodeFileExecute(*ws_); });
}

// The sizes are the window's outer sizes, frame included; the frame is known
// once the window manager has drawn it.
void TMainForm::SetOuterSize(int width, int height)
{
    const QSize frame = frameGeometry().size() - geometry().size();
    frameUsed_ = frame;
    setMinimumSize(kMinimumSize - frame);
    resize(width - frame.width(), height - frame.height());
    // Let the parts follow now, so that the layout rule sees their new sizes.
    if (QLayout* layout = this->layout())
        layout->activate();
}

void TMainForm::FormResize()
{
    const int items = static_cast<int>(toolBarItems_.size());
    p4Separator->setFixedWidth(std::max(0, ToolBar->width() - (items - 3) * kToolButtonWidth - 20));
    // All pages share the visible page's size.
    const int pageWidth = PageControl->currentWidget()->width();
    const int vertexWidth = std::max(0, (pageWidth - kSplitterWidth) / 2);
    Splitter1->setSizes({vertexWidth, std::max(0, pageWidth - kSplitterWidth - vertexWidth)});
}

// The outer size of creation, centred on the screen (at its left or top edge
// when the screen is the smaller).
void TMainForm::PlaceOnScreen()
{
    SetOuterSize(kMinimumSize.width(), kMinimumSize.height());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
             area.y() + std::max(0, (area.height() - outer.height()) / 2));
    }
}

void TMainForm::FormShow()
{
    PlaceOnScreen();
    FormResize();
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

void TMainForm::SetCurrentHint(const QString& hint)
{
    if (hint == currentHint_)
        return;
    currentHint_ = hint;
    ShowHintInStatusBar(hint);
}

bool TMainForm::event(QEvent* e)
{
    // Status tips of menus and actions are hints; they reach the status bar
    // through the hint display only, and only once it is connected.
    if (e->type() == QEvent::StatusTip) {
        if (hintsConnected_)
            SetCurrentHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    const bool handled = QMainWindow::event(e);
    // A window manager may draw its frame only after the window was shown;
    // once it has, the window is placed again with its frame counted in.
    if (shown_ && !frameSettled_ &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::WindowActivate)) {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (!frame.isEmpty() && frame != frameUsed_) {
            frameSettled_ = true;
            PlaceOnScreen();
        }
    }
    return handled;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ToolBar && e->type() == QEvent::Resize) {
        FormResize();
    } else if (hintsConnected_ && e->type() == QEvent::Enter && watched->isWidgetType()) {
        // The control under the mouse shows its own hint, or that of the
        // nearest enclosing control that has one.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this) {
            while (widget != this && widget->statusTip().isEmpty())
                widget = widget->parentWidget();
            SetCurrentHint(widget->statusTip());
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace orvinel
