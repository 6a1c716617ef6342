#pragma once

#include "settings/Startup.h"
#include "util/Workspace.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace orvinel {

class ScintillaTextView;

// The tool's one window: tool bar, menu, three pages of text views and a
// status bar. Its commands are actions shared by menu, tool bar and
// shortcuts; each runs inside the error report, so no error leaves a handler.
class TMainForm : public QMainWindow, private StartupHost {
    Q_OBJECT
public:
    // What the window takes from its surroundings. Anything left empty is
    // the program's own: its file name, Qt file dialogs, a message box and
    // the clock. Tests put in their own.
    struct Environment {
        std::string programFileName;
        std::unique_ptr<FileChooser> openDialog;
        std::unique_ptr<FileChooser> saveDialog;
        std::unique_ptr<ErrorReport> report;
        TimeStampSource timeStamp;
    };

    explicit TMainForm(Environment environment = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Pages by position; positions 3 and 4 hold no page.
    static constexpr int kPageCount = 3;
    // The visible page's position, or -1 when no page is visible.
    int ActivePageIndex() const;
    Workspace& Documents() { return *ws_; }

    // The window's parts.
    const QList<QIcon> il4Default;    // the images of commands and pages
    const QList<QIcon> il4Highlight;  // the same, as shown under the mouse
    QWidget* ToolBar = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QWidget* ToolButton6 = nullptr;
    QWidget* p4Separator = nullptr;
    QWidget* ToolButton11 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* ts4Files = nullptr;
    QWidget* TabSheet4 = nullptr;
    QSplitter* Splitter1 = nullptr;
    ScintillaTextView* m4Log = nullptr;
    ScintillaTextView* m4vertex = nullptr;
    ScintillaTextView* m4Code = nullptr;
    ScintillaTextView* m4Doku = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QMenu* mi4Datei = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* mi4Fenster = nullptr;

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

public slots:
    void a4ExitExecute();
    void a4DefaultSizeExecute();
    void a4MinSizeExecute();
    void a4GenerateCodeFileExecute();
    void a4LoadVertexFileExecute();
    void a4SafeCodeFileExecute();
    void ShowPage(int position);
    void ShowHintInStatusBar(const QString& hint);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    void CreateStatusBar();
    void FormCreate();
    void FormShow();
    void FormResize();
    void SetOuterSize(int width, int height);
    void PlaceOnScreen();
    void SetCurrentHint(const QString& hint);

    // StartupHost
    std::string ProgramFileName() const override;
    void ShowFirstPage() override;
    void ConnectHints() override;

    Environment environment_;
    std::unique_ptr<Workspace> ws_;
    QList<QWidget*> toolBarItems_;
    bool hintsConnected_ = false;
    bool shown_ = false;
    bool frameSettled_ = false;
    QSize frameUsed_;
    QString currentHint_;
};

}  // namespace orvinel
