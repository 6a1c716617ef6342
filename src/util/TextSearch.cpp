#include "TextSearch.h"

#include <QChar>
#include <QString>

#include <algorithm>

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

QString Latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

constexpr const char* kEmptyMatch = "The regular expression matches empty text; nothing was replaced";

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

    QRegularExpression::PatternOptions flags =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    const QString own = Latin1(pattern);
    // Checked on its own first: wrapped, "a)(b" would pass as valid.
    for (const QString& candidate :
         {own, QStringLiteral("(*CRLF)") +
                   (options.wholeWord ? QStringLiteral("(?<!\\w)(?:") + own + QStringLiteral(")(?!\\w)") : own)}) {
        regex_ = QRegularExpression(candidate, flags);
        if (!regex_.isValid())
            throw SearchError("Invalid regular expression: " + ToBytes(regex_.errorString()) + " (at position " +
                              std::to_string(regex_.patternErrorOffset()) + ")");
    }
    regex_.optimize();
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

std::optional<FoundMatch> TextSearch::FindNext(std::string_view text, TextRange current) const
{
    if (!options_.regularExpression) {
        if (std::size_t at = FindPlain(text, current.to); at != kNone)
            return FoundMatch{{at, at + pattern_.size()}, false};
        if (std::size_t at = FindPlain(text, 0); at != kNone)
            return FoundMatch{{at, at + pattern_.size()}, true};
        return std::nullopt;
    }

    const QString subject = Latin1(text);
    auto firstFrom = [&](std::size_t from) -> std::optional<TextRange> {
        if (from > text.size())
            return std::nullopt;
        const QRegularExpressionMatch m = regex_.match(subject, static_cast<qsizetype>(from));
        if (!m.hasMatch())
            return std::nullopt;
        const TextRange found{static_cast<std::size_t>(m.capturedStart()), static_cast<std::size_t>(m.capturedEnd())};
        if (found.from == found.to && found == current)
            return std::nullopt;
        return found;
    };
    std::optional<TextRange> found = firstFrom(current.to);
    if (!found && current.from == current.to)
        found = firstFrom(current.to + 1);
    if (found)
        return FoundMatch{*found, false};
    const QRegularExpressionMatch m = regex_.match(subject);
    if (!m.hasMatch())
        return std::nullopt;
    return FoundMatch{{static_cast<std::size_t>(m.capturedStart()), static_cast<std::size_t>(m.capturedEnd())}, true};
}

std::optional<FoundMatch> TextSearch::FindPrevious(std::string_view text, TextRange current) const
{
    std::optional<TextRange> before, last;
    if (!options_.regularExpression) {
        for (std::size_t at = FindPlain(text, 0); at != kNone; at = FindPlain(text, at + 1)) {
            if (at >= current.from && before)
                break;
            last = TextRange{at, at + pattern_.size()};
            if (at < current.from)
                before = last;
        }
    } else {
        QRegularExpressionMatchIterator it = regex_.globalMatch(Latin1(text));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (static_cast<std::size_t>(m.capturedStart()) >= current.from && before)
                break;
            last = TextRange{static_cast<std::size_t>(m.capturedStart()), static_cast<std::size_t>(m.capturedEnd())};
            if (last->from < current.from)
                before = last;
        }
    }
    if (before)
        return FoundMatch{*before, false};
    if (last)
        return FoundMatch{*last, true};
    return std::nullopt;
}

TextSearch::Replacement TextSearch::ParseReplacement(std::string_view replacement) const
{
    Replacement pieces;
    if (!options_.regularExpression) {
        pieces.push_back({replacement});
        return pieces;
    }
    std::size_t literalFrom = 0;
    for (std::size_t i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != '\\')
            continue;
        const char next = replacement[i + 1];
        if (next == '\\') {
            // The first backslash stays, the second is dropped.
            pieces.push_back({replacement.substr(literalFrom, i + 1 - literalFrom)});
        } else if (next >= '0' && next <= '9') {
            const int group = next - '0';
            if (group > regex_.captureCount())
                throw SearchError("The replacement names group \\" + std::to_string(group) +
                                  ", but the regular expression has " +
                                  (regex_.captureCount() == 0 ? std::string("no groups")
                                                              : "only " + std::to_string(regex_.captureCount())));
            pieces.push_back({replacement.substr(literalFrom, i - literalFrom)});
            pieces.push_back({{}, group});
        } else {
            continue;
        }
        literalFrom = i + 2;
        ++i;
    }
    pieces.push_back({replacement.substr(literalFrom)});
    return pieces;
}

void TextSearch::AppendReplacement(std::string& out, std::string_view text, const Replacement& replacement,
                                   const QRegularExpressionMatch& match)
{
    for (const ReplacementPiece& piece : replacement) {
        if (piece.group < 0) {
            out.append(piece.literal);
        } else if (const qsizetype start = match.capturedStart(piece.group); start >= 0) {
            // A group that took no part in the match stands for nothing.
            out.append(text.substr(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(match.capturedLength(piece.group))));
        }
    }
}

std::optional<std::string> TextSearch::ReplacementFor(std::string_view text, TextRange range,
                                                      std::string_view replacement) const
{
    const Replacement pieces = ParseReplacement(replacement);
    if (!options_.regularExpression) {
        if (range.to - range.from != pattern_.size() || !IsPlainMatchAt(text, range.from))
            return std::nullopt;
        return std::string(replacement);
    }
    if (range.to > text.size() || range.from > range.to)
        return std::nullopt;
    const QRegularExpressionMatch m = regex_.match(Latin1(text), static_cast<qsizetype>(range.from),
                                                   QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || static_cast<std::size_t>(m.capturedEnd()) != range.to)
        return std::nullopt;
    if (range.from == range.to)
        throw SearchError(kEmptyMatch);
    std::string out;
    AppendReplacement(out, text, pieces, m);
    return out;
}

ReplacedText TextSearch::ReplaceAll(std::string_view text, std::string_view replacement) const
{
    return options_.regularExpression ? ReplaceAllRegular(text, replacement) : ReplaceAllPlain(text, replacement);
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

ReplacedText TextSearch::ReplaceAllRegular(std::string_view text, std::string_view replacement) const
{
    const Replacement pieces = ParseReplacement(replacement);
    ReplacedText result;
    result.text.reserve(text.size());
    std::size_t copied = 0;
    QRegularExpressionMatchIterator it = regex_.globalMatch(Latin1(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            throw SearchError(kEmptyMatch);
        const auto start = static_cast<std::size_t>(m.capturedStart());
        result.text.append(text.substr(copied, start - copied));
        AppendReplacement(result.text, text, pieces, m);
        copied = static_cast<std::size_t>(m.capturedEnd());
        ++result.count;
    }
    result.text.append(text.substr(copied));
    return result;
}

}  // namespace orvinel
