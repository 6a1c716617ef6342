#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace orvinel {

// File names move between the tool's byte strings and Qt in the system's
// file name encoding, one way and the other.
QString ToQtFileName(const std::string& name);
std::string FromQtFileName(const QString& name);

bool FileExists(const std::string& fileName);  // a regular file
// Anything by that name: a regular file, a folder, a device, a pipe.
bool PathExists(const std::string& name);
bool DirectoryExists(const std::string& dirName);
// Creates the folder with all missing parents; false when that failed.
bool ForceDirectories(const std::string& dirName);
bool SetCurrentDir(const std::string& dirName);
bool IsRelativePath(const std::string& fileName);
// The name resolved against the current folder.
std::string AbsoluteFileName(const std::string& fileName);


// The file's bytes, the first maxBytes of them at most; nothing when it
// cannot be opened or read, and then, when reason is given, the system's
// reason in it ("No such file or directory").
std::optional<std::string> ReadFileBytes(const std::string& fileName,
                                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                         std::string* reason = nullptr);
// How WriteFileSafely may replace a file.
enum class WriteMode {
    AllowInPlace,  // through a temporary file, or in place where the folder allows none
    AllOrNothing,  // through a temporary file only; a folder that allows none fails the write
};

// Replaces the file's content by bytes through a temporary file that takes
// the file's place only once it is complete, so a failure keeps the old file
// whole (with AllowInPlace, unless the folder allows no temporary file; then
// the file is written in place). False when anything failed, with the
// system's reason in reason when given.
bool WriteFileSafely(const std::string& fileName, std::string_view bytes, std::string* reason = nullptr,
                     WriteMode mode = WriteMode::AllowInPlace);

}  // namespace orvinel
