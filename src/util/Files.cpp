#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinel {

QString ToQtFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FromQtFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

bool FileExists(const std::string& fileName)
{
    // Regular files only: a device or a pipe is no document or settings file,
    // and reading one could block or never end.
    return !fileName.empty() && QFileInfo(ToQtFileName(fileName)).isFile();
}

bool PathExists(const std::string& name)
{
    return !name.empty() && QFileInfo::exists(ToQtFileName(name));
}

bool DirectoryExists(const std::string& dirName)
{
    return !dirName.empty() && QFileInfo(ToQtFileName(dirName)).isDir();
}

bool ForceDirectories(const std::string& dirName)
{
    return QDir().mkpath(ToQtFileName(dirName));
}

bool SetCurrentDir(const std::string& dirName)
{
    return QDir::setCurrent(ToQtFileName(dirName));
}

bool IsRelativePath(const std::string& fileName)
{
    return QFileInfo(ToQtFileName(fileName)).isRelative();
}

std::string AbsoluteFileName(const std::string& fileName)
{
    return FromQtFileName(QFileInfo(ToQtFileName(fileName)).absoluteFilePath());
}

std::optional<std::string> ReadFileBytes(const std::string& fileName, std::size_t maxBytes, std::string* reason)
{
    const auto fail = [reason](int error) -> std::optional<std::string> {
        if (reason)
            *reason = std::strerror(error);
        return std::nullopt;
    };
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    std::string bytes;
    struct stat info {};
    int error = 0;
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (!ok)
        error = EISDIR;
    if (ok && S_ISREG(info.st_mode))
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes));
    char buffer[1 << 16];
    while (ok && bytes.size() < maxBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            error = errno;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok)
        return fail(error);
    return bytes;
}

bool WriteFileSafely(const std::string& fileName, std::string_view bytes, std::string* reason, WriteMode mode)
{
    QSaveFile file(ToQtFileName(fileName));
    // A file the user may write in a folder they may not (a settings file
    // beside an installed program) is written in place.
    file.setDirectWriteFallback(mode == WriteMode::AllowInPlace);
    // Unbuffered, so that a short write (a full disk, a size limit) shows in
    // write()'s count; a buffered write would lose it in the final flush.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
                    && file.commit();
    if (!ok && reason)
        *reason = file.errorString().toStdString();
    return ok;
}

}  // namespace orvinel
