#include "RecoveryKeeper.h"

#include "ActivityLog.h"
#include "Commands.h"
#include "util/BackgroundTask.h"
#include "util/Error.h"
#include "util/Files.h"
#include "util/Paths.h"

#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace orvinel {

namespace {

// More windows than anyone runs from one folder, and a bound on the search.
constexpr int kMostCopies = 999;

std::unique_ptr<QLockFile> LockOf(const std::string& copyName)
{
    auto lock = std::make_unique<QLockFile>(ToQtFileName(copyName + ".lock"));
    // A lock is stale when its process has ended, however old it is: a
    // window may run for days.
    lock->setStaleLockTime(0);
    return lock;
}

// Takes the lock when no live process holds it; a lock left by a process
// that has ended is taken over. The reason when the folder refuses it.
bool TryLock(QLockFile& lock, std::string* reason)
{
    errno = 0;
    if (lock.tryLock(0))
        return true;
    const int systemError = errno;
    if (lock.error() == QLockFile::LockFailedError)
        reason->clear();
    else if (lock.error() == QLockFile::PermissionError)
        *reason = std::make_error_code(std::errc::permission_denied).message();
    else
        *reason = systemError != 0 ? std::system_category().message(systemError)
                                   : "the lock file " + FromQtFileName(lock.fileName()) + " cannot be made";
    return false;
}

bool IsCopyNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

}  // namespace

std::string RecoveryStem(const std::string& programFileName)
{
    return ExtractFilePath(programFileName) + ChangeFileExt(ExtractFileName(programFileName), ".recovery");
}

// A copy this window holds the lock of.
struct RecoveryKeeper::Claimed {
    std::string fileName;
    std::unique_ptr<QLockFile> lock;
    QDateTime written;
};

// One write off the window's thread. The work fills in the result and frees
// the code; the keeper reads them once the work has ended.
struct RecoveryKeeper::Write {
    std::string code;
    RecoveryRecord record;
    bool written = false;
    std::string failure;
    Claims covered;  // restored copies that this write makes redundant
    BackgroundTask<void> task;
};

RecoveryKeeper::RecoveryKeeper(Workspace& ws, std::string stem, Clock clock, RecoveryTiming timing)
    : ws_(ws), stem_(std::move(stem)), clock_(std::move(clock)), timing_(timing)
{
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, &context_,
                     [this] { RunReported(ws_.report, [this] { StartWrite(); }); });
    ws_.codeDocument.SetOnSaved([this] { CodeSaved(); });
}

RecoveryKeeper::~RecoveryKeeper()
{
    ws_.codeDocument.SetOnSaved({});
    // Waits for a write that runs: its work refers to this keeper.
    write_.reset();
}

RecoveryRecord RecoveryKeeper::CurrentRecord() const
{
    return {clock_(), DumpOfCode(ws_), ws_.codeDocument.ProposedName()};
}

void RecoveryKeeper::Warn(const std::string& reason)
{
    if (warned_)
        return;
    warned_ = true;
    ws_.logView.Add(WarningLine("Warning: unsaved code cannot be kept beside the program: " + reason));
}

void RecoveryKeeper::CodeChanged()
{
    if (!changeWaiting_) {
        changeWaiting_ = true;
        waiting_.start();
    }
    // Each change puts the write off, until the first waiting change is old.
    if (!quiet_.isActive() || waiting_.elapsed() < timing_.longest.count())
        quiet_.start(timing_.quiet);
}

bool RecoveryKeeper::ClaimOwnCopy()
{
    if (ownLock_)
        return true;
    std::string reason;
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string name = stem_ + "-" + std::to_string(n);
        // An existing copy is another window's, or one left to be offered.
        if (PathExists(name))
            continue;
        auto lock = LockOf(name);
        if (TryLock(*lock, &reason)) {
            // Written by a window that ended between the look and the lock.
            if (PathExists(name))
                continue;
            own_ = name;
            ownLock_ = std::move(lock);
            return true;
        }
        if (!reason.empty())
            break;
    }
    Warn(reason.empty() ? "no free name for a copy" : reason);
    return false;
}

void RecoveryKeeper::StartWrite()
{
    if (!changeWaiting_)
        return;
    if (write_) {
        quiet_.start(timing_.quiet);  // one write at a time
        return;
    }
    // A folder that refuses the lock is told once; later changes try again.
    if (!ClaimOwnCopy())
        return;
    auto write = std::make_unique<Write>();
    write->code.assign(ws_.codeView.View());
    write->record = CurrentRecord();
    Write* const w = write.get();
    write->task = BackgroundTask<void>([this, w, fileName = own_] {
        try {
            w->written = WriteRecoveryCopy(fileName, w->record, w->code, &w->failure);
        } catch (const std::exception& e) {
            w->failure = e.what();
        } catch (...) {
            w->failure = "Unknown error";
        }
        std::string().swap(w->code);
        QMetaObject::invokeMethod(
            &context_, [this] { RunReported(ws_.report, [this] { FinishWrite(); }); }, Qt::QueuedConnection);
    });
    write->covered = std::move(restored_);
    changeWaiting_ = false;
    write_ = std::move(write);
}

void RecoveryKeeper::FinishWrite()
{
    if (!write_)
        return;
    write_->task.Get();
    const std::unique_ptr<Write> write = std::move(write_);
    WriteDone(write->written, write->failure, std::move(write->covered));
}

void RecoveryKeeper::WriteDone(bool written, const std::string& failure, Claims covered)
{
    if (written) {
        for (const auto& claim : covered)
            RemoveFile(claim->fileName);
        return;
    }
    // The change is not kept: it waits for a later change or the exit.
    changeWaiting_ = true;
    std::move(covered.begin(), covered.end(), std::back_inserter(restored_));
    Warn(failure);
}

void RecoveryKeeper::Flush()
{
    FinishWrite();
    quiet_.stop();
    if (!changeWaiting_ || !ClaimOwnCopy())
        return;
    changeWaiting_ = false;
    std::string failure;
    const bool written = WriteRecoveryCopy(own_, CurrentRecord(), ws_.codeView.View(), &failure);
    WriteDone(written, failure, std::move(restored_));
}

void RecoveryKeeper::CodeSaved()
{
    FinishWrite();
    quiet_.stop();
    changeWaiting_ = false;
    // The saved file holds the code now, restored copies' included.
    if (!own_.empty())
        RemoveFile(own_);
    for (const auto& claim : restored_)
        RemoveFile(claim->fileName);
    restored_.clear();
}

void RecoveryKeeper::OfferLeftCopies()
{
    const std::string folder = ExtractFilePath(stem_);
    const std::string prefix = ExtractFileName(stem_) + "-";
    Claims claimed;
    for (const std::string& name : FolderEntriesStartingWith(folder.empty() ? "." : folder, prefix)) {
        const std::string fileName = folder + name;
        std::string reason;
        if (!IsCopyNumber(std::string_view(name).substr(prefix.size())) || fileName == own_)
            continue;
        auto lock = LockOf(fileName);
        if (!FileExists(fileName) || !TryLock(*lock, &reason))
            continue;  // a live window's, or not a file
        const auto start = ReadFileBytes(fileName, kRecoveryHeaderLimit);
        const auto header = start ? ParseRecoveryHeader(*start) : std::nullopt;
        if (!header) {
            ws_.logView.Add(WarningLine("Warning: " + fileName +
                                        " holds no copy of unsaved code that can be read; it is left as it is"));
            continue;
        }
        claimed.push_back(std::make_unique<Claimed>(Claimed{fileName, std::move(lock), header->record.written}));
    }
    std::stable_sort(claimed.begin(), claimed.end(), [](const auto& a, const auto& b) { return a->written > b->written; });
    for (auto& claim : claimed)
        queued_.push_back(std::move(claim));
    OfferNext();
}

// Reads the next queued copy whole; one that has gone or become unreadable
// since it was claimed is passed over.
void RecoveryKeeper::OfferNext()
{
    offered_.reset();
    offeredClaim_.reset();
    while (!queued_.empty()) {
        std::unique_ptr<Claimed> claim = std::move(queued_.front());
        queued_.pop_front();
        auto bytes = ReadFileBytes(claim->fileName);
        auto copy = bytes ? ParseRecoveryCopy(std::move(*bytes)) : std::nullopt;
        if (!copy)
            continue;
        offeredClaim_ = std::move(claim);
        offered_ = std::move(copy);
        return;
    }
}

void RecoveryKeeper::OfferRestored()
{
    if (!offered_)
        return;
    restored_.push_back(std::move(offeredClaim_));
    CodeChanged();
    OfferNext();
}

void RecoveryKeeper::DiscardOffer()
{
    if (!offered_)
        return;
    std::string reason;
    if (!RemoveFile(offeredClaim_->fileName, &reason))
        throw Error("Cannot delete file " + offeredClaim_->fileName, reason);
    OfferNext();
}

void RestoreUnsavedCode(Workspace& ws, RecoveryKeeper& keeper)
{
    if (!keeper.Offer())
        return;
    const RecoveryCopy& copy = *keeper.Offer();
    // What is known of the code before and after, for Undo and Redo to find.
    RememberCodePlace(ws);
    ws.codeView.ReplaceAll(copy.code);
    // The code comes from the recorded dump, whatever the vertex view holds.
    ws.codeDocument.SetOrigin(
        {copy.record.dumpName.empty() ? "text typed by hand" : ExtractFileName(copy.record.dumpName),
         copy.record.dumpName, std::nullopt, std::nullopt});
    RememberCodePlace(ws);
    ws.codeDocument.ProposeName(copy.record.proposedName);
    ws.logView.Add(EventLine(ws.timeStamp(), " Restored unsaved code"));
    ws.logView.Add(DetailLine(RecoveredCodeName(copy.record)));
    if (const std::string fault = RecoveryCopyFault(copy); !fault.empty())
        ws.logView.Add(WarningLine("Warning: the restored code is " + fault));
    keeper.OfferRestored();
}

void DiscardUnsavedCode(Workspace& ws, RecoveryKeeper& keeper)
{
    if (!keeper.Offer())
        return;
    keeper.DiscardOffer();
    ws.logView.Add(EventLine(ws.timeStamp(), " Discarded unsaved code"));
}

}  // namespace orvinel
