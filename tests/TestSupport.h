#pragma once

#include "util/ErrorReport.h"
#include "util/FileChooser.h"
#include "util/TextView.h"
#include "app/Workspace.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::test {

inline constexpr const char* kStamp = "15.12.2026 10:20:30";

// A folder that lives as long as the test; names inside it as std::string.
class TempDir {
public:
    std::string Path() const { return dir_.path().toStdString() + "/"; }
    std::string File(const std::string& name) const { return Path() + name; }

private:
    QTemporaryDir dir_;
};

// While it lives, no file of this process can grow beyond bytes: writes past
// that fail, also for root, who may write anywhere else. This and
// ReadOnlyFolder are the system's own (TestSupportLinux.cpp); elsewhere
// they raise or do not work.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t savedSoft_ = 0;
    std::uint64_t savedHard_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// While it lives, the folder takes no new file, also from root (kept out
// through the file system's immutable flag). Files already in it stay
// writable. Works() is false where neither can be done.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Works() const { return works_; }

private:
    void Set(bool readOnly);
    std::string folder_;
    bool works_ = false;
};

// Puts the process's current folder back when the test ends, however it ends.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    QString saved_;
};

std::string ReadFile(const std::string& fileName);
void WriteFile(const std::string& fileName, const std::string& bytes);

// Answers the dialog with the next queued name, or a cancel when none is left.
class FakeChooser : public FileChooser {
public:
    void SetInitialDir(const std::string& dir) override { initialDir = dir; }
    void SetFileName(const std::string& name) override { fileName = name; }
    std::optional<std::string> Execute() override
    {
        ++shown;
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    std::vector<std::optional<std::string>> answers;
    std::string initialDir;
    std::string fileName;
    int shown = 0;
};

class RecordingReport : public ErrorReport {
public:
    void Show(const std::string& message, const std::string& reason) override
    {
        messages.push_back(message);
        reasons.push_back(reason);
        if (whileShown)
            whileShown();
    }
    // What the user does while the report is up, as with a message box.
    std::function<void()> whileShown;
    std::vector<std::string> messages;
    std::vector<std::string> reasons;  // the system's reason for each, or empty
};

// A view in memory whose changes are steps that Undo and Redo go through,
// each a whole text, as the code view's changes are: for what follows the
// code's history without a window.
class HistoryTextView final : public TextView {
public:
    void Undo() { GoTo(at_ > 0 ? at_ - 1 : at_); }
    void Redo() { GoTo(at_ + 1 < texts_.size() ? at_ + 1 : at_); }
    std::uint64_t HistoryPlace() const override { return places_[at_]; }
    HistoryReach ReachOf(std::uint64_t place) const override
    {
        const auto at = std::find(places_.begin(), places_.end(), place);
        if (at == places_.end())
            return HistoryReach::Unknown;
        return static_cast<std::size_t>(at - places_.begin()) <= at_ ? HistoryReach::Reached : HistoryReach::Ahead;
    }

protected:
    std::string_view StoredText() const override { return text_; }
    void StoreReplace(std::string_view text) override { text_.assign(text); }
    void StoreAppend(std::string_view text) override { text_.append(text); }
    void EndProgramChange() override { Record(); }
    void StoreEdit(std::string text) override
    {
        text_ = std::move(text);
        Record();
        TextModified();
        NotifyChange();
    }

private:
    // A change that leaves the text as it was is no step.
    void Record()
    {
        if (text_ == texts_[at_])
            return;
        texts_.resize(at_ + 1);
        places_.resize(at_ + 1);
        texts_.push_back(text_);
        places_.push_back(++lastPlace_);
        ++at_;
    }
    void GoTo(std::size_t at)
    {
        if (at == at_)
            return;
        at_ = at;
        text_ = texts_[at_];
        TextModified();
        NotifyChange();
    }

    std::string text_;
    std::vector<std::string> texts_{std::string()};
    std::vector<std::uint64_t> places_{0};
    std::size_t at_ = 0;
    std::uint64_t lastPlace_ = 0;
};

// The documents and dialogs of one window with a fixed clock; the log view
// is in memory unless a test needs the editor's, and the code view has a
// history.
template <class LogView = MemoryTextView>
struct BasicWorkspaceFixture {
    LogView log;
    MemoryTextView vertex, help;
    HistoryTextView code;
    FakeChooser openDialog, saveDialog, openCodeDialog;
    RecordingReport report;
    Workspace ws{
        log, vertex, code, help, openDialog, saveDialog, openCodeDialog, report, [] { return std::string(kStamp); }};
};
using WorkspaceFixture = BasicWorkspaceFixture<>;

// The lines of a text split at CR LF, for readable comparisons.
std::vector<std::string> Lines(const std::string& text);

}  // namespace orvinel::test
