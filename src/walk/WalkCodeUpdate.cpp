#include "WalkCodeUpdate.h"

#include "WalkCodeReader.h"
#include "util/TextView.h"

#include <algorithm>
#include <optional>

namespace orvinel {

namespace {

// A line of the code and the break that ends it (CR LF, LF, CR or none).
struct CodeLine {
    std::string_view text;
    std::string_view lineBreak;
};

std::vector<CodeLine> SplitLines(std::string_view code)
{
    std::vector<CodeLine> lines;
    lines.reserve(static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1);
    while (!code.empty()) {
        const std::size_t end = std::min(code.find_first_of("\r\n"), code.size());
        std::size_t next = end;
        if (next < code.size())
            next += code.substr(end, 2) == kLineBreak ? 2 : 1;
        lines.push_back({code.substr(0, end), code.substr(end, next - end)});
        code.remove_prefix(next);
    }
    return lines;
}

// What each line of the code is to the update.
struct Assignment {
    std::size_t line;
    VertsAssignment read;
};
struct Declaration {
    std::size_t line;
    ArrayDeclaration read;
};

struct CodeReading {
    std::vector<Assignment> assignments;
    std::vector<Declaration> declarations;
    std::optional<ArrayDeclaration> verts;  // the first verts declaration
    std::optional<std::size_t> initBody;    // the line of the init function's "{"
};

bool IsInitHead(std::string_view line)
{
    const std::size_t at = line.find(kWalkInit);
    if (at == std::string_view::npos)
        return false;
    std::size_t i = at + kWalkInit.size();
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32)
        ++i;
    return i < line.size() && line[i] == '(';
}

CodeReading Read(const std::vector<CodeLine>& lines)
{
    CodeReading reading;
    bool inInitHead = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = lines[i].text;
        if (!reading.initBody) {
            inInitHead = inInitHead || IsInitHead(text);
            if (inInitHead && text.find('{') != std::string_view::npos)
                reading.initBody = i;
        }
        if (text.find("_walk_") == std::string_view::npos)
            continue;
        if (const auto assignment = ReadVertsAssignment(text)) {
            reading.assignments.push_back({i, *assignment});
        } else if (const auto declaration = ReadArrayDeclaration(text)) {
            reading.declarations.push_back({i, *declaration});
            if (declaration->array == WalkArray::Verts && !reading.verts)
                reading.verts = declaration;
        }
    }
    return reading;
}

std::string_view Coordinate(const std::vector<Locator>& locators, std::size_t slot)
{
    const Locator& locator = locators[slot / kSlotsPerVertex];
    switch (slot % kSlotsPerVertex) {
    case 0:
        return locator.x;
    case 1:
        return locator.y;
    default:
        return locator.z;
    }
}

bool EndsInSemicolon(std::string_view line, const VertsAssignment& assignment)
{
    const std::string_view after = line.substr(assignment.valueEnd);
    const std::size_t first = after.find_first_not_of(" \t");
    return first != std::string_view::npos && after[first] == ';';
}

}  // namespace

std::string WalkCodeUpdate::Summary() const
{
    return std::to_string(changed) + (changed == 1 ? " coordinate changed, " : " coordinates changed, ") +
           std::to_string(added) + " added, " + std::to_string(removed) + " removed";
}

WalkCodeUpdate UpdateWalkCode(std::string_view code, const std::vector<Locator>& locators)
{
    const std::vector<CodeLine> lines = SplitLines(code);
    const CodeReading reading = Read(lines);
    if (!reading.verts)
        throw NotWalkCodeError("no declaration of a " + std::string(kWalkVerts) + " array");

    WalkCodeUpdate update;
    update.verticesBefore = (reading.verts->size + kSlotsPerVertex - 1) / kSlotsPerVertex;
    update.verticesAfter = locators.size();
    const std::size_t slots = kSlotsPerVertex * locators.size();

    // Which slots are assigned, and where the missing ones go.
    std::vector<bool> assigned(slots, false);
    for (const Assignment& a : reading.assignments)
        if (a.read.slot < slots)
            assigned[a.read.slot] = true;
    const std::size_t missing = static_cast<std::size_t>(std::count(assigned.begin(), assigned.end(), false));
    std::optional<std::size_t> insertAfter;
    bool semicolon = false;
    if (!reading.assignments.empty()) {
        const Assignment& last = reading.assignments.back();
        insertAfter = last.line;
        semicolon = EndsInSemicolon(lines[last.line].text, last.read);
    } else {
        insertAfter = reading.initBody;
    }
    if (missing > 0 && !insertAfter)
        throw NotWalkCodeError("no assignment of " + std::string(kWalkVerts) + " and no " + std::string(kWalkInit) +
                               " function to add assignments to");

    std::string& out = update.text;
    out.reserve(code.size() + missing * 48);
    auto nextAssignment = reading.assignments.begin();
    auto nextDeclaration = reading.declarations.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CodeLine& line = lines[i];
        if (nextAssignment != reading.assignments.end() && nextAssignment->line == i) {
            const VertsAssignment& a = (nextAssignment++)->read;
            if (a.slot >= slots) {
                ++update.removed;
            } else {
                const std::string_view value = Coordinate(locators, a.slot);
                const std::string_view old = line.text.substr(a.valueBegin, a.valueEnd - a.valueBegin);
                update.changed += value != old;
                out.append(line.text.substr(0, a.valueBegin)).append(value).append(line.text.substr(a.valueEnd));
                out.append(line.lineBreak);
            }
        } else if (nextDeclaration != reading.declarations.end() && nextDeclaration->line == i) {
            const ArrayDeclaration& d = (nextDeclaration++)->read;
            out.append(line.text.substr(0, d.sizeBegin))
                .append(std::to_string(WalkArraySize(d.array, locators.size())))
                .append(line.text.substr(d.sizeEnd))
                .append(line.lineBreak);
        } else {
            out.append(line.text).append(line.lineBreak);
        }
        if (missing > 0 && insertAfter == i) {
            // New lines end as the line before them; a last line without a
            // break gets the text's first break, or CR LF.
            std::string_view lineBreak = line.lineBreak;
            if (lineBreak.empty()) {
                lineBreak = lines.front().lineBreak.empty() ? kLineBreak : lines.front().lineBreak;
                out.append(lineBreak);
            }
            for (std::size_t slot = 0; slot < slots; ++slot) {
                if (assigned[slot])
                    continue;
                out.append(AssignmentLine(reading.verts->model, slot, Coordinate(locators, slot)));
                if (semicolon)
                    out.append(";");
                out.append(lineBreak);
                ++update.added;
            }
        }
    }
    return update;
}

}  // namespace orvinel
