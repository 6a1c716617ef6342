#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace orvinel {

// File names move between the tool's byte strings and Qt in the system's
// file name encoding, one way and the other.
QString ToQtFileName(const std::string& name);
std::string FromQtFileName(const QString& name);

// Whether Qt carries the name exactly, byte for byte (names are decoded
// from the system's encoding, UTF-8). No routine here looks up, opens or
// creates a file under a name it cannot carry: it is refused instead.
bool IsRepresentableFileName(std::string_view fileName);
// Whether the name, resolved through symbolic links, lies in one of the
// system's pseudo file systems (SystemFolders): files there may block when
// read or never end, and are no documents.
bool IsSystemFileName(const std::string& fileName);

bool FileExists(const std::string& fileName);  // a regular file
// Something other than a folder: a regular file, a device, a pipe or a
// socket. Looked up by name; nothing is opened.
bool FileOfAnyKindExists(const std::string& fileName);
// Anything by that name: a regular file, a folder, a device, a pipe.
bool PathExists(const std::string& name);
// Whether the name itself is a symbolic link, dangling or not; the link is
// looked at, never followed.
bool IsSymbolicLink(const std::string& name);
bool DirectoryExists(const std::string& dirName);
// Whether the two names lead to one and the same existing file, through
// symbolic links, ".." or hard links alike.
bool IsSameFile(const std::string& a, const std::string& b);
// Creates the folder with all missing parents; false when that failed.
bool ForceDirectories(const std::string& dirName);
bool SetCurrentDir(const std::string& dirName);
bool IsRelativePath(const std::string& fileName);
// The name resolved against the current folder.
std::string AbsoluteFileName(const std::string& fileName);
// The file's size in bytes as the file system records it (nothing is read);
// nothing when there is no regular file of that name.
std::optional<std::uint64_t> RegularFileSize(const std::string& fileName);

// The reason given for a name that is neither a regular file nor a folder.
inline constexpr std::string_view kNotARegularFile = "Not a regular file";
// The reason given for a name that cannot be carried exactly.
inline constexpr std::string_view kNotUtf8FileName = "file name is not valid UTF-8";

// Why the name cannot be used as a regular file, looked up without opening
// it: empty when it can. A name that does not exist is fine where the file
// may be created (mayBeMissing).
std::string WhyNotARegularFile(const std::string& fileName, bool mayBeMissing);

// Every routine below takes regular files only: anything else of the name (a
// device, a pipe) is refused before it is opened, so that no call blocks on
// a pipe nobody writes or reads without end from a device. When reason is
// given, a failure leaves the system's reason in it ("No such file or
// directory").

// The file's bytes, the first maxBytes of them at most; nothing when it
// cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& fileName,
                                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                         std::string* reason = nullptr);

// The same from offset on: the bytes of the file from there, maxBytes of
// them at most (none past its end).
std::optional<std::string> ReadFileBytesAt(const std::string& fileName, std::uint64_t offset, std::size_t maxBytes,
                                           std::string* reason = nullptr);

// The same, handed to take a piece at a time, in order, with no copy of the
// whole: what a large file costs is then the one place its bytes go to.
// take's view is valid only during the call. False when the file cannot be
// opened or read.
bool ReadFilePieces(const std::string& fileName, std::size_t maxBytes,
                    const std::function<void(std::string_view)>& take, std::string* reason = nullptr);

// Standard input read to its end or to its first NUL byte (which ends any
// text, and ends the bytes read), the first maxBytes of it at most; and bytes written whole to
// standard output. On failure, the system's reason.
std::optional<std::string> ReadStandardInput(std::size_t maxBytes, std::string* reason = nullptr);
bool WriteStandardOutput(std::string_view bytes, std::string* reason = nullptr);

enum class WriteMode {
    // When the folder takes no new file (a settings file beside an installed
    // program), the file is written in place, and its old bytes are written
    // back should the new ones not fit.
    AllowInPlace,
    // The file is replaced whole or not at all.
    AllOrNothing,
    // The same against a failed write, but the new bytes are not forced to
    // the disk before they take the old file's place: a crash of the program
    // keeps them, a power cut may leave the file short. For copies whose
    // reader checks them, written often, where waiting for the disk would
    // cost more than the copy.
    AllOrNothingUnsynced,
};

// Replaces the file's content by bytes through a temporary file that takes
// the file's place only once it is complete, so a failure keeps the old file
// whole; the replaced file keeps its permissions. An existing name that is
// not a regular file, or a file nobody may write (read-only, also for
// root), is refused untouched. False when anything failed.
bool WriteFileSafely(const std::string& fileName, std::string_view bytes, std::string* reason = nullptr,
                     WriteMode mode = WriteMode::AllowInPlace);
// The same for bytes given as parts, written one after another: a large text
// put together from pieces needs no copy of its own.
bool WriteFileSafely(const std::string& fileName, const std::vector<std::string_view>& parts,
                     std::string* reason = nullptr, WriteMode mode = WriteMode::AllowInPlace);

// Overwrites an existing regular file in place. A failure never leaves less
// than the old content: a growth the file system has no room for is refused
// before the file is touched, and a write that fails part way is undone by
// writing the old bytes back.
bool WriteFileInPlace(const std::string& fileName, std::string_view bytes, std::string* reason = nullptr);

// Removes the regular file; a name that leads nowhere counts as removed.
// Anything else of the name (a folder, a device) is refused untouched.
bool RemoveFile(const std::string& fileName, std::string* reason = nullptr);

// Gives the regular file the name to, in the same folder, which must be free:
// an existing file of that name, or a link, is never replaced.
bool RenameFile(const std::string& from, const std::string& to, std::string* reason = nullptr);

// The names, without their folder, of the entries of the folder whose names
// begin with prefix, in no particular order; none when the folder cannot be
// read.
std::vector<std::string> FolderEntriesStartingWith(const std::string& folder, std::string_view prefix);

// Appends bytes to the file, creating it when missing; the file is opened
// and closed within the call. A write that fails part way is cut back to the
// file's old length, so no partial line stays behind.
bool AppendFileBytes(const std::string& fileName, std::string_view bytes, std::string* reason = nullptr);

// Appends text unchanged to the file, creating it when missing. The file is
// opened and closed within the call; a failed write is cut back to the old
// length. Raises Error naming the file on any failure, with the system's
// reason kept apart in the Error.
void AppendStringToFile(const std::string& fileName, std::string_view text);

// A write past the process's file size limit then fails like any other
// failed write (the system would otherwise end the process with SIGXFSZ).
// The program calls this once at start.
void IgnoreFileSizeLimitSignal();

// The running program's full file name, as the file system spells it.
// Needs the application object. Qt carries file names as Unicode, decoded
// from the system's encoding (UTF-8); a folder name with bytes that are no
// valid UTF-8 cannot be carried, and rather than hand back a different name
// this raises Error saying so.
std::string RunningProgramFileName();

}  // namespace orvinel
