#include "Startup.h"

#include "ActivityLog.h"
#include "settings/IniFile.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "util/TextUtils.h"

namespace orvinel {

namespace {
void AddWithDetail(TextView& log, const std::string& heading, const std::string& detail)
{
    log.Add(heading);
    log.Add(DetailLine(detail));
}

// A settings file past the size bound reads as all defaults; the log says so.
void WarnIfTooLarge(TextView& log, const std::string& configFile)
{
    if (IniFileTooLarge(configFile))
        log.Add(WarningLine("Warning: configuration file larger than 1 MiB, defaults used"));
}

// Reads the first settings file's own keys and the secondary settings file
// it may name; leaves configPath and baseDir on the file that holds the
// settings from here on.
void ReadPrimaryConfiguration(Workspace& ws, const std::string& defaultLogPath)
{
    AddWithDetail(ws.logView, " Read primary configuration file: ", ws.configPath);
    WarnIfTooLarge(ws.logView, ws.configPath);
    const std::string secondary = ReadSetting(ws.configPath, kConfigFileKey, "");
    ws.logPath = ReadSetting(ws.configPath, kLogFileKey, "");
    if (ws.logPath.empty()) {
        ws.logPath = defaultLogPath;
    } else {
        // A folder that cannot be created shows up at the first write.
        const std::string logDir = ExtractFilePath(ws.logPath);
        if (!logDir.empty() && !DirectoryExists(logDir))
            ForceDirectories(logDir);
    }
    AddWithDetail(ws.logView, " Log file is : ", ws.logPath);

    if (secondary.empty())
        return;
    if (FileExists(secondary)) {
        // A relative name is taken from the start folder, where it was found;
        // once the current folder has moved to the base folder it would reach another.
        const std::string file = IsRelativePath(secondary) ? AbsoluteFileName(secondary) : secondary;
        ws.baseDir = NormalizePath(ExtractFilePath(file), kPathDelimiter);
        ws.configPath = file;
        AddWithDetail(ws.logView, " Secondary configuration file is defined :", secondary);
        WarnIfTooLarge(ws.logView, file);
    } else {
        AddWithDetail(ws.logView, " Error: Secondary configuration file not found :", secondary);
    }
}


void StartUp(Workspace& ws, const std::string& program)
{
    const std::string programName = ExtractFileName(program);
    ws.baseDir = NormalizePath(ExtractFilePath(program), kPathDelimiter);
    ws.configPath = ws.baseDir + LowerCaseFileName(ChangeFileExt(programName, ".ini"));
    ws.docPath = ws.baseDir + LowerCaseFileName(ChangeFileExt(programName, ".txt"));
    const std::string defaultLogPath = ws.baseDir + ChangeFileExt(programName, ".log");

    ws.logView.Clear();
    ws.logView.Add(EventLine(ws.timeStamp(), " Kesu walk file parser started"));

    if (FileExists(ws.configPath)) {
        ReadPrimaryConfiguration(ws, defaultLogPath);
        if (!ws.baseDir.empty())
            SetCurrentDir(ws.baseDir);
        AddWithDetail(ws.logView, " Read documentation file :", ws.docPath);
        if (FileExists(ws.docPath))
            ws.helpView.LoadFromFile(ws.docPath);
        else
            ws.logView.Add(WarningLine("Warning: documentation file not found"));
        ws.openDialog.SetInitialDir(ReadSetting(ws.configPath, kVertexFolderKey, ws.baseDir));
        const std::string codeFolder = ReadSetting(ws.configPath, kCodeFolderKey, ws.baseDir);
        ws.saveDialog.SetInitialDir(codeFolder);
        ws.openCodeDialog.SetInitialDir(codeFolder);
        ws.recentFiles = ReadRecentFiles(ws.configPath);
        ws.logView.Add(" Initialisation finished");
        ws.logView.Add("");
    } else {
        ws.logView.Add(" Error: Configuration file " + ws.configPath + " not found!");
        ws.logPath = defaultLogPath;
    }

    WriteStartupBlock(ws);
    ConnectLogFile(ws);
}
}  // namespace

StartupResult RunStartup(Workspace& ws, const std::string& programFileName)
{
    return RunReported(ws.report, [&] { StartUp(ws, programFileName); }) ? StartupResult::Finished
                                                                            : StartupResult::EndedOnError;
}

}  // namespace orvinel
