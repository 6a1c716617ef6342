#include "SearchExpression.h"

#include <QChar>

#include <algorithm>
#include <cstdio>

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
