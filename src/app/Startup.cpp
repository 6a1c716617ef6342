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
// it may name; leaves ConfigPath and BaseDir on the file that holds the
// settings from here on.
void ReadPrimaryConfiguration(Workspace& ws, const std::string& defaultLogPath)
{
    AddWithDetail(ws.m4Log, " Read primary configuration file: ", ws.ConfigPath);
    WarnIfTooLarge(ws.m4Log, ws.ConfigPath);
    const std::string secondary = ReadSetting(ws.ConfigPath, kConfigFileKey, "");
    ws.LogPath = ReadSetting(ws.ConfigPath, kLogFileKey, "");
    if (ws.LogPath.empty()) {
        ws.LogPath = defaultLogPath;
    } else {
        // A folder that cannot be created shows up at the first write.
        const std::string logDir = ExtractFilePath(ws.LogPath);
        if (!logDir.empty() && !DirectoryExists(logDir))
            ForceDirectories(logDir);
    }
    AddWithDetail(ws.m4Log, " Log file is : ", ws.LogPath);

    if (secondary.empty())
        return;
    if (FileExists(secondary)) {
        // A relative name is taken from the start folder, where it was found;
        // once the current folder has moved to BaseDir it would reach another.
        const std::string file = IsRelativePath(secondary) ? AbsoluteFileName(secondary) : secondary;
        ws.BaseDir = NormalizePath(ExtractFilePath(file), kPathDelimiter);
        ws.ConfigPath = file;
        AddWithDetail(ws.m4Log, " Secondary configuration file is defined :", secondary);
        WarnIfTooLarge(ws.m4Log, file);
    } else {
        AddWithDetail(ws.m4Log, " Error: Secondary configuration file not found :", secondary);
    }
}


void RunStartup(Workspace& ws, const std::string& program)
{
    const std::string programName = ExtractFileName(program);
    ws.BaseDir = NormalizePath(ExtractFilePath(program), kPathDelimiter);
    ws.ConfigPath = ws.BaseDir + LowerCaseFileName(ChangeFileExt(programName, ".ini"));
    ws.DocPath = ws.BaseDir + LowerCaseFileName(ChangeFileExt(programName, ".txt"));
    const std::string defaultLogPath = ws.BaseDir + ChangeFileExt(programName, ".log");

    ws.m4Log.Clear();
    ws.m4Log.Add(EventLine(ws.TimeStamp(), " Kesu walk file parser started"));

    if (FileExists(ws.ConfigPath)) {
        ReadPrimaryConfiguration(ws, defaultLogPath);
        if (!ws.BaseDir.empty())
            SetCurrentDir(ws.BaseDir);
        AddWithDetail(ws.m4Log, " Read documentation file :", ws.DocPath);
        if (FileExists(ws.DocPath))
            ws.m4Doku.LoadFromFile(ws.DocPath);
        else
            ws.m4Log.Add(WarningLine("Warning: documentation file not found"));
        ws.OpenDialog.SetInitialDir(ReadSetting(ws.ConfigPath, kVertexFolderKey, ws.BaseDir));
        ws.SaveDialog.SetInitialDir(ReadSetting(ws.ConfigPath, kCodeFolderKey, ws.BaseDir));
        ws.m4Log.Add(" Initialisation finished");
        ws.m4Log.Add("");
    } else {
        ws.m4Log.Add(" Error: Configuration file " + ws.ConfigPath + " not found!");
        ws.LogPath = defaultLogPath;
    }

    WriteStartupBlock(ws);
    ConnectLogFile(ws);
}
}  // namespace

StartupResult FormCreate(Workspace& ws, const std::string& programFileName)
{
    return RunReported(ws.Report, [&] { RunStartup(ws, programFileName); }) ? StartupResult::Finished
                                                                            : StartupResult::EndedOnError;
}

}  // namespace orvinel
