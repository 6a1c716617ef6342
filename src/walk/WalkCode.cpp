#include "WalkCode.h"

#include "util/TextUtils.h"

namespace orvinel {

namespace {
constexpr std::string_view kModel = "Gunboatx";

WalkVertex ParseCoordinateLine(std::string_view line)
{
    return {TrimBlanks(GetDelimitedField(line, ",", 1)),
            TrimBlanks(GetDelimitedField(line, ",", 2)),
            TrimBlanks(GetDelimitedField(line, ",", 3))};
}

void AppendAssignment(std::string& out, std::size_t slot, std::string_view value)
{
    out.append("\t").append(kModel).append("_walk_verts[").append(std::to_string(slot)).append("] = ");
    out.append(value).append("\r\n");
}

std::string Declaration(std::string_view type, std::string_view array, std::size_t size)
{
    return std::string(type).append(kModel).append(array).append("[").append(std::to_string(size)).append("]");
}
}  // namespace

void WriteWalkCode(const TextView& vertices, TextView& code)
{
    std::string assignments;
    std::size_t count = 0;
    int header = -1;
    const int lines = vertices.Count();
    for (int i = 0; i < lines; ++i) {
        const std::string line = vertices.Line(i);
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

    code.Clear();
    code.Add(std::string("int   ").append(kModel).append("_walk_count"));
    code.Add(Declaration("int   ", "_walk_types", count));
    code.Add(Declaration("int   ", "_walk_graph", 2 * count));
    code.Add(Declaration("float ", "_walk_verts", 3 * count));
    code.Add("");
    code.Add(std::string("void ").append(kModel).append("_walk_init()"));
    code.Add("{");
    code.Add(assignments);
    code.Add("}");
}

void a4GenerateCodeFileExecute(Workspace& ws)
{
    ws.m4Log.Add(ws.TimeStamp() + " Generating code file now ...");
    WriteWalkCode(ws.m4vertex, ws.m4Code);
    ws.m4Log.Add(ws.TimeStamp() + " code file generated");
}

}  // namespace orvinel
