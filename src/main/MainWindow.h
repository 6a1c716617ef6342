#pragma once

#include "app/DumpWatch.h"
#include "app/RecoveryKeeper.h"
#include "app/Workspace.h"
#include "LongCommandProgress.h"
#include "editor/DocumentViews.h"
#include "walk/WalkCode.h"

#include <QFont>
#include <QList>
#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace orvinel {

class FindBar;
class GoToLineBar;
class LocatorMapDock;
class NoticeStrip;
class PaneFocus;
class RecoveryBar;
class WindowPlacement;

// The font of the window, its menus, tooltips and dialogs: the program sets
// it as the application's font before the window is made.
QFont WindowFont();

// The tool's one window: tool bar, menu, three pages of text views and a
// status bar. Its commands are actions shared by menu, tool bar and
// shortcuts; each runs inside the error report, so no error leaves a handler.
// Every part has an objectName, by which tests find it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the window takes from its surroundings. Anything left empty is
    // the program's own: its file name, Qt file dialogs, a message box and
    // the clock. Tests put in their own.
    struct Environment {
        std::string programFileName;
        std::unique_ptr<FileChooser> openDialog;
        std::unique_ptr<FileChooser> saveDialog;
        std::unique_ptr<FileChooser> openCodeDialog;
        std::unique_ptr<FileChooser> imageDialog;  // names the locator map's pictures
        std::unique_ptr<ErrorReport> report;
        TimeStampSource timeStamp;
        RecoveryTiming recoveryTiming;  // when unsaved code is copied
        // How long a command runs before the status bar shows its progress.
        std::optional<std::chrono::milliseconds> progressDelay;
    };

    explicit MainWindow(Environment environment = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Pages by position; positions 3 and 4 hold no page.
    static constexpr int kPageCount = 3;
    static constexpr int kFilesPage = 1;
    // The window's outer sizes: the smallest, and the default one.
    static constexpr QSize kMinimumSize{640, 480};
    static constexpr QSize kDefaultSize{768, 568};
    // The visible page's position, or -1 when no page is visible.
    int activePageIndex() const;
    // The documents and file locations the commands work on.
    Workspace& workspace() { return *ws_; }

public slots:
    void exitProgram();
    void resizeToDefault();
    void resizeToMinimum();
    void generateCode();
    void updateCode();
    void reloadAndUpdate();
    void ignoreDumpChange();
    void loadVertexFile();
    void openCodeFile();
    void saveCode();
    void showPage(int position);
    void showHintInStatusBar(const QString& hint);
    void undo();
    void redo();
    void openFind();
    void openReplace();
    void findNext();
    void findPrevious();
    void closeFind();
    void goToLine();
    void toggleLocatorMap();
    void focusNextPane();
    void focusPreviousPane();
    void nextSuspectLocator();
    void previousSuspectLocator();
    void restoreUnsavedCode();
    void showUnsavedCode();
    void discardUnsavedCode();
    void undoDiscardUnsavedCode();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createPages();
    void createStatusBar();
    void createFindBar();
    void connectViews();
    void startUp();
    void startRecovery(const std::string& program);
    void loadDroppedFile(const std::string& fileName);
    void showRecentFiles();
    void openRecentFile(const RecentFile& file);
    template <class Fn> bool runCommand(Fn&& command);
    ScintillaTextView& currentView() const;
    void showCodeView();
    void updateUndoActions();
    void goToSuspectLocator(bool forward);
    void tellFindings();
    template <class Fn> void runUpdate(Fn&& command);
    void watchLoadedDump();
    void dumpChangedOnDisk();
    void updateCodeNotice();
    void updateStatusPanel();
    void applyLayoutRule();
    void shareFilesPage(int pageWidth);
    std::string programFileName() const;

    Environment environment_;
    // The documents outlive the workspace that refers to them.
    DocumentViews views_{&CodeCapacityFor};
    ScintillaTextView& logView_ = views_.log;
    ScintillaTextView& vertexView_ = views_.vertex;
    ScintillaTextView& codeView_ = views_.code;
    ScintillaTextView& helpView_ = views_.help;
    std::unique_ptr<Workspace> ws_;
    // Copies of unsaved code; refers to the workspace, so it goes first.
    std::unique_ptr<RecoveryKeeper> recovery_;

    QMenu* fileMenu_ = nullptr;
    QAction* recentFilesEnd_ = nullptr;  // the separator after the recent files
    QList<QAction*> recentFileActions_;
    QToolBar* toolBar_ = nullptr;
    QWidget* toolBarSpacer_ = nullptr;  // pushes Exit to the right end
    QTabWidget* pages_ = nullptr;
    QSplitter* filesSplitter_ = nullptr;
    QLabel* hintPanel_ = nullptr;
    std::unique_ptr<LongCommandProgress> progress_;  // shown in the hint panel
    bool commandStopped_ = false;                    // the last command, by Escape
    QLabel* documentPanel_ = nullptr;    // the caret's place, and what the last scan found
    QLabel* staleCodeNotice_ = nullptr;  // above the code view while its code is stale
    NoticeStrip* dumpChangedStrip_ = nullptr;  // above the vertex view while its dump changed on disk
    std::unique_ptr<DumpWatch> dumpWatch_;
    std::optional<Workspace::LoadedDump> watchedDump_;
    FindBar* findBar_ = nullptr;
    GoToLineBar* goToLineBar_ = nullptr;
    PaneFocus* focus_ = nullptr;
    LocatorMapDock* map_ = nullptr;
    RecoveryBar* recoveryBar_ = nullptr;

    // The commands, in the order of the command list.
    QAction* exitAction_ = nullptr;
    QAction* defaultSizeAction_ = nullptr;
    QAction* minimumSizeAction_ = nullptr;
    QAction* showProtocolPageAction_ = nullptr;
    QAction* showFilesPageAction_ = nullptr;
    QAction* showHelpPageAction_ = nullptr;
    QAction* showPosition3Action_ = nullptr;  // Ctrl+5: no page stands there
    QAction* showPosition4Action_ = nullptr;  // Ctrl+4: nor there
    QAction* generateCodeAction_ = nullptr;
    QAction* loadVertexFileAction_ = nullptr;
    QAction* saveCodeAction_ = nullptr;
    // Commands beyond the list: opening code, updating it, editing, find and
    // replace, the locator map, moving between panes and suspect locators.
    QAction* openCodeFileAction_ = nullptr;
    QAction* updateCodeAction_ = nullptr;
    QAction* reloadDumpAction_ = nullptr;
    QAction* ignoreDumpChangeAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* replaceAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* findPreviousAction_ = nullptr;
    QAction* closeFindAction_ = nullptr;
    QAction* goToLineAction_ = nullptr;
    QAction* locatorMapAction_ = nullptr;
    QAction* nextPaneAction_ = nullptr;
    QAction* previousPaneAction_ = nullptr;
    QAction* nextSuspectAction_ = nullptr;
    QAction* previousSuspectAction_ = nullptr;
    // The code a window left unsaved, while it is offered back.
    QAction* restoreCodeAction_ = nullptr;
    QAction* showUnsavedCodeAction_ = nullptr;
    QAction* discardCodeAction_ = nullptr;
    QAction* undoDiscardAction_ = nullptr;

    WindowPlacement* placement_;
    bool hintsConnected_ = false;
    bool shown_ = false;
};

}  // namespace orvinel
