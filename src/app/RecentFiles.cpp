/*
 * Keeps the recent-file list in the settings file, one key of kRecentFileKeys per entry, each
 * holding a kind prefix and the full name. WithRecentFile and WithoutRecentFile reshape the list
 * in memory; WriteRecentFiles then stores it.
 */
#include "RecentFiles.h"

#include "settings/IniFile.h"

#include <algorithm>
#include <iterator>

namespace orvinel {

namespace {
constexpr std::string_view kDumpPrefix = "dump:";
constexpr std::string_view kCodePrefix = "code:";
}  // namespace

std::vector<RecentFile> ReadRecentFiles(const std::string& settingsFile)
{
    std::vector<RecentFile> files;
    for (const SettingsKey key : kRecentFileKeys) {
        const std::string value = ReadSetting(settingsFile, key, "");
        const bool dump = value.starts_with(kDumpPrefix);
        // Both prefixes are five characters long, so one substr serves either. A value that is
        // only a prefix, such as "code:" alone, or that has neither prefix, is skipped.
        if ((dump || value.starts_with(kCodePrefix)) && value.size() > kDumpPrefix.size())
            files.push_back({dump ? RecentFile::Kind::Dump : RecentFile::Kind::Code, value.substr(kDumpPrefix.size())});
    }
    return files;
}

void WriteRecentFiles(const std::string& settingsFile, const std::vector<RecentFile>& files)
{
    std::size_t i = 0;
    for (const SettingsKey key : kRecentFileKeys) {
        std::string value;
        if (i < files.size())
            value.append(files[i].kind == RecentFile::Kind::Dump ? kDumpPrefix : kCodePrefix).append(files[i].fileName);
        ++i;
        // A key that is not there reads as empty already; none is added.
        if (!value.empty() || !ReadSetting(settingsFile, key, "").empty())
            WriteSetting(settingsFile, key, value);
    }
}

std::vector<RecentFile> WithRecentFile(std::vector<RecentFile> files, RecentFile file)
{
    // Removing any equal entry first moves a reused file to the top instead of listing it twice.
    // The list is then cut to the number of keys, so that every entry has one.
    files = WithoutRecentFile(std::move(files), file);
    files.insert(files.begin(), std::move(file));
    if (files.size() > std::size(kRecentFileKeys))
        files.resize(std::size(kRecentFileKeys));
    return files;
}

std::vector<RecentFile> WithoutRecentFile(std::vector<RecentFile> files, const RecentFile& file)
{
    std::erase(files, file);
    return files;
}

}  // namespace orvinel
