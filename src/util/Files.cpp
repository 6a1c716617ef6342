#include "Files.h"

#include "Error.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <system_error>

namespace orvinel {

namespace {
// The standard streams' descriptors.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
}  // namespace

QString ToQtFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FromQtFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

bool IsRepresentableFileName(std::string_view fileName)
{
    const QByteArray bytes(fileName.data(), static_cast<qsizetype>(fileName.size()));
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

bool IsSystemFileName(const std::string& fileName)
{
    if (SystemFolders().empty())
        return false;
    // The name as it really is, through any symbolic link on the way.
    const QFileInfo info(ToQtFileName(fileName));
    const std::string path = FromQtFileName(info.exists() ? info.canonicalFilePath()
                                                          : QDir::cleanPath(info.absoluteFilePath()));
    for (const std::string_view folder : SystemFolders())
        if (path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/'))
            return true;
    return false;
}

namespace {
// The file's record, or nothing for a name that Qt cannot carry exactly:
// no routine looks up, opens or creates a file under another name.
std::optional<QFileInfo> InfoOf(const std::string& fileName)
{
    if (fileName.empty() || !IsRepresentableFileName(fileName))
        return std::nullopt;
    return QFileInfo(ToQtFileName(fileName));
}
}  // namespace

bool FileExists(const std::string& fileName)
{
    // Regular files only: a device or a pipe is no document or settings file,
    // and reading one could block or never end.
    const auto info = InfoOf(fileName);
    return info && info->isFile();
}

bool FileOfAnyKindExists(const std::string& fileName)
{
    const auto info = InfoOf(fileName);
    return info && info->exists() && !info->isDir();
}

bool PathExists(const std::string& name)
{
    const auto info = InfoOf(name);
    return info && info->exists();
}

bool IsSymbolicLink(const std::string& name)
{
    const auto info = InfoOf(name);
    return info && info->isSymLink();
}

bool DirectoryExists(const std::string& dirName)
{
    const auto info = InfoOf(dirName);
    return info && info->isDir();
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    // The file system's own identity of a file (device and inode on POSIX),
    // whatever the names; names Qt cannot carry are compared as they are.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error) && !error;
}

bool ForceDirectories(const std::string& dirName)
{
    return IsRepresentableFileName(dirName) && QDir().mkpath(ToQtFileName(dirName));
}

bool SetCurrentDir(const std::string& dirName)
{
    return IsRepresentableFileName(dirName) && QDir::setCurrent(ToQtFileName(dirName));
}

bool IsRelativePath(const std::string& fileName)
{
    return QFileInfo(ToQtFileName(fileName)).isRelative();
}

std::string AbsoluteFileName(const std::string& fileName)
{
    // A name Qt cannot carry stays as it is; using it fails with the reason.
    if (!IsRepresentableFileName(fileName))
        return fileName;
    return FromQtFileName(QFileInfo(ToQtFileName(fileName)).absoluteFilePath());
}

std::optional<std::uint64_t> RegularFileSize(const std::string& fileName)
{
    const auto info = InfoOf(fileName);
    if (!info || !info->isFile())
        return std::nullopt;
    return static_cast<std::uint64_t>(info->size());
}

namespace {

std::string ReasonText(std::errc error)
{
    return std::make_error_code(error).message();
}

bool Fail(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
    return false;
}

bool Fail(std::string* reason, const QFileDevice& file)
{
    return Fail(reason, file.errorString().toStdString());
}

}  // namespace

std::string WhyNotARegularFile(const std::string& fileName, bool mayBeMissing)
{
    if (fileName.empty())
        return ReasonText(std::errc::no_such_file_or_directory);
    if (!IsRepresentableFileName(fileName))
        return std::string(kNotUtf8FileName);
    if (IsSystemFileName(fileName))
        return std::string(SystemFileReason());
    const QFileInfo info(ToQtFileName(fileName));
    if (!info.exists()) {
        // A dangling symbolic link is created through, as an open would.
        return mayBeMissing ? std::string() : ReasonText(std::errc::no_such_file_or_directory);
    }
    if (info.isDir())
        return ReasonText(std::errc::is_a_directory);
    if (!info.isFile())
        return std::string(kNotARegularFile);
    return {};
}

namespace {

// A file without any write permission is read-only for every user; root,
// whom the system lets write it anyway, is refused here all the same.
bool IsReadOnly(const QFileInfo& info)
{
    constexpr auto kWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && !(info.permissions() & kWrite);
}

// Writes all of bytes; a write that stops short is tried once more for the
// rest, so that the device's error (a full disk, a size limit) is known.
bool WriteAll(QFileDevice& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The reason of a failed write; a device that reports none still failed.
std::string WriteFailure(const QFileDevice& file)
{
    return file.error() == QFileDevice::NoError ? ReasonText(std::errc::io_error) : file.errorString().toStdString();
}

// Reads up to maxBytes straight into the result, growing it as it fills;
// expected is what the file is thought to hold (nothing for a stream). A
// stream is read up to its first NUL byte, which ends any text, and that
// byte is kept to say so: an endless source of NULs (/dev/zero) ends at once.
std::optional<std::string> ReadAll(QFile& file, std::size_t maxBytes, std::optional<std::size_t> expected,
                                   std::string* reason)
{
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::string bytes;
    // A stream of unknown length gets its room at once: the system backs
    // only the pages read into, and a buffer grown by doubling would hold
    // the old copy and twice its size while it moves.
    if (!expected)
        bytes.reserve(maxBytes);
    std::size_t filled = 0;
    while (filled < maxBytes) {
        // The buffer grows only when full. It starts at one byte more than
        // expected, so that the end shows as a read of nothing into the byte
        // left over, and no larger: a settings file of a few bytes is read
        // many times. A stream, or a file that grew, goes on a chunk at a time.
        if (filled == bytes.size())
            bytes.resize(std::min(maxBytes, filled == 0 && expected ? *expected + 1 : filled + kChunk));
        const std::size_t room = bytes.size();
        const qint64 n = file.read(bytes.data() + filled, static_cast<qint64>(room - filled));
        if (n < 0) {
            Fail(reason, file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        const std::string_view read(bytes.data() + filled, static_cast<std::size_t>(n));
        const std::size_t nul = expected ? std::string_view::npos : read.find('\0');
        if (nul != std::string_view::npos) {
            filled += nul + 1;
            break;
        }
        filled += read.size();
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& fileName, std::size_t maxBytes, std::string* reason)
{
    return ReadFileBytesAt(fileName, 0, maxBytes, reason);
}

std::optional<std::string> ReadFileBytesAt(const std::string& fileName, std::uint64_t offset, std::size_t maxBytes,
                                           std::string* reason)
{
    const auto fail = [reason](std::string why) -> std::optional<std::string> {
        Fail(reason, std::move(why));
        return std::nullopt;
    };
    if (std::string why = WhyNotARegularFile(fileName, false); !why.empty())
        return fail(std::move(why));
    const QFileInfo info(ToQtFileName(fileName));
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(file.errorString().toStdString());
    // A file that tells no size (one of /proc) is read from its start all
    // the same.
    const auto size = static_cast<std::uint64_t>(info.size());
    if (offset > 0 && offset >= size)
        return std::string();
    if (!file.seek(static_cast<qint64>(offset)))
        return fail(file.errorString().toStdString());
    return ReadAll(file, maxBytes, static_cast<std::size_t>(size - offset), reason);
}

bool ReadFilePieces(const std::string& fileName, std::size_t maxBytes,
                    const std::function<void(std::string_view)>& take, std::string* reason)
{
    if (std::string why = WhyNotARegularFile(fileName, false); !why.empty())
        return Fail(reason, std::move(why));
    QFile file(ToQtFileName(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Fail(reason, file);
    // One buffer, small enough to stay in the caches, used again for each piece.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (std::size_t filled = 0; filled < maxBytes;) {
        const qint64 n = file.read(buffer.get(), static_cast<qint64>(std::min(kPiece, maxBytes - filled)));
        if (n < 0)
            return Fail(reason, file);
        if (n == 0)
            break;
        take(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadStandardInput(std::size_t maxBytes, std::string* reason)
{
    QFile in;
    if (!in.open(kStandardInput, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        Fail(reason, in);
        return std::nullopt;
    }
    return ReadAll(in, maxBytes, std::nullopt, reason);
}

bool WriteStandardOutput(std::string_view bytes, std::string* reason)
{
    QFile out;
    if (!out.open(kStandardOutput, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return Fail(reason, out);
    return WriteAll(out, bytes) || Fail(reason, WriteFailure(out));
}

bool WriteFileSafely(const std::string& fileName, std::string_view bytes, std::string* reason, WriteMode mode)
{
    return WriteFileSafely(fileName, std::vector<std::string_view>{bytes}, reason, mode);
}

namespace {
// Writes parts to a new file beside info's, named after it with ".new", and
// renames it over info's; the new file is removed when anything fails. For a
// file one writer owns: a second would share the new file's name.
bool WriteByRename(const QFileInfo& info, const std::vector<std::string_view>& parts, std::string* reason)
{
    const QString temporaryName = info.filePath() + QStringLiteral(".new");
    QFile file(temporaryName);
    // One left by a crash goes; a link of that name is not followed.
    QFile::remove(temporaryName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return Fail(reason, file);
    for (const std::string_view part : parts) {
        if (!WriteAll(file, part)) {
            const std::string why = WriteFailure(file);
            file.remove();
            return Fail(reason, why);
        }
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporaryName.toStdU16String()),
                            std::filesystem::path(info.filePath().toStdU16String()), error);
    if (error) {
        file.remove();
        return Fail(reason, error.message());
    }
    return true;
}
}  // namespace

bool WriteFileSafely(const std::string& fileName, const std::vector<std::string_view>& parts, std::string* reason,
                     WriteMode mode)
{
    const QFileInfo info(ToQtFileName(fileName));
    if (const std::string why = WhyNotARegularFile(fileName, true); !why.empty())
        return Fail(reason, why);
    if (IsReadOnly(info))
        return Fail(reason, ReasonText(std::errc::permission_denied));
    if (mode == WriteMode::AllOrNothingUnsynced)
        return WriteByRename(info, parts, reason);
    // The fallback is the in-place write below, which can undo a failure;
    // QSaveFile's own would leave a half-written file behind.
    QSaveFile file(info.filePath());
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a short write shows in write()'s count; a buffered
    // write would lose it in the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (mode == WriteMode::AllowInPlace && info.exists()) {
            std::string bytes;
            for (const std::string_view part : parts)
                bytes.append(part);
            return WriteFileInPlace(fileName, bytes, reason);
        }
        return Fail(reason, file);
    }
    for (const std::string_view part : parts)
        if (!WriteAll(file, part))
            return Fail(reason, WriteFailure(file));
    if (!file.commit())
        return Fail(reason, file);
    return true;
}

bool WriteFileInPlace(const std::string& fileName, std::string_view bytes, std::string* reason)
{
    const QFileInfo info(ToQtFileName(fileName));
    if (const std::string why = WhyNotARegularFile(fileName, false); !why.empty())
        return Fail(reason, why);
    if (IsReadOnly(info))
        return Fail(reason, ReasonText(std::errc::permission_denied));
    QFile file(info.filePath());
    // Read and write without truncating: the old bytes stay until the new
    // ones are all there.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Fail(reason, file);
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(reason, file);

    const auto growth = static_cast<qint64>(bytes.size()) - old.size();
    if (growth > 0) {
        // The rest of the file's last block is its own already.
        const QStorageInfo storage(info.absolutePath());
        const qint64 block = std::max(storage.blockSize(), 1);
        const qint64 room = storage.bytesAvailable() + (block - old.size() % block) % block;
        if (storage.isValid() && storage.bytesAvailable() >= 0 && growth > room)
            return Fail(reason, ReasonText(std::errc::no_space_on_device));
    }
    if (file.seek(0) && WriteAll(file, bytes) && file.resize(static_cast<qint64>(bytes.size())))
        return true;

    std::string why = WriteFailure(file);
    // The space the old bytes took is still the file's, so they fit again.
    if (!(file.seek(0) && WriteAll(file, std::string_view(old.constData(), static_cast<std::size_t>(old.size())))
          && file.resize(old.size())))
        why += "; the old content could not be restored: " + WriteFailure(file);
    return Fail(reason, why);
}

bool AppendFileBytes(const std::string& fileName, std::string_view bytes, std::string* reason)
{
    const QFileInfo info(ToQtFileName(fileName));
    if (const std::string why = WhyNotARegularFile(fileName, true); !why.empty())
        return Fail(reason, why);
    QFile file(info.filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Fail(reason, file);
    const qint64 oldSize = file.size();
    if (WriteAll(file, bytes))
        return true;
    std::string why = WriteFailure(file);
    if (!file.resize(oldSize))
        why += "; the file could not be cut back: " + WriteFailure(file);
    return Fail(reason, why);
}

void AppendStringToFile(const std::string& fileName, std::string_view text)
{
    std::string reason;
    if (!AppendFileBytes(fileName, text, &reason))
        throw Error("Unable to append to file " + fileName, reason);
}

bool RemoveFile(const std::string& fileName, std::string* reason)
{
    if (!IsRepresentableFileName(fileName))
        return Fail(reason, std::string(kNotUtf8FileName));
    const QFileInfo info(ToQtFileName(fileName));
    if (!info.exists() && !info.isSymLink())
        return true;
    if (const std::string why = WhyNotARegularFile(fileName, false); !why.empty())
        return Fail(reason, why);
    QFile file(info.filePath());
    return file.remove() || Fail(reason, file);
}

bool RenameFile(const std::string& from, const std::string& to, std::string* reason)
{
    if (std::string why = WhyNotARegularFile(from, false); !why.empty())
        return Fail(reason, std::move(why));
    if (!IsRepresentableFileName(to))
        return Fail(reason, std::string(kNotUtf8FileName));
    const QFileInfo target(ToQtFileName(to));
    if (target.exists() || target.isSymLink())
        return Fail(reason, ReasonText(std::errc::file_exists));
    QFile file(ToQtFileName(from));
    return file.rename(target.filePath()) || Fail(reason, file);
}

std::vector<std::string> FolderEntriesStartingWith(const std::string& folder, std::string_view prefix)
{
    // Compared as bytes: a name filter would read wildcard characters in it.
    const QStringList names =
        QDir(ToQtFileName(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::vector<std::string> result;
    for (const QString& name : names)
        if (std::string entry = FromQtFileName(name); entry.starts_with(prefix))
            result.push_back(std::move(entry));
    return result;
}

void IgnoreFileSizeLimitSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

namespace {
// The program's file name as the system spells it, for saying which name Qt
// could not carry; Qt's own name where the system does not tell.
std::string SystemProgramFileNameOr(const QString& qtName)
{
    std::string name = SystemProgramFileName();
    return name.empty() ? FromQtFileName(qtName) : name;
}
}  // namespace

std::string RunningProgramFileName()
{
    const QString name = QCoreApplication::applicationFilePath();
    // Undecodable bytes come back as U+FFFD, and the name then leads to no
    // file; a name that decoded cleanly leads to the program itself.
    if (name.isEmpty() || name.contains(QChar::ReplacementCharacter) || !QFileInfo(name).isFile())
        throw Error("Cannot work out the program's own file name: Qt's file names carry only names that are "
                    "valid in the system's file name encoding (UTF-8), and this one is not: "
                    + SystemProgramFileNameOr(name));
    return FromQtFileName(name);
}

}  // namespace orvinel
