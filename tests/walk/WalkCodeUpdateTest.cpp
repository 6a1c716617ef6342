#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeUpdate.h"
#include "walk/LocatorScan.h"

#include "TestSupport.h"
#include "MapDump.h"

#include <gtest/gtest.h>

namespace orvinel {
namespace {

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

std::string Renamed(std::string code, std::string_view model)
{
    for (std::size_t at = code.find(kGeneratedModelName); at != std::string::npos;
         at = code.find(kGeneratedModelName, at + model.size()))
        code.replace(at, kGeneratedModelName.size(), model);
    return code;
}

std::string ManyLocators(int count, double shift)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i * 0.5 + shift) + ", " + std::to_string(-i + shift) + " , " +
                        std::to_string(i % 7));
    return test::MapDump(lines);
}

struct NamedDump {
    const char* name;
    std::string bytes;
};

std::vector<NamedDump> Dumps()
{
    const std::string H(kLocatorHeader);
    return {
        {"golden", test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg")},
        {"no locator", "MODEL\r\nnothing here\r\n"},
        {"empty", ""},
        {"one", test::MapDump({"1.5, 2.0 , -3"})},
        {"mixed line ends", H + "\n a\r b\r\n c\n 4, 5, 6\r" + H + "\r\n\n\r\n\n7,8\n"},
        {"empty and odd coordinates", test::MapDump({"", "x", "\xb5m,\xe9,\xff", "1,2,3,4"})},
        {"many", ManyLocators(300, 0)},
        {"many, moved", ManyLocators(300, 0.25)},
        {"more", ManyLocators(307, 0.25)},
    };
}

// The code generated from one dump, updated with another, is what Generate
// writes for the other: also after the model was renamed, and with the same
// dump nothing changes.
TEST(UpdateWalkCode, GeneratedCodeBecomesTheOtherDumpsCode)
{
    const std::vector<NamedDump> dumps = Dumps();
    for (const NamedDump& a : dumps) {
        const std::string code = Generate(a.bytes);
        const WalkCodeUpdate same = Update(code, a.bytes);
        EXPECT_EQ(same.text, code) << a.name;
        EXPECT_EQ(same.Summary(), "0 coordinates changed, 0 added, 0 removed") << a.name;
        for (const NamedDump& b : dumps) {
            const std::string expected = Generate(b.bytes);
            const WalkCodeUpdate update = Update(code, b.bytes);
            EXPECT_EQ(update.text, expected) << a.name << " -> " << b.name;
            EXPECT_EQ(Update(update.text, b.bytes).text, update.text) << a.name << " -> " << b.name << ", twice";
            EXPECT_EQ(Update(Renamed(code, "Frigate"), b.bytes).text, Renamed(expected, "Frigate"))
                << a.name << " -> " << b.name << ", renamed";
        }
    }
}

TEST(UpdateWalkCode, CountsWhatChanged)
{
    const std::string code = Generate(ManyLocators(300, 0));
    const WalkCodeUpdate moved = Update(code, ManyLocators(300, 0.25));
    EXPECT_EQ(moved.verticesBefore, 300u);
    EXPECT_EQ(moved.verticesAfter, 300u);
    EXPECT_EQ(moved.changed, 600u);  // x and y moved, z stayed
    EXPECT_EQ(moved.Summary(), "600 coordinates changed, 0 added, 0 removed");
    const WalkCodeUpdate grown = Update(code, ManyLocators(302, 0));
    EXPECT_EQ(grown.verticesAfter, 302u);
    EXPECT_EQ(grown.Summary(), "0 coordinates changed, 6 added, 0 removed");
    const WalkCodeUpdate shrunk = Update(code, ManyLocators(299, 0.25));
    EXPECT_EQ(shrunk.Summary(), "598 coordinates changed, 0 added, 3 removed");
    EXPECT_EQ(Update(Generate(test::MapDump({"1,2,3"})), test::MapDump({"1,2,4"})).Summary(),
              "1 coordinate changed, 0 added, 0 removed");
}

// A script worked on by hand: renamed, graph and type entries, the count,
// semicolons and comments, a line break of another kind. The update changes
// the sizes, the values and the assignments the dump decides, and nothing
// else.
TEST(UpdateWalkCode, HandWrittenLinesStayInTheirPlaces)
{
    const std::string code =
        "// Frigate walk script\r\n"
        "int   Frigate_walk_count;\r\n"
        "int   Frigate_walk_types[3];\r\n"
        "int   Frigate_walk_graph[6] = {0, 1, 1, 2, 2, 0};\r\n"
        "float Frigate_walk_verts[9];\r\n"
        "\r\n"
        "void Frigate_walk_init()\r\n"
        "{\r\n"
        "\tFrigate_walk_count = 3;\r\n"
        "\tFrigate_walk_types[0] = 1;\r\n"
        "\tFrigate_walk_verts[0] = 1;  // bow\r\n"
        "\tFrigate_walk_verts[1] = 2;\r\n"
        "\tFrigate_walk_verts[2] = 3;\n"
        "\tFrigate_walk_verts[4] = 5;\r\n"
        "\tFrigate_walk_verts[8] = 9;\r\n"
        "\tFrigate_walk_verts[1] = 2; /* again */\r\n"
        "\r\n"
        "}\r\n";
    const WalkCodeUpdate update = Update(code, test::MapDump({"10, 2, 3", "4,5,6", "7,8,9", "11,12,13"}));
    EXPECT_EQ(test::Lines(update.text),
              (std::vector<std::string>{
                  "// Frigate walk script",
                  "int   Frigate_walk_count;",
                  "int   Frigate_walk_types[4];",
                  "int   Frigate_walk_graph[8] = {0, 1, 1, 2, 2, 0};",
                  "float Frigate_walk_verts[12];",
                  "",
                  "void Frigate_walk_init()",
                  "{",
                  "\tFrigate_walk_count = 3;",
                  "\tFrigate_walk_types[0] = 1;",
                  "\tFrigate_walk_verts[0] = 10;  // bow",
                  "\tFrigate_walk_verts[1] = 2;",
                  "\tFrigate_walk_verts[2] = 3;\n\tFrigate_walk_verts[4] = 5;",
                  "\tFrigate_walk_verts[8] = 9;",
                  "\tFrigate_walk_verts[1] = 2; /* again */",
                  "\tFrigate_walk_verts[3] = 4;",
                  "\tFrigate_walk_verts[5] = 6;",
                  "\tFrigate_walk_verts[6] = 7;",
                  "\tFrigate_walk_verts[7] = 8;",
                  "\tFrigate_walk_verts[9] = 11;",
                  "\tFrigate_walk_verts[10] = 12;",
                  "\tFrigate_walk_verts[11] = 13;",
                  "",
                  "}",
              }));
    EXPECT_EQ(update.verticesBefore, 3u);
    EXPECT_EQ(update.verticesAfter, 4u);
    EXPECT_EQ(update.Summary(), "1 coordinate changed, 7 added, 0 removed");
    EXPECT_EQ(Update(update.text, test::MapDump({"10, 2, 3", "4,5,6", "7,8,9", "11,12,13"})).text, update.text);

    // Fewer vertices: their assignments go, line and all; the rest stays.
    const WalkCodeUpdate fewer = Update(code, test::MapDump({"1,2,3"}));
    EXPECT_EQ(fewer.text, "// Frigate walk script\r\n"
                          "int   Frigate_walk_count;\r\n"
                          "int   Frigate_walk_types[1];\r\n"
                          "int   Frigate_walk_graph[2] = {0, 1, 1, 2, 2, 0};\r\n"
                          "float Frigate_walk_verts[3];\r\n"
                          "\r\n"
                          "void Frigate_walk_init()\r\n"
                          "{\r\n"
                          "\tFrigate_walk_count = 3;\r\n"
                          "\tFrigate_walk_types[0] = 1;\r\n"
                          "\tFrigate_walk_verts[0] = 1;  // bow\r\n"
                          "\tFrigate_walk_verts[1] = 2;\r\n"
                          "\tFrigate_walk_verts[2] = 3;\n"
                          "\tFrigate_walk_verts[1] = 2; /* again */\r\n"
                          "\r\n"
                          "}\r\n");
    EXPECT_EQ(fewer.Summary(), "0 coordinates changed, 0 added, 2 removed");

    // A value that starts with '=' put right after the '=' of a line with no
    // blank there stays an assignment, and a second update leaves it (found
    // by the fuzz target).
    const std::string init = "float X_walk_verts[3];\r\nvoid X_walk_init()\r\n{\r\n";
    const std::string tight = init + "\tX_walk_verts[0] =\r\n\tX_walk_verts[1] = 2\r\n}\r\n";
    const std::string oddDump = test::MapDump({"=5, 2, 3"});
    const WalkCodeUpdate odd = Update(tight, oddDump);
    EXPECT_EQ(odd.text, init + "\tX_walk_verts[0] = =5\r\n\tX_walk_verts[1] = 2\r\n\tX_walk_verts[2] = 3\r\n}\r\n");
    EXPECT_EQ(Update(odd.text, oddDump).text, odd.text);

    // A line that ends in a lone CR, then one to remove, then an empty line
    // ended by LF: dropped whole, the CR and the LF would become one CR LF
    // and an empty line would go; so its break stays (found by the fuzz
    // target).
    const std::string crThenLf = init + "\tX_walk_verts[0] = 1\r\n\tX_walk_verts[1] = 2\r\n"
                                        "\tX_walk_verts[2] = 3\r\n[\r\tX_walk_verts[5] = 6\n\n]\r\n}\r\n";
    const WalkCodeUpdate kept = Update(crThenLf, test::MapDump({"1, 2, 3"}));
    EXPECT_EQ(kept.text, init + "\tX_walk_verts[0] = 1\r\n\tX_walk_verts[1] = 2\r\n"
                                "\tX_walk_verts[2] = 3\r\n[\r\n\n]\r\n}\r\n");
    EXPECT_EQ(kept.removed, 1u);
    EXPECT_EQ(Update(kept.text, test::MapDump({"1, 2, 3"})).text, kept.text);
}

TEST(UpdateWalkCode, NewLinesFollowTheLineEndsAndSemicolonsOfTheCode)
{
    const std::string lf = "float X_walk_verts[3]\nvoid X_walk_init()\n{\n\tX_walk_verts[0] = 1;\n}\n";
    EXPECT_EQ(Update(lf, test::MapDump({"1,2,3"})).text,
              "float X_walk_verts[3]\nvoid X_walk_init()\n{\n\tX_walk_verts[0] = 1;\n\tX_walk_verts[1] = 2;\n"
              "\tX_walk_verts[2] = 3;\n}\n");
    // A lone CR is a line break too, also as the text's last byte.
    EXPECT_EQ(Update("float X_walk_verts[9]\r", test::MapDump({})).text, "float X_walk_verts[0]\r");
    EXPECT_EQ(Update("x\rfloat X_walk_verts[9]\r\r", test::MapDump({})).text, "x\rfloat X_walk_verts[0]\r\r");
    // The new lines follow a last line that is removed, and make no empty line.
    EXPECT_EQ(
        Update("float X_walk_verts[0]\nvoid X_walk_init()\n{\nX_walk_verts[9] = 0", test::MapDump({"1,2,3"})).text,
        "float X_walk_verts[3]\nvoid X_walk_init()\n{\n\tX_walk_verts[0] = 1\n\tX_walk_verts[1] = 2\n"
        "\tX_walk_verts[2] = 3\n");
    // With no assignment, the new ones open the init function.
    const std::string none = "float X_walk_verts[0]\r\nvoid X_walk_init() {\r\n}";
    EXPECT_EQ(Update(none, test::MapDump({"1,2,3"})).text,
              "float X_walk_verts[3]\r\nvoid X_walk_init() {\r\n\tX_walk_verts[0] = 1\r\n\tX_walk_verts[1] = 2\r\n"
              "\tX_walk_verts[2] = 3\r\n}");
    // The last line without a break gets one before the new lines.
    EXPECT_EQ(Update("float X_walk_verts[0]\nvoid X_walk_init()\n{\n X_walk_verts[0] = 1", test::MapDump({"1,2,3"})).text,
              "float X_walk_verts[3]\nvoid X_walk_init()\n{\n X_walk_verts[0] = 1\n\tX_walk_verts[1] = 2\n"
              "\tX_walk_verts[2] = 3\n");
}

// The code of one locator at (1, 2, 3) as Generate writes it, with the
// user's code after it.
std::string CodeOfOneLocatorAnd(const std::string& after)
{
    return Generate(test::MapDump({"1, 2, 3"})) + after;
}

// What the update changes is read in C's terms: the user's own lines stay
// byte for byte, wherever they stand and whatever they look like, and a
// second update with the same dump changes nothing.
TEST(UpdateWalkCode, ChangesOnlyTheGeneratedAssignmentsAndDeclarations)
{
    const std::string two = test::MapDump({"1, 2, 3", "4, 5, 6"});
    const std::string oddDump = test::MapDump({"1, 2, 3;", "4, 5, 6 // tail", "7, 8 /* open, 9"});
    const std::string initHead = "float Gunboatx_walk_verts[3];\r\nvoid Gunboatx_walk_init()\r\n{\r\n";
    const std::string userFunction = "int Next(int k)\r\n{\r\n\treturn Gunboatx_walk_graph[1];\r\n}\r\n";
    struct Case {
        const char* what;
        std::string code, dump, expected, summary;
    };
    const Case cases[] = {
        {"1: a line of the user's function that looks like a declaration", Generate(two) + userFunction, two,
         Generate(two) + userFunction, "0 coordinates changed, 0 added, 0 removed"},
        {"2: an assignment in the user's function: neither updated nor the place for new lines",
         CodeOfOneLocatorAnd("void Shift()\r\n{\r\n\tGunboatx_walk_verts[1] = Gunboatx_walk_verts[1] + 0.5;\r\n}\r\n"),
         two, Generate(two) + "void Shift()\r\n{\r\n\tGunboatx_walk_verts[1] = Gunboatx_walk_verts[1] + 0.5;\r\n}\r\n",
         "0 coordinates changed, 3 added, 0 removed"},
        {"3: a prototype of the init function before its definition",
         "float Gunboatx_walk_verts[0];\r\nvoid Gunboatx_walk_init();\r\nint Zero()\r\n{\r\n\treturn 0;\r\n}\r\n"
         "void Gunboatx_walk_init()\r\n{\r\n}\r\n",
         test::MapDump({"1, 2, 3"}),
         "float Gunboatx_walk_verts[3];\r\nvoid Gunboatx_walk_init();\r\nint Zero()\r\n{\r\n\treturn 0;\r\n}\r\n"
         "void Gunboatx_walk_init()\r\n{\r\n\tGunboatx_walk_verts[0] = 1;\r\n\tGunboatx_walk_verts[1] = 2;\r\n"
         "\tGunboatx_walk_verts[2] = 3;\r\n}\r\n",
         "0 coordinates changed, 3 added, 0 removed"},
        {"3: a comment naming the init function before its definition",
         "float Gunboatx_walk_verts[0];\r\n// Gunboatx_walk_init() fills the arrays\r\nstruct Deck { int planks; };\r\n"
         "void Gunboatx_walk_init() { }\r\n",
         test::MapDump({"1, 2, 3"}),
         "float Gunboatx_walk_verts[3];\r\n// Gunboatx_walk_init() fills the arrays\r\nstruct Deck { int planks; };\r\n"
         "void Gunboatx_walk_init() {\r\n\tGunboatx_walk_verts[0] = 1;\r\n\tGunboatx_walk_verts[1] = 2;\r\n"
         "\tGunboatx_walk_verts[2] = 3;\r\n }\r\n",
         "0 coordinates changed, 3 added, 0 removed"},
        {"4: coordinates holding ';', '//' and '/*' stand as they are", Generate(oddDump), oddDump, Generate(oddDump),
         "0 coordinates changed, 0 added, 0 removed"},
        {"5: a line to remove between a lone CR and an empty line ended by LF",
         initHead + "\tGunboatx_walk_verts[0] = 1\r\n\tGunboatx_walk_verts[1] = 2\r\n\tGunboatx_walk_verts[2] = 3\r"
                    "\tGunboatx_walk_verts[5] = 6\n\n}\r\n",
         test::MapDump({"1, 2, 3"}),
         initHead +
             "\tGunboatx_walk_verts[0] = 1\r\n\tGunboatx_walk_verts[1] = 2\r\n\tGunboatx_walk_verts[2] = 3\r\n\n}\r\n",
         "0 coordinates changed, 0 added, 1 removed"},
        {"6: the comment of a removed vertex's line stays",
         initHead + "\tGunboatx_walk_verts[0] = 1\r\n\tGunboatx_walk_verts[1] = 2\r\n\tGunboatx_walk_verts[2] = 3\r\n"
                    "\tGunboatx_walk_verts[905] = 1.5 // TODO stern ladder\r\n}\r\n",
         test::MapDump({"1, 2, 3"}),
         initHead + "\tGunboatx_walk_verts[0] = 1\r\n\tGunboatx_walk_verts[1] = 2\r\n\tGunboatx_walk_verts[2] = 3\r\n"
                    "\t// TODO stern ladder\r\n}\r\n",
         "0 coordinates changed, 0 added, 1 removed, 1 comment kept"},
        {"lines in comments, strings and blocks within the init function are the user's",
         initHead + "\tGunboatx_walk_verts[0] = 1;\r\n/*\tGunboatx_walk_verts[1] = 7;\r\n*/\tputs(\"{\");\r\n"
                    "\tif (1) {\r\n\t\tGunboatx_walk_verts[2] = 9;\r\n\t}\r\n}\r\n",
         test::MapDump({"1, 2, 3"}),
         initHead +
             "\tGunboatx_walk_verts[0] = 1;\r\n\tGunboatx_walk_verts[1] = 2;\r\n\tGunboatx_walk_verts[2] = 3;\r\n"
             "/*\tGunboatx_walk_verts[1] = 7;\r\n*/\tputs(\"{\");\r\n\tif (1) {\r\n\t\tGunboatx_walk_verts[2] = 9;\r\n"
             "\t}\r\n}\r\n",
         "0 coordinates changed, 2 added, 0 removed"},
        {"a removed line's comment that runs on, and a changed value before a comment",
         initHead + "\tGunboatx_walk_verts[0] = 0 /* bow */;\r\n\tGunboatx_walk_verts[1] = 2\r\n"
                    "\tGunboatx_walk_verts[2] = 3\r\n  Gunboatx_walk_verts[3] = 4; /* stern,\r\n   aft */\r\n}\r\n",
         test::MapDump({"1, 2, 3"}),
         initHead + "\tGunboatx_walk_verts[0] = 1 /* bow */;\r\n\tGunboatx_walk_verts[1] = 2\r\n"
                    "\tGunboatx_walk_verts[2] = 3\r\n  /* stern,\r\n   aft */\r\n}\r\n",
         "1 coordinate changed, 0 added, 1 removed, 1 comment kept"},
    };
    for (const Case& c : cases) {
        const WalkCodeUpdate update = Update(c.code, c.dump);
        EXPECT_EQ(update.text, c.expected) << c.what;
        EXPECT_EQ(update.Summary(), c.summary) << c.what;
        EXPECT_EQ(Update(update.text, c.dump).text, update.text) << c.what << ", twice";
    }
}

// The lines after the line that holds marker, from the first that begins
// with indent to the first that neither does nor is empty, indent taken off
// and CR LF after each; empty lines at the end left out.
std::string BlockAfter(const std::string& text, const std::string& marker, std::string_view indent)
{
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return "(no " + marker + ")";
    at = text.find('\n', at) + 1;
    std::string block, blanks;
    bool started = false;
    for (std::size_t next; at < text.size(); at = next) {
        next = std::min(text.find('\n', at), text.size()) + 1;
        std::string line = text.substr(at, next - 1 - at);
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.empty()) {
            if (started)
                blanks += "\r\n";
            continue;
        }
        if (!line.starts_with(indent)) {
            if (started)
                break;
            continue;
        }
        started = true;
        block += blanks + line.substr(indent.size()) + "\r\n";
        blanks.clear();
    }
    return block;
}

// The example that the Help and the README give is what the update does.
TEST(UpdateWalkCode, TheDocumentedExampleHolds)
{
    const std::string dump = test::MapDump({"1, 2, 3.5"});
    const std::string help = test::ReadFile(ORVINEL_TEST_DATA "../../data/orvinel.txt");
    const std::string before = BlockAfter(help, "For example, the dump now holds one locator", "    ");
    const std::string after = BlockAfter(help, "After Update code (", "    ");
    const WalkCodeUpdate update = Update(before, dump);
    EXPECT_EQ(update.text, after);
    EXPECT_NE(help.find("After Update code (\"" + update.Summary() + "\"):"), std::string::npos) << update.Summary();

    const std::string readme = test::ReadFile(ORVINEL_TEST_DATA "../../README.md");
    const std::size_t example = readme.find("For example, with the dump now holding one locator");
    ASSERT_NE(example, std::string::npos);
    // The first two code blocks after it, CR LF after each line.
    const auto fenced = [&](std::size_t& at) {
        const std::size_t begin = readme.find("```c\n", at) + 5;
        const std::size_t end = readme.find("```\n", begin);
        at = end + 4;
        std::string block;
        for (std::size_t line = begin; line < end; line = readme.find('\n', line) + 1)
            block += readme.substr(line, readme.find('\n', line) - line) + "\r\n";
        return block;
    };
    std::size_t at = example;
    EXPECT_EQ(fenced(at), before);
    EXPECT_EQ(fenced(at), after);
    EXPECT_NE(readme.find("becomes (\"" + update.Summary() + "\")"), std::string::npos);
}

// Code that the update cannot bring up to date as it stands is left as it
// is, and the refusal says what is missing or in the way.
TEST(UpdateWalkCode, RefusesWhatItCannotUpdate)
{
    const std::string one = test::MapDump({"1, 2, 3"});
    struct Case {
        std::string code;
        NotWalkCodeError::Kind kind;
        std::string reason;
    };
    const Case cases[] = {
        {"float Frigate_walk_verts[0];\r\nvoid Frigate_walk_init();\r\n", NotWalkCodeError::Kind::Blocked,
         "no definition of Frigate_walk_init to add the assignments to"},
        {"float Frigate_walk_verts[3];\r\n// void Frigate_walk_init() {\r\n\tFrigate_walk_verts[0] = 1\r\n",
         NotWalkCodeError::Kind::Blocked, "no definition of Frigate_walk_init to add the assignments to"},
        {"void F()\r\n{\r\n\tfloat Frigate_walk_verts[3];\r\n}\r\n", NotWalkCodeError::Kind::NoWalkCode,
         "no declaration of a _walk_verts array"},
        // What follows the '{' would begin a preprocessor line on a line of
        // its own (blanks are any byte up to 32; found by the fuzz target).
        {"float Frigate_walk_verts[0];\r\nvoid Frigate_walk_init()\r\n{\x18#define X {\r\n}\r\n}\r\n",
         NotWalkCodeError::Kind::Blocked,
         "no place for new assignments after the '{' of Frigate_walk_init on line 3: put the '{' on a line of its own"},
        {"float Frigate_walk_verts[0];\r\nvoid Frigate_walk_init() { Frigate_walk_verts[0] = 1; /* x\r\n*/ }\r\n",
         NotWalkCodeError::Kind::Blocked,
         "no place for new assignments after the '{' of Frigate_walk_init on line 2: put the '{' on a line of its own"},
        {"float Frigate_walk_verts[3];\r\nvoid Frigate_walk_init()\r\n{\r\n\tFrigate_walk_verts[0] = 7 /* was 1\r\n"
         "\tFrigate_walk_verts[1] = 2 */\r\n\tFrigate_walk_verts[2] = 3\r\n}\r\n",
         NotWalkCodeError::Kind::Blocked,
         "line 4: the value of Frigate_walk_verts[0] is followed by a comment without its end"},
    };
    for (const Case& c : cases) {
        try {
            Update(c.code, one);
            ADD_FAILURE() << c.code;
        } catch (const NotWalkCodeError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.code;
            EXPECT_EQ(std::string(e.what()), c.reason) << c.code;
        }
    }
    EXPECT_EQ(RefusalText("ship.c", NotWalkCodeError("no definition of Frigate_walk_init to add the assignments to",
                                                     NotWalkCodeError::Kind::Blocked)),
              "ship.c cannot be updated (no definition of Frigate_walk_init to add the assignments to)");
    EXPECT_EQ(RefusalText("ship.c", NotWalkCodeError("no declaration of a _walk_verts array")),
              "ship.c holds no walk code to update (no declaration of a _walk_verts array)");
}

TEST(UpdateWalkCode, CodeWithoutWalkCodeIsRefused)
{
    const std::string dump = test::MapDump({"1,2,3"});
    for (const std::string_view code : {"", "int main() { return 0; }\r\n", "\tGunboatx_walk_verts[0] = 1\r\n"}) {
        try {
            Update(code, dump);
            ADD_FAILURE() << code;
        } catch (const NotWalkCodeError& e) {
            EXPECT_EQ(std::string(e.what()), "no declaration of a _walk_verts array") << code;
        }
    }
    // Assignments to add and nowhere to put them.
    EXPECT_THROW(Update("float X_walk_verts[3]\r\n", dump), NotWalkCodeError);
    // Nothing to add: the sizes alone are updated.
    EXPECT_EQ(Update("float X_walk_verts[3]\r\n", test::MapDump({})).text, "float X_walk_verts[0]\r\n");
}

// A dump without locators, empty or broken, would take every assignment
// away: the one road from a dump to code refuses it, whatever the code.
TEST(UpdateWalkCode, ADumpWithoutLocatorsIsRefused)
{
    MemoryTextView vertices;
    for (const std::string& dump : {std::string(), test::MapDump({}), std::string("not a dump\r\n")}) {
        vertices.LoadFromBytes(dump);
        for (const std::string_view code : {std::string_view(), std::string_view("float X_walk_verts[3]\r\n")}) {
            try {
                BuildWalkCode(vertices, code);
                ADD_FAILURE() << dump;
            } catch (const NotWalkCodeError& e) {
                EXPECT_EQ(e.kind(), NotWalkCodeError::Kind::NoLocators);
                EXPECT_EQ(RefusalText("ship.c", e),
                          "ship.c cannot be updated (the dump has no locators, so every assignment would go)");
            }
        }
        EXPECT_EQ(BuildWalkCode(vertices).findings.locators, 0u);  // Generate goes on
    }
}

}  // namespace
}  // namespace orvinel
