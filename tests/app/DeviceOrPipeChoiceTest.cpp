#include "settings/IniFile.h"
#include "app/Commands.h"

#include "TestSupport.h"

#include <gtest/gtest.h>


#include <sys/stat.h>

namespace orvinel {
namespace {

using Strings = std::vector<std::string>;

// A device or a pipe chosen as a vertex file is no missing file: it goes the
// usual way to "Cannot open file", quickly, without being opened.
TEST(DeviceOrPipeChoice, DeviceOrPipeIsLoggedRecordedAndRefused)
{
    test::WorkspaceFixture f;
    test::TempDir dir;
    f.ws.configPath = dir.File("orvinel.ini");
    const std::string fifo = dir.File("dump.atg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    f.vertex.Add("kept");
    for (const std::string& chosen : {std::string("/dev/zero"), fifo}) {
        f.openDialog.answers = {chosen};
        EXPECT_FALSE(RunReported(f.report, [&] { LoadVertexFile(f.ws); }));
    }
    EXPECT_EQ(test::Lines(f.log.Text()), (Strings{std::string(test::kStamp) + " Loading vertex file ", "    /dev/zero",
                                                  std::string(test::kStamp) + " Loading vertex file ", "    " + fifo}));
    EXPECT_EQ(f.report.messages, (Strings{"Cannot open file /dev/zero", "Cannot open file " + fifo}));
    EXPECT_EQ(f.report.reasons, (Strings{"a system file under /proc, /sys or /dev", "Not a regular file"}));
    EXPECT_EQ(ReadIniString(f.ws.configPath, "Kesu", "ATGDirectory", "<none>"), dir.Path());
    EXPECT_EQ(f.vertex.Text(), "kept\r\n");
}

}  // namespace
}  // namespace orvinel
