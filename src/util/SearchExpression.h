#pragma once

// Internal to TextSearch: the regular expressions as RE2 runs them, and the
// text as they search it. Included by util's own files only (RE2 is linked
// privately).

#include "TextSearch.h"

#include <re2/re2.h>

#include <array>
#include <cstddef>
#include <memory>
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

// A text as the regular expressions search it: a copy without the CR of each
// CR LF, so that RE2, whose line break is LF, reads a CR LF as one line
// break: '.' does not match its CR, '$' matches before it. Offsets in the
// copy map back to the text; an offset at a line break's LF maps to its CR,
// so a match that starts or ends at a line break takes in or leaves out the
// whole CR LF. A CR or LF alone stays as it is.
class Subject {
public:
    explicit Subject(std::string_view text)
    {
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
    std::size_t TextSize() const { return bytes_.size() + breaks_.size(); }

    // The text's offset of offset at in Bytes().
    std::size_t ToText(std::size_t at) const
    {
        return at + static_cast<std::size_t>(std::ranges::lower_bound(breaks_, at) - breaks_.begin());
    }

    // The offset in Bytes() of the text's offset at; the CR and the LF of a
    // line break both give the break's LF.
    std::size_t FromText(std::size_t at) const
    {
        // The CR of break k stands at breaks_[k] + k in the text.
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

    // Appends the text's bytes from ToText(from) to ToText(to), CRs included.
    // next is the caller's place in the line breaks, left after the last one
    // appended: appends in the text's order go through them once.
    void AppendText(std::string& out, std::size_t from, std::size_t to, std::size_t& next) const
    {
        if (next > breaks_.size() || (next > 0 && breaks_[next - 1] >= from))
            next = static_cast<std::size_t>(std::ranges::lower_bound(breaks_, from) - breaks_.begin());
        while (next < breaks_.size() && breaks_[next] < from)
            ++next;
        for (; next < breaks_.size() && breaks_[next] < to; ++next) {
            out.append(bytes_, from, breaks_[next] - from).push_back('\r');
            from = breaks_[next];
        }
        out.append(bytes_, from, to - from);
    }

private:
    std::string bytes_;
    // The offset in bytes_ of each LF whose CR was left out, ascending.
    std::vector<std::size_t> breaks_;
};

// Why RE2 refused pattern, in words for the find bar.
std::string InvalidMessage(const RE2& regex, std::string_view pattern);
// The Latin-1 word characters (word) or all others as the inside of an RE2
// character class.
std::string WordRanges(bool word);
// A valid pattern as RE2 is given it (see SearchExpression.cpp).
std::string ForRe2(std::string_view pattern);

}  // namespace searching

// A regular expression as RE2 runs it. With Whole word the pattern is a group
// between a non-word character or the text's start and a non-word character
// or the text's end, which the match takes in (RE2 has no lookaround); the
// group is the match. Searched for from an offset other than 0, a second
// form starts one character before that offset and must take that character
// as the non-word character before the match.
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

    SearchExpression(std::string_view pattern, const SearchOptions& options)
    {
        RE2::Options settings;
        settings.set_encoding(RE2::Options::EncodingLatin1);
        settings.set_case_sensitive(options.matchCase);
        settings.set_log_errors(false);
        // RE2's own default, said here because it decides two things: how
        // large a program may grow (a larger one takes seconds to compile)
        // and how much its DFA may cache before RE2 takes its slower engine.
        settings.set_max_mem(8 << 20);
        {
            // Checked on its own first: wrapped, "a)(b" would pass as valid.
            const RE2 own(re2::StringPiece(pattern.data(), pattern.size()), settings);
            Check(own, pattern);
            groups_ = own.NumberOfCapturingGroups();
        }
        const std::string body = searching::ForRe2(pattern);
        if (!options.wholeWord) {
            regex_ = Compile("(?m)" + body, settings, pattern);
            return;
        }
        const std::string other = std::string("[").append(searching::WordRanges(false)).append("]");
        const std::string after = std::string("(").append(body).append(")(?:").append(other).append("|\\z)");
        regex_ = Compile("(?m)(?:\\A|" + other + ")" + after, settings, pattern);
        afterOther_ = Compile("(?m)" + other + after, settings, pattern);
    }

    int Groups() const { return groups_; }

    // The first match in text starting at or after from (with ANCHOR_START:
    // at from): the match in spans[0], groups 1 to n - 1 in the rest.
    bool Find(std::string_view text, std::size_t from, RE2::Anchor anchor, Span* spans, int n) const
    {
        const bool after = afterOther_ && from > 0;
        const int first = afterOther_ ? 1 : 0;  // the match's group
        std::array<re2::StringPiece, kMaxSpans + 1> found;
        if (!(after ? *afterOther_ : *regex_)
                 .Match(re2::StringPiece(text.data(), text.size()), after ? from - 1 : from, text.size(), anchor,
                        found.data(), first + n))
            return false;
        for (int i = 0; i < n; ++i) {
            const re2::StringPiece& piece = found[static_cast<std::size_t>(first + i)];
            if (piece.data() == nullptr) {
                spans[i] = {};
            } else {
                const auto at = static_cast<std::size_t>(piece.data() - text.data());
                spans[i] = {at, at + piece.size()};
            }
        }
        return true;
    }

private:
    static void Check(const RE2& regex, std::string_view pattern)
    {
        if (regex.error_code() == RE2::ErrorPatternTooLarge)
            throw SearchAbandoned(searching::kTooLarge);
        if (!regex.ok())
            throw SearchError(searching::InvalidMessage(regex, pattern));
    }

    static std::unique_ptr<const RE2> Compile(const std::string& wrapped, const RE2::Options& settings,
                                              std::string_view pattern)
    {
        auto regex = std::make_unique<const RE2>(wrapped, settings);
        Check(*regex, pattern);
        // Without a program for searching backwards, compiled when first
        // needed, RE2 would report no match.
        if (regex->ReverseProgramSize() < 0)
            throw SearchAbandoned(searching::kTooLarge);
        return regex;
    }

    std::unique_ptr<const RE2> regex_;
    std::unique_ptr<const RE2> afterOther_;  // Whole word only
    int groups_ = 0;
};

}  // namespace orvinel
