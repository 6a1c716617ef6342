// Generate code on a synthetic dump of 100,000 locators (500,000 lines, CR LF),
// timed side by side with what merely reading that dump costs:
//   memory views:    a4GenerateCodeFileExecute  vs  splitting the text into lines
//   QScintilla view: a4GenerateCodeFileExecute  vs  LoadFromFile of the dump
// and the memory a loaded dump and its generated code take.

#include "BenchDump.h"
#include "util/Files.h"
#include "editor/ScintillaTextView.h"
#include "walk/WalkCode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvinel;

using bench::kLocators;
using bench::MakeDump;

const std::string& Dump()
{
    static const std::string dump = MakeDump();
    return dump;
}

std::string dumpFile;  // Dump() written to a temporary file, set in main()

// The documents of a window with the vertex and code views of type View.
template <class View>
struct Documents {
    MemoryTextView log, doku;
    View vertex, code;
    bench::NoChooser openDialog, saveDialog;
    bench::NoReport report;
    Workspace ws{log, vertex, code, doku, openDialog, saveDialog, report,
                 [] { return std::string("15.12.2026 10:20:30"); }};
};

// The reference: one pass finding every CR LF, each line handed out as a Line.
template <class Line>
void BM_BareSplit(benchmark::State& state)
{
    const std::string_view text = Dump();
    for ([[maybe_unused]] auto _ : state) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t brk = std::min(text.find("\r\n", at), text.size());
            Line line(text.substr(at, brk - at));
            benchmark::DoNotOptimize(line);
            at = brk + 2;
        }
    }
}

// Each iteration starts from a freshly loaded dump (outside the timing), so the
// vertex view's line index is built inside the timed generate, as in the tool.
template <class View>
void BM_Generate(benchmark::State& state)
{
    Documents<View> docs;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        docs.vertex.LoadFromFile(dumpFile);
        docs.code.Clear();
        docs.log.Clear();
        state.ResumeTiming();
        a4GenerateCodeFileExecute(docs.ws);
    }
    if (docs.code.Line(3) != "float Gunboatx_walk_verts[" + std::to_string(3 * kLocators) + "]")
        state.SkipWithError("the dump's locators were not all found");
}

// Loading into an empty view: reading the file, normalising the breaks and
// handing the text to the editor.
void BM_ScintillaLoad(benchmark::State& state)
{
    ScintillaTextView view;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        view.Clear();
        state.ResumeTiming();
        view.LoadFromFile(dumpFile);
    }
}

// Five repetitions each; the ratios are taken from the medians.
#define ORVINEL_BENCHMARK(...) \
    BENCHMARK(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly()
ORVINEL_BENCHMARK(BM_BareSplit<std::string_view>);
ORVINEL_BENCHMARK(BM_BareSplit<std::string>);
ORVINEL_BENCHMARK(BM_Generate<MemoryTextView>);
ORVINEL_BENCHMARK(BM_Generate<ScintillaTextView>);
ORVINEL_BENCHMARK(BM_ScintillaLoad);

// Shows the results as usual and keeps each benchmark's median wall-clock time.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> median;
};

std::size_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stoul(line.substr(line.find(':') + 1));
    return 0;
}

std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory of a loaded dump and its generated code, above two empty views.
// Peak: the kernel's high-water mark of resident memory (VmHWM), reset to the
// current resident size by writing 5 to /proc/self/clear_refs once the views
// exist and have been used on a small text (so Qt's fonts and the editor's
// one-time setup are in the baseline) and freed heap pages have been returned
// with malloc_trim (so reused free pages cannot hide new allocations). This
// runs before any benchmark, on a heap that has seen little else. Held: what
// stays after generating, as resident size (VmRSS) and as malloc'ed bytes in
// use (mallinfo2: uordblks + hblkhd; the editor allocates through malloc too).
std::string MeasureMemory()
{
    Documents<ScintillaTextView> docs;
    docs.vertex.Add(std::string_view(Dump()).substr(0, 2000));
    a4GenerateCodeFileExecute(docs.ws);
    docs.vertex.Clear();
    docs.code.Clear();
    docs.log.Clear();
    malloc_trim(0);

    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t rssBefore = StatusKiB("VmRSS:");
    const std::size_t hwmBefore = StatusKiB("VmHWM:");
    const std::size_t heapBefore = HeapBytes();
    docs.vertex.LoadFromFile(dumpFile);
    a4GenerateCodeFileExecute(docs.ws);
    const std::size_t hwm = StatusKiB("VmHWM:");
    const std::size_t rss = StatusKiB("VmRSS:");
    const std::size_t heap = HeapBytes();

    const double size = static_cast<double>(Dump().size());
    char line[300];
    if (hwmBefore > rssBefore + 1024)  // the reset did not take
        std::snprintf(line, sizeof line, "memory peak = n/a (VmHWM could not be reset)");
    else
        std::snprintf(line, sizeof line,
                      "memory load+generate, bytes per dump byte above empty views: peak %.2f (VmHWM), "
                      "held after %.2f (VmRSS), %.2f (mallinfo2); dump %zu bytes",
                      static_cast<double>(hwm - rssBefore) * 1024 / size,
                      static_cast<double>(rss - rssBefore) * 1024 / size,
                      (static_cast<double>(heap) - static_cast<double>(heapBefore)) / size, Dump().size());
    return line;
}

void PrintRatio(const MedianReporter& reporter, const char* label, const std::string& numerator,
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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    dumpFile = dir.path().toStdString() + "/dump.txt";
    if (!dir.isValid() || !WriteFileSafely(dumpFile, Dump())) {
        std::fprintf(stderr, "cannot write %s\n", dumpFile.c_str());
        return 1;
    }
    const std::string memory = MeasureMemory();

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%s\n", memory.c_str());
    PrintRatio(reporter, "memory-generate/bare-split", "BM_Generate<MemoryTextView>",
               "BM_BareSplit<std::string_view>", 2);
    PrintRatio(reporter, "memory-generate/bare-split-to-std::string", "BM_Generate<MemoryTextView>",
               "BM_BareSplit<std::string>", 0);
    PrintRatio(reporter, "scintilla-generate/load", "BM_Generate<ScintillaTextView>", "BM_ScintillaLoad", 3);
    return 0;
}
