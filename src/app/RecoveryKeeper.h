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
#include <string_view>
#include <vector>

class QLockFile;

namespace orvinel {

// Where a program keeps its copies of unsaved code: beside it, named after
// it as its other files are, "orvinel" keeping "orvinel.recovery-1",
// "orvinel.recovery-2" and so on. Each window writes a number of its own,
// the first whose copy does not exist and that no live window holds, and
// holds it through a lock file (the copy's name with ".lock") for as long
// as it runs. A copy whose lock is free was left by a window that has ended.
// A lock file is looked at before it is opened: one that is no regular file,
// is a symbolic link or is larger than a lock ever is, is never opened, and
// like one that names no process (empty, garbage) holds nothing. A copy
// discarded is moved aside, to its name with ".discarded", until the next
// Discard or the next start.
std::string RecoveryStem(const std::string& programFileName);
inline constexpr std::string_view kDiscardedSuffix = ".discarded";

// When a change is written: a quiet second after the last one, and while
// the user types on without a pause, no later than when the first waiting
// change is this old.
struct RecoveryTiming {
    std::chrono::milliseconds quiet{1000};
    std::chrono::milliseconds longest{10000};
    // A copy of code at least this long is followed by edits, each written
    // in place of a whole new copy while they stay small.
    std::size_t editedFrom = std::size_t{1} << 20;
};

// Keeps a copy of the code view whenever it holds changes that were not
// saved, and offers back the copies that windows which have ended left
// behind.
//
// A change costs the typing path only the restart of a timer (and, while a
// Restore can be undone, a look-up of its place in the code's history). When the timer runs out,
// the code's bytes are copied (the one extra copy of the code held while a
// write runs) and written off the window's thread (a BackgroundTask), all or
// nothing; the window goes on meanwhile. Save code file removes the copy,
// after the save succeeded; at exit a change still waiting is written before
// the program ends.
//
// Restore and Undo drop no work. Unsaved code that a Restore replaces is
// first written to a copy of its own, kept for the next start. The restored
// copy's file stays until the window's copy holds the restored code (or the
// code is saved). Undo past the Restore, told by the code view's history
// (whatever code other commands bring back), brings back the replaced code:
// the restored code is then kept for the next start as well, in its own file
// or in the window's copy, which is left as it is and replaced by a new one.
// Redo of the Restore gives those copies back to the restored code.
//
// A large code's copy is written whole once; after a later pause, the edit
// that makes the view's code of that copy's code is appended to it (the part
// the changes touched since), until the edits pass an eighth of the code (or
// a few lines) or kRecoveryEditsLimit, or the dump or proposed name changes:
// then a whole copy again. A pause in typing so costs what was typed since
// the whole copy, not a copy of the code.
//
// A copy is read no further than the code view's capacity, a header and its
// edits: a larger one is offered as too large, and is neither shown nor
// restored.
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
    // Waits for a write that runs. The own copy stays, for the next start,
    // and so do the copies kept for it.
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // Claims the copies of windows that have ended, so that no other
    // window offers them as well, and offers the newest; removes the
    // copies they discarded. A file of a copy's name that holds no readable
    // copy is left as it is, with a warning.
    void OfferLeftCopies();
    // The copy offered now, until it is restored or discarded; then the
    // next older one. Null when none is left.
    const RecoveryCopy* Offer() const { return offered_ ? &*offered_ : nullptr; }
    // How many copies wait to be restored or discarded, the offered one
    // included.
    int OfferCount() const { return (offered_ ? 1 : 0) + static_cast<int>(queued_.size()); }
    // Before a Restore: code in the view that is not saved is written to a
    // copy of its own, kept for the next start. Raises Error, with nothing
    // changed, when it cannot be.
    void KeepReplacedCode();
    // The offered copy's code is now in the code view: it is kept until
    // the own copy holds that code, then removed. The next copy is offered.
    void OfferRestored();
    // Moves the offered copy aside and offers the next; the copy discarded
    // before goes for good. Raises Error, and keeps offering it, when the
    // copy cannot be moved.
    void DiscardOffer();
    // Whether the copy last discarded in this run can be brought back, and
    // brings it back, offered first. Raises Error when it cannot be.
    bool CanUndoDiscard() const { return discarded_ != nullptr; }
    void UndoDiscard();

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
    struct Restore;
    using Claims = std::vector<std::unique_ptr<Claimed>>;

    void ChangeWaits();
    void StartWrite();
    void FinishWrite();
    bool ClaimOwnCopy();
    std::unique_ptr<Claimed> ClaimFreeCopy(std::string* reason);
    std::unique_ptr<Write> NextWrite();
    static void RunWrite(Write& write, const std::string& fileName);
    void WriteDone(Write& write);
    void Warn(const std::string& reason);
    void OfferNext();
    bool RestoreUndone();
    void RestoreRedone();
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
    bool writeAgain_ = false;  // a change came due while a write ran
    bool warned_ = false;
    std::string own_;
    std::unique_ptr<QLockFile> ownLock_;
    // The window's copy as last written whole, while edits may follow it.
    struct OwnBase {
        std::uint64_t fileBytes = 0;
        std::size_t editBytes = 0;
        std::size_t codeBytes = 0;
        std::string dumpName, proposedName;
    };
    std::optional<OwnBase> ownBase_;
    std::deque<std::unique_ptr<Claimed>> queued_;  // newest first
    std::unique_ptr<Claimed> offeredClaim_;
    std::optional<RecoveryCopy> offered_;
    std::unique_ptr<Claimed> discarded_;
    // Restored copies, kept until a copy of the code view holds them.
    Claims restored_;
    // The last Restore, while Undo may take it back; and the one under way.
    std::unique_ptr<Restore> restore_;
    std::unique_ptr<Restore> replacing_;
    // The last Restore after Undo took it back, while Redo may bring it back.
    std::unique_ptr<Restore> undone_;
    // Copies this window holds for the next start: code a Restore replaced,
    // and restored code that Undo took back.
    Claims kept_;
    std::unique_ptr<Write> write_;
};

// Restore: the offered copy's code into the code view as one step the user
// can undo, its proposed name to the save dialog, and a line in the log; a
// copy that is not whole is restored with a warning saying so. Unsaved code
// it replaces is kept first; a copy too large for the code view, or whose
// replaced code cannot be kept, raises Error and is kept as it is. A proposed
// name that the file routines would refuse is not proposed, with a warning.
void RestoreUnsavedCode(Workspace& ws, RecoveryKeeper& keeper);
// Raises Error when the copy's code is too large for a view to show.
void CheckRestorable(const RecoveryCopy& copy);
// Discard: the offered copy moved aside, and a line in the log.
void DiscardUnsavedCode(Workspace& ws, RecoveryKeeper& keeper);
// Undo discard: the copy last discarded offered again, and a line in the log.
void UndoDiscardUnsavedCode(Workspace& ws, RecoveryKeeper& keeper);

}  // namespace orvinel
