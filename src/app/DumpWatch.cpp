#include "DumpWatch.h"

#include "util/Files.h"

namespace orvinel {

namespace {
// A change is told once the file has been left alone this long.
constexpr int kSettleMilliseconds = 300;
// How many such pauses a file removed to be replaced may take to come back.
constexpr int kMostWaitsForFile = 10;
}  // namespace

DumpWatch::DumpWatch(std::function<void()> changed) : changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, [this] {
        waitsForFile_ = 0;
        settle_.start();
    });
    QObject::connect(&settle_, &QTimer::timeout, &watcher_, [this] { Settled(); });
}

void DumpWatch::Watch(const std::string& fileName)
{
    if (const QStringList files = watcher_.files(); !files.isEmpty())
        watcher_.removePaths(files);
    settle_.stop();
    watched_ = fileName;
    if (!fileName.empty() && FileExists(fileName))
        watcher_.addPath(ToQtFileName(fileName));
}

void DumpWatch::Settled()
{
    if (watched_.empty())
        return;
    // A file replaced by a new one is no longer watched: the new one is.
    if (!FileExists(watched_)) {
        if (++waitsForFile_ < kMostWaitsForFile)
            settle_.start();
        else
            changed_();
        return;
    }
    if (watcher_.files().isEmpty())
        watcher_.addPath(ToQtFileName(watched_));
    changed_();
}

}  // namespace orvinel
