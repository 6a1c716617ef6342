#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvinel {

namespace {
QString ToQt(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}
}  // namespace

bool FileExists(const std::string& fileName)
{
    const QFileInfo info(ToQt(fileName));
    return !fileName.empty() && info.exists() && !info.isDir();
}

bool DirectoryExists(const std::string& dirName)
{
    return !dirName.empty() && QFileInfo(ToQt(dirName)).isDir();
}

bool ForceDirectories(const std::string& dirName)
{
    return QDir().mkpath(ToQt(dirName));
}

bool SetCurrentDir(const std::string& dirName)
{
    return QDir::setCurrent(ToQt(dirName));
}

bool IsRelativePath(const std::string& fileName)
{
    return QFileInfo(ToQt(fileName)).isRelative();
}

std::string AbsoluteFileName(const std::string& fileName)
{
    return QFile::encodeName(QFileInfo(ToQt(fileName)).absoluteFilePath()).toStdString();
}

std::optional<std::string> ReadFileBytes(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (ok && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool WriteFileSafely(const std::string& fileName, std::string_view bytes)
{
    QSaveFile file(ToQt(fileName));
    // Unbuffered, so that a short write (a full disk, a size limit) shows in
    // write()'s count; a buffered write would lose it in the final flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
           && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
           && file.commit();
}

}  // namespace orvinel
