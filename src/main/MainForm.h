#pragma once

#include "app/RecoveryKeeper.h"
#include "app/Workspace.h"
#include "editor/DocumentViews.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QRect>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace orvinel {

class FindBar;
class LocatorMapWindow;
class RecoveryBar;
class UnsavedCodeWindow;
class WindowPlacement;

// The font of the window, its menus, tooltips and dialogs: the program sets
// it as the application's font before the window is made.
QFont WindowFont();

// The tool's one window: tool bar, menu, three pages of text views and a
// status bar. Its commands are actions shared by menu, tool bar and
// shortcuts; each runs inside the error report, so no error leaves a handler.
// Every part has an objectName, by which tests find it.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // What the window takes from its surroundings. Anything left empty is
    // the program's own: its file name, Qt file dialogs, a message box and
    // the clock. Tests put in their own.
    struct Environment {
        std::string programFileName;
        std::unique_ptr<FileChooser> openDialog;
        std::unique_ptr<FileChooser> saveDialog;
        std::unique_ptr<FileChooser> imageDialog;  // names the locator map's pictures
        std::unique_ptr<ErrorReport> report;
        TimeStampSource timeStamp;
        RecoveryTiming recoveryTiming;  // when unsaved code is copied
    };

    explicit TMainForm(Environment environment = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Pages by position; positions 3 and 4 hold no page.
    static constexpr int kPageCount = 3;
    // The visible page's position, or -1 when no page is visible.
    int ActivePageIndex() const;
    // The documents and file locations the commands work on.
    Workspace& Documents() { return *ws_; }

public slots:
    void a4ExitExecute();
    void a4DefaultSizeExecute();
    void a4MinSizeExecute();
    void a4GenerateCodeFileExecute();
    void a4UpdateCodeExecute();
    void a4LoadVertexFileExecute();
    void a4SafeCodeFileExecute();
    void ShowPage(int position);
    void ShowHintInStatusBar(const QString& hint);
    void a4UndoExecute();
    void a4RedoExecute();
    void a4FindExecute();
    void a4ReplaceExecute();
    void a4FindNextExecute();
    void a4FindPreviousExecute();
    void a4CloseFindExecute();
    void a4LocatorMapExecute();
    void a4FocusNextViewExecute();
    void a4FocusPreviousViewExecute();
    void a4NextSuspectLocatorExecute();
    void a4PreviousSuspectLocatorExecute();
    void a4RestoreCodeExecute();
    void a4ShowUnsavedCodeExecute();
    void a4DiscardCodeExecute();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    void CreateStatusBar();
    void CreateFindBar();
    void ConnectViews();
    void CreateLocatorMap();
    void CreateRecoveryBar();
    void StartRecovery(const std::string& program);
    void ShowRecoveryOffer();
    void PlaceLocatorMap();
    template <class Fn>
    bool RunCommand(Fn&& command);
    void FocusPage(int position);
    ScintillaTextView& CurrentView() const;
    void UpdateUndoActions();
    QList<QWidget*> FocusCycle() const;
    void MoveFocus(int step);
    void FocusCodeAfterRebuild();
    void GoToSuspectLocator(bool forward);
    void UpdateCodeNotice();
    void UpdateStatusPanel();
    void FormCreate();
    void FormShow();
    void FormResize();
    std::string ProgramFileName() const;

    Environment environment_;
    // The documents outlive the workspace that refers to them.
    DocumentViews views_;
    ScintillaTextView& m4Log = views_.log;
    ScintillaTextView& m4vertex = views_.vertex;
    ScintillaTextView& m4Code = views_.code;
    ScintillaTextView& m4Doku = views_.doku;
    std::unique_ptr<Workspace> ws_;
    // Copies of unsaved code; refers to the workspace, so it goes first.
    std::unique_ptr<RecoveryKeeper> recovery_;

    const QList<QIcon> il4Default;    // the images of commands and pages
    const QList<QIcon> il4Highlight;  // the same, as shown under the mouse
    QWidget* ToolBar = nullptr;
    QWidget* p4Separator = nullptr;
    QList<QWidget*> toolBarItems_;
    QTabWidget* PageControl = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;  // the caret's place, and what the last scan found
    QLabel* p4StaleCode = nullptr;   // above the code view while its code is stale
    FindBar* findBar_ = nullptr;
    LocatorMapWindow* map_ = nullptr;
    RecoveryBar* recoveryBar_ = nullptr;
    UnsavedCodeWindow* unsavedCode_ = nullptr;
    QRect mapPlacedBeside_;         // the window's outer geometry the map was placed for
    std::string proposedCodeName_;  // the dump's name with ".c", once a dump is loaded
    ScintillaTextView* lastFocusedView_ = nullptr;
    ScintillaTextView* lastFilesPageView_ = nullptr;  // of the vertex and code views
    bool codeFocusPending_ = false;  // rebuilt on another page: the code view is next

    // The commands, in the order of the command list.
    QAction* a4Exit = nullptr;
    QAction* a4DefaultSize = nullptr;
    QAction* a4MinSize = nullptr;
    QAction* a4ShowProtocollPage = nullptr;
    QAction* a4ShowReport = nullptr;
    QAction* a4ShowPage2 = nullptr;
    QAction* a4ShowPage3 = nullptr;
    QAction* a4ShowPage4 = nullptr;
    QAction* a4GenerateCodeFile = nullptr;
    QAction* a4LoadVertexFile = nullptr;
    QAction* a4SafeCodeFile = nullptr;
    // Commands beyond the list: updating the code, editing, find and
    // replace, the locator map.
    QAction* a4UpdateCode = nullptr;
    QAction* a4Undo = nullptr;
    QAction* a4Redo = nullptr;
    QAction* a4Find = nullptr;
    QAction* a4Replace = nullptr;
    QAction* a4FindNext = nullptr;
    QAction* a4FindPrevious = nullptr;
    QAction* a4CloseFind = nullptr;
    QAction* a4LocatorMap = nullptr;
    QAction* a4FocusNextView = nullptr;
    QAction* a4FocusPreviousView = nullptr;
    QAction* a4NextSuspectLocator = nullptr;
    QAction* a4PreviousSuspectLocator = nullptr;
    // The code a window left unsaved, while it is offered back.
    QAction* a4RestoreCode = nullptr;
    QAction* a4ShowUnsavedCode = nullptr;
    QAction* a4DiscardCode = nullptr;

    WindowPlacement* placement_;
    bool hintsConnected_ = false;
    bool shown_ = false;
};

}  // namespace orvinel
