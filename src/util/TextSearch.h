#pragma once

#include "Error.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvinel {

// What a find bar searches and a match counter counts: a text of single-byte
// characters with a selection. Offsets are byte offsets into Bytes(). (The
// view a find bar also marks and follows is an editor's FindTarget.)
class SearchTarget {
public:
    virtual ~SearchTarget() = default;
    // The whole text; valid until the text next changes.
    virtual std::string_view Bytes() const = 0;
    // The selection as [from, to) with from <= to; from == to is the caret.
    virtual std::pair<std::size_t, std::size_t> Selection() const = 0;
    // Selects [from, to) and scrolls it into view.
    virtual void Select(std::size_t from, std::size_t to) = 0;
    // Replaces the selection as one edit by the user.
    virtual void ReplaceSelection(std::string_view text) = 0;
    // Replaces the whole text as one undoable step and one change.
    virtual void ReplaceAll(std::string text) = 0;

    // The bytes [from, min(to, length)), from <= length; valid until the text
    // next changes. A view hands them out without making all of its text one
    // piece, which Bytes() may do.
    virtual std::string_view BytesIn(std::size_t from, std::size_t to) const
    {
        const std::string_view all = Bytes();
        return from < to && from < all.size() ? all.substr(from, to - from) : std::string_view();
    }
    // The largest text ReplaceAll takes: a Replace all whose text would be
    // larger is refused before that text is built.
    virtual std::size_t Capacity() const { return SIZE_MAX; }
};

// Input that cannot be searched for or replaced by: an empty or invalid
// pattern, a replacement that names a group the pattern lacks. The message
// is shown where the search was asked for; nothing has changed.
class SearchError : public Error {
public:
    using Error::Error;
};

// A search by a regular expression that was given up before it had an
// answer: it ran past its time limit, its caller stopped it, or the
// expression is too large to run. Whether the text holds a match is unknown;
// nothing has changed.
class SearchAbandoned : public SearchError {
public:
    using SearchError::SearchError;
};

// How long a regular expression's work may take before it is abandoned, or
// before a caller's patience takes over, so that a caller that waits answers
// within a second whatever the expression. Each of the find bar's actions
// compiles the expression first (abandoned after 0.1 s). Replace then
// searches twice, 0.4 s each at most; Replace all searches and builds the new
// text in 0.6 s at most and leaves the rest of the second to the view that
// takes that text in (0.2 s for 18 MB). A plain Replace all with a caller's
// patience runs as long before the patience takes over.
inline constexpr std::chrono::milliseconds kSearchTimeLimit{400};
inline constexpr std::chrono::milliseconds kReplaceAllTimeLimit{600};

// How a caller waits on for a regular expression's search that has run past
// its time limit, instead of giving it up there: a window that keeps
// answering and lets the user stop the search.
class SearchPatience {
public:
    virtual ~SearchPatience() = default;
    // Called once the time limit has passed. waitFor(t) waits up to t for the
    // search to end and says whether it has. Returns true once it has ended,
    // false to give it up (SearchAbandoned "Search stopped").
    virtual bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const = 0;
};

struct SearchOptions {
    bool matchCase = false;
    // The match has no letter, digit or '_' directly before or after it.
    bool wholeWord = false;
    // RE2 syntax; '^' and '$' match at every line break, '.' matches
    // anything but a line break.
    bool regularExpression = false;
    // For a regular expression: how long each FindNext, FindPrevious or
    // ReplacementFor, and each ReplaceAll, may take before it is abandoned;
    // with a patience, also how long a plain ReplaceAll runs before it.
    std::chrono::milliseconds timeLimit = kSearchTimeLimit;
    std::chrono::milliseconds replaceAllTimeLimit = kReplaceAllTimeLimit;
    // Who waits on past those limits and past the 0.1 s of compiling (RE2
    // refuses an expression too large to run on its own), when someone
    // does; it must outlive the searches.
    const SearchPatience* patience = nullptr;
};

// The bytes [from, to) of a text.
struct TextRange {
    std::size_t from = 0;
    std::size_t to = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct FoundMatch {
    TextRange range;
    // Found only by going on from the other end of the text.
    bool wrapped = false;
    friend bool operator==(const FoundMatch&, const FoundMatch&) = default;
};

struct ReplacedText {
    std::string text;
    std::size_t count = 0;
};

// A regular expression compiled for TextSearch.
class SearchExpression;

// A pattern checked once and then searched for in texts of single-byte
// characters (each byte one Latin-1 character), returning byte offsets.
//
// Plain patterns are searched in the bytes themselves. Regular expressions
// are RE2's, in its Latin-1 mode, and take time linear in the text; a CR LF
// is one line break to them, matched by \n ("\r\n" in a pattern means the
// same), and \w and \W know the Latin-1 letters as Whole word does. RE2
// compiles them in a thread of its own and searches the caller's text there,
// where it lies, copying a window of it at a time (MatchScan in
// SearchExpression.h). Past the time limit, or stopped by the caller's
// patience, the search stops at its next window, within 0.1 s, gives its
// memory back and is gone before the caller gets SearchAbandoned: the text
// must only stay as it is for as long as the call. At most one search runs,
// the caller's. (A compile given up runs on to its end, on its own copy of
// the pattern: RE2 cannot stop it, and it holds at most RE2's 8 MB.)
//
// In a replacement for a regular expression, \0 stands for the whole match,
// \1 to \9 for its groups and \\ for one backslash; every other character,
// a backslash before anything else included, stands for itself. A plain
// pattern's replacement is taken as it is.
class TextSearch {
public:
    // Raises SearchError for an empty pattern or an invalid regular
    // expression, SearchAbandoned for one too large to run, or to compile
    // within 0.1 s when there is no patience, or stopped by the patience.
    TextSearch(std::string_view pattern, SearchOptions options);
    // The searchers refer into the pattern.
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    // The first match at or after current.to; a match equal to an empty
    // current is passed over, so that an empty match does not stick. With
    // none there, the first match from the start.
    std::optional<FoundMatch> FindNext(std::string_view text, TextRange current) const;
    // The last match beginning before current.from; with none there, the
    // last match of the text.
    std::optional<FoundMatch> FindPrevious(std::string_view text, TextRange current) const;

    // What range is to be replaced by, when range is exactly a match of the
    // pattern; nothing otherwise. Raises SearchError for a bad replacement or
    // an empty match.
    std::optional<std::string> ReplacementFor(std::string_view text, TextRange range,
                                              std::string_view replacement) const;
    // text with every match replaced, and how many there were. Raises
    // SearchError for a bad replacement or when the pattern matches empty text
    // anywhere in it, and CapacityError when the new text would be larger
    // than capacity: the matches are counted and sized first, and the new
    // text is built only when it fits.
    ReplacedText ReplaceAll(std::string_view text, std::string_view replacement, std::size_t capacity = SIZE_MAX) const;

    // The matches of text from its start, in order and not overlapping, at
    // most limit of them; an empty match is passed over. One search.
    std::vector<TextRange> Matches(std::string_view text, std::size_t limit) const;
    // How many matches ReplaceAll would replace in text. Raises SearchError
    // when the pattern matches empty text anywhere in it.
    std::size_t Count(std::string_view text) const;

    bool IsRegularExpression() const { return options_.regularExpression; }

    // Each of these raises SearchAbandoned for a regular expression that runs
    // past its time limit (ReplaceAll's own, the others timeLimit), and for a
    // search the caller's patience stopped.

private:
    bool IsPlainMatchAt(std::string_view text, std::size_t at) const;
    std::size_t FindPlain(std::string_view text, std::size_t from) const;
    std::size_t FindPlain(std::string_view text, std::size_t from, std::size_t to) const;
    std::size_t FindPlain(std::string_view text, std::size_t from, const std::stop_token& stop) const;
    ReplacedText ReplaceAllPlain(std::string_view text, std::string_view replacement, std::size_t capacity,
                                 const std::stop_token& stop) const;

    // Bytes that are the same letter in either case hash and compare alike.
    struct FoldedHash {
        std::size_t operator()(char c) const;
    };
    struct FoldedEqual {
        bool operator()(char a, char b) const;
    };
    using Iterator = std::string::const_iterator;

    std::string pattern_;
    SearchOptions options_;
    // The plain pattern's searcher, of the pattern as it is or case-folded.
    std::optional<std::boyer_moore_horspool_searcher<Iterator>> exact_;
    std::optional<std::boyer_moore_horspool_searcher<Iterator, FoldedHash, FoldedEqual>> folded_;
    // The regular expression, shared with its searches.
    std::shared_ptr<const SearchExpression> regex_;
};

}  // namespace orvinel
