#pragma once

#include "CodeDocument.h"
#include "RecentFiles.h"
#include "util/ErrorReport.h"
#include "util/FileChooser.h"
#include "util/TextView.h"
#include "util/TimeStamp.h"
#include "walk/LocatorCheck.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvinel {

// Where a command tells how far its long work has come: what it is doing
// ("Loading ship.atg") and done of total. Where the command can stop, it may
// be stopped there by a WorkStopped thrown (util/Progress.h), and is then
// left with everything as it was before the work began, as a command that
// failed there: the views, their histories, what is known of the code and
// the recent files; the folder a dialog starts in, recorded before a file
// is read, stays recorded.
using CommandProgress =
    std::function<void(std::string_view what, std::uint64_t done, std::uint64_t total, bool canStop)>;

// What the main window owns apart from its widgets: the four documents, the
// two file dialogs, the error report, the clock and the file locations that
// start-up works out. The commands and start-up work on this alone, so they
// run the same in the window and in tests.
struct Workspace {
    Workspace(
        TextView& log, TextView& vertex, TextView& code, TextView& help, FileChooser& openChooser,
        FileChooser& saveChooser, FileChooser& openCodeChooser, ErrorReport& errorReport,
        TimeStampSource clock = [] { return orvinel::TimeStamp(); })
        : logView(log), vertexView(vertex), codeView(code), helpView(help), openDialog(openChooser),
          saveDialog(saveChooser), openCodeDialog(openCodeChooser), report(errorReport), timeStamp(std::move(clock)),
          codeDocument(code)
    {
        // The save dialog proposes the code document's name.
        codeDocument.SetOnProposedName([this](const std::string& name) { saveDialog.SetFileName(name); });
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    TextView& logView;
    TextView& vertexView;
    TextView& codeView;
    TextView& helpView;
    FileChooser& openDialog;      // vertex files, to load
    FileChooser& saveDialog;      // code files, to save
    FileChooser& openCodeDialog;  // code files, to open
    ErrorReport& report;
    TimeStampSource timeStamp;
    CommandProgress progress;  // none: the commands just run

    std::string baseDir;     // ends in a separator
    std::string configPath;  // the settings file in use
    std::string docPath;     // the documentation file
    std::string logPath;     // the log file

    // The file last loaded into the vertex view, and the view's version
    // right after: a later version means the text was edited since.
    struct LoadedDump {
        std::string fileName;
        std::uint64_t version = 0;
    };
    std::optional<LoadedDump> loadedDump;
    // What the code view's code came from, the name it is saved under, and
    // whether it was.
    CodeDocument codeDocument;
    // What the last Generate or Update found in the vertex view.
    std::optional<LocatorFindings> findings;
    // The files last loaded, opened or saved, newest first.
    std::vector<RecentFile> recentFiles;

    // The causes for which a folder could not be recorded in the settings
    // file and the user has been told so: each is reported once per run.
    std::set<std::string> settingsFailuresReported;
};

// The dump the code view's code belongs to: the one it was generated or
// updated from, or a restored copy names; else the one the vertex view was
// loaded from; empty when there is none.
inline std::string DumpOfCode(const Workspace& ws)
{
    if (const auto& origin = ws.codeDocument.CodeOrigin())
        return origin->dumpFile;
    return ws.loadedDump ? ws.loadedDump->fileName : std::string();
}

// Raises an Error when fileName leads to the dump loaded into the vertex
// view or to the dump the code was made from, through a symbolic or hard
// link or ".." alike: no file the tool writes replaces a dump.
void RefuseToReplaceADump(const Workspace& ws, const std::string& fileName);

}  // namespace orvinel
