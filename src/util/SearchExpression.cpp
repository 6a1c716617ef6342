#include "SearchExpression.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::searching {

ByteClasses MakeByteClasses()
{
    ByteClasses c;
    for (unsigned i = 0; i < 256; ++i) {
        const QChar ch(static_cast<char16_t>(i));
        const char16_t lower = ch.toLower().unicode();
        c.fold[i] = static_cast<unsigned char>(lower < 256 ? lower : i);
        c.word[i] = ch.isLetterOrNumber() || i == '_';
    }
    return c;
}

namespace {

// Latin-1 from RE2's messages, which quote the pattern in UTF-8.
std::string Latin1FromUtf8(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = Byte(utf8, i);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (Byte(utf8, ++i) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string HexCharacter(unsigned c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x{%02X}", c);
    return text;
}

}  // namespace

// Why RE2 refused pattern, in words for the find bar.
std::string InvalidMessage(const RE2& regex, std::string_view pattern)
{
    const char* what = "cannot be read";
    switch (regex.error_code()) {
    case RE2::ErrorMissingParen:
        // Found missing at the end, as PCRE reports it.
        return "Invalid regular expression: missing closing parenthesis (at position " +
               std::to_string(pattern.size()) + ")";
    case RE2::ErrorUnexpectedParen: what = "unmatched closing parenthesis"; break;
    case RE2::ErrorMissingBracket: what = "missing terminating ] for character class"; break;
    case RE2::ErrorBadEscape: what = "invalid or unsupported escape sequence"; break;
    case RE2::ErrorBadCharClass: what = "invalid character class"; break;
    case RE2::ErrorBadCharRange: what = "invalid character class range"; break;
    case RE2::ErrorTrailingBackslash: return "Invalid regular expression: \\ at end of pattern";
    case RE2::ErrorRepeatArgument: what = "quantifier does not follow a repeatable item"; break;
    case RE2::ErrorRepeatSize: what = "invalid repetition count (at most 1000)"; break;
    case RE2::ErrorRepeatOp: what = "invalid or unsupported repetition"; break;
    case RE2::ErrorBadPerlOp: what = "invalid or unsupported group or flag"; break;
    case RE2::ErrorBadNamedCapture: what = "invalid named group"; break;
    default: break;
    }
    return "Invalid regular expression: " + std::string(what) + ": " + Latin1FromUtf8(regex.error_arg());
}

// The Latin-1 word characters (word) or all others as the inside of an RE2
// character class. Every item is a range, so that a '-' after them cannot
// make a range of the last one.
std::string WordRanges(bool word)
{
    const auto& isWord = Classes().word;
    std::string ranges;
    for (unsigned from = 0; from < 256;) {
        unsigned to = from;
        while (to + 1 < 256 && isWord[to + 1] == isWord[from])
            ++to;
        if (isWord[from] == word)
            ranges += HexCharacter(from) + "-" + HexCharacter(to);
        from = to + 1;
    }
    return ranges;
}

// A valid pattern as RE2 is given it: \w and \W as the Latin-1 word
// characters and the others, "\r\n" as \n (the CR of a line break is not in
// the text searched), and a \Q that no \E ends ended, so that more may follow.
std::string ForRe2(std::string_view pattern)
{
    static const std::string word = WordRanges(true);
    static const std::string other = WordRanges(false);
    std::string out;
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '[' && !inClass) {
            inClass = true;
            out += c;
            // A ']' first in a class, after any '^', is one of its characters.
            if (next == '^')
                out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']')
                out += pattern[++i];
        } else if (c == '[' && next == ':' && pattern.find(":]", i + 2) != kNone) {
            // A named class such as [:alpha:], inside a class.
            const std::size_t end = pattern.find(":]", i + 2) + 2;
            out.append(pattern.substr(i, end - i));
            i = end - 1;
        } else if (c == ']' && inClass) {
            inClass = false;
            out += c;
        } else if (c != '\\' || i + 1 == pattern.size()) {
            out += c;
        } else if (next == 'w' || next == 'W') {
            const std::string& ranges = next == 'w' ? word : other;
            out += inClass ? ranges : "[" + ranges + "]";
            ++i;
        } else if (next == 'Q' && !inClass) {
            // Literal up to \E; RE2 reads no escapes in between.
            const std::size_t end = std::min(pattern.find("\\E", i + 2), pattern.size());
            out.append("\\Q").append(pattern.substr(i + 2, end - (i + 2))).append("\\E");
            i = end + 1;
        } else if (next == 'r' && !inClass && pattern.substr(i + 2, 2) == "\\n") {
            out += "\\n";
            i += 3;
        } else {
            out.append(pattern.substr(i, 2));
            ++i;
        }
    }
    return out;
}

}  // namespace orvinel::searching

// ---------------------------------------------------------------------------
// The beginnings of the matches.

namespace orvinel::searching {
namespace {

// RE2's syntax read back into the parts that decide what it matches, each
// written out whole and as the beginnings of its matches. The parts carry the
// flags they were read under, so that they mean the same wherever they are
// put. Anything RE2 accepted reads; what this does not know ends the reading.
class BeginningsWriter {
public:
    BeginningsWriter(std::string_view pattern, bool ignoreCase) : pattern_(pattern), flags_{.ignoreCase = ignoreCase} {}

    std::optional<std::string> Write()
    {
        Part all = Alternation(flags_);
        if (failed_ || at_ != pattern_.size())
            return std::nullopt;
        return std::move(all.beginnings);
    }

private:
    struct Flags {
        bool ignoreCase = false;
        bool dotAll = false;
        bool multiLine = true;  // the expressions are compiled with (?m)
    };
    // What a part matches, and the beginnings of that (the empty one
    // included); "" is the empty text.
    struct Part {
        std::string whole;
        std::string beginnings;
    };

    char Peek(std::size_t ahead = 0) const { return at_ + ahead < pattern_.size() ? pattern_[at_ + ahead] : '\0'; }
    bool AtEnd() const { return at_ >= pattern_.size(); }

    // Branches up to a ')' or the end. A flag set in one holds in the later
    // ones.
    Part Alternation(Flags flags)
    {
        Part all = Concatenation(flags);
        if (Peek() != '|')
            return all;
        std::string whole = "(?:" + all.whole;
        std::string beginnings = "(?:" + all.beginnings;
        while (!failed_ && Peek() == '|') {
            ++at_;
            const Part next = Concatenation(flags);
            whole.append("|").append(next.whole);
            beginnings.append("|").append(next.beginnings);
        }
        return {whole + ")", beginnings + ")"};
    }

    // Items up to a '|', a ')' or the end. The beginnings of x y z are
    // those of x, or x followed by those of y z.
    Part Concatenation(Flags& flags)
    {
        std::vector<Part> items;
        while (!failed_ && !AtEnd() && Peek() != '|' && Peek() != ')') {
            if (Peek() == '\\' && Peek(1) == 'Q') {
                Quoted(flags, items);
            } else if (std::optional<Part> item = Item(flags)) {
                items.push_back(std::move(*item));
            } else {
                continue;  // a flag group: no item
            }
            Repeat(items.back());
        }
        Part all;
        for (const Part& item : items) {
            all.beginnings.append("(?:").append(item.beginnings).append("|").append(item.whole);
            all.whole.append(item.whole);
        }
        all.beginnings.append(items.size(), ')');
        return all;
    }

    // Characters taken as they are up to \E or the end; a repeat after them
    // takes the last one.
    void Quoted(const Flags& flags, std::vector<Part>& items)
    {
        at_ += 2;
        const std::size_t end = std::min(pattern_.find("\\E", at_), pattern_.size());
        if (at_ == end)
            items.push_back({});  // \Q\E: the empty text
        for (; at_ < end; ++at_)
            items.push_back(Atom(flags, Literal(pattern_[at_])));
        at_ = std::min(end + 2, pattern_.size());
    }

    std::optional<Part> Item(Flags& flags)
    {
        const char c = pattern_[at_];
        if (c == '(')
            return Group(flags);
        if (c == '[')
            return Atom(flags, Class());
        if (c == '\\')
            return Escape(flags);
        ++at_;
        if (c == '^' || c == '$')
            return Assertion(flags, std::string(1, c));
        return Atom(flags, c == '.' ? std::string(".") : Literal(c));
    }

    // Repeats of the last item, one after another (a lazy one matches the
    // same texts).
    void Repeat(Part& item)
    {
        for (;;) {
            long min = 0;
            long max = -1;  // no limit
            if (Peek() == '*') {
                ++at_;
            } else if (Peek() == '+') {
                min = 1;
                ++at_;
            } else if (Peek() == '?') {
                max = 1;
                ++at_;
            } else if (!Counted(min, max)) {
                return;
            }
            if (Peek() == '?')
                ++at_;
            const std::string once = "(?:" + item.whole + ")";
            std::string beginnings;
            // Up to max - 1 whole ones, then the beginning of one more.
            if (max != 0) {
                if (max != 1)
                    beginnings.append(once).append(max < 0 ? "*" : "{0," + std::to_string(max - 1) + "}");
                beginnings.append("(?:").append(item.beginnings).append(")");
            }
            item.whole = once + (max < 0      ? "{" + std::to_string(min) + ",}"
                                 : min == max ? "{" + std::to_string(min) + "}"
                                              : "{" + std::to_string(min) + "," + std::to_string(max) + "}");
            item.beginnings = std::move(beginnings);
        }
    }

    // {n}, {n,} or {n,m}; anything else that starts with '{' is the
    // character.
    bool Counted(long& min, long& max)
    {
        std::size_t i = at_;
        const auto number = [&](long& value) {
            const std::size_t from = i;
            value = 0;
            while (i < pattern_.size() && pattern_[i] >= '0' && pattern_[i] <= '9' && i - from < 6)
                value = value * 10 + (pattern_[i++] - '0');
            return i > from;
        };
        if (Peek() != '{' || (++i, !number(min)))
            return false;
        max = min;
        if (i < pattern_.size() && pattern_[i] == ',') {
            ++i;
            if (!number(max))
                max = -1;
        }
        if (i >= pattern_.size() || pattern_[i] != '}')
            return false;
        at_ = i + 1;
        return true;
    }

    std::optional<Part> Group(Flags& flags)
    {
        ++at_;
        Flags inner = flags;
        if (Peek() == '?') {
            ++at_;
            if (Peek() == 'P' && Peek(1) == '<') {
                at_ = pattern_.find('>', at_);
                if (at_ == kNone) {
                    failed_ = true;
                    return std::nullopt;
                }
                ++at_;
            } else {
                bool off = false;
                for (; !AtEnd() && Peek() != ')' && Peek() != ':'; ++at_) {
                    switch (Peek()) {
                    case '-':
                        off = true;
                        break;
                    case 'i':
                        inner.ignoreCase = !off;
                        break;
                    case 's':
                        inner.dotAll = !off;
                        break;
                    case 'm':
                        inner.multiLine = !off;
                        break;
                    default:
                        break;  // U: the same texts either way
                    }
                }
                if (AtEnd()) {
                    failed_ = true;
                    return std::nullopt;
                }
                if (pattern_[at_++] == ')') {
                    // (?i) holds to the end of the group it stands in.
                    flags = inner;
                    return std::nullopt;
                }
            }
        }
        const Part inside = Alternation(inner);
        if (Peek() != ')') {
            failed_ = true;
            return std::nullopt;
        }
        ++at_;
        return Part{"(?:" + inside.whole + ")", "(?:" + inside.beginnings + ")"};
    }

    std::optional<Part> Escape(const Flags& flags)
    {
        const std::size_t from = at_++;
        if (AtEnd()) {
            failed_ = true;
            return std::nullopt;
        }
        const char c = pattern_[at_++];
        if (c == 'b' || c == 'B' || c == 'A' || c == 'z')
            return Assertion(flags, std::string(pattern_.substr(from, 2)));
        if ((c == 'x' || c == 'p' || c == 'P') && Peek() == '{') {
            at_ = pattern_.find('}', at_);
            if (at_ == kNone) {
                failed_ = true;
                return std::nullopt;
            }
            ++at_;
        } else if (c == 'x') {
            at_ = std::min(at_ + 2, pattern_.size());
        } else if (c == 'p' || c == 'P') {
            ++at_;
        } else if (c >= '0' && c <= '7') {
            for (int digits = 1; digits < 3 && Peek() >= '0' && Peek() <= '7'; ++digits)
                ++at_;
        }
        return Atom(flags, std::string(pattern_.substr(from, at_ - from)));
    }

    // [...] as it stands.
    std::string Class()
    {
        const std::size_t from = at_++;
        if (Peek() == '^')
            ++at_;
        if (Peek() == ']')
            ++at_;
        while (!AtEnd() && Peek() != ']') {
            if (Peek() == '[' && Peek(1) == ':' && pattern_.find(":]", at_ + 2) != kNone) {
                at_ = pattern_.find(":]", at_ + 2) + 2;
            } else if (Peek() == '\\' && (Peek(1) == 'x' || Peek(1) == 'p' || Peek(1) == 'P') && Peek(2) == '{') {
                at_ = std::min(pattern_.find('}', at_), pattern_.size() - 1) + 1;
            } else {
                at_ += Peek() == '\\' ? 2 : 1;
            }
        }
        if (AtEnd())
            failed_ = true;
        else
            ++at_;
        return std::string(pattern_.substr(from, std::min(at_, pattern_.size()) - from));
    }

    static std::string Literal(char c) { return HexCharacter(static_cast<unsigned char>(c)); }

    // One character, under the flags it was read with.
    static Part Atom(const Flags& flags, const std::string& text)
    {
        std::string on, off;
        (flags.ignoreCase ? on : off) += 'i';
        (flags.dotAll ? on : off) += 's';
        const std::string whole = "(?" + on + (off.empty() ? "" : "-" + off) + ":" + text + ")";
        return {whole, whole + "?"};
    }

    // Matches no character: left out at the end of a beginning, where the
    // text after it is not known.
    static Part Assertion(const Flags& flags, const std::string& text)
    {
        return {std::string(flags.multiLine ? "(?m:" : "(?-m:") + text + ")", ""};
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
    Flags flags_;
    bool failed_ = false;
};

}  // namespace

std::optional<std::string> BeginningsOf(std::string_view pattern, bool ignoreCase)
{
    return BeginningsWriter(pattern, ignoreCase).Write();
}

}  // namespace orvinel::searching

// ---------------------------------------------------------------------------
// The expression as RE2 runs it, and its matches window by window.

namespace orvinel {

using searching::kNone;

namespace {

void Check(const RE2& regex, std::string_view pattern)
{
    if (regex.error_code() == RE2::ErrorPatternTooLarge)
        throw SearchAbandoned(searching::kTooLarge);
    if (!regex.ok())
        throw SearchError(searching::InvalidMessage(regex, pattern));
}

// A program for searching backwards, compiled when first needed, is checked
// now: without it RE2 would report no match.
bool CanRun(const RE2& regex)
{
    return regex.ok() && regex.ReverseProgramSize() >= 0;
}

std::unique_ptr<const RE2> Compile(const std::string& wrapped, const RE2::Options& settings, std::string_view pattern)
{
    auto regex = std::make_unique<const RE2>(wrapped, settings);
    Check(*regex, pattern);
    if (!CanRun(*regex))
        throw SearchAbandoned(searching::kTooLarge);
    return regex;
}

}  // namespace

SearchExpression::SearchExpression(std::string_view pattern, const SearchOptions& options)
{
    RE2::Options settings;
    settings.set_encoding(RE2::Options::EncodingLatin1);
    settings.set_case_sensitive(options.matchCase);
    settings.set_log_errors(false);
    // RE2's own default, said here because it decides two things: how large
    // a program may grow (a larger one takes seconds to compile) and how much
    // its DFA may cache before RE2 takes its slower engine.
    settings.set_max_mem(8 << 20);
    {
        // Checked on its own first: wrapped, "a)(b" would pass as valid.
        const RE2 own(re2::StringPiece(pattern.data(), pattern.size()), settings);
        Check(own, pattern);
        groups_ = own.NumberOfCapturingGroups();
    }
    const std::string body = searching::ForRe2(pattern);
    std::string whole = body;
    if (!options.wholeWord) {
        regex_ = Compile("(?m)" + body, settings, pattern);
    } else {
        const std::string other = std::string("[").append(searching::WordRanges(false)).append("]");
        const std::string after = std::string("(").append(body).append(")(?:").append(other).append("|\\z)");
        whole = "(?:\\A|" + other + ")" + after;
        regex_ = Compile("(?m)" + whole, settings, pattern);
        afterOther_ = Compile("(?m)" + other + after, settings, pattern);
    }
    // Compiled by the first search that needs it, on the search's time: a
    // large one would take the compile past its limit.
    if (std::optional<std::string> beginnings = searching::BeginningsOf(whole, !options.matchCase))
        beginningsPattern_ = "(?m)(?:" + *beginnings + ")\\z";
    settings_ = settings;
}

bool SearchExpression::Find(std::string_view text, std::size_t from, std::size_t to, RE2::Anchor anchor, Span* spans,
                            int n, std::size_t* begin) const
{
    const bool after = afterOther_ && from > 0;
    const int first = afterOther_ ? 1 : 0;  // the match's group
    std::array<re2::StringPiece, kMaxSpans + 1> found;
    if (!(after ? *afterOther_ : *regex_)
             .Match(re2::StringPiece(text.data(), text.size()), after ? from - 1 : from, to, anchor, found.data(),
                    first + n))
        return false;
    if (begin)
        *begin = static_cast<std::size_t>(found[0].data() - text.data());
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

std::size_t SearchExpression::OpenMatchStart(std::string_view text, std::size_t from) const
{
    // Without it, a window cannot tell where a match it cuts off may begin,
    // and the whole rest of the text is searched as one window.
    std::call_once(beginningsCompiled_, [this] {
        if (beginningsPattern_.empty())
            return;
        auto regex = std::make_unique<const RE2>(beginningsPattern_, settings_);
        if (CanRun(*regex))
            beginnings_ = std::move(regex);
    });
    if (!beginnings_)
        return kNone;
    if (afterOther_ && from > 0)
        --from;  // where the character before the match stands
    re2::StringPiece found;
    // The empty beginning at the end always matches.
    if (from > text.size() ||
        !beginnings_->Match(re2::StringPiece(text.data(), text.size()), from, text.size(), RE2::UNANCHORED, &found, 1))
        return text.size();
    return static_cast<std::size_t>(found.data() - text.data());
}

bool MatchScan::Next(std::size_t from, bool anchored, Span* spans, int n)
{
    const std::size_t size = text_.size();
    if (from > size)
        return false;
    // The CR and the LF of a line break are one place to the expressions.
    if (from > 0 && from < size && text_[from] == '\n' && text_[from - 1] == '\r')
        --from;
    bool reload = false;
    std::size_t bytes = windowBytes_;
    for (;;) {
        StopIf(stop_);
        const bool answers = windowFrom_ != kNone && windowFrom_ <= from && (from < openFrom_ || windowTo_ == size);
        if (reload || !answers)
            Load(from, bytes);
        reload = true;
        const std::string_view piece = subject_.Bytes();
        const std::size_t to = windowEnd_;
        std::size_t begin = 0;
        if (regex_.Find(piece, subject_.FromText(from - pieceFrom_), to, anchored ? RE2::ANCHOR_START : RE2::UNANCHORED,
                        spans, n, &begin) &&
            (windowTo_ == size || pieceFrom_ + subject_.ToText(begin) < openFrom_)) {
            for (int i = 0; i < n; ++i)
                if (spans[i].from != kNone)
                    spans[i] = {pieceFrom_ + subject_.ToText(spans[i].from), pieceFrom_ + subject_.ToText(spans[i].to)};
            return true;
        }
        if (windowTo_ == size)
            return false;
        if (openFrom_ > from) {
            // Nothing begins before openFrom_.
            if (anchored)
                return false;
            from = openFrom_;
            bytes = windowBytes_;
        } else {
            // A match may run on from the window's start: a longer window.
            bytes = 2 * (windowTo_ - windowFrom_);
        }
    }
}

// A window read in took time: the next one is made smaller when that was
// too long, for a search to stop within kWindowTime, or larger when it was
// short, for few windows. A window made longer for a long match says
// nothing of the expression's pace per byte but the time.
void MatchScan::FitWindow(std::chrono::steady_clock::duration took, std::size_t bytes)
{
    if (took > kWindowTime)
        windowBytes_ = std::max(kMinWindowBytes, std::min(windowBytes_, bytes) / 2);
    else if (took < kWindowTime / 4 && bytes >= windowBytes_)
        windowBytes_ = std::min(kMaxWindowBytes, 2 * windowBytes_);
}

// Copies the window of about bytes from from, with a character of the text
// on either side for the assertions to see, and finds where a match it cuts
// off may begin.
void MatchScan::Load(std::size_t from, std::size_t bytes)
{
    const std::size_t size = text_.size();
    const auto breakAt = [&](std::size_t at) {
        return at > 0 && at < size && text_[at - 1] == '\r' && text_[at] == '\n';
    };
    std::size_t to = bytes >= size - from ? size : from + bytes;
    if (breakAt(to))
        ++to;
    std::size_t pieceFrom = from;
    if (pieceFrom > 0)
        pieceFrom -= breakAt(pieceFrom - 1) ? 2 : 1;
    std::size_t pieceTo = to;
    if (pieceTo < size)
        pieceTo += breakAt(pieceTo + 1) ? 2 : 1;
    windowFrom_ = from;
    windowTo_ = to;
    pieceFrom_ = pieceFrom;
    subject_.Assign(text_.substr(pieceFrom, pieceTo - pieceFrom));
    windowEnd_ = subject_.FromText(to - pieceFrom);
    if (to == size) {
        openFrom_ = size;
        return;
    }
    const std::size_t end = subject_.FromText(to - pieceFrom);
    const std::size_t open =
        regex_.OpenMatchStart(subject_.Bytes().substr(0, end), subject_.FromText(from - pieceFrom));
    if (open == kNone) {
        // The expression cannot tell: the rest of the text is one window.
        Load(from, size - from);
        return;
    }
    openFrom_ = pieceFrom + subject_.ToText(open);
}

}  // namespace orvinel
