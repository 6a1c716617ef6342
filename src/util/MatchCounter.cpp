#include "MatchCounter.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace orvinel {
namespace {

// Lines are looked for this many bytes at a time.
constexpr std::size_t kLookBytes = 4096;
// Lines longer than this are not searched with a regular expression to tell
// the selected match's number.
constexpr std::size_t kNumberedLineBytes = std::size_t{64} << 10;

}  // namespace

MatchCounter::MatchCounter(const TextSearch& search, const SearchTarget& text) : search_(search), text_(text)
{
}

void MatchCounter::Restart()
{
    pieces_.clear();
    done_ = false;
    failed_ = false;
}

bool MatchCounter::CountSlice(std::chrono::nanoseconds slice)
{
    if (done_)
        return true;
    const auto end = std::chrono::steady_clock::now() + slice;
    try {
        do {
            const std::size_t from = pieces_.empty() ? 0 : pieces_.back().first;
            const std::size_t pieceEnd = PieceEnd(from);
            if (pieceEnd == from) {  // an empty text
                done_ = true;
                break;
            }
            const std::size_t before = pieces_.empty() ? 0 : pieces_.back().second;
            pieces_.emplace_back(pieceEnd, before + CountIn(from, pieceEnd));
            done_ = text_.BytesIn(pieceEnd, pieceEnd + 1).empty();
        } while (!done_ && std::chrono::steady_clock::now() < end);
    } catch (const SearchError&) {
        done_ = failed_ = true;
    }
    return done_;
}

// The matches of [from, to), which is whole lines.
std::size_t MatchCounter::CountIn(std::size_t from, std::size_t to) const
{
    return from < to ? search_.Count(text_.BytesIn(from, to)) : 0;
}

// The end of the piece of whole lines that starts at from; from at the end.
std::size_t MatchCounter::PieceEnd(std::size_t from) const
{
    const std::string_view piece = text_.BytesIn(from, from + kPieceBytes);
    if (piece.size() < kPieceBytes || piece.back() == '\n')
        return from + piece.size();
    return LineEnd(from + piece.size());
}

// Where the line holding at starts.
std::size_t MatchCounter::LineStart(std::size_t at) const
{
    while (at > 0) {
        const std::size_t from = at > kLookBytes ? at - kLookBytes : 0;
        const std::size_t lineBreak = text_.BytesIn(from, at).rfind('\n');
        if (lineBreak != std::string_view::npos)
            return from + lineBreak + 1;
        at = from;
    }
    return 0;
}

// Just past the first line break at or after at; the text's end without one.
std::size_t MatchCounter::LineEnd(std::size_t at) const
{
    for (;;) {
        const std::string_view piece = text_.BytesIn(at, at + kLookBytes);
        if (piece.empty())
            return at;
        if (const std::size_t lineBreak = piece.find('\n'); lineBreak != std::string_view::npos)
            return at + lineBreak + 1;
        at += piece.size();
    }
}

std::optional<std::size_t> MatchCounter::MatchNumber(std::size_t from, std::size_t to) const
{
    if (from >= to || !done_ || failed_)
        return std::nullopt;
    // The matches on the selection's lines, up to the one at the selection.
    const std::size_t linesFrom = LineStart(from);
    const std::string_view lines = text_.BytesIn(linesFrom, LineEnd(to - 1));
    if (search_.IsRegularExpression() && lines.size() > kNumberedLineBytes)
        return std::nullopt;
    try {
        const std::vector<TextRange> matches = search_.Matches(lines, std::numeric_limits<std::size_t>::max());
        const auto at = std::ranges::find(matches, TextRange{from - linesFrom, to - linesFrom});
        if (at == matches.end())
            return std::nullopt;
        // Those before it on its lines, in the pieces counted before its
        // lines, and from the start of its lines' piece to them.
        std::size_t before = static_cast<std::size_t>(at - matches.begin());
        const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), linesFrom,
                                            [](std::size_t offset, const auto& p) { return offset < p.first; });
        std::size_t pieceStart = 0;
        if (piece != pieces_.begin()) {
            pieceStart = std::prev(piece)->first;
            before += std::prev(piece)->second;
        }
        return before + CountIn(pieceStart, linesFrom) + 1;
    } catch (const SearchError&) {
        return std::nullopt;
    }
}

}  // namespace orvinel
