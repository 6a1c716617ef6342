#include "WalkCode.h"

#include "settings/ActivityLog.h"

#include <algorithm>
#include <charconv>

namespace orvinel {

namespace {
constexpr std::string_view kModel = "Gunboatx";

// "\tGunboatx_walk_verts[slot] = value" and a line break, put together on
// the stack and appended in one piece: on large dumps this runs millions of
// times.
void AppendAssignment(std::string& out, std::size_t slot, std::string_view value)
{
    char line[128];
    char* end = line;
    const auto put = [&end](std::string_view text) { end = std::copy(text.begin(), text.end(), end); };
    put("\t");
    put(kModel);
    put("_walk_verts[");
    end = std::to_chars(end, line + 64, slot).ptr;
    put("] = ");
    if (value.size() + kLineBreak.size() <= static_cast<std::size_t>(line + sizeof line - end)) {
        put(value);
        put(kLineBreak);
        out.append(line, end);
    } else {
        out.append(line, end).append(value).append(kLineBreak);
    }
}

std::string Declaration(std::string_view type, std::string_view array, std::size_t size)
{
    return std::string(type).append(kModel).append(array).append("[").append(std::to_string(size)).append("]");
}
}  // namespace

std::vector<std::string> WalkCodePieces(const std::vector<Locator>& locators)
{
    std::size_t size = 0;
    for (const Locator& l : locators)
        size += 3 * 40 + l.x.size() + l.y.size() + l.z.size();
    std::string assignments;
    assignments.reserve(size);
    for (const Locator& l : locators) {
        const std::size_t slot = 3 * static_cast<std::size_t>(l.vertex);
        AppendAssignment(assignments, slot, l.x);
        AppendAssignment(assignments, slot + 1, l.y);
        AppendAssignment(assignments, slot + 2, l.z);
    }
    const std::size_t count = locators.size();
    std::vector<std::string> pieces;
    pieces.reserve(9);
    pieces.push_back(std::string("int   ").append(kModel).append("_walk_count"));
    pieces.push_back(Declaration("int   ", "_walk_types", count));
    pieces.push_back(Declaration("int   ", "_walk_graph", 2 * count));
    pieces.push_back(Declaration("float ", "_walk_verts", 3 * count));
    pieces.emplace_back();
    pieces.push_back(std::string("void ").append(kModel).append("_walk_init()"));
    pieces.emplace_back("{");
    pieces.push_back(std::move(assignments));
    pieces.emplace_back("}");
    return pieces;
}

std::size_t CodeCapacityFor(std::size_t dumpBytes)
{
    // A locator takes at least its header, three empty lines and an empty
    // coordinate line; it gives three assignments, each a fixed text, the
    // slot number and a break besides the coordinate. Coordinates cost the
    // dump at least what they cost the code, so the largest code comes from
    // the most locators, plus whatever bytes are left over as coordinates.
    constexpr std::size_t kLeastLocatorBytes = kLocatorHeader.size() + kCoordinateLineOffset * kLineBreak.size();
    constexpr std::size_t kAssignmentBytes = std::string_view("\t_walk_verts[] = ").size() + kModel.size()
                                             + kLineBreak.size();
    constexpr std::size_t kDeclarationBytes = 256;
    const std::size_t locators = dumpBytes / kLeastLocatorBytes + 1;
    const std::size_t slotDigits = std::to_string(3 * locators).size();
    const std::size_t perLocator = 3 * (kAssignmentBytes + slotDigits);
    const std::size_t bound = dumpBytes + (perLocator - kLeastLocatorBytes) * locators + kDeclarationBytes;
    return std::min(bound, TextView::kMaxCapacity);
}

void WriteWalkCode(const TextView& vertices, TextView& code)
{
    code.ReplaceLines(WalkCodePieces(ScanLocators(vertices)));
}

void a4GenerateCodeFileExecute(Workspace& ws)
{
    ws.m4Log.Add(EventLine(ws.TimeStamp(), " Generating code file now ..."));
    WriteWalkCode(ws.m4vertex, ws.m4Code);
    ws.m4Log.Add(EventLine(ws.TimeStamp(), " code file generated"));
}

}  // namespace orvinel
