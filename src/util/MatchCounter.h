#pragma once

#include "TextSearch.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace orvinel {

// Counts the matches of a search in a text a piece at a time, so that a text
// of a hundred megabytes is counted between the window's other events: each
// CountSlice() goes on through pieces of whole lines, a quarter megabyte
// each, for a few milliseconds. The count at the end of each piece is kept,
// so that telling which match a selection is ("3 of 17") searches the
// selection's lines only.
//
// The text is read where it lies (SearchTarget::BytesIn), on the thread that
// changes it, rather than counted off that thread: a view's text can be read
// only between its edits, and a count elsewhere would need a copy of all of
// it after every pause in the typing. After an edit, Restart().
class MatchCounter {
public:
    // The search and the text are the caller's, and outlive the counter.
    MatchCounter(const TextSearch& search, const SearchTarget& text);

    // Counts again from the start: the text has changed.
    void Restart();
    // Counts pieces until slice has passed, one piece at least; true once the
    // whole text is counted (at once when it already was).
    bool CountSlice(std::chrono::nanoseconds slice = kSlice);

    // Whether the whole text is counted, or the count gave up (Failed()).
    bool Done() const { return done_; }
    // The search cannot count this text: a regular expression that matches
    // empty text, or one given up as too costly. There is no figure then.
    bool Failed() const { return failed_; }
    // The matches in the whole text, once Done() and not Failed().
    std::size_t Total() const { return pieces_.empty() ? 0 : pieces_.back().second; }
    // Which match [from, to) is, counted from 1, when it is one of those the
    // count went through; nothing otherwise, while the count is not through,
    // or when a regular expression's search of the selection's lines is
    // given up or would search a line of more than 64 KiB.
    std::optional<std::size_t> MatchNumber(std::size_t from, std::size_t to) const;

    static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    static constexpr std::chrono::nanoseconds kSlice{4'000'000};

private:
    std::size_t CountIn(std::size_t from, std::size_t to) const;
    std::size_t PieceEnd(std::size_t from) const;
    std::size_t LineStart(std::size_t at) const;
    std::size_t LineEnd(std::size_t at) const;

    const TextSearch& search_;
    const SearchTarget& text_;
    // (end, matches up to there) of each piece counted so far.
    std::vector<std::pair<std::size_t, std::size_t>> pieces_;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace orvinel
