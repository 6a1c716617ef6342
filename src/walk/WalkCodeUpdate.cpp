#include "WalkCodeUpdate.h"

#include "WalkCodeReader.h"
#include "util/TextView.h"

#include <algorithm>
#include <optional>

namespace orvinel {

namespace {

// Calls fn(text, lineBreak, index) for each line of code, its break being
// CR LF, LF, CR or none.
template <class Fn>
void ForEachLine(std::string_view code, Fn&& fn)
{
    for (std::size_t index = 0; !code.empty(); ++index) {
        // The next LF, then a CR before it: the line's own CR of a CR LF,
        // or a lone CR that ends the line earlier.
        const std::size_t lf = std::min(code.find('\n'), code.size());
        const std::size_t cr = code.substr(0, lf).find('\r');
        std::size_t end = lf;
        std::size_t next = lf < code.size() ? lf + 1 : lf;
        if (cr != std::string_view::npos) {
            end = cr;
            next = cr + 1 == lf && lf < code.size() ? lf + 1 : cr + 1;
        }
        fn(code.substr(0, end), code.substr(end, next - end), index);
        code.remove_prefix(next);
    }
}

// A line that may assign a slot or declare an array: every such line names
// a walk array. Most lines of a large code are assignments.
bool MayBeWalkLine(std::string_view line)
{
    return line.find("_walk_") != std::string_view::npos;
}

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

bool EndsInSemicolon(std::string_view line, const VertsAssignment& assignment)
{
    const std::string_view after = line.substr(assignment.valueEnd);
    const std::size_t first = after.find_first_not_of(" \t");
    return first != std::string_view::npos && after[first] == ';';
}

// What the update needs to know of the code before it writes a line: read
// in a pass of its own, so that nothing per line is kept.
struct CodeReading {
    std::optional<ArrayDeclaration> verts;  // the first verts declaration
    std::optional<std::size_t> lastAssignment;
    bool lastEndsInSemicolon = false;
    std::optional<std::size_t> initBody;  // the line of the init function's "{"
    std::string_view firstBreak;
    std::vector<bool> assigned;  // per slot below the dump's 3N
};

CodeReading Read(std::string_view code, std::size_t slots)
{
    CodeReading reading;
    reading.assigned.assign(slots, false);
    bool inInitHead = false;
    ForEachLine(code, [&](std::string_view text, std::string_view lineBreak, std::size_t i) {
        if (reading.firstBreak.empty())
            reading.firstBreak = lineBreak;
        if (!reading.initBody) {
            inInitHead = inInitHead || IsInitHead(text);
            if (inInitHead && text.find('{') != std::string_view::npos)
                reading.initBody = i;
        }
        if (!MayBeWalkLine(text))
            return;
        if (const auto assignment = ReadVertsAssignment(text)) {
            if (assignment->slot < slots)
                reading.assigned[assignment->slot] = true;
            reading.lastAssignment = i;
            reading.lastEndsInSemicolon = EndsInSemicolon(text, *assignment);
        } else if (!reading.verts) {
            if (const auto declaration = ReadArrayDeclaration(text); declaration && declaration->array == WalkArray::Verts)
                reading.verts = declaration;
        }
    });
    return reading;
}

}  // namespace

std::string WalkCodeUpdate::Summary() const
{
    return std::to_string(changed) + (changed == 1 ? " coordinate changed, " : " coordinates changed, ") +
           std::to_string(added) + " added, " + std::to_string(removed) + " removed";
}

std::string VertexCountWarning(const WalkCodeUpdate& update, VertexNumbers numbers)
{
    if (update.verticesBefore == update.verticesAfter)
        return {};
    std::string warning = "the number of vertices changed";
    if (numbers == VertexNumbers::Named)
        warning += " from " + std::to_string(update.verticesBefore) + " to " + std::to_string(update.verticesAfter);
    return warning + "; graph and type entries may now refer to other vertices";
}

std::string RefusalText(std::string_view holder, const NotWalkCodeError& refusal)
{
    return std::string(holder) + " holds no walk code to update (" + refusal.what() + ")";
}

WalkCodeUpdate UpdateWalkCode(std::string_view code, const std::vector<Locator>& locators)
{
    const std::size_t slots = kSlotsPerVertex * locators.size();
    const CodeReading reading = Read(code, slots);
    if (!reading.verts)
        throw NotWalkCodeError("no declaration of a " + std::string(kWalkVerts) + " array");

    WalkCodeUpdate update;
    update.verticesBefore = (reading.verts->size + kSlotsPerVertex - 1) / kSlotsPerVertex;
    update.verticesAfter = locators.size();
    const std::size_t missing =
        static_cast<std::size_t>(std::count(reading.assigned.begin(), reading.assigned.end(), false));
    // The missing slots go after the last assignment, else into the init
    // function's body.
    const std::optional<std::size_t> insertAfter = reading.lastAssignment ? reading.lastAssignment : reading.initBody;
    if (missing > 0 && !insertAfter)
        throw NotWalkCodeError("no assignment of " + std::string(kWalkVerts) + " and no " + std::string(kWalkInit) +
                               " function to add assignments to");

    std::string& out = update.text;
    out.reserve(code.size() + missing * 48);
    // The last line removed since a line was kept, with its break.
    std::string_view lastRemoved;
    ForEachLine(code, [&](std::string_view text, std::string_view lineBreak, std::size_t i) {
        std::optional<VertsAssignment> assignment;
        std::optional<ArrayDeclaration> declaration;
        if (MayBeWalkLine(text) && !(assignment = ReadVertsAssignment(text)))
            declaration = ReadArrayDeclaration(text);
        const bool removed = assignment && assignment->slot >= slots;
        if (!removed && !lastRemoved.empty() && out.ends_with('\r') && (text.empty() ? lineBreak : text).starts_with('\n')) {
            // A lone CR and an LF that the removed lines kept apart would
            // make one CR LF of two line breaks: the last of them stays.
            out.append(lastRemoved);
            --update.removed;
        }
        lastRemoved = removed ? std::string_view(text.data(), text.size() + lineBreak.size()) : std::string_view();
        if (removed) {
            ++update.removed;
        } else if (assignment) {
            const std::string_view value = CoordinateOfSlot(locators, assignment->slot);
            update.changed += value != text.substr(assignment->valueBegin, assignment->valueEnd - assignment->valueBegin);
            out.append(text.substr(0, assignment->valueBegin));
            // "x =" and a value "=5" would make "x ==5", no assignment.
            if (value.starts_with('=') && text[assignment->valueBegin - 1] == '=')
                out.push_back(' ');
            out.append(value).append(text.substr(assignment->valueEnd)).append(lineBreak);
        } else if (declaration) {
            out.append(text.substr(0, declaration->sizeBegin))
                .append(std::to_string(WalkArraySize(declaration->array, locators.size())))
                .append(text.substr(declaration->sizeEnd))
                .append(lineBreak);
        } else {
            out.append(text).append(lineBreak);
        }
        if (missing == 0 || insertAfter != i)
            return;
        // New lines end as the line before them; a last line without a break
        // gets the text's first break, or CR LF (a removed one needs none).
        if (lineBreak.empty()) {
            lineBreak = reading.firstBreak.empty() ? kLineBreak : reading.firstBreak;
            if (!removed)
                out.append(lineBreak);
        }
        for (std::size_t slot = 0; slot < slots; ++slot) {
            if (reading.assigned[slot])
                continue;
            out.append(AssignmentLine(reading.verts->model, slot, CoordinateOfSlot(locators, slot)));
            if (reading.lastEndsInSemicolon)
                out.append(";");
            out.append(lineBreak);
            ++update.added;
        }
    });
    return update;
}

}  // namespace orvinel
