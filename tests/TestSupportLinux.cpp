// The test helpers that need the system's own calls: the file size limit of
// the process and a folder that takes no new file, also from root.
#include "TestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace orvinel::test {

FileSizeLimit::FileSizeLimit(std::size_t bytes)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        throw std::runtime_error("test could not read the file size limit");
    savedSoft_ = saved.rlim_cur;
    savedHard_ = saved.rlim_max;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("test could not set the file size limit");
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit saved{savedSoft_, savedHard_};
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler_);
}

ReadOnlyFolder::ReadOnlyFolder(std::string folder) : folder_(std::move(folder))
{
    Set(true);
    const std::string probe = folder_ + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    works_ = fd < 0;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    Set(false);
}

// A user is kept out by the folder's permissions; root, whom permissions do
// not stop, by the file system's immutable flag.
void ReadOnlyFolder::Set(bool readOnly)
{
    if (::geteuid() != 0) {
        ::chmod(folder_.c_str(), readOnly ? 0555 : 0755);
        return;
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

}  // namespace orvinel::test
