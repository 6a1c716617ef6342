/*
 * Tests reading generated walk code back. VertexOfCodeLine and FirstAssignmentLine turn a verts
 * assignment into its vertex and line. ReadVertsAssignment and ReadArrayDeclaration give offsets
 * of values and sizes within a line. WalkCodeReader sorts lines as C reads them, tracking braces,
 * comments, literals and the init function. Code is built by BuildWalkCode from a MapDump, then
 * edited as text and reloaded. The reader must cope with hand edits, CR LF breaks and hostile
 * text.
 */
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"

#include "TestSupport.h"
#include "MapDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace orvinel {
namespace {

TEST(CodeLines, AssignmentsAreFoundByTheirText)
{
    struct Case {
        std::string_view line;
        int vertex;
    };
    // The vertex is the slot divided by three, so [7] gives 2 and [9] gives 3. Blanks around
    // brackets and '=' are allowed. Declarations, '==', other arrays, negative, oversized or empty
    // indexes and commented lines give -1.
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
    // ReplaceLines puts the pieces built from the three-vertex dump into the code view.
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    EXPECT_EQ(FirstAssignmentLine(code, 0), 7);
    EXPECT_EQ(FirstAssignmentLine(code, 2), 13);
    EXPECT_EQ(VertexOfCodeLine(code.LineView(14)), 2);

    // Lines added above, blanks changed, the x of vertex 1 deleted.
    std::string text = code.Text();
    // Two lines added at the top shift every assignment down by two.
    text.insert(0, "// walk script\r\n\r\n");
    // The 27 characters replaced are exactly the generated line for slot 6, without its break.
    text.replace(text.find("\tGunboatx_walk_verts[6] = 7"), 27, "  Gunboatx_walk_verts [6]= 7.0");
    // The 29 characters are slot 3's line with its CR LF, so vertex 1 loses its x.
    text.erase(text.find("\tGunboatx_walk_verts[3] = 4\r\n"), 29);
    // A later assignment to slot 6 must not displace the first one.
    text += "\tGunboatx_walk_verts[6] = 70\r\n";
    code.LoadFromBytes(text);
    EXPECT_EQ(code.LineView(FirstAssignmentLine(code, 2)), "  Gunboatx_walk_verts [6]= 7.0");
    // With slot 3 gone, vertex 1 gives -1 even though its y and z remain. Vertex 3 lies past the
    // dump, and -1 is no vertex.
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
    // The value stops before trailing blanks followed by ';' or a comment, which stay in after.
    // "1/2" is kept whole because a lone slash is no comment. The model may be empty, and the slot
    // is not divided here.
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
    // Blanks, "static" and an initializer are allowed around a declaration. A missing or empty
    // size, an unknown array, an assignment or a comment gives no declaration.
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
        // sizeBegin and sizeEnd must span exactly the digits of the size.
        EXPECT_EQ(c.line.substr(read->sizeBegin, read->sizeEnd - read->sizeBegin), std::to_string(c.size)) << c.line;
    }
}

// What the writer writes, the reader reads back: every assignment's slot and
// value, and every declaration's size, also once the model has been renamed
// by hand.
TEST(CodeLines, TheWriterIsReadBack)
{
    // The empty second line gives three empty values, and the high bytes must come back as
    // written.
    const std::vector<std::string> coordinates = {"1.5, -2, 3e1", "", "\xb5m,\xe9,\xff", "4,5,6"};
    MemoryTextView vertices, code;
    vertices.LoadFromBytes(test::MapDump(coordinates));
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    for (const std::string_view model : {"Gunboatx", "Frigate"}) {
        std::string text = code.Text();
        // Searching on from the end of the name just put in avoids finding it again when the new
        // name contains the generated one.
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
                // Slots are numbered one after another from zero in line order, across all
                // vertices.
                EXPECT_EQ(assignment->slot, values.size());
                // Generated lines end right after their value.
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
        // Vertex 3's x is slot 9 and must read back as the line AssignmentLine writes.
        EXPECT_EQ(renamed.LineView(FirstAssignmentLine(renamed, 3)), AssignmentLine(model, 9, "4"));
    }
}

// What each line is, read in C's terms: 'D' a declaration, 'A' a
// generated assignment, '.' the user's.
std::string Kinds(std::string_view code)
{
    // One reader reads every line in order, so state carried over from earlier lines decides each
    // line's kind. This state includes open comments, brace depth and whether the init function
    // has been seen.
    WalkCodeReader reader;
    std::string kinds;
    // The second view that ForEachCodeLine passes is not needed here.
    ForEachCodeLine(code, [&](std::string_view text, std::string_view) {
        const WalkCodeLine line = reader.Read(text);
        kinds += line.kind == WalkCodeLine::Kind::Declaration  ? 'D'
                 : line.kind == WalkCodeLine::Kind::Assignment ? 'A'
                                                               : '.';
    });
    return kinds;
}

TEST(WalkCodeReader, ReadsTheCodeInCsTerms)
{
    struct Case {
        const char* what;
        std::string_view code;
        std::string_view kinds;
    };
    const Case cases[] = {
        {"the writer's form",
         "int F_walk_types[1]\nfloat F_walk_verts[3]\nvoid F_walk_init()\n{\n\tF_walk_verts[0] = 1\n}\n", "DD..A."},
        {"a declaration in a function body is none; an assignment outside the init function is the user's",
         "void G()\n{\n\tint F_walk_graph[2];\n\tF_walk_verts[0] = 1;\n}\nfloat F_walk_verts[3];\n", ".....D"},
        {"the init function is the first definition after the verts declaration, not a prototype or comment",
         "float F_walk_verts[3];\nvoid F_walk_init(void);\n/* F_walk_init() { */\nvoid F_walk_init(void)\n{\n"
         "F_walk_verts[0] = 1;\n}\nvoid F_walk_init(void)\n{\nF_walk_verts[1] = 2;\n}\n",
         "D....A....."},
        {"only lines directly in the body, starting outside comments and literals",
         "float F_walk_verts[3];\nvoid F_walk_init() {\n\tF_walk_verts[0] = 1; /* a\n\tF_walk_verts[1] = 2; */\n"
         "\tif (x) {\n\t\tF_walk_verts[1] = 2;\n\t}\n\tputs(\"}\"); F_walk_verts[2] = 3;\n  F_walk_verts [2]= 3 ;\n}\n",
         "D.A.....A."},
        {"code after the value makes the line the user's",
         "float F_walk_verts[3];\nvoid F_walk_init() {\n"
         "\tF_walk_verts[0] = 1; F_walk_verts[1] = 2;\n\tF_walk_verts[0] = F(\"a;b\");\n\tF_walk_verts[0] = 1 // "
         "b\n}\n",
         "D...A."},
        {"a '}' without its '{', braces in preprocessor lines and literals, a backslash continuing a comment",
         "}\n}\nfloat F_walk_verts[3];\n#define OPEN {\nchar c = '{';\nvoid F_walk_init() { // \\\n"
         "F_walk_verts[0] = 1\n\tF_walk_verts[0] = 1\n}\nint F_walk_types[1];\n",
         "..D....A.D"},
        {"a literal left open ends with its line; a comment left open runs to the end",
         "float F_walk_verts[3];\nchar* s = \"{;\nint F_walk_types[1];\n/* /* */ int F_walk_graph[2];\n"
         "/*\nint F_walk_graph[2];\n",
         "D.D..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kinds(c.code), c.kinds) << c.what;
}

// The first generated assignment of a vertex is found as the update reads
// the code: lines in comments, literals and the user's functions do not
// count, and the line is the view's (CR LF) line.
TEST(WalkCodeReader, FirstAssignmentLineReadsAsTheUpdate)
{
    MemoryTextView code;
    code.LoadFromBytes(
        "float F_walk_verts[9];\r\nvoid G() { F_walk_verts[3] = 1; }\r\nvoid F_walk_init()\r\n{\r\n"
        "/* F_walk_verts[3] = 2;\r\n   F_walk_verts[3] = 3; */\r\n\tputs(\"{\");\r\n\tif (x) {\r\n"
        "\t\tF_walk_verts[3] = 4;\r\n\t}\r\n\tF_walk_verts [ 3 ] = 5; // x\r\n\tF_walk_verts[6] = 6;\r\n}\r\n");
    EXPECT_EQ(FirstAssignmentLine(code, 1), 10);
    EXPECT_EQ(FirstAssignmentLine(code, 2), 11);
    EXPECT_EQ(FirstAssignmentLine(code, 0), -1);
    code.LoadFromBytes("float F_walk_verts[9];\r\nvoid F_walk_init()\r\n{\r\n\tF_walk_verts[0] = 1;\r\n}\r\n");
    EXPECT_EQ(FirstAssignmentLine(code, 0), 3);
}

// Hostile text is read in one pass without harm: long lines, NUL and high
// bytes, endless nesting, huge and negative slots.
TEST(WalkCodeReader, ReadsHostileTextInOnePass)
{
    using namespace std::string_literals;
    std::string code = "float F_walk_verts[3];\nvoid F_walk_init() {\n"s;
    code += "\0\xff/*\0*/ F_walk_verts[1] = 1\n"s;
    code +=
        "\tF_walk_verts[18446744073709551616] = 1\n\tF_walk_verts[-1] = 1\n\tF_walk_verts[18446744073709551615] = 1\n";
    // There are two million closing braces against one million opening ones, so the init body has
    // closed before the last assignment, which is the user's. Each of the five million CRs then
    // ends a line of its own.
    code += std::string(1'000'000, '{') + "\n" + std::string(2'000'000, '}') + "\n\tF_walk_verts[0] = 1\n";
    code += std::string(5'000'000, '\r');
    EXPECT_EQ(Kinds(code), "D....A..." + std::string(5'000'000, '.'));
    std::replace(code.begin(), code.end(), '\0', ' ');  // a NUL would end the view's text
    MemoryTextView view;
    view.LoadFromBytes(code);
    EXPECT_EQ(FirstAssignmentLine(view, 0), -1);
    // A vertex as large as the largest int still gives -1.
    EXPECT_EQ(FirstAssignmentLine(view, std::numeric_limits<int>::max()), -1);
    // Ten million leading blanks and a ten-million-digit value still read as slot 4, vertex 1.
    EXPECT_EQ(VertexOfCodeLine(std::string(10'000'000, ' ') + "F_walk_verts[4] = " + std::string(10'000'000, '1')), 1);
}

}  // namespace
}  // namespace orvinel
