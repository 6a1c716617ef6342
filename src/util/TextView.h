#pragma once

#include "Progress.h"
#include "TextHistory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// The one line break of every text the tool holds and writes.
inline constexpr std::string_view kLineBreak = "\r\n";

// An editable multi-line text with the tool's line rules. Lines are separated
// by CR LF; a last piece that is empty is not a line. Every document of the
// tool lives in one of these, so the rules here fix the exact bytes of the
// code file and of the log file.
//
// The rules are written once, here; a subclass only stores the bytes (in
// memory, or in the editor widget) and reports edits made by the user.
class TextView {
public:
    // The largest text a view accepts. Large enough for dumps of a few million
    // lines, small enough that the editor stays responsive and the scan's line
    // index stays a fraction of the text.
    static constexpr std::size_t kDefaultCapacity = std::size_t{128} << 20;
    // Offsets into the text are kept in 32 bits; capacities stay below that.
    static constexpr std::size_t kMaxCapacity = std::size_t{1} << 31;
    // Line() cuts a line after this many characters.
    static constexpr std::size_t kMaxLineLength = 4096;

    TextView() = default;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;
    virtual ~TextView() = default;

    void Clear();
    // Appends s as the new last line or lines: after the text's final CR LF,
    // or behind a CR LF when the last line has no break yet.
    void Add(std::string_view s);
    // Clear, then Add of each piece, with the capacity checked once for the
    // whole result before anything is cleared: a text too large leaves the
    // view as it was. Every change past the capacity raises CapacityError.
    // Progress is shown in bytes stored, and cannot stop it.
    void ReplaceLines(const std::vector<std::string>& pieces, const ProgressShown& shown = {});
    // The text that ReplaceLines(pieces) makes, as the parts it is put
    // together from, in order: each piece, then a break.
    static std::vector<std::string_view> TextOfLines(const std::vector<std::string>& pieces);
    int Count() const;
    // Line i (0 to Count()-1) without its break, cut after kMaxLineLength.
    std::string Line(int i) const { return std::string(LineView(i)); }
    // The same without a copy; valid until the text next changes.
    std::string_view LineView(int i) const;
    std::string Text() const { return std::string(StoredText()); }
    // The same without a copy; valid until the text next changes.
    std::string_view View() const { return StoredText(); }
    // The text's length in bytes.
    std::size_t Length() const { return StoredLength(); }
    // A number that changes with every change of the text, so that a text
    // can be told from the one it was when the number was taken.
    std::uint64_t Version() const { return version_; }
    // Where the text stands in the view's undo history: the same number
    // again when Undo or Redo bring the text back to a place, a new one
    // after every other change. A view without a history has no place to
    // come back to: its version stands in.
    virtual std::uint64_t HistoryPlace() const { return version_; }
    // Where a place taken from HistoryPlace stands from the text's place now.
    virtual HistoryReach ReachOf(std::uint64_t place) const
    {
        return place == version_ ? HistoryReach::Reached : HistoryReach::Unknown;
    }
    // Replaces the whole text by text, its breaks as they are, as one edit:
    // one change, and one step for the user to undo. A text past the
    // capacity raises CapacityError and leaves the view as it was.
    void ReplaceAll(std::string text);
    // Replaces the text by the file's bytes, every CR, LF or CR LF made one
    // CR LF break; a NUL byte ends the text. Raises "Cannot open file %s".
    // Progress is told in bytes of the file read; stopped there, the view
    // keeps its text.
    void LoadFromFile(const std::string& fileName, const ProgressHook& progress = {});
    // The same for bytes already read (standard input, a dropped buffer).
    void LoadFromBytes(std::string bytes);
    // The line on which a NUL byte ended the text last loaded, for as long
    // as the text is the one loaded; nothing when no NUL cut it short.
    std::optional<std::size_t> LineCutAtNul() const { return cutVersion_ == version_ ? cutLine_ : std::nullopt; }
    // Writes Text() byte for byte. The file is replaced only once the new
    // content is complete, so a failed save keeps the old file whole.
    // Raises "Cannot create file %s".
    void SaveToFile(const std::string& fileName) const;

    // The part of the text that changes touched since MarkUnchanged: its
    // first `from` bytes and its last `tailKept` bytes are those the text of
    // `lengthThen` bytes had then. Nothing when no mark was set; `from` and
    // `tailKept` are SIZE_MAX while nothing changed.
    struct ChangedPart {
        std::size_t from = SIZE_MAX;
        std::size_t tailKept = SIZE_MAX;
        std::size_t lengthThen = 0;
    };
    std::optional<ChangedPart> ChangedSinceMark() const { return changedPart_; }
    void MarkUnchanged() { changedPart_ = ChangedPart{SIZE_MAX, SIZE_MAX, Length()}; }

    // Called once after every Add, every load and every edit by the user.
    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    void SetCapacity(std::size_t bytes) { capacity_ = std::min(bytes, kMaxCapacity); }
    std::size_t Capacity() const { return capacity_; }

protected:
    // The stored text; valid until the next change.
    virtual std::string_view StoredText() const = 0;
    // Its length, which a store may know without making its text one piece.
    virtual std::size_t StoredLength() const { return StoredText().size(); }
    virtual void StoreReplace(std::string_view text) = 0;
    virtual void StoreAppend(std::string_view text) = 0;
    // Around each change the program makes (an Add, a load, a replacement
    // of the whole text), so that a store may treat it as one step.
    virtual void BeginProgramChange() {}
    virtual void EndProgramChange() {}
    // Replaces the text by one the store may take over without a copy.
    virtual void StoreAdopt(std::string text) { StoreReplace(text); }
    // A loaded text, taken in pieces beside the text the view holds, which
    // it replaces only in Adopt(); dropped unadopted, it changes nothing.
    class TextLoad {
    public:
        virtual ~TextLoad() = default;
        virtual void Append(std::string_view piece) = 0;
        virtual void Adopt() = 0;
    };
    // A load of about this many bytes; by default gathered in a string for
    // StoreAdopt.
    virtual std::unique_ptr<TextLoad> StoreLoad(std::size_t bytes);
    // Room for a text of this many bytes, about to be appended.
    virtual void StoreReserve(std::size_t /*bytes*/) {}
    // Puts text in place of the whole text as one edit, and reports the
    // change; by default as a new text.
    virtual void StoreEdit(std::string text);

    // Every change of the bytes is told before it is made, by the view's
    // own program changes and by a subclass for those it makes behind the
    // rules' back: removed bytes at position of a text of lengthBefore bytes.
    void NoteEdit(std::size_t position, std::size_t removed, std::size_t lengthBefore)
    {
        if (changedPart_) {
            changedPart_->from = std::min(changedPart_->from, position);
            changedPart_->tailKept = std::min(changedPart_->tailKept, lengthBefore - position - removed);
        }
    }
    // A subclass calls this whenever its bytes changed behind the rules'
    // back (an edit by the user) ...
    void TextModified() { ++version_; }
    // ... and this once per completed user edit.
    void NotifyChange() const;

private:
    // Brackets one program change for the store.
    class ProgramChange {
    public:
        explicit ProgramChange(TextView& view) : view_(view) { view_.BeginProgramChange(); }
        ~ProgramChange() { view_.EndProgramChange(); }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        TextView& view_;
    };

    void CheckCapacity(std::size_t size) const;
    void Replace(std::string_view text);
    const std::vector<std::uint32_t>& LineStarts() const;

    std::function<void()> onChange_;
    std::optional<ChangedPart> changedPart_;
    std::size_t capacity_ = kDefaultCapacity;
    std::uint64_t version_ = 0;
    std::optional<std::size_t> cutLine_;
    std::uint64_t cutVersion_ = ~std::uint64_t{0};
    // Start offsets of the pieces between breaks, built on demand once per
    // version so that a scan over all lines stays linear.
    mutable std::uint64_t indexVersion_ = ~std::uint64_t{0};
    mutable std::vector<std::uint32_t> lineStarts_;
};

// Every CR LF, lone CR and lone LF made one CR LF; the text ends at a NUL.
// Bytes that need no change are handed back as they are, without a copy.
std::string NormalizeLineBreaks(std::string bytes);

// What is said of a text that a NUL byte on line cut short: "a NUL byte on
// line 3 ends the text; what follows it is not loaded".
std::string NulCutText(std::size_t line);

// The view used where no widget is needed: the text lives in a string.
class MemoryTextView final : public TextView {
protected:
    std::string_view StoredText() const override { return text_; }
    void StoreReplace(std::string_view text) override { text_.assign(text); }
    void StoreAppend(std::string_view text) override { text_.append(text); }
    void StoreAdopt(std::string text) override { text_ = std::move(text); }
    void StoreReserve(std::size_t bytes) override { text_.reserve(bytes); }

private:
    std::string text_;
};

}  // namespace orvinel
