#include "TextUtils.h"


#include <algorithm>

namespace orvinel {

namespace {
// The position of the first character of text at or after from that belongs
// to set, or text.size(). A single delimiter is found with memchr; a set of
// several is looked up in a table, not searched once per character.
std::size_t FindAny(std::string_view text, std::string_view set, std::size_t from)
{
    if (set.size() == 1)
        return std::min(text.find(set.front(), from), text.size());
    bool member[256] = {};
    for (const char c : set)
        member[static_cast<unsigned char>(c)] = true;
    while (from < text.size() && !member[static_cast<unsigned char>(text[from])])
        ++from;
    return from;
}
}  // namespace

std::string GetDelimitedField(std::string_view text, std::string_view delimiters, int n)
{
    return std::string(DelimitedFieldView(text, delimiters, n));
}

std::string_view DelimitedFieldView(std::string_view text, std::string_view delimiters, int n)
{
    if (n < 1 || text.empty())
        return {};
    std::size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const std::size_t end = FindAny(text, delimiters, start);
        if (end == text.size())
            return {};
        start = end + 1;
    }
    return text.substr(start, FindAny(text, delimiters, start) - start);
}

namespace {
// Bytes, not chars: a byte of 128 or more is a character of the code page,
// never a blank, whatever the signedness of char.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

std::string TrimBlanks(std::string_view text)
{
    return std::string(TrimBlanksView(text));
}

std::string_view TrimBlanksView(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string CollapseRepeatedChars(std::string_view text, std::string_view set)
{
    if (text.size() < 2)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    result += text[0];
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c != text[i - 1] || set.find(c) == std::string_view::npos)
            result += c;
    }
    return result;
}

std::string NormalizePath(std::string_view path, std::string_view delimiter)
{
    if (path.empty())
        return {};
    std::string text(path);
    if (!delimiter.empty() && text.back() != delimiter.front())
        text += delimiter.front();
    static constexpr std::string_view kSlashes = "\\/";
    std::string normal = CollapseRepeatedChars(text, kSlashes);
    if (text.starts_with("//"))
        normal.insert(normal.begin(), '/');
    return normal;
}

}  // namespace orvinel
