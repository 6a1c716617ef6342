#include "IniFile.h"

#include "IniEncoding.h"
#include "util/Error.h"
#include "util/Files.h"
#include "util/TextUtils.h"
#include "util/TextView.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvinel {

namespace {

// One line of the file with its own line break (CR LF, LF, CR or none).
struct IniLine {
    std::string_view text;
    std::string_view lineBreak;
};

std::vector<IniLine> SplitLines(std::string_view bytes)
{
    std::vector<IniLine> lines;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
        std::size_t next = end;
        if (next < bytes.size())
            next += bytes.substr(end, 2) == "\r\n" ? 2 : 1;
        lines.push_back({bytes.substr(0, end), bytes.substr(end, next - end)});
        bytes.remove_prefix(next);
    }
    return lines;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// What a line means to the reader and writer.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, unquoted
};

// A value as the reader takes it from what follows the '=': trimmed, one
// outer pair of matching quotes removed.
std::string ValueRead(std::string_view raw)
{
    std::string value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

ParsedLine Parse(std::string_view line)
{
    const std::string text = TrimBlanks(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        return {ParsedLine::Section, TrimBlanks(std::string_view(text).substr(1, close == text.npos ? text.npos : close - 1)), {}};
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return {};
    return {ParsedLine::Key, TrimBlanks(std::string_view(text).substr(0, equals)),
            ValueRead(std::string_view(text).substr(equals + 1))};
}

// Where the first section of that name is: the index of its header and of the
// line after its last key (or after the header when it has none).
struct SectionPlace {
    std::size_t header;
    std::size_t afterLastKey;
};

std::optional<SectionPlace> FindSection(const std::vector<IniLine>& lines, std::string_view section)
{
    std::optional<SectionPlace> place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == ParsedLine::Section) {
            if (place)
                break;
            if (SameName(parsed.name, section))
                place = SectionPlace{i, i + 1};
        } else if (place && parsed.kind == ParsedLine::Key) {
            place->afterLastKey = i + 1;
        }
    }
    return place;
}

std::optional<std::size_t> FindKey(const std::vector<IniLine>& lines, const SectionPlace& place, std::string_view key)
{
    for (std::size_t i = place.header + 1; i < place.afterLastKey; ++i) {
        const ParsedLine parsed = Parse(lines[i].text);
        if (parsed.kind == ParsedLine::Key && SameName(parsed.name, key))
            return i;
    }
    return std::nullopt;
}

// The break the lines the writer puts in end with: the file's first, so that
// a file keeps one kind of line end; CR LF for a file that has none yet.
std::string_view FileLineBreak(const std::vector<IniLine>& lines)
{
    for (const IniLine& line : lines)
        if (!line.lineBreak.empty())
            return line.lineBreak;
    return kLineBreak;
}

}  // namespace

namespace {
// The whole file, or nothing when it cannot be read or is too large. The
// read stops one byte past the bound: a file that grows past it while it
// is read (or that reports no size, as some special file systems do) is
// never taken in part.
std::optional<std::string> ReadIniBytes(const std::string& fileName, std::string* reason = nullptr)
{
    std::optional<std::string> bytes = ReadFileBytes(fileName, kMaxIniFileSize + 1, reason);
    if (bytes && bytes->size() > kMaxIniFileSize)
        return std::nullopt;
    return bytes;
}
}  // namespace

bool IniFileTooLarge(const std::string& fileName)
{
    const std::optional<std::uint64_t> size = RegularFileSize(fileName);
    return size && *size > kMaxIniFileSize;
}

std::string ReadIniString(const std::string& fileName, std::string_view section, std::string_view key,
                          std::string_view defaultValue)
{
    // The size is known without reading: a huge or sparse file costs nothing.
    const std::optional<std::string> bytes = IniFileTooLarge(fileName) ? std::nullopt : ReadIniBytes(fileName);
    if (!bytes)
        return std::string(defaultValue);
    const IniText file = DecodeIniFile(*bytes);
    const std::vector<IniLine> lines = SplitLines(file.text);
    if (const auto place = FindSection(lines, section)) {
        if (const auto line = FindKey(lines, *place, key)) {
            const std::string value = Parse(lines[*line].text).value;
            return IsUtf16(file.encoding) ? Utf8FromDecodedUtf16(value, kMaxIniValueLength)
                                          : value.substr(0, kMaxIniValueLength);
        }
    }
    return std::string(defaultValue);
}

void WriteIniString(const std::string& fileName, std::string_view section, std::string_view key,
                    std::string_view value)
{
    const auto unableToWrite = [&](std::string reason = {}) {
        return Error("Unable to write to " + fileName, std::move(reason));
    };
    // A line break would end the line early and could plant other keys or
    // sections (folder names on POSIX may hold one).
    for (const std::string_view part : {section, key, value})
        if (part.find_first_of("\r\n") != std::string_view::npos)
            throw unableToWrite();
    // A file that exists but cannot be read whole is not replaced: what it
    // holds would be lost. Nor is a name that is no regular file.
    const bool exists = FileOfAnyKindExists(fileName) || DirectoryExists(fileName);
    std::string reason;
    if (exists && IniFileTooLarge(fileName))
        throw unableToWrite("The settings file is larger than 1 MiB");
    const std::optional<std::string> bytes = exists ? ReadIniBytes(fileName, &reason) : std::string();
    if (!bytes)
        throw unableToWrite(reason);

    const IniText file = DecodeIniFile(*bytes);
    // UTF-16 stores characters, not bytes: names and values must be UTF-8.
    if (IsUtf16(file.encoding))
        for (const std::string_view part : {section, key, value})
            if (!IsUtf8(part))
                throw unableToWrite("The settings file is UTF-16, and the name or value is not valid UTF-8");
    const std::vector<IniLine> lines = SplitLines(file.text);
    const std::optional<SectionPlace> place = FindSection(lines, section);
    const std::optional<std::size_t> existing = place ? FindKey(lines, *place, key) : std::nullopt;
    // A key that reads as the value already keeps its line as the user wrote
    // it, and the file is not written at all.
    if (existing && Parse(lines[*existing].text).value == ValueRead(value))
        return;
    if (!file.whole)
        throw unableToWrite("The settings file is UTF-16 and ends in half a character");

    const std::string_view lineBreak = FileLineBreak(lines);
    const std::string keyLine = std::string(key).append("=").append(value);
    std::string out;
    out.reserve(file.text.size() + keyLine.size() + section.size() + 8);
    const auto appendLines = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            out.append(lines[i].text).append(lines[i].lineBreak);
    };
    // A line that goes before new ones needs a break of its own.
    const auto endLine = [&] {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append(lineBreak);
    };
    // A line of the writer's, put before lines[next]. A lone CR before the
    // LF of an empty line would make one CR LF of the two breaks, and the
    // empty line would go: such a line ends in CR LF instead.
    const auto putLine = [&](std::string_view text, std::size_t next) {
        const bool joinsNext = lineBreak == "\r" && next < lines.size() && lines[next].text.empty()
                               && lines[next].lineBreak == "\n";
        out.append(text).append(joinsNext ? kLineBreak : lineBreak);
    };

    if (place) {
        if (existing) {
            appendLines(0, *existing);
            putLine(Parse(lines[*existing].text).name.append("=").append(value), *existing + 1);
            appendLines(*existing + 1, lines.size());
        } else {
            appendLines(0, place->afterLastKey);
            endLine();
            putLine(keyLine, place->afterLastKey);
            appendLines(place->afterLastKey, lines.size());
        }
    } else {
        appendLines(0, lines.size());
        endLine();
        putLine(std::string("[").append(section).append("]"), lines.size());
        putLine(keyLine, lines.size());
    }

    // The text holds the file's own lines and UTF-8 checked above: it
    // always encodes. Should it not, nothing is written.
    const std::optional<std::string> encoded = EncodeIniFile(file.encoding, out);
    if (!encoded)
        throw unableToWrite();
    if (!WriteFileSafely(fileName, *encoded, &reason))
        throw unableToWrite(reason);
}

}  // namespace orvinel
