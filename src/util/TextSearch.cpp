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

// Ordinary expressions compile in well under a millisecond.
constexpr std::chrono::milliseconds kCompileTimeLimit{100};

// Leaves work that nobody waits for any more, between two of RE2's scans.
struct Stopped {};

void StopIf(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Stopped();
}

// work(stop) run off this thread, waited for until deadline and then for as
// long as patience, when there is one, waits on. Given up, raises
// SearchAbandoned (message past the deadline, "Search stopped" when patience
// gave up) and leaves the work to stop at its next StopIf or to run on to its
// end, so work must own all it reads.
template <class Work>
auto RunUntil(Clock::time_point deadline, const char* message, Work work, const SearchPatience* patience = nullptr)
{
    using Result = std::invoke_result_t<Work&, const std::stop_token&>;
    BackgroundTask<Result> task(std::move(work));
    if (!task.WaitUntil(deadline)) {
        const bool done =
            patience && patience->WaitOn([&](std::chrono::milliseconds time) { return task.WaitFor(time); });
        if (!done) {
            task.Detach();
            throw SearchAbandoned(patience ? kStopped : message);
        }
    }
    Result result = task.Get();
    // What is left of the work is freeing its copy of the text: nobody waits
    // for that.
    task.Detach();
    return result;
}

// The searches by a regular expression, on a subject and in its offsets,
// answering in the text's offsets.

std::optional<FoundMatch> NextMatch(const SearchExpression& regex, const Subject& subject, TextRange current,
                                    const std::stop_token& stop)
{
    const std::string_view bytes = subject.Bytes();
    const TextRange at{subject.FromText(current.from), subject.FromText(current.to)};
    Span match;
    bool passedOver = false;
    auto firstFrom = [&](std::size_t from) -> std::optional<TextRange> {
        StopIf(stop);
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
        StopIf(stop);
        if (!regex.Find(bytes, 0, RE2::UNANCHORED, &match, 1))
            return std::nullopt;
        found = TextRange{match.from, match.to};
    }
    return FoundMatch{{subject.ToText(found->from), subject.ToText(found->to)}, wrapped};
}

std::optional<FoundMatch> PreviousMatch(const SearchExpression& regex, const Subject& subject, TextRange current,
                                        const std::stop_token& stop)
{
    const std::string_view bytes = subject.Bytes();
    const std::size_t limit = subject.FromText(current.from);
    std::optional<TextRange> before, last;
    Span match;
    for (std::size_t from = 0; from <= bytes.size() && regex.Find(bytes, from, RE2::UNANCHORED, &match, 1);
         from = match.to > match.from ? match.to : match.to + 1) {
        StopIf(stop);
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
                          const std::stop_token& stop)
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
        StopIf(stop);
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
void EachMatch(const SearchExpression& regex, const Subject& subject, bool skipEmpty, const std::stop_token& stop,
               Visit visit)
{
    const std::string_view bytes = subject.Bytes();
    Span match;
    for (std::size_t from = 0; from <= bytes.size() && regex.Find(bytes, from, RE2::UNANCHORED, &match, 1);) {
        StopIf(stop);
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
        [pattern = std::string(pattern), options](const std::stop_token&) {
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
                    [regex = regex_, subject = Subject(text), current](const std::stop_token& stop) {
                        return NextMatch(*regex, subject, current, stop);
                    },
                    options_.patience);
}

std::optional<FoundMatch> TextSearch::FindPrevious(std::string_view text, TextRange current) const
{
    if (options_.regularExpression) {
        const Clock::time_point deadline = Clock::now() + options_.timeLimit;
        return RunUntil(deadline, kTooCostly,
                        [regex = regex_, subject = Subject(text), current](const std::stop_token& stop) {
                            return PreviousMatch(*regex, subject, current, stop);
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
                    [regex = regex_, subject = Subject(text), range, pieces = std::move(pieces)](const std::stop_token&) {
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
                    [regex = regex_, subject = Subject(text), pieces = std::move(pieces)](const std::stop_token& stop) {
                        return ReplaceEvery(*regex, subject, pieces, stop);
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
                    [regex = regex_, subject = Subject(text), limit](const std::stop_token& stop) {
                        std::vector<TextRange> found;
                        if (limit == 0)
                            return found;
                        EachMatch(*regex, subject, true, stop, [&](std::size_t from, std::size_t to) {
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
    return RunUntil(deadline, kTooCostly, [regex = regex_, subject = Subject(text)](const std::stop_token& stop) {
        std::size_t count = 0;
        EachMatch(*regex, subject, false, stop, [&](std::size_t, std::size_t) {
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
