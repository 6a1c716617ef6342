#include "TextView.h"

#include "Error.h"
#include "Files.h"
#include "LineIndex.h"

#include <algorithm>
#include <utility>

namespace orvinel {

namespace {
// Whether the text already is what NormalizeLineBreaks makes of it: no NUL,
// every LF preceded by a CR and every CR followed by an LF. One pass with no
// branch in its body, which the compiler turns into vector instructions: on a
// dump of millions of short lines, a search per line costs several times more.
bool HasOnlyCrLfBreaks(std::string_view text)
{
    if (text.empty())
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Each byte is an LF exactly when the byte before it is a CR.
    unsigned char wrong = bytes[0] == '\n' || bytes[0] == '\0' || bytes[size - 1] == '\r';
    for (std::size_t i = 1; i < size; ++i)
        wrong |= static_cast<unsigned char>((bytes[i] == '\n') != (bytes[i - 1] == '\r')) | (bytes[i] == '\0');
    return !wrong;
}

// NormalizeLineBreaks for a text that comes in pieces, handed on piece by
// piece: a CR at the end of a piece waits for the first byte of the next.
class PieceNormalizer {
public:
    explicit PieceNormalizer(const std::function<void(std::string_view)>& out) : out_(out) {}

    void Take(std::string_view piece)
    {
        if (cut_)
            return;
        if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
            piece = piece.substr(0, nul);
            cut_ = true;
        }
        if (piece.empty())
            return;
        if (std::exchange(crWaits_, false)) {
            out_(kLineBreak);
            if (piece.front() == '\n')
                piece.remove_prefix(1);
        }
        // Before a NUL, a CR is followed by nothing: it is a break of its own.
        if (!cut_ && piece.ends_with('\r')) {
            crWaits_ = true;
            piece.remove_suffix(1);
        }
        if (HasOnlyCrLfBreaks(piece))
            out_(piece);
        else
            out_(NormalizeLineBreaks(std::string(piece)));
    }
    void Finish()
    {
        if (std::exchange(crWaits_, false))
            out_(kLineBreak);
    }
    // Whether a NUL byte ended the text.
    bool Cut() const { return cut_; }

private:
    const std::function<void(std::string_view)>& out_;
    bool crWaits_ = false;
    bool cut_ = false;
};
}  // namespace

std::string NormalizeLineBreaks(std::string bytes)
{
    if (HasOnlyCrLfBreaks(bytes))
        return bytes;
    const std::string_view in(bytes.data(), std::min(bytes.find('\0'), bytes.size()));
    std::string text;
    text.reserve(in.size() + in.size() / 16);
    // The next CR and the next LF, each found once.
    std::size_t cr = in.find('\r');
    std::size_t lf = in.find('\n');
    std::size_t from = 0;
    while (from < in.size()) {
        const std::size_t brk = std::min({cr, lf, in.size()});
        text.append(in.substr(from, brk - from));
        if (brk == in.size())
            break;
        text.append(kLineBreak);
        from = brk + (brk == cr && lf == cr + 1 ? 2 : 1);
        if (cr < from)
            cr = in.find('\r', from);
        if (lf < from)
            lf = in.find('\n', from);
    }
    return text;
}

std::string NulCutText(std::size_t line)
{
    return "a NUL byte on line " + std::to_string(line) + " ends the text; what follows it is not loaded";
}

void TextView::Clear()
{
    const ProgramChange change(*this);
    Replace({});
}

void TextView::Add(std::string_view s)
{
    const std::string_view text = StoredText();
    // A piece of the view's own text would move while it is appended.
    if (!s.empty() && s.data() >= text.data() && s.data() < text.data() + text.size())
        return Add(std::string(s));
    const bool openLine = !text.empty() && !text.ends_with(kLineBreak);
    CheckCapacity(text.size() + s.size() + kLineBreak.size());
    {
        const ProgramChange change(*this);
        NoteEdit(text.size(), 0, text.size());
        StoreAppend(openLine ? kLineBreak : s);
        StoreAppend(openLine ? s : kLineBreak);
        ++version_;
    }
    NotifyChange();
}

const std::vector<std::uint32_t>& TextView::LineStarts() const
{
    if (indexVersion_ != version_) {
        const std::string_view text = StoredText();
        lineStarts_.clear();
        lineStarts_.push_back(0);
        AppendLineStarts(text, lineStarts_);
        // The piece after the final break is empty when the text ends in one
        // (or is empty); it is not a line, so it gets no entry of its own.
        if (lineStarts_.back() == text.size())
            lineStarts_.pop_back();
        indexVersion_ = version_;
    }
    return lineStarts_;
}

int TextView::Count() const
{
    return static_cast<int>(LineStarts().size());
}

std::string_view TextView::LineView(int i) const
{
    const auto& starts = LineStarts();
    if (i < 0 || static_cast<std::size_t>(i) >= starts.size())
        throw Error("List index out of bounds (" + std::to_string(i) + ")");
    const std::string_view text = StoredText();
    const std::size_t index = static_cast<std::size_t>(i);
    const std::size_t begin = starts[index];
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] - kLineBreak.size()
                            : text.ends_with(kLineBreak) ? text.size() - kLineBreak.size()
                                                      : text.size();
    return text.substr(begin, std::min(end - begin, kMaxLineLength));
}

std::vector<std::string_view> TextView::TextOfLines(const std::vector<std::string>& pieces)
{
    // Cleared, every piece then lands behind a break (or at the start), so
    // each Add appends the piece and one break.
    std::vector<std::string_view> parts;
    parts.reserve(2 * pieces.size());
    for (const auto& piece : pieces) {
        parts.emplace_back(piece);
        parts.push_back(kLineBreak);
    }
    return parts;
}

void TextView::ReplaceLines(const std::vector<std::string>& pieces, const ProgressShown& shown)
{
    // Stored in blocks, so that the progress of a large text can be shown.
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    const std::vector<std::string_view> parts = TextOfLines(pieces);
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    CheckCapacity(size);
    {
        const ProgramChange change(*this);
        Replace({});
        StoreReserve(size);
        std::size_t stored = 0;
        for (const std::string_view part : parts) {
            for (std::size_t at = 0; at < part.size(); at += kBlock) {
                const std::string_view block = part.substr(at, kBlock);
                StoreAppend(block);
                stored += block.size();
                TellProgress(shown, stored, size);
            }
        }
        ++version_;
    }
    // The notifications a Clear and one Add per piece give.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        NotifyChange();
}

void TextView::ReplaceAll(std::string text)
{
    CheckCapacity(text.size());
    StoreEdit(std::move(text));
}

void TextView::StoreEdit(std::string text)
{
    NoteEdit(0, StoredLength(), StoredLength());
    StoreAdopt(std::move(text));
    TextModified();
    NotifyChange();
}

void TextView::LoadFromFile(const std::string& fileName, const ProgressHook& progress)
{
    // A file larger than the view takes is refused by its size, unread. One
    // byte past the capacity is enough to know a file that grew meanwhile
    // (or reports no size) is too large.
    const auto size = RegularFileSize(fileName);
    if (size && *size > capacity_)
        throw CapacityError();
    // The pieces go to the store as they are read and made CR LF: no copy of
    // the whole file is made on the way, and the view keeps its text until
    // the whole of the new one is there.
    const std::unique_ptr<TextLoad> load = StoreLoad(size ? static_cast<std::size_t>(*size) : 0);
    std::size_t kept = 0;
    const std::function<void(std::string_view)> keep = [&](std::string_view text) {
        kept += text.size();
        if (kept > capacity_)
            throw CapacityError();
        load->Append(text);
    };
    PieceNormalizer breaks(keep);
    std::size_t read = 0;
    std::string reason;
    const bool complete = ReadFilePieces(
        fileName, capacity_ + 1,
        [&](std::string_view piece) {
            read += piece.size();
            breaks.Take(piece);
            TellProgress(progress, read, size.value_or(read));
        },
        &reason);
    if (!complete)
        throw Error(CannotOpenFileMessage(fileName), reason);
    // Bytes past the capacity with no NUL within it are too large.
    if (read > capacity_ && !breaks.Cut())
        throw CapacityError();
    breaks.Finish();
    {
        const ProgramChange change(*this);
        NoteEdit(0, StoredLength(), StoredLength());
        load->Adopt();
        ++version_;
    }
    // The NUL stands on the line after the last break kept.
    const std::string_view text = breaks.Cut() ? StoredText() : std::string_view();
    cutLine_ = breaks.Cut() ? std::optional<std::size_t>(1 + std::count(text.begin(), text.end(), '\n')) : std::nullopt;
    cutVersion_ = version_;
    NotifyChange();
}

std::unique_ptr<TextView::TextLoad> TextView::StoreLoad(std::size_t bytes)
{
    class StringLoad final : public TextLoad {
    public:
        StringLoad(TextView& view, std::size_t bytes) : view_(view) { text_.reserve(bytes); }
        void Append(std::string_view piece) override { text_.append(piece); }
        void Adopt() override { view_.StoreAdopt(std::move(text_)); }

    private:
        TextView& view_;
        std::string text_;
    };
    return std::make_unique<StringLoad>(*this, bytes);
}

void TextView::LoadFromBytes(std::string bytes)
{
    // Breaks made CR LF only grow a text, and a NUL ends it: bytes past the
    // capacity with no NUL within it are too large, and are refused before
    // a larger copy is made of them.
    if (bytes.size() > capacity_ && std::string_view(bytes).substr(0, capacity_ + 1).find('\0') == std::string_view::npos)
        throw CapacityError();
    const bool cut = bytes.find('\0') != std::string::npos;
    std::string text = NormalizeLineBreaks(std::move(bytes));
    CheckCapacity(text.size());
    // The NUL stands on the line after the last break kept.
    const std::optional<std::size_t> cutLine =
        cut ? std::optional<std::size_t>(1 + std::count(text.begin(), text.end(), '\n')) : std::nullopt;
    {
        const ProgramChange change(*this);
        NoteEdit(0, StoredLength(), StoredLength());
        StoreAdopt(std::move(text));
        ++version_;
    }
    cutLine_ = cutLine;
    cutVersion_ = version_;
    NotifyChange();
}

void TextView::SaveToFile(const std::string& fileName) const
{
    std::string reason;
    if (!WriteFileSafely(fileName, StoredText(), &reason))
        throw Error(CannotCreateFileMessage(fileName), reason);
}

void TextView::NotifyChange() const
{
    if (onChange_)
        onChange_();
}

void TextView::CheckCapacity(std::size_t size) const
{
    if (size > capacity_)
        throw CapacityError();
}

void TextView::Replace(std::string_view text)
{
    NoteEdit(0, StoredLength(), StoredLength());
    StoreReplace(text);
    ++version_;
}

}  // namespace orvinel
