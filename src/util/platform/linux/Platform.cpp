#include "util/Platform.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace orvinel {

std::string SystemProgramFileName()
{
    char bytes[4096];
    const ssize_t length = ::readlink("/proc/self/exe", bytes, sizeof bytes);
    return length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

const std::vector<std::string_view>& SystemFolders()
{
    static const std::vector<std::string_view> folders = {"/proc", "/sys", "/dev"};
    return folders;
}

std::string_view SystemFileReason()
{
    return "a system file under /proc, /sys or /dev";
}

namespace {

// The pipe the signal handler writes a byte into, and the event loop reads.
int terminationPipe[2] = {-1, -1};

extern "C" void SignalTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

struct TerminationWatch {
    QPointer<QObject> context;
    std::function<void()> requested;
};

std::vector<TerminationWatch>& Watches()
{
    static std::vector<TerminationWatch> watches;
    return watches;
}

// Made once, on first use: the pipe, the notifier that reads it on the event
// loop's thread, and the handlers of the signals.
bool StartWatching()
{
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {}
        // A copy: a call may end its context, and so its watch.
        const std::vector<TerminationWatch> watches = Watches();
        for (const TerminationWatch& watch : watches)
            if (watch.context)
                watch.requested();
    });
    struct sigaction action {};
    action.sa_handler = SignalTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

}  // namespace

void OnTerminationRequest(QObject* context, std::function<void()> requested)
{
    static const bool watching = StartWatching();
    if (!watching)
        return;
    auto& watches = Watches();
    std::erase_if(watches, [](const TerminationWatch& watch) { return !watch.context; });
    watches.push_back({context, std::move(requested)});
}

}  // namespace orvinel
