#pragma once

#include "util/ErrorReport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <malloc.h>

#include <fstream>
#include <map>
#include <vector>
#include "util/FileChooser.h"
#include "walk/LocatorScan.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace orvinel::bench {

inline constexpr int kLocators = 100'000;

// How long step took on the wall clock, in milliseconds.
inline double Milliseconds(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The middle value; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A synthetic vertex dump of that many locators (500,000 lines, CR LF, for
// kLocators). Five lines per locator: the header, three lines of other text
// and the coordinates four lines after the header. A shift moves every
// locator by that much along each axis, as a re-exported model whose every
// coordinate changed.
inline std::string MakeDumpOf(int locators, double shift = 0)
{
    std::string dump;
    dump.reserve(static_cast<std::size_t>(locators) * 200);
    char coordinates[96];
    for (int i = 0; i < locators; ++i) {
        const std::string n = std::to_string(i);
        dump.append(kLocatorHeader).append(" walk_locator_").append(n).append("\r\n");
        dump.append("  Name: walk_locator_").append(n).append("\r\n");
        dump.append("  Parent: deck_").append(std::to_string(i % 7)).append("|ship_root\r\n");
        dump.append("  Other: visible 1, locked 0, scale 1.000000\r\n");
        std::snprintf(coordinates, sizeof coordinates, "  %.6f, %.6f , %.6f\r\n", (i % 2000) * 0.0125 - 12.5 + shift,
                      (i % 37) * -0.25 + shift, (i % 911) * 0.125 + shift);
        dump.append(coordinates);
    }
    return dump;
}
// A dump as compact as exports come: a header naming the locator, three
// empty lines and the coordinates, about 88 bytes a locator. A million of
// them fit the vertex view's and orvinel-walk's 128 MiB as they are.
inline std::string MakeCompactDumpOf(int locators, double shift = 0)
{
    std::string dump;
    dump.reserve(static_cast<std::size_t>(locators) * 96);
    char coordinates[96];
    for (int i = 0; i < locators; ++i) {
        dump.append(kLocatorHeader).append(" walk_locator_").append(std::to_string(i)).append("\r\n\r\n\r\n\r\n");
        std::snprintf(coordinates, sizeof coordinates, "%.6f, %.6f, %.6f\r\n", (i % 2000) * 0.0125 - 12.5 + shift,
                      (i % 37) * -0.25 + shift, (i % 911) * 0.125 + shift);
        dump.append(coordinates);
    }
    return dump;
}

// Of kLocators locators. (The count has a name of its own: MakeDump(1.5)
// must not quietly become a dump of one locator.)
inline std::string MakeDump(double shift = 0)
{
    return MakeDumpOf(kLocators, shift);
}

// A dialog that is always cancelled and a report that drops its errors: the
// benchmarks run commands without a window.
class NoChooser : public FileChooser {
public:
    void SetInitialDir(const std::string&) override {}
    void SetFileName(const std::string&) override {}
    std::optional<std::string> Execute() override { return std::nullopt; }
};

class NoReport : public ErrorReport {
public:
    void Show(const std::string&, const std::string&) override {}
};

// Shows the results as usual and keeps each benchmark's median wall-clock
// time, by name (with its arguments, when it has any).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
    }
    std::map<std::string, double> median;
};

// A field of /proc/self/status in KiB (VmRSS, VmHWM); 0 where there is none.
inline std::size_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stoul(line.substr(line.find(':') + 1));
    return 0;
}

// The bytes malloc has handed out and not had back.
inline std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The ratio of two benchmarks' medians, against its target (none when the
// target is 0); nothing when either did not run.
inline void PrintRatio(const MedianReporter& reporter, const char* label, const std::string& numerator,
                       const std::string& denominator, double target)
{
    const auto a = reporter.median.find(numerator);
    const auto b = reporter.median.find(denominator);
    if (a == reporter.median.end() || b == reporter.median.end())
        return;
    const double ratio = a->second / b->second;
    if (target > 0)
        std::printf("ratio %s = %.2f (%.1f / %.1f ms; target <= %g) %s\n", label, ratio, a->second, b->second, target,
                    ratio <= target ? "met" : "MISSED");
    else
        std::printf("ratio %s = %.2f (%.1f / %.1f ms; for reference)\n", label, ratio, a->second, b->second);
}

// Benchmarks of widgets draw offscreen unless QT_QPA_PLATFORM names a display;
// called before the application is made.
inline void RunOffscreenUnlessToldOtherwise()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace orvinel::bench

// Five repetitions each; the ratios are taken from the medians.
#define ORVINEL_BENCHMARK(...) \
    BENCHMARK(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly()
