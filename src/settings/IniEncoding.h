#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvinel {

// How a settings file stores its text, told by the bytes it starts with.
enum class IniEncoding {
    Bytes,    // no mark: bytes as they are (UTF-8, or any 8-bit code page)
    Utf8Bom,  // EF BB BF, then bytes as they are
    Utf16Le,  // FF FE, then UTF-16 little-endian
    Utf16Be,  // FE FF, then UTF-16 big-endian
};

inline bool IsUtf16(IniEncoding encoding)
{
    return encoding == IniEncoding::Utf16Le || encoding == IniEncoding::Utf16Be;
}

// A settings file's content as the text the line rules work on, without the
// mark it starts with. UTF-16 becomes UTF-8; a lone surrogate becomes the
// three bytes UTF-8 would give its code point (as WTF-8 does), so that every
// unit of the file, well-formed or not, comes back when the text is encoded
// again.
struct IniText {
    IniEncoding encoding = IniEncoding::Bytes;
    std::string text;
    // False for UTF-16 of an odd number of bytes: the last byte, half a unit,
    // is in no text, and the file cannot be written back whole.
    bool whole = true;
};

IniText DecodeIniFile(std::string_view bytes);

// The file's bytes for text, the encoding's mark first: the inverse of
// DecodeIniFile for a whole file. Nothing when text holds what the encoding
// cannot store: for UTF-16, bytes that are neither UTF-8 nor a surrogate
// encoded as above.
std::optional<std::string> EncodeIniFile(IniEncoding encoding, std::string_view text);

// Whether text is well-formed UTF-8: no stray or missing continuation bytes,
// no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// A value of text decoded from UTF-16 as the callers get it: at most
// maxUnits UTF-16 units long, cut before a character rather than through a
// surrogate pair, and every lone surrogate replaced by U+FFFD, so that the
// result is well-formed UTF-8.
std::string Utf8FromDecodedUtf16(std::string_view text, std::size_t maxUnits);

}  // namespace orvinel
