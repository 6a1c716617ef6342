#include "Commands.h"

#include "ActivityLog.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"
#include "util/Error.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "walk/WalkCodeBuild.h"

namespace orvinel {

namespace {
void LogFileEvent(Workspace& ws, const char* message, const std::string& fileName)
{
    ws.logView.Add(EventLine(ws.timeStamp(), message));
    ws.logView.Add(DetailLine(fileName));
}

// The command's progress, told as what it is doing, where it can stop or
// where it is only shown.
ProgressHook ProgressOf(const Workspace& ws, std::string what, bool canStop = true)
{
    if (!ws.progress)
        return {};
    return [&ws, what = std::move(what), canStop](std::uint64_t done, std::uint64_t total) {
        ws.progress(what, done, total, canStop);
    };
}
ProgressShown ShownProgressOf(const Workspace& ws, std::string what)
{
    return {ProgressOf(ws, std::move(what), false)};
}

// Records the folder a dialog starts in next time, or the recent files.
// That is a convenience: when the settings file cannot take it (a folder
// nobody may write, a full disk), the user is told, once per run and cause,
// and the command goes on to load or save as if it had worked.
template <class Fn> void WriteSettingsTellingOnce(Workspace& ws, Fn&& write)
{
    try {
        write();
    } catch (const Error& e) {
        if (ws.settingsFailuresReported.insert(e.reason()).second)
            ws.report.Show(e.what(), e.reason());
    }
}

void RememberFolder(Workspace& ws, SettingsKey key, const std::string& folder)
{
    WriteSettingsTellingOnce(ws, [&] { WriteSetting(ws.configPath, key, folder); });
}

// Puts the file first in the recent list, and the list into the settings
// file, as conveniently as a folder: a failure is told once.
void RememberRecentFile(Workspace& ws, RecentFile::Kind kind, const std::string& fileName)
{
    ws.recentFiles = WithRecentFile(std::move(ws.recentFiles), {kind, AbsoluteFileName(fileName)});
    WriteSettingsTellingOnce(ws, [&] { WriteRecentFiles(ws.configPath, ws.recentFiles); });
}
}  // namespace

void LoadVertexFile(Workspace& ws)
{
    if (const auto fileName = ws.openDialog.Execute())
        LoadVertexFile(ws, *fileName);
}

void LoadDroppedFile(Workspace& ws, const std::string& fileName)
{
    // A dialog offers files only; a folder dropped is no dump, and is said
    // to be none.
    if (DirectoryExists(fileName))
        throw Error(CannotOpenFileMessage(fileName), WhyNotARegularFile(fileName, false));
    LoadVertexFile(ws, fileName);
}

void LoadVertexFile(Workspace& ws, const std::string& fileName)
{
    // Only a name that leads nowhere stops silently; a device or a pipe goes
    // on to be refused by the load, which never opens it.
    if (!FileOfAnyKindExists(fileName))
        return;
    LogFileEvent(ws, " Loading vertex file ", fileName);
    const std::string folder = ExtractFilePath(fileName);
    RememberFolder(ws, kVertexFolderKey, folder);
    // The dialog starts next where the user last chose a file.
    ws.openDialog.SetInitialDir(folder);
    ws.vertexView.LoadFromFile(fileName, ProgressOf(ws, "Loading " + ExtractFileName(fileName)));
    ws.loadedDump = Workspace::LoadedDump{fileName, ws.vertexView.Version()};
    RememberRecentFile(ws, RecentFile::Kind::Dump, fileName);
    ws.codeDocument.ProposeName(ChangeFileExt(ExtractFileName(fileName), ".c"));
}

void OpenCodeFile(Workspace& ws)
{
    if (const auto fileName = ws.openCodeDialog.Execute())
        OpenCodeFile(ws, *fileName);
}

void OpenCodeFile(Workspace& ws, const std::string& fileName)
{
    if (!FileOfAnyKindExists(fileName))
        return;
    if (ws.loadedDump && IsSameFile(ws.loadedDump->fileName, fileName))
        throw Error(fileName + " is the dump in the vertex view; Load Vertex file (Ctrl+L) opens dumps");
    LogFileEvent(ws, " Opening code file ", fileName);
    const std::string folder = ExtractFilePath(fileName);
    RememberFolder(ws, kCodeFolderKey, folder);
    ws.saveDialog.SetInitialDir(folder);
    ws.openCodeDialog.SetInitialDir(folder);
    RememberCodePlace(ws);
    ws.codeView.LoadFromFile(fileName, ProgressOf(ws, "Opening " + ExtractFileName(fileName)));
    ws.codeDocument.Opened();
    // Where the code was made from is not known; the vertex view's dump
    // updates it.
    ws.codeDocument.SetOrigin({ExtractFileName(fileName), "", std::nullopt, std::nullopt});
    ws.findings.reset();
    RememberCodePlace(ws);
    ws.codeDocument.ProposeName(ExtractFileName(fileName));
    RememberRecentFile(ws, RecentFile::Kind::Code, fileName);
}

bool OpenRecentFile(Workspace& ws, const RecentFile& file)
{
    if (!FileOfAnyKindExists(file.fileName)) {
        ws.recentFiles = WithoutRecentFile(std::move(ws.recentFiles), file);
        WriteSettingsTellingOnce(ws, [&] { WriteRecentFiles(ws.configPath, ws.recentFiles); });
        return false;
    }
    if (file.kind == RecentFile::Kind::Dump)
        LoadVertexFile(ws, file.fileName);
    else
        OpenCodeFile(ws, file.fileName);
    return true;
}

// Remembers what the code now stands on, and what the scan found, also at
// the code view's place in its history.
void RecordCodeOrigin(Workspace& ws, const LocatorFindings& findings)
{
    ws.codeDocument.SetOrigin({VertexViewLabel(ws), ws.loadedDump ? ws.loadedDump->fileName : "", findings.locators,
                               ws.vertexView.Version()});
    ws.findings = findings;
    RememberCodePlace(ws);
}

void RememberCodePlace(Workspace& ws)
{
    ws.codeDocument.RememberPlace(ws.codeView.HistoryPlace(), ws.findings);
}

void FollowCodeHistory(Workspace& ws)
{
    // A place not known yet was reached by an edit, which keeps what the code
    // was made from: so it is remembered, for Undo to find again once a
    // later command has told the code otherwise.
    if (!ws.codeDocument.RecallPlace(ws.codeView.HistoryPlace(), ws.findings))
        ws.codeDocument.RememberPlace(ws.codeView.HistoryPlace(), ws.findings, true);
}

void GenerateCode(Workspace& ws)
{
    ws.logView.Add(EventLine(ws.timeStamp(), " Generating code file now ..."));
    // Built, the code can still be dropped; stored, it is the code view's.
    WalkCodeBuild build =
        BuildWalkCode(ws.vertexView, std::nullopt, ProgressPart(ProgressOf(ws, "Generating code"), 0, kWholeWork / 2));
    RememberCodePlace(ws);
    ws.codeView.ReplaceLines(build.pieces,
                             ProgressPart(ShownProgressOf(ws, "Generating code"), kWholeWork / 2, kWholeWork));
    RecordCodeOrigin(ws, build.findings);
    ws.logView.Add(EventLine(ws.timeStamp(), " code file generated"));
}

namespace {
// Update code, which can stop while its code is built, unless it follows
// another change of the workspace.
void UpdateCode(Workspace& ws, bool canStop)
{
    ws.logView.Add(EventLine(ws.timeStamp(), " Updating code now ..."));
    WalkCodeBuild build;
    try {
        build = BuildWalkCode(ws.vertexView, ws.codeView.View(), ProgressOf(ws, "Updating code", canStop));
    } catch (const NotWalkCodeError& e) {
        if (e.kind() == NotWalkCodeError::Kind::NoLocators)
            throw UpdateWithoutLocators(RefusalText("The code view", e) + "; it is left as it is.");
        throw Error(RefusalText("The code view", e) + (e.kind() == NotWalkCodeError::Kind::NoWalkCode
                                                           ? ". Generate code (Ctrl+G) writes it from the vertex view."
                                                           : "; it is left as it is."));
    }
    WalkCodeUpdate& update = *build.update;
    RememberCodePlace(ws);
    if (update.text != ws.codeView.View())
        ws.codeView.ReplaceAll(std::move(update.text));
    RecordCodeOrigin(ws, build.findings);
    ws.logView.Add(EventLine(ws.timeStamp(), " code updated"));
    ws.logView.Add(DetailLine("vertices: " + std::to_string(update.verticesBefore) + " before, " +
                              std::to_string(update.verticesAfter) + " after"));
    ws.logView.Add(DetailLine(update.Summary()));
    if (const std::string warning = VertexCountWarning(update, VertexNumbers::Unnamed); !warning.empty())
        ws.logView.Add(WarningLine("Warning: " + warning));
}
}  // namespace

void UpdateCode(Workspace& ws)
{
    UpdateCode(ws, true);
}

void ReloadAndUpdate(Workspace& ws)
{
    if (!ws.loadedDump)
        return;
    LoadVertexFile(ws, std::string(ws.loadedDump->fileName));
    // Loaded, the dump is the vertex view's: the update goes to its end.
    UpdateCode(ws, false);
}

std::string VertexViewLabel(const Workspace& ws)
{
    if (!ws.loadedDump)
        return "text typed by hand";
    const std::string name = ExtractFileName(ws.loadedDump->fileName);
    return ws.vertexView.Version() == ws.loadedDump->version ? name : name + ", edited since";
}

std::string StaleCodeNotice(const Workspace& ws)
{
    const auto& origin = ws.codeDocument.CodeOrigin();
    if (!origin || origin->vertexVersion == ws.vertexView.Version())
        return {};
    std::string from = origin->label;
    if (const auto locators = origin->locators)
        from += " (" + std::to_string(*locators) + (*locators == 1 ? " locator)" : " locators)");
    return "Code from " + from + "; the vertex view holds " + VertexViewLabel(ws) +
           ": Ctrl+G generates, Ctrl+Shift+G updates and keeps your edits.";
}

void SaveCode(Workspace& ws)
{
    const auto fileName = ws.saveDialog.Execute();
    if (!fileName)
        return;
    const std::string folder = ExtractFilePath(*fileName);
    if (!DirectoryExists(folder))
        return;
    RefuseToReplaceADump(ws, *fileName);
    LogFileEvent(ws, " Saving code file ", *fileName);
    RememberFolder(ws, kCodeFolderKey, folder);
    ws.saveDialog.SetInitialDir(folder);
    ws.openCodeDialog.SetInitialDir(folder);
    ws.codeView.SaveToFile(*fileName);
    ws.codeDocument.Saved();
    RememberRecentFile(ws, RecentFile::Kind::Code, *fileName);
}

}  // namespace orvinel
