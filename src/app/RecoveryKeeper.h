#pragma once

#include "RecoveryCopy.h"
#include "Workspace.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;

namespace orvinel {

// Where a program keeps its copies of unsaved code: beside it, named after
// it as its other files are, "orvinel" keeping "orvinel.recovery-1",
// "orvinel.recovery-2" and so on. Each window writes a number of its own,
// the first whose copy does not exist and that no live window holds, and
// holds it through a lock file (the copy's name with ".lock") for as long
// as it runs. A copy whose lock is free was left by a window that has ended.
std::string RecoveryStem(const std::string& programFileName);

// When a change is written: a quiet second after the last one, and while
// the user types on without a pause, once the first waiting change is this
// old.
struct RecoveryTiming {
    std::chrono::milliseconds quiet{1000};
    std::chrono::milliseconds longest{10000};
};

// Keeps a copy of the code view whenever it holds changes that were not
// saved, and offers back the copies that windows which have ended left
// behind.
//
// A change costs the typing path only the restart of a timer. When the
// timer runs out, the code's bytes are copied (the one extra copy of the
// code held while a write runs) and written off the window's thread (a
// BackgroundTask), all or nothing; the window goes on meanwhile. Save code file removes the copy,
// after the save succeeded; at exit a change still waiting is written
// before the program ends.
//
// A folder that takes no file is told once per run, as a warning in the
// activity log, and the program works on; the copy is tried again at later
// changes. Everything runs inside the workspace's error report: no error
// reaches the event loop.
class RecoveryKeeper {
public:
    using Clock = std::function<QDateTime()>;

    RecoveryKeeper(Workspace& ws, std::string stem, Clock clock = &QDateTime::currentDateTime,
                   RecoveryTiming timing = {});
    // Waits for a write that runs. The own copy stays, for the next start.
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // Claims the copies of windows that have ended, so that no other
    // window offers them as well, and offers the newest. A file of a copy's
    // name that holds no readable copy is left as it is, with a warning.
    void OfferLeftCopies();
    // The copy offered now, until it is restored or discarded; then the
    // next older one. Null when none is left.
    const RecoveryCopy* Offer() const { return offered_ ? &*offered_ : nullptr; }
    // The offered copy's code is now in the code view: it is kept until
    // the own copy holds that code, then removed. The next copy is offered.
    void OfferRestored();
    // Removes the offered copy and offers the next; raises Error, and
    // keeps offering it, when it cannot be removed.
    void DiscardOffer();

    // The code view changed.
    void CodeChanged();
    // Starts writing a waiting change now rather than after the pause.
    void WriteNow() { StartWrite(); }
    // The code view was saved as it stands (the code document says so): the
    // own copy is removed.
    void CodeSaved();
    // At exit: waits for a write that runs, and writes a change still
    // waiting, on this thread.
    void Flush();

private:
    struct Claimed;
    struct Write;
    using Claims = std::vector<std::unique_ptr<Claimed>>;

    void StartWrite();
    void FinishWrite();
    bool ClaimOwnCopy();
    void WriteDone(bool written, const std::string& failure, Claims covered);
    void Warn(const std::string& reason);
    void OfferNext();
    RecoveryRecord CurrentRecord() const;

    Workspace& ws_;
    const std::string stem_;
    const Clock clock_;
    const RecoveryTiming timing_;
    // Queued calls from the writing thread and the timer go to this object;
    // they are dropped once it is gone.
    QObject context_;
    QTimer quiet_;
    QElapsedTimer waiting_;  // since the first change waiting for its copy
    bool changeWaiting_ = false;
    bool warned_ = false;
    std::string own_;
    std::unique_ptr<QLockFile> ownLock_;
    std::deque<std::unique_ptr<Claimed>> queued_;  // newest first
    std::unique_ptr<Claimed> offeredClaim_;
    std::optional<RecoveryCopy> offered_;
    // Restored copies, kept until a copy of the code view holds them.
    Claims restored_;
    std::unique_ptr<Write> write_;
};

// Restore: the offered copy's code into the code view as one step the user
// can undo, its proposed name to the save dialog, and a line in the log; a
// copy that is not whole is restored with a warning saying so.
void RestoreUnsavedCode(Workspace& ws, RecoveryKeeper& keeper);
// Discard: the offered copy removed, and a line in the log.
void DiscardUnsavedCode(Workspace& ws, RecoveryKeeper& keeper);

}  // namespace orvinel
