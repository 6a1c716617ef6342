#pragma once

#include "util/ErrorReport.h"
#include "util/FileChooser.h"
#include "util/TextView.h"
#include "util/TimeStamp.h"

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

    // The causes for which a folder could not be recorded in the settings
    // file and the user has been told so: each is reported once per run.
    std::set<std::string> settingsFailuresReported;

    // What a copy of unsaved code records: the dump its code comes from (the
    // file last loaded into the vertex view, or the one a restored copy
    // names) and the name the save dialog proposes.
    std::string DumpFileName;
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
