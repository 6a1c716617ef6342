#include "TextView.h"

#include "Error.h"
#include "Files.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The CR LF pairs in text, counted in passes of the same kind over 255
// bytes at a time: a count per pass that fits a byte keeps the vector
// instructions at their full width. The line index is then allocated once,
// not grown a few dozen times.
std::size_t CountLineBreaks(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t from = 1; from < text.size(); from += 255) {
        const std::size_t to = std::min(text.size(), from + 255);
        unsigned char some = 0;
        for (std::size_t i = from; i < to; ++i)
            some += static_cast<unsigned char>((bytes[i] == '\n') & (bytes[i - 1] == '\r'));
        count += some;
    }
    return count;
}

// Appends to starts the offset after every CR LF pair of text, in order.
// On x86-64 the pairs of each 64 bytes are found as one bit mask with vector
// compares, and the mask is unpacked without a branch per pair: on a dump of
// short lines a search per line, or a branch per line, costs several times
// more. Elsewhere, a search per line.
void AppendLineStarts(std::string_view text, std::vector<std::uint32_t>& starts)
{
    // Allocated once, not grown a few dozen times; with room for a whole
    // block's pairs past the last one, written and then cut.
    starts.reserve(starts.size() + CountLineBreaks(text) + 64);
    std::size_t at = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Bit k set where byte from + k is c, for the 64 bytes from there.
    const auto bits = [&text](std::size_t from, char c) {
        const __m128i wanted = _mm_set1_epi8(c);
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const auto* sixteen = reinterpret_cast<const __m128i*>(text.data() + from + 16 * part);
            const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(sixteen), wanted));
            mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(found)) << (16 * part);
        }
        return mask;
    };
    std::size_t count = starts.size();
    starts.resize(starts.capacity());
    std::uint64_t crBefore = 0;  // a CR in the last byte of the block before
    for (; at + 64 <= text.size(); at += 64) {
        const std::uint64_t cr = bits(at, '\r');
        std::uint64_t pairs = bits(at, '\n') & (cr << 1 | crBefore);
        crBefore = cr >> 63;
        // Four at a time, each the start past a pair; a write when no pair
        // is left lands on the next free entry, or in the room past the end.
        while (pairs != 0)
            for (int j = 0; j < 4; ++j) {
                starts[count] = static_cast<std::uint32_t>(at + static_cast<std::size_t>(std::countr_zero(pairs)) + 1);
                count += pairs != 0;
                pairs &= pairs - 1;
            }
    }
    starts.resize(count);
    // The blocks' last byte may be the CR of a pair that ends in the rest.
    at -= at > 0 ? 1 : 0;
#endif
    for (at = text.find(kLineBreak, at); at != text.npos; at = text.find(kLineBreak, at + 2))
        starts.push_back(static_cast<std::uint32_t>(at + 2));
}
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

void TextView::ReplaceLines(const std::vector<std::string>& pieces)
{
    const std::vector<std::string_view> parts = TextOfLines(pieces);
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    CheckCapacity(size);
    {
        const ProgramChange change(*this);
        Replace({});
        StoreReserve(size);
        for (const std::string_view part : parts)
            StoreAppend(part);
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
    StoreAdopt(std::move(text));
    TextModified();
    NotifyChange();
}

void TextView::LoadFromFile(const std::string& fileName)
{
    // A file larger than the view takes is refused by its size, unread. One
    // byte past the capacity is enough to know a file that grew meanwhile
    // (or reports no size) is too large.
    if (const auto size = RegularFileSize(fileName); size && *size > capacity_)
        throw CapacityError();
    std::string reason;
    std::optional<std::string> bytes = ReadFileBytes(fileName, capacity_ + 1, &reason);
    if (!bytes)
        throw Error(CannotOpenFileMessage(fileName), reason);
    LoadFromBytes(std::move(*bytes));
}

void TextView::LoadFromBytes(std::string bytes)
{
    std::string text = NormalizeLineBreaks(std::move(bytes));
    CheckCapacity(text.size());
    {
        const ProgramChange change(*this);
        StoreAdopt(std::move(text));
        ++version_;
    }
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
    StoreReplace(text);
    ++version_;
}

}  // namespace orvinel
