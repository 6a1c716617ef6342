#pragma once

#include <string_view>

namespace orvinel {

// A key of the settings file and the section it stands in.
struct SettingsKey {
    std::string_view section;
    std::string_view key;
};

// Every key the tool reads or writes.
// [Main], read from the first settings file only: a secondary settings file
// that holds the settings from then on, and the log file's full name.
inline constexpr SettingsKey kConfigFileKey{"Main", "ConfigFile"};
inline constexpr SettingsKey kLogFileKey{"Main", "LogFile"};
// [Kesu]: the folders the open and save dialogs start in, each ending in a
// separator; written by Load Vertex file and Save code file.
inline constexpr SettingsKey kVertexFolderKey{"Kesu", "ATGDirectory"};
inline constexpr SettingsKey kCodeFolderKey{"Kesu", "CodeDirectory"};
// [Recent]: the files last loaded, opened or saved, newest first, each as
// its kind and its full name ("dump:/ships/ship.atg", "code:/ships/ship.c").
inline constexpr SettingsKey kRecentFileKeys[] = {{"Recent", "File1"}, {"Recent", "File2"}, {"Recent", "File3"},
                                                  {"Recent", "File4"}, {"Recent", "File5"}, {"Recent", "File6"},
                                                  {"Recent", "File7"}, {"Recent", "File8"}};

}  // namespace orvinel
