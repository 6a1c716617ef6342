#include "WalkCode.h"

#include "util/Error.h"
#include "util/TextUtils.h"

#include <algorithm>
#include <charconv>

namespace orvinel {

namespace {
constexpr std::string_view kModel = "Gunboatx";

WalkVertex ParseCoordinateLine(std::string_view line)
{
    return {TrimBlanksView(DelimitedFieldView(line, ",", 1)),
            TrimBlanksView(DelimitedFieldView(line, ",", 2)),
            TrimBlanksView(DelimitedFieldView(line, ",", 3))};
}

// "\tGunboatx_walk_verts[slot] = value" and CR LF, put together on the stack
// and appended in one piece: on large dumps this runs a million times.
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
    if (value.size() <= static_cast<std::size_t>(line + sizeof line - end) - 2) {
        put(value);
        put("\r\n");
        out.append(line, end);
    } else {
        out.append(line, end).append(value).append("\r\n");
    }
}

std::string Declaration(std::string_view type, std::string_view array, std::size_t size)
{
    return std::string(type).append(kModel).append(array).append("[").append(std::to_string(size)).append("]");
}
}  // namespace

void WriteWalkCode(const TextView& vertices, TextView& code)
{
    const int lines = vertices.Count();
    std::string assignments;
    // The list is seldom longer than the dump; room for it up front spares
    // copying it over and over while it grows.
    assignments.reserve(vertices.Length());
    std::size_t count = 0;
    int header = -1;
    for (int i = 0; i < lines; ++i) {
        const std::string_view line = vertices.LineView(i);
        if (line.starts_with(kLocatorHeader))
            header = i;
        if (header >= 0 && i == header + kCoordinateLineOffset) {
            const WalkVertex v = ParseCoordinateLine(line);
            AppendAssignment(assignments, 3 * count, v.x);
            AppendAssignment(assignments, 3 * count + 1, v.y);
            AppendAssignment(assignments, 3 * count + 2, v.z);
            ++count;
        }
    }

    const std::string pieces[] = {
        std::string("int   ").append(kModel).append("_walk_count"),
        Declaration("int   ", "_walk_types", count),
        Declaration("int   ", "_walk_graph", 2 * count),
        Declaration("float ", "_walk_verts", 3 * count),
        "",
        std::string("void ").append(kModel).append("_walk_init()"),
        "{",
        std::move(assignments),
        "}",
    };
    // The code view is refused a text too large for it before it is cleared,
    // so the user's code is never left half rewritten.
    std::size_t size = 0;
    for (const auto& piece : pieces)
        size += piece.size() + 2;
    if (size > code.Capacity())
        throw Error("Text exceeds memo capacity");
    code.Clear();
    for (const auto& piece : pieces)
        code.Add(piece);
}

void a4GenerateCodeFileExecute(Workspace& ws)
{
    ws.m4Log.Add(ws.TimeStamp() + " Generating code file now ...");
    WriteWalkCode(ws.m4vertex, ws.m4Code);
    ws.m4Log.Add(ws.TimeStamp() + " code file generated");
}

}  // namespace orvinel
