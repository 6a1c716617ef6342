#include "RecoveryKeeper.h"

#include "ActivityLog.h"
#include "util/BackgroundTask.h"
#include "util/Error.h"
#include "util/Files.h"
#include "util/Paths.h"

#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace orvinel {

namespace {

// More windows than anyone runs from one folder, and a bound on the search.
constexpr int kMostCopies = 999;
// A lock file holds a process's number, the program's name and the host's:
// a few dozen bytes. A larger one is no lock of a window's.
constexpr std::uint64_t kLockFileLimit = 4096;
// A window writes its lock's content right after it made the file: a lock
// younger than this that names no process may be one being written.
constexpr qint64 kLockWritingMs = 2000;

std::unique_ptr<QLockFile> LockOf(const std::string& copyName)
{
    auto lock = std::make_unique<QLockFile>(ToQtFileName(copyName + ".lock"));
    // A lock is stale when its process has ended, however old it is: a
    // window may run for days.
    lock->setStaleLockTime(0);
    return lock;
}

enum class LockResult {
    Taken,
    Held,      // by a live process
    Unusable,  // nothing of the name can be a lock: the copy is nobody's
    Failed,    // the folder refused the lock file, for the reason given
};

// Takes the copy's lock when no live process holds it. What stands under the
// lock's name is looked at first and opened only when it is a regular file
// of a lock's size: a pipe, a device or a link is never opened, and holds
// nothing. A lock that names no process (empty, garbage, too large) is
// stale, and so is one whose process has ended: it is taken over.
LockResult TakeLock(const std::string& copyName, std::unique_ptr<QLockFile>* taken, std::string* reason)
{
    reason->clear();
    const std::string lockName = copyName + ".lock";
    if (IsSymbolicLink(lockName))
        return LockResult::Unusable;
    auto lock = LockOf(copyName);
    if (PathExists(lockName)) {
        if (!WhyNotARegularFile(lockName, false).empty())
            return LockResult::Unusable;
        const auto size = RegularFileSize(lockName);
        qint64 pid = 0;
        QString host, program;
        if (!size || *size > kLockFileLimit || !lock->getLockInfo(&pid, &host, &program) || pid <= 0) {
            const qint64 age = QFileInfo(ToQtFileName(lockName)).lastModified().msecsTo(QDateTime::currentDateTime());
            if (age >= 0 && age < kLockWritingMs)
                return LockResult::Held;
            if (!RemoveFile(lockName))
                return LockResult::Unusable;
        }
    }
    errno = 0;
    if (lock->tryLock(0)) {
        *taken = std::move(lock);
        return LockResult::Taken;
    }
    const int systemError = errno;
    if (lock->error() == QLockFile::LockFailedError)
        return LockResult::Held;
    if (lock->error() == QLockFile::PermissionError)
        *reason = std::make_error_code(std::errc::permission_denied).message();
    else
        *reason = systemError != 0 ? std::system_category().message(systemError)
                                   : "the lock file " + lockName + " cannot be made";
    return LockResult::Failed;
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

// A copy this window holds; its lock is null when the lock's name stands for
// nothing that can be locked.
struct RecoveryKeeper::Claimed {
    std::string fileName;
    std::unique_ptr<QLockFile> lock;
    QDateTime written;
};

// One write off the window's thread. The work fills in the result and frees
// the code; the keeper reads them once the work has ended.
struct RecoveryKeeper::Write {
    std::string code;             // a whole copy's
    std::string edit;             // or the edit appended to the copy
    std::uint64_t fileBytes = 0;  // the copy's size before the edit, then after the write
    std::size_t codeBytes = 0;    // the whole copy's code
    RecoveryRecord record;
    bool written = false;
    std::string failure;
    Claims covered;  // restored copies that this write makes redundant
    BackgroundTask<void> task;
};

// A Restore: its place in the code view's history, by which Undo past it
// and Redo of it are told, and whether the code it replaced needed a copy
// (none for code saved, opened or empty).
struct RecoveryKeeper::Restore {
    std::uint64_t place = 0;  // before its change while it is under way
    bool replacedNeededCopy = false;
    // Undone: the kept copies that hold the restored code.
    std::vector<std::string> restoredFiles;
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
    // Undo past the last Restore leaves its place ahead of the code's. The
    // place, not the code, tells: other commands may bring back the code
    // the Restore replaced, and Undo may pass through the restored code.
    if (restore_ && ws_.codeView.ReachOf(restore_->place) == HistoryReach::Ahead && !RestoreUndone())
        return;
    // Redo of it gives the restored code back: its copies are again the
    // restored code's, which a save makes redundant. A Restore whose place
    // the history no longer holds stays as it last was.
    if (undone_ && ws_.codeView.ReachOf(undone_->place) == HistoryReach::Reached)
        RestoreRedone();
    ChangeWaits();
}

void RecoveryKeeper::RestoreRedone()
{
    std::unique_ptr<Restore> restore = std::move(undone_);
    const auto restoredFile = [&](const std::unique_ptr<Claimed>& claim) {
        return std::find(restore->restoredFiles.begin(), restore->restoredFiles.end(), claim->fileName) !=
               restore->restoredFiles.end();
    };
    for (auto& claim : kept_)
        if (restoredFile(claim))
            restored_.push_back(std::move(claim));
    std::erase(kept_, nullptr);
    restore_ = std::move(restore);
}

// Each change puts the write off by the quiet time, but never past the
// longest wait after the first change still waiting.
void RecoveryKeeper::ChangeWaits()
{
    if (!changeWaiting_) {
        changeWaiting_ = true;
        waiting_.start();
    }
    const auto left = std::chrono::milliseconds(std::max<qint64>(0, timing_.longest.count() - waiting_.elapsed()));
    quiet_.start(std::min(timing_.quiet, left));
}

// The view holds the code the last Restore replaced. The restored code is
// kept for the next start: in its copy's file while that stands, else in the
// window's copy, which was last written with it and is left as it is; the
// view's code gets a new copy. Code that needed no copy needs none now.
// Whether the view's code needs a copy.
bool RecoveryKeeper::RestoreUndone()
{
    FinishWrite();  // a write that runs may have made the restored copy redundant
    undone_ = std::move(restore_);
    undone_->restoredFiles.clear();
    if (!restored_.empty()) {
        for (const auto& claim : restored_)
            undone_->restoredFiles.push_back(claim->fileName);
        std::move(restored_.begin(), restored_.end(), std::back_inserter(kept_));
        restored_.clear();
    } else if (ownLock_ && PathExists(own_)) {
        undone_->restoredFiles.push_back(own_);
        kept_.push_back(std::make_unique<Claimed>(Claimed{own_, std::move(ownLock_), {}}));
        own_.clear();
        ownBase_.reset();
    }
    if (undone_->replacedNeededCopy)
        return true;
    quiet_.stop();
    changeWaiting_ = false;
    if (!own_.empty())
        RemoveFile(own_);
    ownBase_.reset();
    return false;
}

std::unique_ptr<RecoveryKeeper::Claimed> RecoveryKeeper::ClaimFreeCopy(std::string* reason)
{
    reason->clear();
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string name = stem_ + "-" + std::to_string(n);
        // An existing copy is another window's, or one left to be offered.
        if (PathExists(name) || IsSymbolicLink(name))
            continue;
        std::unique_ptr<QLockFile> lock;
        const LockResult result = TakeLock(name, &lock, reason);
        if (result == LockResult::Failed)
            return nullptr;
        // Written by a window that ended between the look and the lock.
        if (result != LockResult::Taken || PathExists(name))
            continue;
        return std::make_unique<Claimed>(Claimed{name, std::move(lock), {}});
    }
    return nullptr;
}

bool RecoveryKeeper::ClaimOwnCopy()
{
    if (ownLock_)
        return true;
    std::string reason;
    auto claim = ClaimFreeCopy(&reason);
    if (!claim) {
        Warn(reason.empty() ? "no free name for a copy" : reason);
        return false;
    }
    own_ = std::move(claim->fileName);
    ownLock_ = std::move(claim->lock);
    return true;
}

void RecoveryKeeper::StartWrite()
{
    if (!changeWaiting_)
        return;
    if (write_) {
        writeAgain_ = true;  // one write at a time: the next once this one ends
        return;
    }
    // A folder that refuses the lock is told once; later changes try again.
    if (!ClaimOwnCopy())
        return;
    std::unique_ptr<Write> write = NextWrite();
    Write* const w = write.get();
    write->task = BackgroundTask<void>([this, w, fileName = own_] {
        RunWrite(*w, fileName);
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                RunReported(ws_.report, [this] {
                    FinishWrite();
                    // A change that came due while this write ran.
                    if (std::exchange(writeAgain_, false))
                        StartWrite();
                });
            },
            Qt::QueuedConnection);
    });
    write->covered = std::move(restored_);
    restored_.clear();
    changeWaiting_ = false;
    write_ = std::move(write);
}

// The edits always have room for a few lines.
constexpr std::size_t kLeastEditsRoom = 4096;

// After a whole copy of a large code, the edit that makes the view's code of
// it, while the edits stay small and the copy's names hold; else the whole
// code, and the view marks where the edits that follow start from.
std::unique_ptr<RecoveryKeeper::Write> RecoveryKeeper::NextWrite()
{
    auto write = std::make_unique<Write>();
    write->record = CurrentRecord();
    const std::optional<TextView::ChangedPart> part = ws_.codeView.ChangedSinceMark();
    // A copy changed or gone meanwhile is written whole again.
    if (ownBase_ && part && write->record.dumpName == ownBase_->dumpName &&
        write->record.proposedName == ownBase_->proposedName && RegularFileSize(own_) == ownBase_->fileBytes) {
        const std::string_view code = ws_.codeView.View();
        // Untouched since the mark, the part starts at the end.
        const std::size_t from = std::min(part->from, part->lengthThen);
        const std::size_t tail = std::min(part->tailKept, part->lengthThen - from);
        // A part that does not fit the text now would be a change the view
        // did not tell: the copy is written whole.
        const bool fits = from + tail <= code.size();
        const std::size_t room =
            std::min(kRecoveryEditsLimit, std::max(ownBase_->codeBytes / 8, kLeastEditsRoom)) - ownBase_->editBytes;
        if (fits && code.size() - from - tail < room) {
            write->edit = RecoveryEdit(write->record.written, from, part->lengthThen - from - tail,
                                       code.substr(from, code.size() - from - tail));
            if (write->edit.size() <= room) {
                write->fileBytes = ownBase_->fileBytes;
                return write;
            }
            write->edit.clear();
        }
    }
    ownBase_.reset();
    write->code.assign(ws_.codeView.View());
    write->codeBytes = write->code.size();
    ws_.codeView.MarkUnchanged();
    return write;
}

// Off the window's thread: the copy written or the edit appended. The code
// is freed as soon as it is written.
void RecoveryKeeper::RunWrite(Write& w, const std::string& fileName)
{
    try {
        if (!w.edit.empty()) {
            w.written = AppendRecoveryEdit(fileName, w.fileBytes, w.edit, &w.failure);
            w.fileBytes += w.edit.size();
        } else {
            w.written = WriteRecoveryCopy(fileName, w.record, w.code, &w.failure);
            w.fileBytes = RegularFileSize(fileName).value_or(0);
        }
    } catch (const std::exception& e) {
        w.failure = e.what();
    } catch (...) {
        w.failure = "Unknown error";
    }
    std::string().swap(w.code);
}

void RecoveryKeeper::FinishWrite()
{
    if (!write_)
        return;
    write_->task.Get();
    const std::unique_ptr<Write> write = std::move(write_);
    WriteDone(*write);
}

void RecoveryKeeper::WriteDone(Write& write)
{
    if (write.written) {
        for (const auto& claim : write.covered)
            RemoveFile(claim->fileName);
        if (!write.edit.empty() && ownBase_) {
            ownBase_->fileBytes = write.fileBytes;
            ownBase_->editBytes += write.edit.size();
        } else if (write.edit.empty() && write.fileBytes > 0 && write.codeBytes >= timing_.editedFrom) {
            ownBase_ = OwnBase{write.fileBytes, 0, write.codeBytes, write.record.dumpName, write.record.proposedName};
        }
        return;
    }
    // The change is not kept: it waits for a later change or the exit, and
    // is then written whole.
    ownBase_.reset();
    changeWaiting_ = true;
    std::move(write.covered.begin(), write.covered.end(), std::back_inserter(restored_));
    Warn(write.failure);
}

void RecoveryKeeper::Flush()
{
    FinishWrite();
    quiet_.stop();
    if (!changeWaiting_ || !ClaimOwnCopy())
        return;
    changeWaiting_ = false;
    std::unique_ptr<Write> write = NextWrite();
    RunWrite(*write, own_);
    write->covered = std::move(restored_);
    restored_.clear();
    WriteDone(*write);
}

void RecoveryKeeper::CodeSaved()
{
    FinishWrite();
    quiet_.stop();
    changeWaiting_ = false;
    // The saved file holds the code now, restored copies' included.
    if (!own_.empty())
        RemoveFile(own_);
    ownBase_.reset();
    for (const auto& claim : restored_)
        RemoveFile(claim->fileName);
    restored_.clear();
    // A copy kept when Undo went back past a Restore holds the restored
    // code; once that code is saved, after Redo, the copy keeps nothing.
    std::erase_if(kept_, [this](const std::unique_ptr<Claimed>& claim) {
        const auto copy = ReadRecoveryCopy(claim->fileName, ws_.codeView.Capacity());
        return copy && copy->code == ws_.codeView.View() && RemoveFile(claim->fileName);
    });
}

void RecoveryKeeper::OfferLeftCopies()
{
    const std::string folder = ExtractFilePath(stem_);
    const std::string prefix = ExtractFileName(stem_) + "-";
    // The numbers of the copies, and of those discarded, in the folder.
    std::vector<std::string> numbers;
    for (const std::string& name : FolderEntriesStartingWith(folder.empty() ? "." : folder, prefix)) {
        std::string_view number = std::string_view(name).substr(prefix.size());
        if (number.ends_with(kDiscardedSuffix))
            number.remove_suffix(kDiscardedSuffix.size());
        if (IsCopyNumber(number) && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.emplace_back(number);
    }
    Claims claimed;
    for (const std::string& number : numbers) {
        const std::string fileName = folder + prefix + number;
        const std::string discarded = fileName + std::string(kDiscardedSuffix);
        std::unique_ptr<QLockFile> lock;
        std::string reason;
        if (fileName == own_ || (!FileExists(fileName) && !FileExists(discarded)))
            continue;  // not a file
        const LockResult result = TakeLock(fileName, &lock, &reason);
        if (result == LockResult::Held || result == LockResult::Failed)
            continue;  // a live window's
        // A copy discarded by a window that has ended can no longer be brought back.
        if (FileExists(discarded))
            RemoveFile(discarded);
        if (!FileExists(fileName))
            continue;
        const auto start = ReadFileBytes(fileName, kRecoveryHeaderLimit);
        const auto header = start ? ParseRecoveryHeader(*start) : std::nullopt;
        if (!header) {
            ws_.logView.Add(WarningLine("Warning: " + fileName +
                                        " holds no copy of unsaved code that can be read; it is left as it is"));
            continue;
        }
        claimed.push_back(
            std::make_unique<Claimed>(Claimed{fileName, std::move(lock), RecoveryCopyWritten(fileName, *header)}));
    }
    std::stable_sort(claimed.begin(), claimed.end(), [](const auto& a, const auto& b) { return a->written > b->written; });
    for (auto& claim : claimed)
        queued_.push_back(std::move(claim));
    OfferNext();
}

// Reads the next queued copy, as far as the code view takes it; one that has
// gone or become unreadable since it was claimed is passed over.
void RecoveryKeeper::OfferNext()
{
    offered_.reset();
    offeredClaim_.reset();
    while (!queued_.empty()) {
        std::unique_ptr<Claimed> claim = std::move(queued_.front());
        queued_.pop_front();
        auto copy = ReadRecoveryCopy(claim->fileName, ws_.codeView.Capacity());
        if (!copy)
            continue;
        offeredClaim_ = std::move(claim);
        offered_ = std::move(copy);
        return;
    }
}

void RecoveryKeeper::KeepReplacedCode()
{
    // An earlier Restore can no longer be told apart from this one.
    restore_.reset();
    undone_.reset();
    auto restore = std::make_unique<Restore>();
    const std::string_view code = ws_.codeView.View();
    restore->replacedNeededCopy = ws_.codeDocument.IsModified() && !code.empty();
    if (restore->replacedNeededCopy) {
        // A copy of its own, kept for the next start whatever the view
        // holds later: Undo and Redo may replace the code again. The
        // window's copy keeps the first free number.
        ClaimOwnCopy();
        std::string reason;
        auto claim = ClaimFreeCopy(&reason);
        if (claim && !WriteRecoveryCopy(claim->fileName, CurrentRecord(), code, &reason))
            claim.reset();
        if (!claim)
            throw Error("The code view holds code that is not saved, and no copy of it can be kept beside the "
                        "program: Restore would replace it. Save it first (Ctrl+S).",
                        reason.empty() ? "no free name for a copy" : reason);
        kept_.push_back(std::move(claim));
    }
    restore->place = ws_.codeView.HistoryPlace();
    replacing_ = std::move(restore);
}

void RecoveryKeeper::OfferRestored()
{
    if (!offered_)
        return;
    restored_.push_back(std::move(offeredClaim_));
    restore_ = std::move(replacing_);
    if (restore_) {
        // Restored code that is the code it replaced made no step to undo.
        if (ws_.codeView.HistoryPlace() == restore_->place)
            restore_.reset();
        else
            restore_->place = ws_.codeView.HistoryPlace();
    }
    // Also when the restored code is the code the view held: the restored
    // copy goes only once the window's copy holds it.
    ChangeWaits();
    OfferNext();
}

void RecoveryKeeper::DiscardOffer()
{
    if (!offered_)
        return;
    std::string reason;
    // The copy discarded before goes for good.
    if (discarded_) {
        const std::string aside = discarded_->fileName + std::string(kDiscardedSuffix);
        if (!RemoveFile(aside, &reason))
            throw Error("Cannot delete file " + aside, reason);
        discarded_.reset();
    }
    const std::string& fileName = offeredClaim_->fileName;
    const std::string aside = fileName + std::string(kDiscardedSuffix);
    if (!RemoveFile(aside, &reason) || !RenameFile(fileName, aside, &reason))
        throw Error("Cannot move file " + fileName + " aside", reason);
    // Its lock stays: the number is not taken while the copy may come back.
    discarded_ = std::move(offeredClaim_);
    OfferNext();
}

void RecoveryKeeper::UndoDiscard()
{
    if (!discarded_)
        return;
    std::string reason;
    const std::string aside = discarded_->fileName + std::string(kDiscardedSuffix);
    if (!RenameFile(aside, discarded_->fileName, &reason))
        throw Error("Cannot move file " + aside + " back", reason);
    if (offered_) {
        queued_.push_front(std::move(offeredClaim_));
        offered_.reset();
    }
    queued_.push_front(std::move(discarded_));
    OfferNext();
}

void CheckRestorable(const RecoveryCopy& copy)
{
    if (copy.state == RecoveryCopy::State::TooLarge)
        throw Error("The unsaved code " + RecoveredCodeName(copy.record) +
                        " is too large for the code view; its copy is kept as it is",
                    RecoveryCopyFault(copy));
}

void RestoreUnsavedCode(Workspace& ws, RecoveryKeeper& keeper)
{
    if (!keeper.Offer())
        return;
    const RecoveryCopy& copy = *keeper.Offer();
    CheckRestorable(copy);
    keeper.KeepReplacedCode();
    // Undo and Redo across the Restore find what the window said of each code.
    ws.codeDocument.RememberPlace(ws.codeView.HistoryPlace(), ws.findings);
    ws.codeView.ReplaceAll(copy.code);
    // Names the file routines would refuse are not used: the save dialog
    // and the map's picture would carry other names in their place.
    const bool dumpUsable = IsRepresentableFileName(copy.record.dumpName);
    const bool nameUsable = IsRepresentableFileName(copy.record.proposedName);
    // The code comes from the recorded dump, whatever the vertex view holds.
    ws.codeDocument.SetOrigin(
        {copy.record.dumpName.empty() ? "text typed by hand" : ExtractFileName(copy.record.dumpName),
         dumpUsable ? copy.record.dumpName : std::string(), std::nullopt, std::nullopt});
    ws.codeDocument.ProposeName(nameUsable ? copy.record.proposedName : std::string());
    ws.codeDocument.RememberPlace(ws.codeView.HistoryPlace(), ws.findings);
    ws.logView.Add(EventLine(ws.timeStamp(), " Restored unsaved code"));
    ws.logView.Add(DetailLine(RecoveredCodeName(copy.record)));
    if (!nameUsable)
        ws.logView.Add(WarningLine("Warning: the restored code's name is not proposed for saving: " +
                                   std::string(kNotUtf8FileName)));
    if (!dumpUsable)
        ws.logView.Add(WarningLine("Warning: the restored code's dump is not named: " + std::string(kNotUtf8FileName)));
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

void UndoDiscardUnsavedCode(Workspace& ws, RecoveryKeeper& keeper)
{
    if (!keeper.CanUndoDiscard())
        return;
    keeper.UndoDiscard();
    ws.logView.Add(EventLine(ws.timeStamp(), " Discard of unsaved code undone"));
}

}  // namespace orvinel
