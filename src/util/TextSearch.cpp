#include "TextSearch.h"

#include <re2/re2.h>

#include <QChar>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>

namespace orvinel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Case folding and word characters of the single-byte characters, read as
// Latin-1 as the regular expressions read them.
struct ByteClasses {
    std::array<unsigned char, 256> fold{};
    std::array<bool, 256> word{};
};

const ByteClasses& Classes()
{
    static const ByteClasses classes = [] {
        ByteClasses c;
        for (unsigned i = 0; i < 256; ++i) {
            const QChar ch(static_cast<char16_t>(i));
            const char16_t lower = ch.toLower().unicode();
            c.fold[i] = static_cast<unsigned char>(lower < 256 ? lower : i);
            c.word[i] = ch.isLetterOrNumber() || i == '_';
        }
        return c;
    }();
    return classes;
}

unsigned char Byte(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]);
}

// No word character directly before or after range.
bool IsWholeWord(std::string_view text, TextRange range)
{
    const auto& word = Classes().word;
    return (range.from == 0 || !word[Byte(text, range.from - 1)]) &&
           (range.to == text.size() || !word[Byte(text, range.to)]);
}

constexpr const char* kEmptyMatch = "The regular expression matches empty text; nothing was replaced";
constexpr const char* kTooCostly = "Search abandoned: the regular expression is too costly for this text";
constexpr const char* kTooLarge = "Search abandoned: the regular expression is too large";
constexpr const char* kStopped = "Search stopped";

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

std::string HexCharacter(unsigned c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x{%02X}", c);
    return text;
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

// A replacement cut into literal bytes and group references.
struct ReplacementPiece {
    std::string literal;
    int group = -1;  // or literal
};
using Replacement = std::vector<ReplacementPiece>;

}  // namespace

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
        std::size_t from = kNone;
        std::size_t to = kNone;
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
        const std::string body = ForRe2(pattern);
        if (!options.wholeWord) {
            regex_ = Compile("(?m)" + body, settings, pattern);
            return;
        }
        const std::string other = std::string("[").append(WordRanges(false)).append("]");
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
            throw SearchAbandoned(kTooLarge);
        if (!regex.ok())
            throw SearchError(InvalidMessage(regex, pattern));
    }

    static std::unique_ptr<const RE2> Compile(const std::string& wrapped, const RE2::Options& settings,
                                              std::string_view pattern)
    {
        auto regex = std::make_unique<const RE2>(wrapped, settings);
        Check(*regex, pattern);
        // Without a program for searching backwards, compiled when first
        // needed, RE2 would report no match.
        if (regex->ReverseProgramSize() < 0)
            throw SearchAbandoned(kTooLarge);
        return regex;
    }

    std::unique_ptr<const RE2> regex_;
    std::unique_ptr<const RE2> afterOther_;  // Whole word only
    int groups_ = 0;
};

namespace {

using Span = SearchExpression::Span;

Replacement ParseReplacement(std::string_view replacement, const SearchExpression* regex)
{
    Replacement pieces;
    if (!regex) {
        pieces.push_back({std::string(replacement)});
        return pieces;
    }
    const int groups = regex->Groups();
    std::size_t literalFrom = 0;
    for (std::size_t i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != '\\')
            continue;
        const char next = replacement[i + 1];
        if (next == '\\') {
            // The first backslash stays, the second is dropped.
            pieces.push_back({std::string(replacement.substr(literalFrom, i + 1 - literalFrom))});
        } else if (next >= '0' && next <= '9') {
            const int group = next - '0';
            if (group > groups)
                throw SearchError("The replacement names group \\" + std::to_string(group) +
                                  ", but the regular expression has " +
                                  (groups == 0 ? std::string("no groups") : "only " + std::to_string(groups)));
            pieces.push_back({std::string(replacement.substr(literalFrom, i - literalFrom))});
            pieces.push_back({{}, group});
        } else {
            continue;
        }
        literalFrom = i + 2;
        ++i;
    }
    pieces.push_back({std::string(replacement.substr(literalFrom))});
    return pieces;
}

// How many spans a replacement needs: the match and each group up to the
// highest it names.
int SpansFor(const Replacement& replacement)
{
    int n = 1;
    for (const ReplacementPiece& piece : replacement)
        n = std::max(n, piece.group + 1);
    return n;
}

void AppendReplacement(std::string& out, const Subject& subject, const Replacement& replacement, const Span* spans,
                       std::size_t& nextBreak)
{
    for (const ReplacementPiece& piece : replacement) {
        if (piece.group < 0)
            out.append(piece.literal);
        else if (const Span& span = spans[piece.group]; span.from != kNone)
            // A group that took no part in the match stands for nothing.
            subject.AppendText(out, span.from, span.to, nextBreak);
    }
}

using Clock = std::chrono::steady_clock;
// Set once the caller has stopped waiting for the work that reads it.
using Abandoned = std::atomic<bool>;

// Ordinary expressions compile in well under a millisecond.
constexpr std::chrono::milliseconds kCompileTimeLimit{100};

// Leaves work that nobody waits for any more, between two of RE2's scans.
struct Stopped {};

void StopIf(const Abandoned& abandoned)
{
    if (abandoned.load(std::memory_order_relaxed))
        throw Stopped();
}

// work(abandoned) run on a thread of its own, waited for until deadline and
// then for as long as patience, when there is one, waits on. Given up,
// raises SearchAbandoned (message past the deadline, "Search stopped" when
// patience gave up) and leaves the thread to stop at the work's next StopIf
// or to run on to its end, so work must own all it reads.
template <class Work>
auto RunUntil(Clock::time_point deadline, const char* message, Work work, const SearchPatience* patience = nullptr)
{
    using Result = std::invoke_result_t<Work&, const Abandoned&>;
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::optional<Result> result;
        std::exception_ptr error;
        Abandoned abandoned{false};
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)]() mutable {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(work(shared->abandoned));
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->error = error;
        shared->done = true;
        shared->finished.notify_one();
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (!shared->finished.wait_until(lock, deadline, [&] { return shared->done; })) {
        bool done = false;
        if (patience) {
            lock.unlock();
            done = patience->WaitOn([&](std::chrono::milliseconds time) {
                std::unique_lock waiting(shared->mutex);
                return shared->finished.wait_for(waiting, time, [&] { return shared->done; });
            });
            lock.lock();
            done = done && shared->done;
        }
        if (!done) {
            shared->abandoned = true;
            throw SearchAbandoned(patience ? kStopped : message);
        }
    }
    if (shared->error)
        std::rethrow_exception(shared->error);
    return std::move(*shared->result);
}

// The searches by a regular expression, on a subject and in its offsets,
// answering in the text's offsets.

std::optional<FoundMatch> NextMatch(const SearchExpression& regex, const Subject& subject, TextRange current,
                                    const Abandoned& abandoned)
{
    const std::string_view bytes = subject.Bytes();
    const TextRange at{subject.FromText(current.from), subject.FromText(current.to)};
    Span match;
    bool passedOver = false;
    auto firstFrom = [&](std::size_t from) -> std::optional<TextRange> {
        StopIf(abandoned);
        if (from > bytes.size() || !regex.Find(bytes, from, RE2::UNANCHORED, &match, 1))
            return std::nullopt;
        const TextRange found{match.from, match.to};
        passedOver = found.from == found.to && found == at;
        return passedOver ? std::nullopt : std::optional(found);
    };
    // Each scan may go through the whole text: none is made twice.
    std::optional<TextRange> found = firstFrom(at.to);
    if (!found && passedOver)
        found = firstFrom(at.to + 1);
    const bool wrapped = !found;
    if (wrapped) {
        if (at.to == 0 && !passedOver)
            return std::nullopt;
        StopIf(abandoned);
        if (!regex.Find(bytes, 0, RE2::UNANCHORED, &match, 1))
            return std::nullopt;
        found = TextRange{match.from, match.to};
    }
    return FoundMatch{{subject.ToText(found->from), subject.ToText(found->to)}, wrapped};
}

std::optional<FoundMatch> PreviousMatch(const SearchExpression& regex, const Subject& subject, TextRange current,
                                        const Abandoned& abandoned)
{
    const std::string_view bytes = subject.Bytes();
    const std::size_t limit = subject.FromText(current.from);
    std::optional<TextRange> before, last;
    Span match;
    for (std::size_t from = 0; from <= bytes.size() && regex.Find(bytes, from, RE2::UNANCHORED, &match, 1);
         from = match.to > match.from ? match.to : match.to + 1) {
        StopIf(abandoned);
        if (match.from >= limit && before)
            break;
        last = TextRange{match.from, match.to};
        if (match.from < limit)
            before = last;
    }
    const auto inText = [&](TextRange range) { return TextRange{subject.ToText(range.from), subject.ToText(range.to)}; };
    if (before)
        return FoundMatch{inText(*before), false};
    if (last)
        return FoundMatch{inText(*last), true};
    return std::nullopt;
}

std::optional<std::string> ReplacementAt(const SearchExpression& regex, const Subject& subject, TextRange range,
                                         const Replacement& pieces)
{
    std::array<Span, SearchExpression::kMaxSpans> spans;
    if (!regex.Find(subject.Bytes(), subject.FromText(range.from), RE2::ANCHOR_START, spans.data(), SpansFor(pieces)) ||
        subject.ToText(spans[0].from) != range.from || subject.ToText(spans[0].to) != range.to)
        return std::nullopt;
    if (range.from == range.to)
        throw SearchError(kEmptyMatch);
    std::string out;
    std::size_t nextBreak = 0;
    AppendReplacement(out, subject, pieces, spans.data(), nextBreak);
    return out;
}

ReplacedText ReplaceEvery(const SearchExpression& regex, const Subject& subject, const Replacement& pieces,
                          const Abandoned& abandoned)
{
    const std::string_view bytes = subject.Bytes();
    const int n = SpansFor(pieces);
    ReplacedText result;
    // Room for the text and for some growth: moving it to a larger string
    // would cost a copy and as many fresh pages again.
    result.text.reserve(subject.TextSize() + subject.TextSize() / 8);
    std::array<Span, SearchExpression::kMaxSpans> spans;
    std::size_t copied = 0, nextBreak = 0;
    while (copied <= bytes.size() && regex.Find(bytes, copied, RE2::UNANCHORED, spans.data(), n)) {
        StopIf(abandoned);
        if (spans[0].from == spans[0].to)
            throw SearchError(kEmptyMatch);
        subject.AppendText(result.text, copied, spans[0].from, nextBreak);
        AppendReplacement(result.text, subject, pieces, spans.data(), nextBreak);
        copied = spans[0].to;
        ++result.count;
    }
    subject.AppendText(result.text, copied, bytes.size(), nextBreak);
    return result;
}

// Calls visit(from, to) with each match, in the subject's offsets, until it
// returns false. Raises SearchError at an empty match unless skipEmpty.
template <class Visit>
void EachMatch(const SearchExpression& regex, const Subject& subject, bool skipEmpty, const Abandoned& abandoned,
               Visit visit)
{
    const std::string_view bytes = subject.Bytes();
    Span match;
    for (std::size_t from = 0; from <= bytes.size() && regex.Find(bytes, from, RE2::UNANCHORED, &match, 1);) {
        StopIf(abandoned);
        if (match.from == match.to) {
            if (!skipEmpty)
                throw SearchError(kEmptyMatch);
            from = match.to + 1;
            continue;
        }
        if (!visit(match.from, match.to))
            return;
        from = match.to;
    }
}

}  // namespace

TextSearch::TextSearch(std::string_view pattern, SearchOptions options)
    : options_(options)
{
    if (pattern.empty())
        throw SearchError("Enter the text to find");

    if (!options.regularExpression) {
        pattern_.assign(pattern);
        if (options.matchCase)
            exact_.emplace(pattern_.begin(), pattern_.end());
        else
            folded_.emplace(pattern_.begin(), pattern_.end());
        return;
    }
    regex_ = RunUntil(
        Clock::now() + kCompileTimeLimit, kTooLarge,
        [pattern = std::string(pattern), options](const Abandoned&) {
            return std::make_shared<const SearchExpression>(pattern, options);
        },
        options.patience);
}

std::size_t TextSearch::FoldedHash::operator()(char c) const
{
    return Classes().fold[static_cast<unsigned char>(c)];
}

bool TextSearch::FoldedEqual::operator()(char a, char b) const
{
    const auto& fold = Classes().fold;
    return fold[static_cast<unsigned char>(a)] == fold[static_cast<unsigned char>(b)];
}

std::size_t TextSearch::FindPlain(std::string_view text, std::size_t from) const
{
    while (from <= text.size()) {
        const auto begin = text.begin() + static_cast<std::ptrdiff_t>(from);
        const auto found = exact_ ? (*exact_)(begin, text.end()).first : (*folded_)(begin, text.end()).first;
        if (found == text.end())
            return kNone;
        const auto at = static_cast<std::size_t>(found - text.begin());
        if (!options_.wholeWord || IsWholeWord(text, {at, at + pattern_.size()}))
            return at;
        from = at + 1;
    }
    return kNone;
}

bool TextSearch::IsPlainMatchAt(std::string_view text, std::size_t at) const
{
    const std::size_t n = pattern_.size();
    if (at > text.size() || text.size() - at < n)
        return false;
    const std::string_view candidate = text.substr(at, n);
    const bool same = options_.matchCase ? candidate == pattern_
                                         : std::ranges::equal(candidate, pattern_, FoldedEqual());
    return same && (!options_.wholeWord || IsWholeWord(text, {at, at + n}));
}

// A regular expression's search starts its clock before copying the text: the
// copy is part of the time the caller waits.

std::optional<FoundMatch> TextSearch::FindNext(std::string_view text, TextRange current) const
{
    if (!options_.regularExpression) {
        if (std::size_t at = FindPlain(text, current.to); at != kNone)
            return FoundMatch{{at, at + pattern_.size()}, false};
        if (std::size_t at = FindPlain(text, 0); at != kNone)
            return FoundMatch{{at, at + pattern_.size()}, true};
        return std::nullopt;
    }
    const Clock::time_point deadline = Clock::now() + options_.timeLimit;
    return RunUntil(deadline, kTooCostly,
                    [regex = regex_, subject = Subject(text), current](const Abandoned& abandoned) {
                        return NextMatch(*regex, subject, current, abandoned);
                    },
                    options_.patience);
}

std::optional<FoundMatch> TextSearch::FindPrevious(std::string_view text, TextRange current) const
{
    if (options_.regularExpression) {
        const Clock::time_point deadline = Clock::now() + options_.timeLimit;
        return RunUntil(deadline, kTooCostly,
                        [regex = regex_, subject = Subject(text), current](const Abandoned& abandoned) {
                            return PreviousMatch(*regex, subject, current, abandoned);
                        },
                        options_.patience);
    }
    std::optional<TextRange> before, last;
    for (std::size_t at = FindPlain(text, 0); at != kNone; at = FindPlain(text, at + 1)) {
        if (at >= current.from && before)
            break;
        last = TextRange{at, at + pattern_.size()};
        if (at < current.from)
            before = last;
    }
    if (before)
        return FoundMatch{*before, false};
    if (last)
        return FoundMatch{*last, true};
    return std::nullopt;
}

std::optional<std::string> TextSearch::ReplacementFor(std::string_view text, TextRange range,
                                                      std::string_view replacement) const
{
    Replacement pieces = ParseReplacement(replacement, regex_.get());
    if (!options_.regularExpression) {
        if (range.to - range.from != pattern_.size() || !IsPlainMatchAt(text, range.from))
            return std::nullopt;
        return std::string(replacement);
    }
    if (range.to > text.size() || range.from > range.to)
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + options_.timeLimit;
    return RunUntil(deadline, kTooCostly,
                    [regex = regex_, subject = Subject(text), range, pieces = std::move(pieces)](const Abandoned&) {
                        return ReplacementAt(*regex, subject, range, pieces);
                    },
                    options_.patience);
}

ReplacedText TextSearch::ReplaceAll(std::string_view text, std::string_view replacement) const
{
    if (!options_.regularExpression)
        return ReplaceAllPlain(text, replacement);
    Replacement pieces = ParseReplacement(replacement, regex_.get());
    const Clock::time_point deadline = Clock::now() + options_.replaceAllTimeLimit;
    return RunUntil(deadline, kTooCostly,
                    [regex = regex_, subject = Subject(text), pieces = std::move(pieces)](const Abandoned& abandoned) {
                        return ReplaceEvery(*regex, subject, pieces, abandoned);
                    },
                    options_.patience);
}

std::vector<TextRange> TextSearch::Matches(std::string_view text, std::size_t limit) const
{
    if (!options_.regularExpression) {
        std::vector<TextRange> found;
        const std::size_t n = pattern_.size();
        for (std::size_t at = FindPlain(text, 0); at != kNone && found.size() < limit; at = FindPlain(text, at + n))
            found.push_back({at, at + n});
        return found;
    }
    const Clock::time_point deadline = Clock::now() + options_.timeLimit;
    return RunUntil(deadline, kTooCostly,
                    [regex = regex_, subject = Subject(text), limit](const Abandoned& abandoned) {
                        std::vector<TextRange> found;
                        if (limit == 0)
                            return found;
                        EachMatch(*regex, subject, true, abandoned, [&](std::size_t from, std::size_t to) {
                            found.push_back({subject.ToText(from), subject.ToText(to)});
                            return found.size() < limit;
                        });
                        return found;
                    },
                    options_.patience);
}

std::size_t TextSearch::Count(std::string_view text) const
{
    if (!options_.regularExpression) {
        std::size_t count = 0;
        for (std::size_t at = FindPlain(text, 0); at != kNone; at = FindPlain(text, at + pattern_.size()))
            ++count;
        return count;
    }
    const Clock::time_point deadline = Clock::now() + options_.timeLimit;
    return RunUntil(deadline, kTooCostly, [regex = regex_, subject = Subject(text)](const Abandoned& abandoned) {
        std::size_t count = 0;
        EachMatch(*regex, subject, false, abandoned, [&](std::size_t, std::size_t) {
            ++count;
            return true;
        });
        return count;
    }, options_.patience);
}

ReplacedText TextSearch::ReplaceAllPlain(std::string_view text, std::string_view replacement) const
{
    const std::size_t n = pattern_.size();
    std::vector<std::size_t> found;
    for (std::size_t at = FindPlain(text, 0); at != kNone; at = FindPlain(text, at + n))
        found.push_back(at);

    ReplacedText result;
    result.count = found.size();
    result.text.reserve(text.size() - found.size() * n + found.size() * replacement.size());
    std::size_t copied = 0;
    for (const std::size_t at : found) {
        result.text.append(text.substr(copied, at - copied)).append(replacement);
        copied = at + n;
    }
    result.text.append(text.substr(copied));
    return result;
}

}  // namespace orvinel
