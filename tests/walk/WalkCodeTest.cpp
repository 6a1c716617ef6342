/*
 * Tests BuildWalkCode from dump to code text through a fixture's vertex and code views.
 * ExpectedCode spells the code expected for given coordinate texts. Most tests load a dump,
 * generate, and compare the whole code text. Other checks cover a code view too small for the
 * result, change notices, a golden file, and the code capacity needed by the densest dump. The
 * last checks that the Help's semicolon recipe makes code the system C compiler accepts.
 */
#include "util/Error.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace orvinel {
namespace {

using test::Lines;

// A vertex's coordinates as the dump spells them, trimmed.
struct WalkVertex {
    std::string_view x, y, z;
};

// The code text for vertices given as their three coordinate texts.
std::string ExpectedCode(const std::vector<WalkVertex>& vertices)
{
    // For n vertices, types has n entries, graph 2n and verts 3n. With two vertices that is [2],
    // [4] and [6], and slots 0 to 5. Lines end in CR LF, and the init body ends with a blank line.
    const std::size_t n = vertices.size();
    std::string code = "int   Gunboatx_walk_count\r\n"
                       "int   Gunboatx_walk_types[" + std::to_string(n) + "]\r\n"
                       "int   Gunboatx_walk_graph[" + std::to_string(2 * n) + "]\r\n"
                       "float Gunboatx_walk_verts[" + std::to_string(3 * n) + "]\r\n"
                       "\r\n"
                       "void Gunboatx_walk_init()\r\n"
                       "{\r\n";
    // Slots run on across vertices, giving x, y and z of each in turn.
    std::size_t slot = 0;
    for (const auto& v : vertices)
        for (const auto* c : {&v.x, &v.y, &v.z})
            code += "\tGunboatx_walk_verts[" + std::to_string(slot++) + "] = " + std::string(*c) + "\r\n";
    return code + "\r\n}\r\n";
}

class WalkCodeTest : public ::testing::Test, protected test::WorkspaceFixture {
protected:
    test::TempDir dir;
    // Builds code from the fixture's vertex view and replaces every line of its code view with the
    // result.
    void Generate() { code.ReplaceLines(BuildWalkCode(vertex).pieces); }
    void SetVertexLines(const std::vector<std::string>& lines)
    {
        // Clearing first keeps lines from an earlier case out of the dump.
        vertex.Clear();
        for (const auto& line : lines)
            vertex.Add(line);
    }
};

TEST_F(WalkCodeTest, FindsLocatorsByTheirHeaderAndFourthLine)
{
    const std::string H = "LOCATOR ADDED TO HIERARCHY:";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<WalkVertex> vertices;
    };
    // Cases cover trimming, missing and extra fields, and headers that replace one another. A
    // header whose fourth line never comes gives no vertex.
    const Case cases[] = {
        {"empty view", {}, {}},
        {"no header", {"a", "1, 2, 3"}, {}},
        {"one locator, blanks trimmed", {H, "n", "p", "pos", "1.5, 2.0 , -3"}, {{"1.5", "2.0", "-3"}}},
        {"header text followed by more", {H + " walk01", "", "", "", "4,5,6"}, {{"4", "5", "6"}}},
        {"no commas", {H, "", "", "", "  7.25  "}, {{"7.25", "", ""}}},
        {"empty coordinate line", {H, "", "", "", ""}, {{"", "", ""}}},
        {"fields after the third ignored", {H, "", "", "", "1,2,3,4,5"}, {{"1", "2", "3"}}},
        {"empty fields", {H, "", "", "", ",,"}, {{"", "", ""}}},
        {"second header two lines on wins", {H, "", H, "", "", "", "1,2,3"}, {{"1", "2", "3"}}},
        {"header where coordinates are due", {H, "", "", "", H, "", "", "", "1,2,3"}, {{"1", "2", "3"}}},
        {"header in the last three lines", {H, "a", "b", "c", "1,2,3", H, "x", "y"}, {{"1", "2", "3"}}},
        {"leading blank is no header", {" " + H, "", "", "", "1,2,3"}, {}},
        {"lower case is no header", {"locator added to hierarchy:", "", "", "", "1,2,3"}, {}},
        {"two locators in order",
         {H, "", "", "", "1,2,3", H, "", "", "", "4,5,6"},
         {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"high bytes kept", {H, "", "", "", "\xb5m,\xe9,\xff"}, {{"\xb5m", "\xe9", "\xff"}}},
    };
    for (const auto& c : cases) {
        SetVertexLines(c.lines);
        Generate();
        EXPECT_EQ(code.Text(), ExpectedCode(c.vertices)) << c.what;
    }
}

TEST_F(WalkCodeTest, CoordinatesOnALastLineWithoutBreak)
{
    const std::string file = dir.File("open-end.atg");
    // The last line has no break and blanks around its fields, yet still gives 7, 8, 9.
    test::WriteFile(file, "LOCATOR ADDED TO HIERARCHY:\n\n\n\n 7, 8, 9 ");
    vertex.LoadFromFile(file);
    Generate();
    EXPECT_EQ(code.Text(), ExpectedCode({{"7", "8", "9"}}));
}

TEST_F(WalkCodeTest, CodeTooLargeForItsViewLeavesTheViewAsItWas)
{
    SetVertexLines({"LOCATOR ADDED TO HIERARCHY:", "", "", "", "1,2,3"});
    code.Add("the user's code");
    // One byte short of the code makes generation throw Error and keeps the old text. The exact
    // size fits, so the capacity limit includes its last byte.
    code.SetCapacity(ExpectedCode({{"1", "2", "3"}}).size() - 1);
    EXPECT_THROW(Generate(), Error);
    EXPECT_EQ(code.Text(), "the user's code\r\n");
    code.SetCapacity(ExpectedCode({{"1", "2", "3"}}).size());
    Generate();
    EXPECT_EQ(code.Text(), ExpectedCode({{"1", "2", "3"}}));
}

TEST_F(WalkCodeTest, EmptyViewGivesTheFullSkeleton)
{
    // With no vertices, every array is declared with size 0 and the init body holds only a blank
    // line.
    Generate();
    EXPECT_EQ(Lines(code.Text()),
              (std::vector<std::string>{"int   Gunboatx_walk_count", "int   Gunboatx_walk_types[0]",
                                        "int   Gunboatx_walk_graph[0]", "float Gunboatx_walk_verts[0]", "",
                                        "void Gunboatx_walk_init()", "{", "", "}"}));
    EXPECT_TRUE(code.Text().ends_with("}\r\n"));
}

TEST_F(WalkCodeTest, RebuildsTheCodeViewInNineChanges)
{
    code.Add("typed by hand");
    int codeChanges = 0;
    // Counts change notices, so generation must change the code view in exactly nine steps, even
    // when it replaces hand-typed text.
    code.SetOnChange([&] { ++codeChanges; });
    SetVertexLines({"LOCATOR ADDED TO HIERARCHY:", "", "", "", "1,2,3"});
    Generate();
    EXPECT_EQ(codeChanges, 9);
    EXPECT_EQ(code.Text(), ExpectedCode({{"1", "2", "3"}}));

    // Edited by hand, the vertex view is read as it now stands.
    vertex.Add("LOCATOR ADDED TO HIERARCHY:");
    for (const char* line : {"", "", "", "4, 5, 6"})
        vertex.Add(line);
    Generate();
    EXPECT_EQ(code.Text(), ExpectedCode({{"1", "2", "3"}, {"4", "5", "6"}}));
}

TEST_F(WalkCodeTest, GoldenDumpGivesTheExpectedCodeFile)
{
    vertex.LoadFromFile(ORVINEL_TEST_DATA "gunboat.atg");
    Generate();
    EXPECT_EQ(code.Text(), test::ReadFile(ORVINEL_TEST_DATA "gunboat.c"));
}

}  // namespace
}  // namespace orvinel

namespace orvinel {
namespace {

// The densest dump a vertex view of some capacity can hold, every locator as
// short as the header rules allow, still gives code that the code view's
// capacity for it takes.
TEST(CodeCapacity, HoldsTheCodeOfTheDensestDump)
{
    // Each locator is a header and four empty lines, 37 bytes. So 35 bytes hold none, and 3,500
    // bytes hold 94, giving verts[282].
    const std::string locator = "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n\r\n";
    for (const std::size_t dumpCapacity : {std::size_t{35}, std::size_t{3500}, std::size_t{350'000}}) {
        MemoryTextView vertex, code;
        vertex.SetCapacity(dumpCapacity);
        std::string dump;
        while (dump.size() + locator.size() <= dumpCapacity)
            dump += locator;
        vertex.LoadFromBytes(dump);
        code.SetCapacity(CodeCapacityFor(dumpCapacity));
        code.ReplaceLines(BuildWalkCode(vertex).pieces);
        EXPECT_EQ(code.Line(3), "float Gunboatx_walk_verts[" + std::to_string(3 * (dump.size() / locator.size())) + "]");
        // The code must stay within three times the dump capacity plus 256 bytes.
        EXPECT_LE(code.Length(), 3 * dumpCapacity + 256) << dumpCapacity;
    }
}

}  // namespace
}  // namespace orvinel

#include "util/TextSearch.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvinel {
namespace {

// The value after "find" or "replace" on the Help's recipe for semicolons.
std::string RecipePart(const std::string& help, const std::string& word)
{
    // Finds the recipe in the Help, then the first line after it indented six blanks and starting
    // with the word. It returns what follows the blanks after the word, up to the line break.
    const std::size_t recipe = help.find("A ';' after every declaration and assignment");
    const std::size_t line = help.find("      " + word + " ", recipe);
    const std::size_t from = help.find_first_not_of(' ', line + 6 + word.size());
    return help.substr(from, help.find_first_of("\r\n", from) - from);
}

// The one Replace all the Help and the README give for semicolons makes the
// generated code valid C, as the system's C compiler reads it.
TEST(SemicolonRecipe, MakesTheGeneratedCodeCompile)
{
    // The test is skipped when no cc is on the path.
    const QString compiler = QStandardPaths::findExecutable("cc");
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C compiler";
    const std::string help = test::ReadFile(ORVINEL_TEST_DATA "../../data/orvinel.txt");
    const std::string find = RecipePart(help, "find");
    const std::string replace = RecipePart(help, "replace");
    ASSERT_EQ(replace, "\\1;");
    std::string escaped = find;  // as a Markdown table cell spells it
    // A backslash goes before each '|'. Stepping two places skips both the backslash and the bar,
    // so the same bar is not found again.
    for (std::size_t at = 0; (at = escaped.find('|', at)) != std::string::npos; at += 2)
        escaped.insert(at, "\\");
    EXPECT_NE(test::ReadFile(ORVINEL_TEST_DATA "../../README.md").find("| `" + escaped + "` | `\\1;` |"),
              std::string::npos);

    test::TempDir dir;
    for (const int locators : {0, 1, 3}) {
        MemoryTextView vertices, code;
        std::string dump;
        for (int k = 0; k < locators; ++k)
            dump += "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n" + std::to_string(k) + ".5, -2, 3e1\r\n";
        vertices.LoadFromBytes(dump);
        code.ReplaceLines(BuildWalkCode(vertices).pieces);
        // The recipe runs as a case-sensitive regular expression over the whole generated code.
        const ReplacedText valid =
            TextSearch(find, {.matchCase = true, .regularExpression = true}).ReplaceAll(code.View(), replace);
        // Each of the four declaration lines and each locator's three assignments gets one
        // replacement.
        EXPECT_EQ(valid.count, 4u + 3u * static_cast<std::size_t>(locators));
        const std::string file = dir.File("walk" + std::to_string(locators) + ".c");
        test::WriteFile(file, valid.text);
        QProcess cc;
        // -fsyntax-only checks without building, and -Wall -Werror makes any warning fail the
        // test.
        cc.start(compiler, {"-fsyntax-only", "-Wall", "-Werror", QString::fromStdString(file)});
        // The compiler gets up to 60 seconds to finish.
        ASSERT_TRUE(cc.waitForFinished(60000));
        EXPECT_EQ(cc.exitCode(), 0) << valid.text << cc.readAllStandardError().toStdString();
    }
}

}  // namespace
}  // namespace orvinel
