// The reader of the walk code and the update of code from a dump:
// - code generated from one dump and updated with another is the other's
//   code, also after a rename of the model and with ';' added, for dumps
//   whose coordinates hold no ';', "//" or "/*";
// - an update done twice with the same dump changes nothing the second
//   time, for any code and any dump;
// - every byte outside the declarations' sizes and the generated
//   assignments survives an update, with the added assignments and the
//   kept comments accounted for; the update's counts say what it did.
// The code is any bytes, or generated code with pieces of C put in, both
// from a small vocabulary of what walk code and C are made of.
#include "util/TextView.h"
#include "walk/LocatorScan.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"
#include "walk/WalkCodeUpdate.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace orvinel;

namespace {

std::string Printable(std::string_view text)
{
    std::string shown;
    for (const unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return shown;
}

void Check(bool ok, const char* what, std::string_view code = {}, std::string_view result = {})
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\ncode [%s]\nresult [%s]\n", what, Printable(code).c_str(),
                     Printable(result).c_str());
        std::abort();
    }
}

// A dump of locators. Plain coordinates hold none of what the reader takes
// as the end of a value (';', "//", "/*"), nor a 'G', so that a rename of
// the model touches no coordinate; odd ones hold anything a coordinate line
// can (no break, no NUL, no comma).
std::string Dump(FuzzedDataProvider& data, bool odd)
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
            if (c == '\r' || c == '\n' || c == '\0' || (!odd && (c == ';' || c == '/' || c == 'G')))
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

// The updater itself, for dumps of any number of locators; BuildWalkCode
// refuses a dump without any before it gets there.
WalkCodeUpdate Update(std::string_view code, const std::string& dump)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(dump);
    if (ScanLocators(vertices).empty())
        return UpdateWalkCode(code, {});
    return *BuildWalkCode(vertices, code).update;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

std::string Renamed(std::string code)
{
    for (std::size_t at = code.find(kGeneratedModelName); at != std::string::npos;
         at = code.find(kGeneratedModelName, at + 7))
        code.replace(at, kGeneratedModelName.size(), "Frigate");
    return code;
}

// A ';' after every declaration and assignment of generated code.
std::string WithSemicolons(const std::string& code)
{
    std::string text;
    ForEachCodeLine(code, [&](std::string_view line, std::string_view lineBreak) {
        text.append(line);
        if (line.find("_walk_") != std::string_view::npos && !line.starts_with("void"))
            text.push_back(';');
        text.append(lineBreak);
    });
    return text;
}

// What code is made of: each byte from 0x80 up is a piece of this list.
// clang-format off
constexpr std::string_view kPieces[] = {
    "float F_walk_verts[", "int F_walk_types[", "int F_walk_graph[", "void F_walk_init()", "F_walk_init",
    "\tF_walk_verts[", "Gunboatx_walk_verts[", "Frigate_walk_verts[", "_walk_verts[", "] = ", "]", "[", " = ",
    "=", "==", "{", "}", "(", ")", "/*", "*/", "//", "\"", "'", "\\", ";", "\r\n", "\n", "\r", "#define X ",
    "0", "1", "2", "3", "5", "9", "12", "1.5", "-", " ", "\t", std::string_view("\0", 1), "\xff", "return ",
    "void G()", "extern \"C\" ", "struct S ", "int x", ",", "*", "/", "99999999999999999999",
    "18446744073709551615",
};
// clang-format on

std::string Decoded(std::string_view bytes)
{
    std::string text;
    for (const unsigned char c : bytes) {
        if (c >= 0x80)
            text.append(kPieces[(c - 0x80) % std::size(kPieces)]);
        else
            text.push_back(static_cast<char>(c));
    }
    return text;
}

// The user's bytes in a skeleton: the bytes 1 to 3 that mark its parts are
// escaped with 3.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        if (c >= 1 && c <= 3)
            escaped.push_back('\x03');
        escaped.push_back(c);
    }
    return escaped;
}

// The code of one line in the terms of the bytes-kept property:
// declarations without their sizes, generated assignments of kept slots as
// their head (blanks at its end aside) and tail, without the value.
struct Skeleton {
    std::string text;
    std::size_t generated = 0;              // assignments of slots below 3N
    std::size_t standing = 0;               // of which those whose value stands
    std::size_t removed = 0;                // of slots from 3N up
    std::size_t comments = 0;               // of which those with a comment
    std::set<std::size_t> slots;            // the kept slots assigned
    std::size_t block = std::string::npos;  // where the added assignments stood
};

// A generated assignment of a kept slot without its value: its head, the
// blanks either side of the value (which one side takes when the value is
// empty depends on the reading; a value starting with '=' gets one after
// the head), and its tail.
std::string AssignmentSkeleton(std::string_view line, const WalkCodeLine& read, std::string_view coordinate)
{
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::string_view head = line.substr(0, read.assignment.valueBegin);
    std::string_view tail = line.substr(read.tailBegin);
    std::string blanks;
    while (!head.empty() && isBlank(head.back())) {
        blanks.insert(blanks.begin(), head.back());
        head.remove_suffix(1);
    }
    while (!tail.empty() && isBlank(tail.front())) {
        blanks.push_back(tail.front());
        tail.remove_prefix(1);
    }
    if (coordinate.starts_with('='))
        blanks.clear();
    return "\x01" + Escaped(head) + "\x02" + Escaped(blanks) + "\x02" + Escaped(tail);
}

// A line kept in a skeleton: an assignment without its value, a declaration
// without its size, any other line as it stands.
void AppendSkeletonLine(Skeleton& skeleton, std::string_view text, const WalkCodeLine& read,
                        const std::vector<Locator>& locators, std::string_view lineBreak)
{
    if (read.kind == WalkCodeLine::Kind::Assignment)
        skeleton.text.append(AssignmentSkeleton(text, read, CoordinateOfSlot(locators, read.assignment.slot)));
    else if (read.kind == WalkCodeLine::Kind::Declaration)
        skeleton.text.append(Escaped(text.substr(0, read.declaration.sizeBegin)))
            .append(Escaped(text.substr(read.declaration.sizeEnd)));
    else
        skeleton.text.append(Escaped(text));
    skeleton.text.append(lineBreak);
}

// The input's skeleton as the update is to leave it: removed lines gone, or
// their comment on a line of its own, or their break where dropping the
// line would join a lone CR and an LF.
Skeleton InputSkeleton(std::string_view code, const std::vector<Locator>& locators)
{
    const std::size_t slots = kSlotsPerVertex * locators.size();
    Skeleton skeleton;
    WalkCodeReader reader(&locators);
    std::string_view droppedBreak;
    ForEachCodeLine(code, [&](std::string_view text, std::string_view lineBreak) {
        const WalkCodeLine read = reader.Read(text);
        const bool removed = read.kind == WalkCodeLine::Kind::Assignment && read.assignment.slot >= slots;
        const bool dropped = removed && read.commentBegin == text.size();
        if (!dropped && !droppedBreak.empty() && skeleton.text.ends_with('\r') && text.empty() && lineBreak == "\n")
            skeleton.text.append(droppedBreak);
        droppedBreak = dropped ? lineBreak : std::string_view();
        if (removed) {
            ++skeleton.removed;
            if (!dropped) {
                ++skeleton.comments;
                const std::size_t indent = text.size() - TrimLeft(text).size();
                skeleton.text.append(Escaped(text.substr(0, indent)))
                    .append(Escaped(text.substr(read.commentBegin)))
                    .append(lineBreak);
            }
        } else {
            if (read.kind == WalkCodeLine::Kind::Assignment) {
                ++skeleton.generated;
                skeleton.standing += read.stands;
                skeleton.slots.insert(read.assignment.slot);
            }
            AppendSkeletonLine(skeleton, text, read, locators, lineBreak);
        }
    });
    return skeleton;
}

// The output's skeleton, with the lines of the slots the input did not
// assign (the added ones) taken out and checked: one block, in the
// writer's form, in slot order, its place noted.
Skeleton OutputSkeleton(std::string_view code, const std::vector<Locator>& locators,
                        const std::set<std::size_t>& inputSlots, std::size_t& added)
{
    const std::size_t slots = kSlotsPerVertex * locators.size();
    Skeleton skeleton;
    WalkCodeReader reader(&locators);
    bool inBlock = false, blockSeen = false;
    std::size_t lastAdded = 0;
    ForEachCodeLine(code, [&](std::string_view text, std::string_view lineBreak) {
        const WalkCodeLine read = reader.Read(text);
        if (read.kind == WalkCodeLine::Kind::Assignment) {
            const std::size_t slot = read.assignment.slot;
            Check(slot < slots, "an assignment past the end of the array is left", code);
            Check(read.stands, "an assignment's value is not its coordinate", code);
            skeleton.slots.insert(slot);
            if (!inputSlots.contains(slot)) {
                Check(!blockSeen || inBlock, "the added assignments are not one block", code);
                Check(!inBlock || slot > lastAdded, "the added assignments are not in slot order", code);
                const std::string line = AssignmentLine(*reader.Model(), slot, CoordinateOfSlot(locators, slot));
                Check(text == line || text == line + ";", "an added assignment is not in the writer's form", code);
                if (!inBlock)
                    skeleton.block = skeleton.text.size();
                inBlock = blockSeen = true;
                lastAdded = slot;
                ++added;
                return;
            }
        }
        inBlock = false;
        if (read.kind == WalkCodeLine::Kind::Declaration)
            Check(read.declaration.size == WalkArraySize(read.declaration.array, locators.size()),
                  "a declaration's size is not the dump's", code);
        AppendSkeletonLine(skeleton, text, read, locators, lineBreak);
    });
    return skeleton;
}

// Every byte outside the declarations' sizes and the generated assignments
// stays, and the counts say what changed.
void CheckBytesKept(std::string_view code, const std::string& dump, const WalkCodeUpdate& update)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(dump);
    const std::vector<Locator> locators = ScanLocators(vertices);
    const Skeleton before = InputSkeleton(code, locators);
    std::size_t added = 0;
    Skeleton after = OutputSkeleton(update.text, locators, before.slots, added);
    Check(update.added == added, "the count of added assignments is wrong", code, update.text);
    Check(update.removed == before.removed, "the count of removed assignments is wrong", code, update.text);
    Check(update.commentsKept == before.comments, "the count of kept comments is wrong", code, update.text);
    Check(update.changed == before.generated - before.standing, "the count of changed values is wrong", code,
          update.text);
    const std::size_t slots = kSlotsPerVertex * locators.size();
    Check(after.slots.size() == slots, "a slot is not assigned", code, update.text);
    // The added block may have split its line, or given the last line a
    // break: one break before it is the update's.
    if (const std::size_t block = after.block; block != std::string::npos && after.text != before.text) {
        std::size_t breakBegin = block;
        if (breakBegin > 0 && after.text[breakBegin - 1] == '\n')
            --breakBegin;
        if (breakBegin > 0 && after.text[breakBegin - 1] == '\r')
            --breakBegin;
        after.text.erase(breakBegin, block - breakBegin);
    }
    Check(after.text == before.text, "a byte outside the walk code changed", code, update.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string a = Dump(data, false);
    const std::string b = Dump(data, false);
    const std::string odd = Dump(data, true);
    const std::string code = Generate(a);
    const std::string expected = Generate(b);

    // Generated code, renamed, with ';' added.
    Check(Update(code, a).text == code, "code updated with its own dump changed", code);
    const WalkCodeUpdate update = Update(code, b);
    Check(update.text == expected, "code updated with another dump is not that dump's code", code, update.text);
    Check(Update(Renamed(code), b).text == Renamed(expected), "renamed code updated is not the renamed code", code);
    Check(Update(WithSemicolons(code), b).text == WithSemicolons(expected),
          "code with ';' updated is not the other dump's code with ';'", code);
    const std::string oddCode = Generate(odd);
    const WalkCodeUpdate oddUpdate = Update(oddCode, odd);
    Check(oddUpdate.text == oddCode && oddUpdate.changed == 0, "code updated with its own odd dump changed", oddCode,
          oddUpdate.text);
    {
        // The map's lines of a vertex, read as the update reads them.
        MemoryTextView view;
        view.LoadFromBytes(expected);
        const int lines = view.Count();
        const int v = data.ConsumeIntegralInRange(0, 12);
        const int line = 7 + kSlotsPerVertex * v;
        const bool present = line + 2 < lines - 2;  // the code ends in an empty line and "}"
        Check(FirstAssignmentLine(view, v) == (present ? line : -1), "the first assignment is not found", expected);
        if (present)
            Check(VertexOfCodeLine(view.LineView(line)) == v, "the caret's vertex is wrong", expected);
    }

    // Any code, or generated code with pieces put in; any dump.
    const std::string* const anyDump = data.ConsumeBool() ? &odd : &b;
    std::string text;
    if (data.ConsumeBool()) {
        text = data.ConsumeBool() ? Renamed(oddCode) : oddCode;
        const int edits = data.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < edits && data.remaining_bytes() > 0; ++i) {
            const std::size_t at = data.ConsumeIntegralInRange<std::size_t>(0, text.size());
            const std::size_t cut =
                data.ConsumeIntegralInRange<std::size_t>(0, std::min<std::size_t>(8, text.size() - at));
            text.replace(at, cut, Decoded(data.ConsumeRandomLengthString(12)));
        }
    } else {
        text = Decoded(data.ConsumeRemainingBytesAsString());
    }
    for (const std::string* dump : {anyDump}) {
        WalkCodeUpdate any;
        try {
            any = Update(text, *dump);
        } catch (const NotWalkCodeError&) {
            continue;  // no walk code, or an update that cannot be made
        }
        CheckBytesKept(text, *dump, any);
        const WalkCodeUpdate again = Update(any.text, *dump);
        Check(again.text == any.text, "a second update changed the code", any.text, again.text);
        Check(again.Summary() == "0 coordinates changed, 0 added, 0 removed", "a second update counted changes",
              any.text);
    }
    return 0;
}
