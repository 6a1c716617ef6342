#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"

#include "TestSupport.h"
#include "map/MapDump.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvinel {
namespace {

TEST(CodeLines, AssignmentsAreFoundByTheirText)
{
    struct Case {
        std::string_view line;
        int vertex;
    };
    const Case cases[] = {
        {"\tGunboatx_walk_verts[0] = 1.5", 0},
        {"\tGunboatx_walk_verts[7] = ", 2},
        {"  MyShip_walk_verts [ 9 ]=3;", 3},
        {"Gunboatx_walk_verts[3]\t=\t-1", 1},
        {"float Gunboatx_walk_verts[300]", -1},
        {"\tGunboatx_walk_verts[3] == 1", -1},
        {"\tGunboatx_walk_types[3] = 1", -1},
        {"\tGunboatx_walk_verts[-3] = 1", -1},
        {"\tGunboatx_walk_verts[99999999999] = 1", -1},
        {"\tGunboatx_walk_verts[] = 1", -1},
        {"// Gunboatx_walk_verts[3] = 1", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexOfCodeLine(c.line), c.vertex) << c.line;
}

TEST(CodeLines, FirstAssignmentSurvivesHandEdits)
{
    MemoryTextView vertices, code;
    vertices.LoadFromBytes(test::MapDump({"1,2,3", "4,5,6", "7,8,9"}));
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    EXPECT_EQ(FirstAssignmentLine(code, 0), 7);
    EXPECT_EQ(FirstAssignmentLine(code, 2), 13);
    EXPECT_EQ(VertexOfCodeLine(code.LineView(14)), 2);

    // Lines added above, blanks changed, the x of vertex 1 deleted.
    std::string text = code.Text();
    text.insert(0, "// walk script\r\n\r\n");
    text.replace(text.find("\tGunboatx_walk_verts[6] = 7"), 27, "  Gunboatx_walk_verts [6]= 7.0");
    text.erase(text.find("\tGunboatx_walk_verts[3] = 4\r\n"), 29);
    text += "\tGunboatx_walk_verts[6] = 70\r\n";
    code.LoadFromBytes(text);
    EXPECT_EQ(code.LineView(FirstAssignmentLine(code, 2)), "  Gunboatx_walk_verts [6]= 7.0");
    EXPECT_EQ(FirstAssignmentLine(code, 1), -1);
    EXPECT_EQ(FirstAssignmentLine(code, 3), -1);
    EXPECT_EQ(FirstAssignmentLine(code, -1), -1);
}

TEST(CodeLines, AssignmentValueEndsBeforeWhatTheUserAdded)
{
    struct Case {
        std::string_view line;
        std::string_view model, value, after;
        std::size_t slot;
    };
    const Case cases[] = {
        {"\tGunboatx_walk_verts[4] = 1.5", "Gunboatx", "1.5", "", 4},
        {"\tGunboatx_walk_verts[4] = ", "Gunboatx", "", "", 4},
        {"\tGunboatx_walk_verts[4] =", "Gunboatx", "", "", 4},
        {"\tFrigate_walk_verts[5] = -2;", "Frigate", "-2", ";", 5},
        {"\tFrigate_walk_verts[5] = -2 ; // aft", "Frigate", "-2", " ; // aft", 5},
        {"\tFrigate_walk_verts[5] = 7 // keel", "Frigate", "7", " // keel", 5},
        {"\tFrigate_walk_verts[5] = 7 /* keel */", "Frigate", "7", " /* keel */", 5},
        {"_walk_verts[0]=a b\t", "", "a b", "\t", 0},
        {"\tx_walk_verts[6] = 1/2", "x", "1/2", "", 6},
    };
    for (const Case& c : cases) {
        const auto read = ReadVertsAssignment(c.line);
        ASSERT_TRUE(read) << c.line;
        EXPECT_EQ(read->model, c.model) << c.line;
        EXPECT_EQ(read->slot, c.slot) << c.line;
        EXPECT_EQ(c.line.substr(read->valueBegin, read->valueEnd - read->valueBegin), c.value) << c.line;
        EXPECT_EQ(c.line.substr(read->valueEnd), c.after) << c.line;
    }
}

TEST(CodeLines, DeclarationsAreFoundByTheirForm)
{
    struct Case {
        std::string_view line;
        std::optional<WalkArray> array;
        std::string_view model;
        std::size_t size;
    };
    const Case cases[] = {
        {"int   Gunboatx_walk_types[5]", WalkArray::Types, "Gunboatx", 5},
        {"int   Gunboatx_walk_graph[10]", WalkArray::Graph, "Gunboatx", 10},
        {"float Gunboatx_walk_verts[15]", WalkArray::Verts, "Gunboatx", 15},
        {"static float Frigate_walk_verts [ 0 ] ;", WalkArray::Verts, "Frigate", 0},
        {"int Frigate_walk_graph[4] = {0, 1, 1, 2};", WalkArray::Graph, "Frigate", 4},
        {"int   Gunboatx_walk_count", std::nullopt, "", 0},
        {"\tGunboatx_walk_verts[3] = 1", std::nullopt, "", 0},
        {"float Gunboatx_walk_verts[]", std::nullopt, "", 0},
        {"float Gunboatx_walk_normals[3]", std::nullopt, "", 0},
        {"// float Gunboatx_walk_verts[3]", std::nullopt, "", 0},
        {"", std::nullopt, "", 0},
    };
    for (const Case& c : cases) {
        const auto read = ReadArrayDeclaration(c.line);
        ASSERT_EQ(read.has_value(), c.array.has_value()) << c.line;
        if (!read)
            continue;
        EXPECT_EQ(read->array, *c.array) << c.line;
        EXPECT_EQ(read->model, c.model) << c.line;
        EXPECT_EQ(read->size, c.size) << c.line;
        EXPECT_EQ(c.line.substr(read->sizeBegin, read->sizeEnd - read->sizeBegin), std::to_string(c.size)) << c.line;
    }
}

// What the writer writes, the reader reads back: every assignment's slot and
// value, and every declaration's size, also once the model has been renamed
// by hand.
TEST(CodeLines, TheWriterIsReadBack)
{
    const std::vector<std::string> coordinates = {"1.5, -2, 3e1", "", "\xb5m,\xe9,\xff", "4,5,6"};
    MemoryTextView vertices, code;
    vertices.LoadFromBytes(test::MapDump(coordinates));
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    for (const std::string_view model : {"Gunboatx", "Frigate"}) {
        std::string text = code.Text();
        for (std::size_t at = text.find(kGeneratedModelName); at != std::string::npos;
             at = text.find(kGeneratedModelName, at + model.size()))
            text.replace(at, kGeneratedModelName.size(), model);
        MemoryTextView renamed;
        renamed.LoadFromBytes(text);

        std::vector<std::string> values;
        std::vector<WalkArray> declared;
        for (int i = 0; i < renamed.Count(); ++i) {
            const std::string_view line = renamed.LineView(i);
            if (const auto assignment = ReadVertsAssignment(line)) {
                EXPECT_EQ(assignment->model, model);
                EXPECT_EQ(assignment->slot, values.size());
                EXPECT_EQ(line.substr(assignment->valueEnd), "");
                values.emplace_back(line.substr(assignment->valueBegin, assignment->valueEnd - assignment->valueBegin));
            }
            if (const auto declaration = ReadArrayDeclaration(line)) {
                EXPECT_EQ(declaration->model, model);
                EXPECT_EQ(declaration->size, WalkArraySize(declaration->array, coordinates.size()));
                declared.push_back(declaration->array);
            }
        }
        EXPECT_EQ(values, (std::vector<std::string>{"1.5", "-2", "3e1", "", "", "", "\xb5m", "\xe9", "\xff", "4", "5",
                                                    "6"}));
        EXPECT_EQ(declared, (std::vector<WalkArray>{WalkArray::Types, WalkArray::Graph, WalkArray::Verts}));
        EXPECT_EQ(renamed.LineView(FirstAssignmentLine(renamed, 3)), AssignmentLine(model, 9, "4"));
    }
}

}  // namespace
}  // namespace orvinel
