// Replace all of "Gunboatx" in the walk code of a 100,000-locator dump (the
// dump of GenerateBench, 300,000 replacements), side by side with a Generate
// of that dump into editor views:
//   ReplaceAll:        building the new text from the code's bytes
//   ReplaceAllAndSwap: the same, plus handing the text to an editor view
//   Generate:          a4GenerateCodeFileExecute over two editor views
// and, for scale, one regular-expression step through the code.

#include "BenchDump.h"
#include "editor/FindReplace.h"
#include "editor/ScintillaTextView.h"
#include "walk/WalkCode.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace orvinel;

const std::string& Code()
{
    static const std::string code = [] {
        MemoryTextView vertices, code;
        vertices.LoadFromBytes(bench::MakeDump());
        WriteWalkCode(vertices, code);
        return code.Text();
    }();
    return code;
}

void BM_ReplaceAll(benchmark::State& state)
{
    const TextSearch search("Gunboatx", {.matchCase = state.range(0) != 0});
    std::size_t count = 0;
    for ([[maybe_unused]] auto _ : state) {
        ReplacedText replaced = search.ReplaceAll(Code(), "Frigate");
        count = replaced.count;
        benchmark::DoNotOptimize(replaced.text.data());
    }
    state.counters["replaced"] = static_cast<double>(count);
}

void BM_ReplaceAllRegularExpression(benchmark::State& state)
{
    const TextSearch search("Gunboatx", {.matchCase = true, .regularExpression = true});
    for ([[maybe_unused]] auto _ : state) {
        ReplacedText replaced = search.ReplaceAll(Code(), "Frigate");
        benchmark::DoNotOptimize(replaced.text.data());
    }
}

// The editor's side is approximated by loading the new text into a view that
// holds the code; the editor's own replace (with its undo step) is not here.
void BM_ReplaceAllAndSwap(benchmark::State& state)
{
    ScintillaTextView view;
    const TextSearch search("Gunboatx", {.matchCase = true});
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        view.LoadFromBytes(Code());
        state.ResumeTiming();
        view.LoadFromBytes(search.ReplaceAll(view.Text(), "Frigate").text);
    }
}

void BM_Generate(benchmark::State& state)
{
    MemoryTextView log, doku;
    ScintillaTextView vertex, code;
    bench::NoChooser openDialog, saveDialog;
    bench::NoReport report;
    Workspace ws{log, vertex, code, doku, openDialog, saveDialog, report, [] { return std::string("15.12.2026"); }};
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertex.LoadFromBytes(bench::MakeDump());
        code.Clear();
        log.Clear();
        state.ResumeTiming();
        a4GenerateCodeFileExecute(ws);
    }
}

// One step to the function head near the start: nearly all of it is reading
// the whole code as Latin-1 for the expression.
void BM_FindNextRegularExpression(benchmark::State& state)
{
    const TextSearch search("^void \\w+", {.regularExpression = true});
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(search.FindNext(Code(), {}));
}

#define ORVINEL_BENCHMARK(...) \
    BENCHMARK(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly()
ORVINEL_BENCHMARK(BM_ReplaceAll)->Arg(1)->Arg(0)->ArgName("matchCase");
ORVINEL_BENCHMARK(BM_ReplaceAllRegularExpression);
ORVINEL_BENCHMARK(BM_ReplaceAllAndSwap);
ORVINEL_BENCHMARK(BM_Generate);
ORVINEL_BENCHMARK(BM_FindNextRegularExpression);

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

void PrintRatio(const MedianReporter& reporter, const char* label, const std::string& numerator,
                const std::string& denominator)
{
    const auto a = reporter.median.find(numerator);
    const auto b = reporter.median.find(denominator);
    if (a != reporter.median.end() && b != reporter.median.end())
        std::printf("ratio %s = %.2f (%.1f / %.1f ms)\n", label, a->second / b->second, a->second, b->second);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("code: %zu bytes, %zu occurrences of Gunboatx\n", Code().size(),
                TextSearch("Gunboatx", {.matchCase = true}).ReplaceAll(Code(), "").count);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    PrintRatio(reporter, "replace-all-text/generate", "BM_ReplaceAll/matchCase:1", "BM_Generate");
    PrintRatio(reporter, "replace-all-any-case-text/generate", "BM_ReplaceAll/matchCase:0", "BM_Generate");
    PrintRatio(reporter, "replace-all-and-swap/generate", "BM_ReplaceAllAndSwap", "BM_Generate");
    return 0;
}
