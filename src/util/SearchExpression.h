#pragma once

// Internal to TextSearch: the regular expressions as RE2 runs them, and the
// text as they search it. Included by util's own files only (RE2 is linked
// privately).

#include "TextSearch.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {
namespace searching {

inline constexpr std::size_t kNone = std::string_view::npos;

// Case folding and word characters of the single-byte characters, read as
// Latin-1 as the regular expressions read them.
struct ByteClasses {
    std::array<unsigned char, 256> fold{};
    std::array<bool, 256> word{};
};
ByteClasses MakeByteClasses();
// Inline: a plain search without Match case folds every byte it compares
// through these tables.
inline const ByteClasses& Classes()
{
    static const ByteClasses classes = MakeByteClasses();
    return classes;
}

inline unsigned char Byte(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]);
}

inline constexpr const char* kTooLarge = "Search abandoned: the regular expression is too large";

// A piece of a text as the regular expressions search it: a copy without
// the CR of each CR LF, so that RE2, whose line break is LF, reads a CR LF as
// one line break: '.' does not match its CR, '$' matches before it. Offsets
// in the copy map back to the piece; an offset at a line break's LF maps to
// its CR, so a match that starts or ends at a line break takes in or leaves
// out the whole CR LF. A CR or LF alone stays as it is. The searches copy a
// text a window at a time (MatchScan), never all of it.
class Subject {
public:
    Subject() = default;
    explicit Subject(std::string_view text) { Assign(text); }

    // Takes text instead, keeping the room the last one had.
    void Assign(std::string_view text)
    {
        bytes_.clear();
        breaks_.clear();
        passed_ = 0;
        bytes_.reserve(text.size());
        std::size_t copied = 0;
        for (std::size_t cr = text.find('\r'); cr != kNone; cr = text.find('\r', cr + 1)) {
            if (cr + 1 == text.size() || text[cr + 1] != '\n')
                continue;
            bytes_.append(text.substr(copied, cr - copied));
            breaks_.push_back(bytes_.size());
            copied = cr + 1;
        }
        bytes_.append(text.substr(copied));
    }

    std::string_view Bytes() const { return bytes_; }

    // The piece's offset of offset at in Bytes(). Asked in order, as the
    // matches come, it goes on from the break it last passed.
    std::size_t ToText(std::size_t at) const
    {
        if (passed_ > 0 && breaks_[passed_ - 1] >= at)
            passed_ = static_cast<std::size_t>(std::lower_bound(breaks_.begin(), breaks_.end(), at) - breaks_.begin());
        while (passed_ < breaks_.size() && breaks_[passed_] < at)
            ++passed_;
        return at + passed_;
    }

    // The offset in Bytes() of the piece's offset at; the CR and the LF of a
    // line break both give the break's LF.
    std::size_t FromText(std::size_t at) const
    {
        // The CR of break k stands at breaks_[k] + k in the piece.
        std::size_t k = 0;
        for (std::size_t count = breaks_.size(); count > 0;) {
            const std::size_t half = count / 2;
            if (breaks_[k + half] + k + half < at) {
                k += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return at - k;
    }

private:
    std::string bytes_;
    // The offset in bytes_ of each LF whose CR was left out, ascending.
    std::vector<std::size_t> breaks_;
    mutable std::size_t passed_ = 0;  // the breaks before the last offset asked for
};

// Why RE2 refused pattern, in words for the find bar.
std::string InvalidMessage(const RE2& regex, std::string_view pattern);
// The Latin-1 word characters (word) or all others as the inside of an RE2
// character class.
std::string WordRanges(bool word);
// A valid pattern as RE2 is given it (see SearchExpression.cpp).
std::string ForRe2(std::string_view pattern);
// An expression in RE2's syntax that matches every beginning of every match
// of pattern (an RE2 pattern as ForRe2 makes it), the empty one included, and
// perhaps more: assertions at its end are left out. Nothing when pattern
// cannot be read back.
std::optional<std::string> BeginningsOf(std::string_view pattern, bool ignoreCase);

}  // namespace searching

// A regular expression as RE2 runs it. With Whole word the pattern is a group
// between a non-word character or the text's start and a non-word character
// or the text's end, which the match takes in (RE2 has no lookaround); the
// group is the match. Searched for from an offset other than 0, a second
// form starts one character before that offset and must take that character
// as the non-word character before the match.
//
// Beside it, RE2 compiles the expression that matches the beginnings of its
// matches, anchored at the text's end: it tells where a match that a window
// of the text cuts off may begin (see MatchScan).
class SearchExpression {
public:
    // Whole match or group in offsets of the text searched; kNone for a group
    // that took no part in the match.
    struct Span {
        std::size_t from = searching::kNone;
        std::size_t to = searching::kNone;
    };
    // The groups a search can report: the match and \1 to \9.
    static constexpr int kMaxSpans = 10;

    SearchExpression(std::string_view pattern, const SearchOptions& options);

    int Groups() const { return groups_; }

    // The first match starting at or after from (with ANCHOR_START: at from)
    // that ends by to; the text around [from, to) is the context its
    // assertions see. The match goes in spans[0], groups 1 to n - 1 in the
    // rest, and where RE2's match begins (with Whole word the character
    // before the match) in *begin.
    bool Find(std::string_view text, std::size_t from, std::size_t to, RE2::Anchor anchor, Span* spans, int n,
              std::size_t* begin = nullptr) const;
    // Where the first stretch from a place at or after from (less one
    // character with Whole word) to the end of text begins that is the
    // beginning of a match or could be, were the text to go on: a match
    // beginning before that place ends within text. text.size() when there
    // is none; kNone when the expression cannot tell.
    std::size_t OpenMatchStart(std::string_view text, std::size_t from) const;

private:
    std::unique_ptr<const RE2> regex_;
    std::unique_ptr<const RE2> afterOther_;  // Whole word only
    // The beginnings of the matches, compiled when first needed; none when
    // they cannot be had.
    std::string beginningsPattern_;
    RE2::Options settings_;
    mutable std::once_flag beginningsCompiled_;
    mutable std::unique_ptr<const RE2> beginnings_;
    int groups_ = 0;
};

// The matches of a regular expression in a text, as one search from the
// text's start would find them, in the text's offsets. The text is read a
// window at a time, each window copied into a Subject and searched by RE2
// with the stop token checked between windows, so that a search is stopped
// within one window's time and holds one window's copy.
//
// A window's size follows how fast the expression runs: it is halved while
// a window takes longer than kWindowTime and doubled while one takes less
// than a quarter of it, between kMinWindowBytes and kMaxWindowBytes. An
// expression RE2 runs in its slower engine (no DFA) reads a kilobyte a
// window (some 20 ms), a simple one a megabyte.
//
// A window [a, b) answers for the matches beginning before the first place
// where a match may run on past b (SearchExpression::OpenMatchStart); those
// begin and end within it, so they are the text's own. The next window
// starts at that place, or, when it is the window's start (a match running
// on for longer than the window), the window doubles. Such a match (a .* over
// a line of megabytes) is read in one piece, as long as it is.
class MatchScan {
public:
    using Span = SearchExpression::Span;

    // The expression and the text must outlive the scan.
    MatchScan(const SearchExpression& regex, std::string_view text, const std::stop_token& stop)
        : regex_(regex), text_(text), stop_(stop)
    {
    }

    // The first match beginning at or after from (anchored: at from), with
    // groups 1 to n - 1, in the text's offsets. Raises Stopped when the stop
    // token asks for it.
    bool Next(std::size_t from, bool anchored, Span* spans, int n);

    // The bytes one window takes at first, and at least and at most while
    // its size follows its time.
    static constexpr std::size_t kWindowBytes = std::size_t{1} << 10;
    static constexpr std::size_t kMinWindowBytes = std::size_t{1} << 10;
    static constexpr std::size_t kMaxWindowBytes = std::size_t{1} << 20;
    static constexpr std::chrono::milliseconds kWindowTime{20};

private:
    void Load(std::size_t from, std::size_t bytes);
    void FitWindow(std::chrono::steady_clock::duration took, std::size_t bytes);

    const SearchExpression& regex_;
    std::string_view text_;
    std::stop_token stop_;
    searching::Subject subject_;
    // The window loaded: the text's [pieceFrom_, pieceFrom_ + its length)
    // copied, of which [windowFrom_, windowTo_) is searched, and where the
    // first match that may run on past it can begin.
    std::size_t pieceFrom_ = 0;
    std::size_t windowFrom_ = searching::kNone;
    std::size_t windowTo_ = 0;
    std::size_t windowEnd_ = 0;  // windowTo_ in the Subject's offsets
    std::size_t openFrom_ = 0;
    std::size_t windowBytes_ = kWindowBytes;
};

// Leaves work that nobody waits for any more, between two windows or matches.
struct Stopped {};

inline void StopIf(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Stopped();
}

}  // namespace orvinel
