#pragma once

#include "Error.h"

#include <QRegularExpression>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvinel {

// What a find bar searches: a text of single-byte characters with a selection.
// Offsets are byte offsets into Bytes().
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

    // What a find bar shows besides the selection: every match on screen
    // marked, and how many there are kept current. The defaults suit a
    // target without a view: all of it counts as shown, nothing is marked,
    // no change is reported.
    enum class Change {
        Text,   // an edit, an undo, a load: offsets from before mean nothing now
        Shown,  // scrolled, resized or the selection moved; the text is the same
    };
    // The bytes [from, min(to, length)), from <= length; valid until the text
    // next changes. A view hands them out without making all of its text one
    // piece, which Bytes() may do.
    virtual std::string_view BytesIn(std::size_t from, std::size_t to) const
    {
        const std::string_view all = Bytes();
        return from < to && from < all.size() ? all.substr(from, to - from) : std::string_view();
    }
    // Whole lines, breaks included: those on screen with about `screens`
    // screens' worth of lines before and after them.
    virtual std::pair<std::size_t, std::size_t> ShownRange(int /*screens*/) const { return {0, Bytes().size()}; }
    // Shows exactly these ranges as matches; they are sorted and do not overlap.
    virtual void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& /*matches*/) {}
    // Calls changed after each change; an empty function stops the calls.
    virtual void SetOnSearchChange(std::function<void(Change)> /*changed*/) {}
};

// Input that cannot be searched for or replaced by: an empty or invalid
// pattern, a replacement that names a group the pattern lacks. The message
// is shown where the search was asked for; nothing has changed.
class SearchError : public Error {
public:
    using Error::Error;
};

struct SearchOptions {
    bool matchCase = false;
    // The match has no letter, digit or '_' directly before or after it.
    bool wholeWord = false;
    // Perl-compatible syntax; '^' and '$' match at every line break, '.'
    // matches anything but a line break.
    bool regularExpression = false;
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

// A pattern checked once and then searched for in texts of single-byte
// characters (each byte one Latin-1 character), returning byte offsets.
//
// Plain patterns are searched in the bytes themselves; regular expressions
// run on the Latin-1 reading of the text, where one byte is one character.
// In a replacement for a regular expression, \0 stands for the whole match,
// \1 to \9 for its groups and \\ for one backslash; every other character,
// a backslash before anything else included, stands for itself. A plain
// pattern's replacement is taken as it is.
class TextSearch {
public:
    // Raises SearchError for an empty pattern or an invalid regular expression.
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
    // anywhere in it.
    ReplacedText ReplaceAll(std::string_view text, std::string_view replacement) const;

private:
    // A replacement cut into literal bytes and group references.
    struct ReplacementPiece {
        std::string_view literal;
        int group = -1;  // or literal
    };
    using Replacement = std::vector<ReplacementPiece>;

    bool IsPlainMatchAt(std::string_view text, std::size_t at) const;
    std::size_t FindPlain(std::string_view text, std::size_t from) const;
    Replacement ParseReplacement(std::string_view replacement) const;
    static void AppendReplacement(std::string& out, std::string_view text, const Replacement& replacement,
                                  const QRegularExpressionMatch& match);
    ReplacedText ReplaceAllPlain(std::string_view text, std::string_view replacement) const;
    ReplacedText ReplaceAllRegular(std::string_view text, std::string_view replacement) const;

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
    QRegularExpression regex_;
};

}  // namespace orvinel
