#include "TextSearch.h"

#include "BackgroundTask.h"
#include "SearchExpression.h"

#include <algorithm>
#include <array>
#include <stop_token>
#include <type_traits>

namespace orvinel {

using namespace searching;

namespace {

// No word character directly before or after range.
bool IsWholeWord(std::string_view text, TextRange range)
{
    const auto& word = Classes().word;
    return (range.from == 0 || !word[Byte(text, range.from - 1)]) &&
           (range.to == text.size() || !word[Byte(text, range.to)]);
}

constexpr const char* kEmptyMatch = "The regular expression matches empty text; nothing was replaced";
constexpr const char* kTooCostly = "Search abandoned: the regular expression is too costly for this text";
constexpr const char* kStopped = "Search stopped";

// A replacement cut into literal bytes and group references.
struct ReplacementPiece {
    std::string literal;
    int group = -1;  // or literal
};
using Replacement = std::vector<ReplacementPiece>;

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

// How many bytes the replacement of one match makes, in the text's offsets.
std::size_t ReplacementSize(const Replacement& replacement, const Span* spans)
{
    std::size_t size = 0;
    for (const ReplacementPiece& piece : replacement)
        if (piece.group < 0)
            size += piece.literal.size();
        else if (const Span& span = spans[piece.group]; span.from != kNone)
            size += span.to - span.from;
    return size;
}

void AppendReplacement(std::string& out, std::string_view text, const Replacement& replacement, const Span* spans)
{
    for (const ReplacementPiece& piece : replacement) {
        if (piece.group < 0)
            out.append(piece.literal);
        else if (const Span& span = spans[piece.group]; span.from != kNone)
            // A group that took no part in the match stands for nothing.
            out.append(text.substr(span.from, span.to - span.from));
    }
}

using Clock = std::chrono::steady_clock;

// Ordinary expressions compile in well under a millisecond.
constexpr std::chrono::milliseconds kCompileTimeLimit{100};

// A plain search looks for its pattern this many bytes at a time where it
// can be stopped.
constexpr std::size_t kPlainChunkBytes = std::size_t{1} << 20;

// work(stop) run off this thread, waited for until deadline and then for as
// long as patience, when there is one, waits on. Given up, raises
// SearchAbandoned (message past the deadline, "Search stopped" when patience
// gave up). A search is stopped and waited for then: it reads the caller's
// text, which may change once this returns, and it stops within a window's
// time (MatchScan), its memory given back. Only compiling, which reads
// nothing of the caller's and cannot be stopped, is left to end on its own.
template <class Work>
auto RunUntil(Clock::time_point deadline, const char* message, Work work, const SearchPatience* patience,
              bool leaveWhenGivenUp = false)
{
    using Result = std::invoke_result_t<Work&, const std::stop_token&>;
    BackgroundTask<Result> task(std::move(work));
    if (!task.WaitUntil(deadline)) {
        const bool done =
            patience && patience->WaitOn([&](std::chrono::milliseconds time) { return task.WaitFor(time); });
        if (!done) {
            if (leaveWhenGivenUp)
                task.Detach();
            else
                task.Stop();
            throw SearchAbandoned(patience ? kStopped : message);
        }
    }
    return task.Get();
}

// The place of offset at to the expressions: the CR and the LF of a line
// break are one.
std::size_t Place(std::string_view text, std::size_t at)
{
    return at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r' ? at - 1 : at;
}

// The place after at: past a whole line break.
std::size_t NextPlace(std::string_view text, std::size_t at)
{
    return at + (text.substr(at, 2) == "\r\n" ? 2 : 1);
}

// The searches by a regular expression, in the text's offsets.

std::optional<FoundMatch> NextMatch(const SearchExpression& regex, std::string_view text, TextRange current,
                                    const std::stop_token& stop)
{
    MatchScan scan(regex, text, stop);
    const TextRange at{Place(text, current.from), Place(text, current.to)};
    Span match;
    bool passedOver = false;
    auto firstFrom = [&](std::size_t from) -> std::optional<TextRange> {
        if (from > text.size() || !scan.Next(from, false, &match, 1))
            return std::nullopt;
        const TextRange found{match.from, match.to};
        passedOver = found.from == found.to && found == at;
        return passedOver ? std::nullopt : std::optional(found);
    };
    // Each search may go through the whole text: none is made twice.
    std::optional<TextRange> found = firstFrom(at.to);
    if (!found && passedOver)
        found = firstFrom(NextPlace(text, at.to));
    const bool wrapped = !found;
    if (wrapped) {
        if (at.to == 0 && !passedOver)
            return std::nullopt;
        if (!scan.Next(0, false, &match, 1))
            return std::nullopt;
        found = TextRange{match.from, match.to};
    }
    return FoundMatch{*found, wrapped};
}

std::optional<FoundMatch> PreviousMatch(const SearchExpression& regex, std::string_view text, TextRange current,
                                        const std::stop_token& stop)
{
    MatchScan scan(regex, text, stop);
    const std::size_t limit = Place(text, current.from);
    std::optional<TextRange> before, last;
    Span match;
    for (std::size_t from = 0; from <= text.size() && scan.Next(from, false, &match, 1);
         from = match.to > match.from ? match.to : NextPlace(text, match.to)) {
        if (match.from >= limit && before)
            break;
        last = TextRange{match.from, match.to};
        if (match.from < limit)
            before = last;
    }
    if (before)
        return FoundMatch{*before, false};
    if (last)
        return FoundMatch{*last, true};
    return std::nullopt;
}

std::optional<std::string> ReplacementAt(const SearchExpression& regex, std::string_view text, TextRange range,
                                         const Replacement& pieces, const std::stop_token& stop)
{
    std::array<Span, SearchExpression::kMaxSpans> spans;
    MatchScan scan(regex, text, stop);
    if (!scan.Next(range.from, true, spans.data(), SpansFor(pieces)) || spans[0].from != range.from ||
        spans[0].to != range.to)
        return std::nullopt;
    if (range.from == range.to)
        throw SearchError(kEmptyMatch);
    std::string out;
    AppendReplacement(out, text, pieces, spans.data());
    return out;
}

// Calls visit(spans) with each match and its first n - 1 groups, in order,
// until it returns false. Raises SearchError at an empty match unless
// skipEmpty.
template <class Visit>
void EachMatch(const SearchExpression& regex, std::string_view text, int n, bool skipEmpty, const std::stop_token& stop,
               Visit visit)
{
    MatchScan scan(regex, text, stop);
    std::array<Span, SearchExpression::kMaxSpans> spans;
    for (std::size_t from = 0; from <= text.size() && scan.Next(from, false, spans.data(), n);) {
        StopIf(stop);
        if (spans[0].from == spans[0].to) {
            if (!skipEmpty)
                throw SearchError(kEmptyMatch);
            from = NextPlace(text, spans[0].to);
            continue;
        }
        if (!visit(spans.data()))
            return;
        from = spans[0].to;
    }
}

// Two searches: the first adds up the size of the new text and refuses it as
// soon as what is built up to a match passes capacity, the second builds it
// in room made once.
ReplacedText ReplaceEvery(const SearchExpression& regex, std::string_view text, const Replacement& pieces,
                          std::size_t capacity, const std::stop_token& stop)
{
    const int n = SpansFor(pieces);
    ReplacedText result;
    std::size_t size = 0;
    std::size_t copied = 0;
    EachMatch(regex, text, n, false, stop, [&](const Span* spans) {
        size += spans[0].from - copied + ReplacementSize(pieces, spans);
        copied = spans[0].to;
        ++result.count;
        if (size > capacity)
            throw CapacityError();
        return true;
    });
    if (result.count == 0) {
        result.text.assign(text);
        return result;
    }
    size += text.size() - copied;
    if (size > capacity)
        throw CapacityError();
    result.text.reserve(size);
    copied = 0;
    EachMatch(regex, text, n, false, stop, [&](const Span* spans) {
        result.text.append(text.substr(copied, spans[0].from - copied));
        AppendReplacement(result.text, text, pieces, spans);
        copied = spans[0].to;
        return true;
    });
    result.text.append(text.substr(copied));
    return result;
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
        [pattern = std::string(pattern), options](const std::stop_token&) {
            return std::make_shared<const SearchExpression>(pattern, options);
        },
        options.patience, true);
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

// The first match beginning in [from, to).
std::size_t TextSearch::FindPlain(std::string_view text, std::size_t from, std::size_t to) const
{
    const std::size_t n = pattern_.size();
    to = std::min(to, text.size());
    while (from < to && text.size() - from >= n) {
        const auto begin = text.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), to - 1 + n));
        const auto found = exact_ ? (*exact_)(begin, end).first : (*folded_)(begin, end).first;
        if (found == end)
            return kNone;
        const auto at = static_cast<std::size_t>(found - text.begin());
        if (!options_.wholeWord || IsWholeWord(text, {at, at + n}))
            return at;
        from = at + 1;
    }
    return kNone;
}

std::size_t TextSearch::FindPlain(std::string_view text, std::size_t from) const
{
    return FindPlain(text, from, text.size());
}

// The same, a piece at a time, stopping when asked to.
std::size_t TextSearch::FindPlain(std::string_view text, std::size_t from, const std::stop_token& stop) const
{
    for (; from < text.size(); from += kPlainChunkBytes) {
        StopIf(stop);
        if (const std::size_t at = FindPlain(text, from, from + std::min(kPlainChunkBytes, text.size() - from));
            at != kNone)
            return at;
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

// A regular expression's search reads the caller's text where it lies, a
// window at a time; the caller's text stays as it is until the search has
// ended, answered or stopped.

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
    return RunUntil(
        deadline, kTooCostly,
        [regex = regex_, text, current](const std::stop_token& stop) { return NextMatch(*regex, text, current, stop); },
        options_.patience);
}

std::optional<FoundMatch> TextSearch::FindPrevious(std::string_view text, TextRange current) const
{
    if (options_.regularExpression) {
        const Clock::time_point deadline = Clock::now() + options_.timeLimit;
        return RunUntil(
            deadline, kTooCostly,
            [regex = regex_, text, current](const std::stop_token& stop) {
                return PreviousMatch(*regex, text, current, stop);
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
    return RunUntil(
        deadline, kTooCostly,
        [regex = regex_, text, range, pieces = std::move(pieces)](const std::stop_token& stop) {
            return ReplacementAt(*regex, text, range, pieces, stop);
        },
        options_.patience);
}

ReplacedText TextSearch::ReplaceAll(std::string_view text, std::string_view replacement, std::size_t capacity) const
{
    if (!options_.regularExpression) {
        // Without a caller's patience a plain Replace all runs to its end
        // here; with it, it runs as long as a regular expression's before the
        // caller is asked to wait on.
        if (!options_.patience)
            return ReplaceAllPlain(text, replacement, capacity, {});
        return RunUntil(
            Clock::now() + options_.replaceAllTimeLimit, kStopped,
            [this, text, replacement, capacity](const std::stop_token& stop) {
                return ReplaceAllPlain(text, replacement, capacity, stop);
            },
            options_.patience);
    }
    Replacement pieces = ParseReplacement(replacement, regex_.get());
    const Clock::time_point deadline = Clock::now() + options_.replaceAllTimeLimit;
    return RunUntil(
        deadline, kTooCostly,
        [regex = regex_, text, pieces = std::move(pieces), capacity](const std::stop_token& stop) {
            return ReplaceEvery(*regex, text, pieces, capacity, stop);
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
    return RunUntil(
        deadline, kTooCostly,
        [regex = regex_, text, limit](const std::stop_token& stop) {
            std::vector<TextRange> found;
            if (limit == 0)
                return found;
            EachMatch(*regex, text, 1, true, stop, [&](const Span* spans) {
                found.push_back({spans[0].from, spans[0].to});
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
    return RunUntil(
        deadline, kTooCostly,
        [regex = regex_, text](const std::stop_token& stop) {
            std::size_t count = 0;
            EachMatch(*regex, text, 1, false, stop, [&](const Span*) {
                ++count;
                return true;
            });
            return count;
        },
        options_.patience);
}

// Two passes over the text: the first counts the matches and refuses a
// new text past capacity before any of it is built, the second builds it.
ReplacedText TextSearch::ReplaceAllPlain(std::string_view text, std::string_view replacement, std::size_t capacity,
                                         const std::stop_token& stop) const
{
    const std::size_t n = pattern_.size();
    ReplacedText result;
    for (std::size_t at = FindPlain(text, 0, stop); at != kNone; at = FindPlain(text, at + n, stop)) {
        ++result.count;
        // What is built up to this match already.
        if (at - (result.count - 1) * n + result.count * replacement.size() > capacity)
            throw CapacityError();
    }
    if (result.count == 0) {
        result.text.assign(text);
        return result;
    }
    const std::size_t size = text.size() - result.count * n + result.count * replacement.size();
    if (size > capacity)
        throw CapacityError();
    result.text.reserve(size);
    std::size_t copied = 0;
    for (std::size_t at = FindPlain(text, 0, stop); at != kNone; at = FindPlain(text, at + n, stop)) {
        result.text.append(text.substr(copied, at - copied)).append(replacement);
        copied = at + n;
    }
    result.text.append(text.substr(copied));
    return result;
}

}  // namespace orvinel
