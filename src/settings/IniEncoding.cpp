/*
 * Converts ini file bytes to and from UTF-8 text held in memory, and records which form the file
 * came in. DecodeIniFile picks that form from a leading byte-order mark. A UTF-8 mark is stripped,
 * bytes with no mark are kept as they are, and UTF-16 in either byte order becomes UTF-8. In that
 * UTF-8, surrogate pairs are joined and lone surrogates keep a three-byte form of their own.
 * EncodeIniFile writes text back in the recorded form, and for UTF-16 it fails on bytes that form
 * no code point. IsUtf8 and Utf8FromDecodedUtf16 check and trim such decoded text, sharing
 * NextCodePoint's reading of it.
 */
#include "IniEncoding.h"

namespace orvinel {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Any code point up to U+10FFFF, a surrogate included, in UTF-8's form.
void AppendUtf8(std::string& out, char32_t c)
{
    const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// The code point whose UTF-8 form starts at text[at], a surrogate's
// included, with at moved past it; nothing, and at unmoved, for bytes that
// are no such form.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;  // below it, a shorter form exists
    // Lead bytes C0 and C1 could only start overlong forms, so they are refused here. For example,
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2, c = first & 0x1F, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, c = first & 0x0F, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, c = first & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Callers keep at below the size, so this subtraction cannot wrap; a form cut off by the end
    // of text is refused.
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 decoding to 0, which is below 0x800, and F4 leads
    // that pass U+10FFFF.
    if (c < least || c > 0x10FFFF)
        return std::nullopt;
    at += length;
    return c;
}

void AppendUtf16(std::string& out, char16_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

}  // namespace

IniText DecodeIniFile(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark))
        return {IniEncoding::Utf8Bom, std::string(bytes.substr(kUtf8Mark.size())), true};
    const bool bigEndian = bytes.starts_with(kUtf16BeMark);
    if (!bigEndian && !bytes.starts_with(kUtf16LeMark))
        return {IniEncoding::Bytes, std::string(bytes), true};

    // Both marks are two bytes long, so dropping either one's length is right.
    bytes.remove_prefix(kUtf16LeMark.size());
    // The third field is false for an odd byte count; count below then drops the trailing byte.
    IniText result{bigEndian ? IniEncoding::Utf16Be : IniEncoding::Utf16Le, {}, bytes.size() % 2 == 0};
    const std::size_t count = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    // Each two-byte unit becomes at most three UTF-8 bytes, hence one and a half times the size.
    result.text.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = unit(i);
        const bool lead = c >= 0xD800 && c <= 0xDBFF;
        // A lead unit joins only with a trail unit that follows it. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate passes to AppendUtf8
        // alone.
        if (lead && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
        AppendUtf8(result.text, c);
    }
    return result;
}

std::optional<std::string> EncodeIniFile(IniEncoding encoding, std::string_view text)
{
    switch (encoding) {
    case IniEncoding::Bytes:
        return std::string(text);
    case IniEncoding::Utf8Bom:
        return std::string(kUtf8Mark).append(text);
    case IniEncoding::Utf16Le:
    case IniEncoding::Utf16Be:
        break;
    }
    const bool bigEndian = encoding == IniEncoding::Utf16Be;
    std::string out(bigEndian ? kUtf16BeMark : kUtf16LeMark);
    out.reserve(out.size() + 2 * text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = NextCodePoint(text, at);
        if (!c)
            return std::nullopt;
        // A lone surrogate read from the text goes back out as the single unit it came from.
        if (*c < 0x10000) {
            AppendUtf16(out, static_cast<char16_t>(*c), bigEndian);
        } else {
            // The reverse of the join in decoding: for 0x1F600, 0xF600 >> 10 = 0x3D gives D83D,
            // and 0xF600 & 0x3FF = 0x200 gives DE00.
            AppendUtf16(out, static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10)), bigEndian);
            AppendUtf16(out, static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF)), bigEndian);
        }
    }
    return out;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = NextCodePoint(text, at);
        // Surrogate forms are valid input for NextCodePoint but are not UTF-8.
        if (!c || IsSurrogate(*c))
            return false;
    }
    return true;
}

std::string Utf8FromDecodedUtf16(std::string_view text, std::size_t maxUnits)
{
    std::string out;
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> c = NextCodePoint(text, at);
        // The count is in UTF-16 units: two for a code point above U+FFFF.
        const std::size_t size = c && *c >= 0x10000 ? 2 : 1;
        // Stops before the limit would be passed, so a pair is never split in two.
        if (units + size > maxUnits)
            break;
        units += size;
        if (!c) {
            // Decoded text holds no such bytes; should any come, one is one
            // character that cannot be carried.
            ++at;
            out.append(kReplacementCharacter);
        } else {
            // A lone surrogate cannot be carried in UTF-8 and becomes U+FFFD.
            out.append(IsSurrogate(*c) ? kReplacementCharacter : text.substr(start, at - start));
        }
    }
    return out;
}

}  // namespace orvinel
