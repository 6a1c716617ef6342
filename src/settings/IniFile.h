#pragma once

#include "SettingsSchema.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvinel {

// A settings file of sections ("[Section]") and "Key=Value" lines, read and
// written by name: the file is opened for each call and closed at once.
//
// Section and key names match without regard to case, blanks around names and
// values are ignored, one outer pair of matching quotes around a value is
// removed, lines starting with ';' are comments, and the first matching
// section and key win.

// The largest value read; longer values are cut.
inline constexpr std::size_t kMaxIniValueLength = 2047;
// The largest settings file read. Settings files hold a few lines; a larger
// one is no settings file, and reading it whole at each look-up would starve
// the program.
inline constexpr std::size_t kMaxIniFileSize = std::size_t{1} << 20;

// Whether the file is larger than kMaxIniFileSize: its keys then read as
// their defaults, and a write to it is refused.
bool IniFileTooLarge(const std::string& fileName);

// The value of key in section, or defaultValue when the file, the section or
// the key is missing, or the file is too large.
std::string ReadIniString(const std::string& fileName, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Sets key in section to value. An existing key keeps its line and spelling;
// a new key follows the last key of its section; a new section goes at the
// end. Every other line stays as it was. The file is replaced only once the
// new content is complete. Raises "Unable to write to %s" on any failure,
// for a section, key or value that holds a line break, for a file too large
// and for a name that is no regular file; the file is then left untouched.
void WriteIniString(const std::string& fileName, std::string_view section, std::string_view key,
                    std::string_view value);

// The same for a key of the tool's own settings.
inline std::string ReadSetting(const std::string& fileName, SettingsKey key, std::string_view defaultValue)
{
    return ReadIniString(fileName, key.section, key.key, defaultValue);
}
inline void WriteSetting(const std::string& fileName, SettingsKey key, std::string_view value)
{
    WriteIniString(fileName, key.section, key.key, value);
}

}  // namespace orvinel
