#pragma once

#include "util/ErrorReport.h"
#include "walk/LocatorCheck.h"
#include "util/FileChooser.h"
#include "util/TextView.h"
#include "util/TimeStamp.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace orvinel {

class RecoveryKeeper;

// What the main window owns apart from its widgets: the four documents, the
// two file dialogs, the error report, the clock and the file locations that
// start-up works out. The commands and start-up work on this alone, so they
// run the same in the window and in tests.
struct Workspace {
    Workspace(TextView& log, TextView& vertex, TextView& code, TextView& doku, FileChooser& openDialog,
              FileChooser& saveDialog, ErrorReport& report, TimeStampSource timeStamp = [] { return orvinel::TimeStamp(); })
        : m4Log(log), m4vertex(vertex), m4Code(code), m4Doku(doku), OpenDialog(openDialog), SaveDialog(saveDialog),
          Report(report), TimeStamp(std::move(timeStamp))
    {
    }

    TextView& m4Log;
    TextView& m4vertex;
    TextView& m4Code;
    TextView& m4Doku;
    FileChooser& OpenDialog;
    FileChooser& SaveDialog;
    ErrorReport& Report;
    TimeStampSource TimeStamp;

    std::string BaseDir;     // ends in a separator
    std::string ConfigPath;  // the settings file in use
    std::string DocPath;     // the documentation file
    std::string LogPath;     // the log file

    // The file last loaded into the vertex view, and the view's version
    // right after: a later version means the text was edited since.
    struct LoadedDump {
        std::string fileName;
        std::uint64_t version = 0;
    };
    std::optional<LoadedDump> loadedDump;
    // What the code view's code came from: the vertex view it was last
    // generated or updated from (as the user knew it then, its dump's file,
    // its locators and its version), or the dump a restored copy names.
    struct CodeOrigin {
        std::string label;     // "ship.atg", "ship.atg, edited since", "text typed by hand"
        std::string dumpFile;  // empty when the text was typed by hand
        std::optional<std::size_t> locators;
        std::optional<std::uint64_t> vertexVersion;  // none for restored code
    };
    std::optional<CodeOrigin> codeOrigin;
    // What the last Generate or Update found in the vertex view.
    std::optional<LocatorFindings> findings;

    // The causes for which a folder could not be recorded in the settings
    // file and the user has been told so: each is reported once per run.
    std::set<std::string> settingsFailuresReported;

    // The name the save dialog proposes, as a copy of unsaved code records
    // it; set through ProposeCodeFileName.
    std::string ProposedCodeName;
    void ProposeCodeFileName(const std::string& name)
    {
        ProposedCodeName = name;
        SaveDialog.SetFileName(name);
    }
    // Keeps copies of unsaved code; none where nothing keeps them.
    RecoveryKeeper* Recovery = nullptr;
};

}  // namespace orvinel
