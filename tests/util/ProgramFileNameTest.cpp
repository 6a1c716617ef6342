#include "util/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace orvinel {
namespace {

struct ProbeRun {
    int exitCode = -1;
    std::string output;
};

// Runs a copy of the probe program from folder (any bytes) and returns what
// it printed.
ProbeRun RunProbeFrom(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(folder));
    const std::string program = folder + "/probe";
    fs::copy_file(ORVINEL_PROGRAM_NAME_PROBE, program, fs::copy_options::overwrite_existing);
    ProbeRun run;
    FILE* pipe = ::popen(("'" + program + "'").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(RunningProgramFileName, IsTheProgramsOwnNameOrAClearError)
{
    test::TempDir dir;
    const std::string utf8 = dir.File("caf\xC3\xA9 \xE2\x82\xAC");
    const ProbeRun named = RunProbeFrom(utf8);
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.output, utf8 + "/probe");

    // A folder name that is no UTF-8 (Latin-1 e acute): Qt cannot carry it.
    const ProbeRun latin1 = RunProbeFrom(dir.File("caf\xE9"));
    EXPECT_EQ(latin1.exitCode, 1);
    EXPECT_NE(latin1.output.find("Cannot work out the program's own file name"), std::string::npos) << latin1.output;
    EXPECT_TRUE(latin1.output.ends_with(": " + dir.File("caf\xE9") + "/probe")) << latin1.output;  // names it
}

}  // namespace
}  // namespace orvinel
