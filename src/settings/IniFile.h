#pragma once

#include "SettingsSchema.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvinel {

// A settings file of sections ("[Section]") and "Key=Value" lines, read and
// written by name: the file is opened for each call and closed at once. The
// rules follow Windows' private-profile functions, which the file was first
// kept with, so that a file kept by hand on either system reads the same.
//
// Reading: section and key names match without regard to case, blanks around
// names and values are ignored, one outer pair of matching quotes around a
// value is removed, lines starting with ';' are comments, and the first
// matching section and key win. A line ends at CR LF, LF or a lone CR.
//
// Encodings, told by the first bytes of the file:
// - FF FE or FE FF: UTF-16, little- or big-endian, after that mark. Names and
//   values come and go as UTF-8; a lone surrogate in the file reads as
//   U+FFFD, and a last byte that is half a unit is no part of the text.
// - EF BB BF: a UTF-8 mark, no part of the first line.
// - anything else: bytes, read and written as they are.
//
// Writing keeps the file's encoding and its mark, and every line it does
// not change byte for byte (in UTF-16, unit for unit, characters outside
// Latin-1 and lone surrogates alike). The lines it writes end with the file's
// first line break, CR LF in a file that has none yet (and where a lone CR
// would join the LF of an empty line after it into one break).

// The largest value read, in the file's units: bytes, or UTF-16 units (a
// surrogate pair is never cut in two). Longer values are cut.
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

// Sets key in section to value. A key that already reads as value would
// read once written (trimmed and unquoted, before any cut) is left as it is,
// and the file is not written at all, its time stamp included. An existing
// key keeps its line and spelling; a new key follows the last key of its
// section; a new section goes at the end. Every other line stays as it was.
// The file is replaced only once the new content is complete. Raises
// "Unable to write to %s" on any failure, for a section, key or value that
// holds a line break, for a file too large and for a name that is no regular
// file; for a UTF-16 file also for a section, key or value that is not
// UTF-8, and for a file of an odd number of bytes, which could not be written
// back whole. The file is then left untouched.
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
