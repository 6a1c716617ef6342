#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// A file the user loaded, opened or saved, for the File menu's list.
struct RecentFile {
    enum class Kind { Dump, Code };
    Kind kind = Kind::Dump;
    std::string fileName;  // full name
    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

// The list as the settings file keeps it (kRecentFileKeys): an entry that
// reads as no kind and name is left out.
std::vector<RecentFile> ReadRecentFiles(const std::string& settingsFile);
// Writes the list over the one kept; keys of entries it lacks are emptied.
// Raises "Unable to write to %s" as WriteIniString does.
void WriteRecentFiles(const std::string& settingsFile, const std::vector<RecentFile>& files);

// The list with file first, taken out of where it stood before, and the
// oldest past the eighth left out.
std::vector<RecentFile> WithRecentFile(std::vector<RecentFile> files, RecentFile file);
// The list without the file.
std::vector<RecentFile> WithoutRecentFile(std::vector<RecentFile> files, const RecentFile& file);

}  // namespace orvinel
