#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>

namespace orvinel {

// Tells when the one file it watches, the dump loaded into the vertex view,
// changes on disk, as a re-export changes it. An export may write the file
// in several steps, or replace it by a new one: the change is told once the
// writing has paused, and a replaced file is watched on. Nothing is read or
// reloaded here.
class DumpWatch {
public:
    explicit DumpWatch(std::function<void()> changed);
    DumpWatch(const DumpWatch&) = delete;
    DumpWatch& operator=(const DumpWatch&) = delete;

    // Watches fileName from now on, in place of the file before; an empty
    // name watches nothing.
    void Watch(const std::string& fileName);
    const std::string& Watched() const { return watched_; }

private:
    void Settled();

    std::function<void()> changed_;
    std::string watched_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    int waitsForFile_ = 0;  // settles waited for a replaced file to appear
};

}  // namespace orvinel
