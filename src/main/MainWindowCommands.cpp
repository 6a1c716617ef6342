#include "MainWindow.h"

#include "GoToLineBar.h"
#include "LocatorMapDock.h"
#include "NoticeStrip.h"
#include "PaneFocus.h"
#include "RecoveryBar.h"
#include "WindowPlacement.h"
#include "app/Commands.h"
#include "app/LocatorCheckSteps.h"
#include "editor/FindBar.h"
#include "ui/BusyPointer.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "util/Progress.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QMenu>

namespace orvinel {

// What the window's commands do: each runs inside the error report, with the
// busy pointer shown, and leaves the strips and panels telling the truth.

// The code view shows, above it, when its code is not that of the vertex
// view; it is checked after every change of the vertex view and every
// command, a comparison of two numbers.
void MainWindow::updateCodeNotice()
{
    const std::string notice = StaleCodeNotice(*ws_);
    staleCodeNotice_->setText(QString::fromLocal8Bit(notice));
    staleCodeNotice_->setVisible(!notice.empty());
}

// Beside the hints: where the caret stands in the view worked in, what the
// last Generate or Update found, and whether the code has changes not saved.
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
    if (ws_ && ws_->codeDocument.IsModified())
        text += QStringLiteral("    Modified");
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
// shows; meanwhile the pointer says the window is busy, and a long command
// its progress. Stopped with Escape, it has left everything as it was, and
// the status bar says so. Afterwards the code view's notice and the status
// panel show what the command left. Returns whether it ran to its end
// without error.
template <class Fn> bool MainWindow::runCommand(Fn&& command)
{
    bool done = false;
    bool stopped = false;
    {
        const BusyPointer busy;
        done = RunReported(ws_->report, [&] {
            // Ended before an error is reported: the report takes the keys.
            const LongCommandProgress::Run running(*progress_);
            try {
                command();
            } catch (const WorkStopped&) {
                stopped = true;
            }
        });
    }
    commandStopped_ = stopped;
    if (stopped)
        hintPanel_->setText(progress_->What() + tr(" stopped; the views are as they were."));
    done = done && !stopped;
    updateCodeNotice();
    updateStatusPanel();
    watchLoadedDump();
    return done;
}

// The dump loaded into the vertex view is watched on disk; a load, of
// another dump or of the same again, puts its strip away.
void MainWindow::watchLoadedDump()
{
    const auto& loaded = ws_->loadedDump;
    reloadDumpAction_->setEnabled(loaded.has_value());
    if (loaded && watchedDump_ && loaded->fileName == watchedDump_->fileName &&
        loaded->version == watchedDump_->version)
        return;
    watchedDump_ = loaded;
    dumpWatch_->Watch(loaded ? loaded->fileName : std::string());
    dumpChangedStrip_->hide();
    // A dump that a NUL byte cut short is told as it comes in.
    if (const auto line = ws_->vertexView.LineCutAtNul(); loaded && line)
        hintPanel_->setText(ToQtFileName(ExtractFileName(loaded->fileName)) + ": " +
                            QString::fromLocal8Bit(NulCutText(*line)));
}

void MainWindow::dumpChangedOnDisk()
{
    if (!ws_->loadedDump)
        return;
    dumpChangedStrip_->Say(ToQtFileName(ExtractFileName(ws_->loadedDump->fileName)) +
                           " changed on disk since it was loaded into the vertex view.");
}

void MainWindow::reloadAndUpdate()
{
    runUpdate([this] { ReloadAndUpdate(*ws_); });
}

void MainWindow::ignoreDumpChange()
{
    dumpChangedStrip_->hide();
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
        showCodeView();
    tellFindings();
}

void MainWindow::updateCode()
{
    runUpdate([this] { UpdateCode(*ws_); });
}

// An Update refused for want of locators is said in the status bar, where
// the findings of the last one stood.
template <class Fn> void MainWindow::runUpdate(Fn&& command)
{
    QString refusal;
    const bool done = runCommand([&] {
        try {
            command();
        } catch (const UpdateWithoutLocators& e) {
            refusal = QString::fromLocal8Bit(e.what());
        }
    });
    if (done && refusal.isEmpty())
        showCodeView();
    if (refusal.isEmpty())
        tellFindings();
    else
        hintPanel_->setText(refusal);
}

// Locators the dump lacks, or whose coordinates are suspect, are said where
// the user looks after Generate or Update: in the status bar.
void MainWindow::tellFindings()
{
    if (commandStopped_)
        return;  // the status bar says so
    const auto& findings = ws_->findings;
    if (findings && (findings->locators == 0 || !findings->suspects.empty()))
        hintPanel_->setText(QString::fromLocal8Bit(FindingsText(*findings)));
}

void MainWindow::loadVertexFile()
{
    runCommand([this] { LoadVertexFile(*ws_); });
}

void MainWindow::openCodeFile()
{
    const std::uint64_t before = codeView_.Version();
    if (runCommand([this] { OpenCodeFile(*ws_); }) && codeView_.Version() != before)
        showCodeView();
}

// After the code was rebuilt or opened, the keys go where the work goes on.
void MainWindow::showCodeView()
{
    showPage(kFilesPage);
    codeView_.Widget()->setFocus(Qt::OtherFocusReason);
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

void MainWindow::goToLine()
{
    goToLineBar_->Open(currentView());
}

void MainWindow::focusNextPane()
{
    focus_->Cycle(1);
}

void MainWindow::focusPreviousPane()
{
    focus_->Cycle(-1);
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
    const int line = ws_->findings ? NextSuspectLine(*ws_->findings, vertexView_.CaretLine(), forward) : -1;
    if (line < 0) {
        hintPanel_->setText("No suspect locators: their coordinates are all numbers");
        return;
    }
    const int caret = vertexView_.CaretLine();
    showPage(kFilesPage);
    vertexView_.GoToLine(line, false);
    vertexView_.Widget()->setFocus(Qt::OtherFocusReason);
    // Why it is suspect; the findings may be older than the text, so a line
    // of numbers says nothing.
    QString said = QString::fromLocal8Bit(SuspectReason(vertexView_.LineView(line)));
    if (forward ? line <= caret : line >= caret)
        said = QString(forward ? "Went round the end to the first suspect locator"
                               : "Went round the start to the last suspect locator") +
               (said.isEmpty() ? QString() : "; " + said);
    if (!said.isEmpty())
        hintPanel_->setText(said);
}

void MainWindow::toggleLocatorMap()
{
    map_->Toggle();
}

// After start-up: the code view's changes are copied beside the program,
// and the copies of windows that have ended are offered.
void MainWindow::startRecovery(const std::string& program)
{
    recovery_ = std::make_unique<RecoveryKeeper>(*ws_, RecoveryStem(program), &QDateTime::currentDateTime,
                                                 environment_.recoveryTiming);
    connect(&codeView_, &ScintillaTextView::changed, this, [this] {
        recovery_->CodeChanged();
        // Undo and Redo may bring back code made from another dump.
        FollowCodeHistory(*ws_);
        updateCodeNotice();
        updateStatusPanel();
    });
    RunReported(ws_->report, [this] { recovery_->OfferLeftCopies(); });
    recoveryBar_->ShowOffer(recovery_.get());
}

// A Restore that is refused (code too large, or unsaved code that cannot be
// kept first) leaves the view and the page as they were.
void MainWindow::restoreUnsavedCode()
{
    if (!recovery_)
        return;
    if (runCommand([this] { RestoreUnsavedCode(*ws_, *recovery_); }))
        showCodeView();
    recoveryBar_->ShowOffer(recovery_.get());
}

void MainWindow::showUnsavedCode()
{
    if (const RecoveryCopy* offer = recovery_ ? recovery_->Offer() : nullptr)
        runCommand([&] { recoveryBar_->ShowCode(*offer); });
}

void MainWindow::discardUnsavedCode()
{
    if (!recovery_)
        return;
    runCommand([this] { DiscardUnsavedCode(*ws_, *recovery_); });
    recoveryBar_->ShowOffer(recovery_.get());
}

void MainWindow::undoDiscardUnsavedCode()
{
    if (!recovery_)
        return;
    runCommand([this] { UndoDiscardUnsavedCode(*ws_, *recovery_); });
    recoveryBar_->ShowOffer(recovery_.get());
}

// The File menu lists the files last loaded, opened or saved, newest first,
// each reached by its number's key while the menu is open.
void MainWindow::showRecentFiles()
{
    qDeleteAll(recentFileActions_);
    recentFileActions_.clear();
    int number = 0;
    for (const RecentFile& file : ws_->recentFiles) {
        const QString name = ToQtFileName(file.fileName).replace(u'&', QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(++number).arg(name), fileMenu_);
        action->setObjectName(QStringLiteral("recentFile%1").arg(number));
        connect(action, &QAction::triggered, this, [this, file] { openRecentFile(file); });
        fileMenu_->insertAction(recentFilesEnd_, action);
        recentFileActions_ << action;
    }
}

void MainWindow::openRecentFile(const RecentFile& file)
{
    const std::uint64_t code = codeView_.Version();
    bool there = true;
    runCommand([&] { there = OpenRecentFile(*ws_, file); });
    if (!there)
        hintPanel_->setText(ToQtFileName(file.fileName) + " is no longer there; it is taken off the list");
    else if (file.kind == RecentFile::Kind::Code && codeView_.Version() != code)
        showCodeView();
}

void MainWindow::loadDroppedFile(const std::string& fileName)
{
    runCommand([this, &fileName] { LoadDroppedFile(*ws_, fileName); });
}

}  // namespace orvinel
