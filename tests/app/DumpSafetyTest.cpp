#include "app/Commands.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace orvinel {
namespace {

using Strings = std::vector<std::string>;

// Save code file never writes the code over the dump it came from, whatever
// name leads there; the dump stays and nothing is logged or recorded.
TEST(DumpSafety, SaveRefusesEveryNameThatLeadsToTheDump)
{
    test::TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.File("sub")));
    const std::string dump = dir.File("ship.atg");
    const std::string dumpBytes = "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1, 2, 3\r\n";
    test::WriteFile(dump, dumpBytes);
    ASSERT_TRUE(QFile::link(QString::fromStdString(dump), QString::fromStdString(dir.File("ship.c"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(dump), QString::fromStdString(dir.File("sub/link.c"))));
    ASSERT_EQ(::link(dump.c_str(), dir.File("hard.c").c_str()), 0);
    const std::string names[] = {dump, dir.File("ship.c"), dir.File("hard.c"), dir.File("sub/../ship.atg"),
                                 dir.File("sub/link.c")};

    test::WorkspaceFixture f;
    f.ws.configPath = dir.File("orvinel.ini");
    f.openDialog.answers = {dump};
    LoadVertexFile(f.ws);
    GenerateCode(f.ws);
    f.log.Clear();
    for (const std::string& name : names) {
        f.saveDialog.answers = {name};
        EXPECT_FALSE(RunReported(f.ws.report, [&] { SaveCode(f.ws); })) << name;
        ASSERT_FALSE(f.report.messages.empty());
        EXPECT_EQ(f.report.messages.back(), name + ": the code file would replace its own dump");
        EXPECT_EQ(test::ReadFile(dump), dumpBytes) << name;
    }
    EXPECT_EQ(f.report.messages.size(), std::size(names));
    EXPECT_EQ(f.log.Text(), "") << "refused before anything is logged";

    // The code of a dump no longer in the vertex view is kept from it too.
    f.vertex.Clear();
    f.ws.loadedDump.reset();
    f.saveDialog.answers = {dir.File("ship.c")};
    EXPECT_FALSE(RunReported(f.ws.report, [&] { SaveCode(f.ws); }));
    EXPECT_EQ(test::ReadFile(dump), dumpBytes);

    f.saveDialog.answers = {dir.File("walk.c")};
    EXPECT_TRUE(RunReported(f.ws.report, [&] { SaveCode(f.ws); }));
    EXPECT_EQ(test::ReadFile(dir.File("walk.c")), f.code.Text());
}

}  // namespace
}  // namespace orvinel
