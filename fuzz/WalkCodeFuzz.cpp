// The reader of the walk code and the update of code from a dump: code the
// writer wrote for one dump, updated with another, is the other's code
// (also renamed); updated with its own dump it stays as it is; and in any
// text, every line that neither assigns a coordinate nor declares a walk
// array survives an update byte for byte and in order, and a second update
// changes nothing.
#include "util/TextView.h"
#include "walk/LocatorScan.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"
#include "walk/WalkCodeUpdate.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orvinel;

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// A dump of locators with coordinates of any bytes but those that end a
// line or a field, or that the reader takes as the start of what follows a
// value (';', "//", "/*"): the code the writer makes of them reads back. No
// 'G' either, so that a rename of the model touches no coordinate.
std::string Dump(FuzzedDataProvider& data)
{
    std::string dump;
    const int locators = data.ConsumeIntegralInRange(0, 12);
    const char* lineBreak = data.ConsumeBool() ? "\r\n" : "\n";
    for (int k = 0; k < locators; ++k) {
        dump.append(kLocatorHeader).append(lineBreak);
        for (int i = 0; i < 3; ++i)
            dump.append(data.ConsumeBool() ? "  x" : "").append(lineBreak);
        std::string coordinates = data.ConsumeRandomLengthString(24);
        for (char& c : coordinates)
            if (c == '\r' || c == '\n' || c == '\0' || c == ';' || c == '/' || c == 'G')
                c = ' ';
        dump.append(coordinates).append(lineBreak);
    }
    return dump;
}

std::string Generate(const std::string& dump)
{
    MemoryTextView vertices, code;
    vertices.LoadFromBytes(dump);
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    return code.Text();
}

WalkCodeUpdate Update(std::string_view code, const std::string& dump)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(dump);
    return *BuildWalkCode(vertices, code).update;
}

std::string Renamed(std::string code)
{
    for (std::size_t at = code.find(kGeneratedModelName); at != std::string::npos;
         at = code.find(kGeneratedModelName, at + 7))
        code.replace(at, kGeneratedModelName.size(), "Frigate");
    return code;
}

// The lines of text that are neither assignments nor declarations, as the
// update reads lines (ended by CR LF, LF or CR).
std::vector<std::string> OtherLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        if (!ReadVertsAssignment(line) && !ReadArrayDeclaration(line))
            lines.emplace_back(line);
        std::size_t next = end;
        if (next < text.size())
            next += text.substr(end, 2) == "\r\n" ? 2 : 1;
        text.remove_prefix(next);
    }
    return lines;
}

// A line with its bytes below 32 and above 126 as \xNN.
std::string Printable(const std::string& line)
{
    std::string text;
    for (const unsigned char c : line) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string a = Dump(data);
    const std::string b = Dump(data);
    const std::string code = Generate(a);
    const std::string expected = Generate(b);

    Check(Update(code, a).text == code, "code updated with its own dump changed");
    const WalkCodeUpdate update = Update(code, b);
    Check(update.text == expected, "code updated with another dump is not that dump's code");
    Check(Update(Renamed(code), b).text == Renamed(expected), "renamed code updated is not the renamed code");

    // Any text: what is not walk code survives, and updating is done once.
    const std::string text = data.ConsumeRemainingBytesAsString();
    try {
        const WalkCodeUpdate any = Update(text, b);
        const std::vector<std::string> before = OtherLines(text);
        const std::vector<std::string> after = OtherLines(any.text);
        if (before != after) {
            for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
                const std::string was = i < before.size() ? before[i] : "(none)";
                const std::string is = i < after.size() ? after[i] : "(none)";
                if (was != is) {
                    std::fprintf(stderr, "line %zu was [%s], is [%s]\ntext [%s]\nupdated [%s]\n", i,
                                 Printable(was).c_str(), Printable(is).c_str(), Printable(text).c_str(),
                                 Printable(any.text).c_str());
                    break;
                }
            }
        }
        Check(after == before, "a line that is no walk code changed");
        Check(Update(any.text, b).text == any.text, "a second update changed the code");
    } catch (const NotWalkCodeError&) {
        // No walk code, or nowhere to add assignments: nothing to check.
    }
    return 0;
}
