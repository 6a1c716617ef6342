// Generate code on a synthetic dump of 100,000 locators (500,000 lines, CR LF),
// timed side by side with what merely reading that dump costs, the rename
// of the model in its code, and the update of that code after a re-export:
//   memory views:  GenerateCode  vs  splitting the text into lines
//   editor views:  GenerateCode  vs  LoadFromFile of the dump
//                  Replace all of "Gunboatx"  vs  GenerateCode
//                  UpdateCode, every coordinate moved or none,
//                                             vs  GenerateCode
// with the editor views made as the window makes them, and the memory a
// loaded dump and its generated code take there, undo history included.

#include "BenchDump.h"
#include "MillionBench.h"
#include "WindowViews.h"
#include "ui/PlainAccessibleEditors.h"
#include "app/Commands.h"
#include "util/TextSearch.h"
#include "util/Files.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvinel;

using bench::kLocators;
using bench::MakeDump;
using bench::HeapBytes;
using bench::MedianReporter;
using bench::PrintRatio;
using bench::StatusKiB;

constexpr std::string_view kModel = "Gunboatx";
const std::string kVertsDeclaration = "float Gunboatx_walk_verts[" + std::to_string(3 * kLocators) + "]";

const std::string& Dump()
{
    static const std::string dump = MakeDump();
    return dump;
}

// The dump's walk code, as Generate writes it.
const std::string& Code()
{
    static const std::string code = [] {
        MemoryTextView vertices, code;
        vertices.LoadFromBytes(Dump());
        code.ReplaceLines(BuildWalkCode(vertices).pieces);
        return code.Text();
    }();
    return code;
}

std::size_t CodeModelNames()
{
    static const std::size_t count = TextSearch(kModel, {.matchCase = true}).ReplaceAll(Code(), "").count;
    return count;
}

std::string dumpFile;         // Dump() written to a temporary file, set in main()
std::string movedDumpFile;    // the same locators, every coordinate moved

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
void BM_MemoryGenerate(benchmark::State& state)
{
    MemoryTextView log, vertex, code, help;
    bench::NoChooser openDialog, saveDialog, openCodeDialog;
    bench::NoReport report;
    Workspace ws{log, vertex, code, help, openDialog, saveDialog, openCodeDialog, report, [] {
                     return std::string("15.12.2026 10:20:30");
                 }};
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertex.LoadFromFile(dumpFile);
        code.Clear();
        log.Clear();
        state.ResumeTiming();
        GenerateCode(ws);
    }
    if (code.Line(3) != kVertsDeclaration)
        state.SkipWithError("the dump's locators were not all found");
}

// The editor views below start every iteration from fresh views made as the
// window makes them (outside the timing): the undo history the program's
// changes leave behind would otherwise grow from one iteration to the next.
//
// Each timed command also starts on a heap whose free pages went back to the
// system (FreshPages). A fresh page costs a page fault when first written,
// and on this kind of machine those faults outweigh the work itself. Once a
// large block has been freed, malloc serves large blocks from recycled heap
// memory: without the trim an iteration would pay for fresh pages or not
// depending on what the iteration before it freed (a Load after the last
// views were destroyed paid for nothing, a Generate right after a Load for
// all). Trimmed, every command gets fresh pages, as the program's first Load
// and first Generate do.
std::unique_ptr<bench::WindowViews> FreshPages(std::unique_ptr<bench::WindowViews> views)
{
    malloc_trim(0);
    return views;
}

// Load Vertex file's part in the editor: reading the file, normalising the
// breaks and handing the text to an empty vertex view, as one undoable step.
void BM_EditorLoad(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = FreshPages(std::make_unique<bench::WindowViews>());
        state.ResumeTiming();
        views->vertex.LoadFromFile(dumpFile);
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
}

// Generate over the editor views: the dump loaded into the vertex view, the
// code view empty.
void BM_EditorGenerate(benchmark::State& state)
{
    bool complete = true;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<bench::WindowViews>();
        views->vertex.LoadFromFile(dumpFile);
        views = FreshPages(std::move(views));
        state.ResumeTiming();
        GenerateCode(views->ws);
        state.PauseTiming();
        complete = complete && views->code.Line(3) == kVertsDeclaration;
        views.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the dump's locators were not all found");
}

// The rename of the model in the generated code, as the find bar's Replace
// all does it: the new text built by TextSearch from the code view's bytes,
// then handed to the view as one undoable step.
void BM_EditorReplaceAll(benchmark::State& state)
{
    const TextSearch search(kModel, {.matchCase = true});
    std::size_t replaced = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<bench::WindowViews>();
        views->vertex.LoadFromFile(dumpFile);
        GenerateCode(views->ws);
        views = FreshPages(std::move(views));
        state.ResumeTiming();
        ReplacedText result = search.ReplaceAll(views->code.Bytes(), "Frigate");
        replaced = result.count;
        views->code.ReplaceAll(std::move(result.text));
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
    state.counters["replaced"] = static_cast<double>(replaced);
    if (replaced != CodeModelNames())
        state.SkipWithError("not every model name was replaced");
}

// Update code over the editor views: the code generated from the dump, the
// vertex view then holding the dump again (range 0) or the dump with every
// coordinate moved (range 1).
void BM_EditorUpdate(benchmark::State& state)
{
    const bool moved = state.range(0) != 0;
    bool complete = true;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<bench::WindowViews>();
        views->vertex.LoadFromFile(dumpFile);
        GenerateCode(views->ws);
        views->vertex.LoadFromFile(moved ? movedDumpFile : dumpFile);
        const std::string before = views->code.Line(7);
        views = FreshPages(std::move(views));
        state.ResumeTiming();
        UpdateCode(views->ws);
        state.PauseTiming();
        complete = complete && (views->code.Line(7) != before) == moved;
        views.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the update did not do what was asked");
}

// For scale: building the renamed text alone, plain and as an expression.
void BM_TextReplaceAll(benchmark::State& state)
{
    const TextSearch search(kModel, {.matchCase = true, .regularExpression = state.range(0) != 0});
    for ([[maybe_unused]] auto _ : state) {
        ReplacedText replaced = search.ReplaceAll(Code(), "Frigate");
        benchmark::DoNotOptimize(replaced.text.data());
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

// The whole-text steps of the code view and their Undo and Redo, at the
// number of locators given as the argument (100,000 and 1,000,000): Load,
// Generate and Replace all as above, each on fresh views, beside
//   Undo and Redo of Replace all            vs  Replace all
//   the same Undo and a paint of the view   (for reference)
//   Generate over the moved dump's code,
//   and the Undo of that Generate           vs  Generate
// The dump of each size, and the same with every coordinate moved, are
// written to files once.
struct ScaledDump {
    std::string file;
    std::string movedFile;
};

const ScaledDump& ScaledDumpOf(int locators)
{
    static QTemporaryDir dir;
    static std::map<int, ScaledDump> dumps;
    const auto [at, added] = dumps.try_emplace(locators);
    if (added) {
        const std::string base = dir.path().toStdString() + "/dump-" + std::to_string(locators);
        at->second = {base + ".txt", base + "-moved.txt"};
        if (!dir.isValid() || !WriteFileSafely(at->second.file, bench::MakeDumpOf(locators))
            || !WriteFileSafely(at->second.movedFile, bench::MakeDumpOf(locators, 1.5))) {
            std::fprintf(stderr, "cannot write %s\n", at->second.file.c_str());
            std::exit(1);
        }
    }
    return at->second;
}

// Fresh views as the window makes them. The synthetic dump takes about 185
// bytes a locator: a million of them pass the vertex view's 128 MB, so it
// gets room for them (the code view's capacity is three times that already).
std::unique_ptr<bench::WindowViews> ScaledViews()
{
    auto views = std::make_unique<bench::WindowViews>();
    views->vertex.SetCapacity(std::size_t{256} << 20);
    return views;
}

// The same with the dump (or the moved dump) loaded and its code generated.
std::unique_ptr<bench::WindowViews> ViewsWithCode(int locators, bool moved = false)
{
    auto views = ScaledViews();
    const ScaledDump& dump = ScaledDumpOf(locators);
    views->vertex.LoadFromFile(moved ? dump.movedFile : dump.file);
    GenerateCode(views->ws);
    return views;
}

// The rename of the model in the code view, as the find bar does it.
std::size_t RenameModel(ScintillaTextView& code)
{
    ReplacedText result = TextSearch(kModel, {.matchCase = true}).ReplaceAll(code.Bytes(), "Frigate");
    code.ReplaceAll(std::move(result.text));
    return result.count;
}

// Runs set-up, then the timed step, then check, once per iteration on fresh
// views; each timed step starts on trimmed heap pages (see FreshPages).
template <class SetUp, class Step, class Check>
void TimeScaledStep(benchmark::State& state, SetUp&& setUp, Step&& step, Check&& check)
{
    bool complete = true;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = FreshPages(setUp(static_cast<int>(state.range(0))));
        state.ResumeTiming();
        step(*views);
        state.PauseTiming();
        complete = complete && check(*views);
        views.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the step did not give the expected text");
}

void BM_ScaledLoad(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    TimeScaledStep(
        state, [](int) { return ScaledViews(); },
        [&](bench::WindowViews& views) { views.vertex.LoadFromFile(ScaledDumpOf(locators).file); },
        [&](bench::WindowViews& views) { return views.vertex.Count() == 5 * locators; });
}

void BM_ScaledGenerate(benchmark::State& state)
{
    TimeScaledStep(
        state,
        [](int locators) {
            auto views = ScaledViews();
            views->vertex.LoadFromFile(ScaledDumpOf(locators).file);
            return views;
        },
        [](bench::WindowViews& views) { GenerateCode(views.ws); },
        [](bench::WindowViews& views) { return views.code.Count() > 0; });
}

void BM_ScaledReplaceAll(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    std::size_t replaced = 0;
    TimeScaledStep(
        state, [](int n) { return ViewsWithCode(n); },
        [&](bench::WindowViews& views) { replaced = RenameModel(views.code); },
        [&](bench::WindowViews&) { return replaced > 3 * static_cast<std::size_t>(locators); });
    state.counters["replaced"] = static_cast<double>(replaced);
}

void BM_ScaledUndoReplaceAll(benchmark::State& state)
{
    std::string generated;
    TimeScaledStep(
        state,
        [&](int n) {
            auto views = ViewsWithCode(n);
            generated = views->code.Text();
            RenameModel(views->code);
            return views;
        },
        [](bench::WindowViews& views) { views.code.Undo(); },
        [&](bench::WindowViews& views) { return views.code.View() == generated; });
}

void BM_ScaledRedoReplaceAll(benchmark::State& state)
{
    std::string renamed;
    TimeScaledStep(
        state,
        [&](int n) {
            auto views = ViewsWithCode(n);
            RenameModel(views->code);
            renamed = views->code.Text();
            views->code.Undo();
            return views;
        },
        [](bench::WindowViews& views) { views.code.Redo(); },
        [&](bench::WindowViews& views) { return views.code.View() == renamed; });
}

// The Undo of Replace all with the code view shown (offscreen, 800 x 600)
// and painted once after it, as the window shows it: the colouring the
// paint needs where the view then stands counts too.
void BM_ScaledUndoReplaceAllPainted(benchmark::State& state)
{
    std::string generated;
    TimeScaledStep(
        state,
        [&](int n) {
            auto views = ViewsWithCode(n);
            QAbstractScrollArea& widget = *views->code.Widget();
            widget.resize(800, 600);
            widget.show();
            QApplication::processEvents();
            generated = views->code.Text();
            RenameModel(views->code);
            widget.viewport()->repaint();
            return views;
        },
        [](bench::WindowViews& views) {
            views.code.Undo();
            views.code.Widget()->viewport()->repaint();
        },
        [&](bench::WindowViews& views) { return views.code.View() == generated; });
}

// The code of the moved dump in the code view, the dump loaded again: the
// Generate that follows changes every coordinate.
std::unique_ptr<bench::WindowViews> ViewsBeforeRegenerate(int locators)
{
    auto views = ViewsWithCode(locators, true);
    views->vertex.LoadFromFile(ScaledDumpOf(locators).file);
    return views;
}

void BM_ScaledRegenerate(benchmark::State& state)
{
    std::string before;
    TimeScaledStep(
        state,
        [&](int n) {
            auto views = ViewsBeforeRegenerate(n);
            before = views->code.Text();
            return views;
        },
        [](bench::WindowViews& views) { GenerateCode(views.ws); },
        [&](bench::WindowViews& views) { return views.code.View() != before && views.code.CanUndo(); });
}

void BM_ScaledUndoGenerate(benchmark::State& state)
{
    std::string before;
    TimeScaledStep(
        state,
        [&](int n) {
            auto views = ViewsBeforeRegenerate(n);
            before = views->code.Text();
            GenerateCode(views->ws);
            return views;
        },
        [](bench::WindowViews& views) { views.code.Undo(); },
        [&](bench::WindowViews& views) { return views.code.View() == before; });
}

void RegisterScaledBenchmarks()
{
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"BM_ScaledLoad", BM_ScaledLoad},
        {"BM_ScaledGenerate", BM_ScaledGenerate},
        {"BM_ScaledReplaceAll", BM_ScaledReplaceAll},
        {"BM_ScaledUndoReplaceAll", BM_ScaledUndoReplaceAll},
        {"BM_ScaledRedoReplaceAll", BM_ScaledRedoReplaceAll},
        {"BM_ScaledUndoReplaceAllPainted", BM_ScaledUndoReplaceAllPainted},
        {"BM_ScaledRegenerate", BM_ScaledRegenerate},
        {"BM_ScaledUndoGenerate", BM_ScaledUndoGenerate},
    };
    // One iteration per repetition: a step at a million locators takes seconds.
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->Arg(100'000)
            ->Arg(1'000'000)
            ->ArgName("locators")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(5)
            ->DisplayAggregatesOnly();
}

void PrintScaledRatios(const MedianReporter& reporter)
{
    for (const std::string locators : {"100000", "1000000"}) {
        const auto name = [&](const char* bench) { return std::string(bench) + "/locators:" + locators; };
        const auto label = [&](const char* what) { return std::string(what) + " at " + locators + " locators"; };
        PrintRatio(reporter, label("generate/load").c_str(), name("BM_ScaledGenerate"), name("BM_ScaledLoad"), 1.5);
        PrintRatio(reporter, label("replace-all/generate").c_str(), name("BM_ScaledReplaceAll"),
                   name("BM_ScaledGenerate"), 1);
        PrintRatio(reporter, label("undo-replace-all/replace-all").c_str(), name("BM_ScaledUndoReplaceAll"),
                   name("BM_ScaledReplaceAll"), 1);
        PrintRatio(reporter, label("redo-replace-all/replace-all").c_str(), name("BM_ScaledRedoReplaceAll"),
                   name("BM_ScaledReplaceAll"), 1);
        PrintRatio(reporter, label("undo-replace-all-painted/replace-all").c_str(),
                   name("BM_ScaledUndoReplaceAllPainted"), name("BM_ScaledReplaceAll"), 0);
        PrintRatio(reporter, label("undo-generate/generate").c_str(), name("BM_ScaledUndoGenerate"),
                   name("BM_ScaledGenerate"), 1);
        PrintRatio(reporter, label("undo-generate/regenerate").c_str(), name("BM_ScaledUndoGenerate"),
                   name("BM_ScaledRegenerate"), 0);
    }
}

ORVINEL_BENCHMARK(BM_BareSplit<std::string_view>);
ORVINEL_BENCHMARK(BM_BareSplit<std::string>);
ORVINEL_BENCHMARK(BM_MemoryGenerate);
ORVINEL_BENCHMARK(BM_EditorLoad);
ORVINEL_BENCHMARK(BM_EditorGenerate);
ORVINEL_BENCHMARK(BM_EditorReplaceAll);
ORVINEL_BENCHMARK(BM_EditorUpdate)->Arg(1)->Arg(0)->ArgName("moved");
ORVINEL_BENCHMARK(BM_TextReplaceAll)->Arg(0)->Arg(1)->ArgName("regularExpression");
ORVINEL_BENCHMARK(BM_FindNextRegularExpression);

// Memory of a loaded dump and its generated code in the window's views,
// undo history included, above the same views empty.
// Peak: the kernel's high-water mark of resident memory (VmHWM), reset to the
// current resident size by writing 5 to /proc/self/clear_refs once the views
// exist and have been used on a small text (so Qt's fonts and the editor's
// one-time setup are in the baseline) and freed heap pages have been returned
// with malloc_trim (so reused free pages cannot hide new allocations). This
// runs before any benchmark, on a heap that has seen little else. Held: what
// stays after generating, as resident size (VmRSS) and as malloc'ed bytes in
// use (mallinfo2: uordblks + hblkhd; the editor allocates through malloc too).
// A Replace all of the model name follows, for scale: it adds the old and the
// new code to the code view's undo history.
std::string MeasureMemory()
{
    bench::WindowViews views;
    views.vertex.Add(std::string_view(Dump()).substr(0, 2000));
    GenerateCode(views.ws);
    views.vertex.Clear();
    views.code.Clear();
    views.log.Clear();
    malloc_trim(0);

    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t rssBefore = StatusKiB("VmRSS:");
    const std::size_t hwmBefore = StatusKiB("VmHWM:");
    const std::size_t heapBefore = HeapBytes();
    views.vertex.LoadFromFile(dumpFile);
    GenerateCode(views.ws);
    const std::size_t hwm = StatusKiB("VmHWM:");
    const std::size_t rss = StatusKiB("VmRSS:");
    const std::size_t heap = HeapBytes();
    // What the views hold, without the freed memory malloc keeps for reuse.
    malloc_trim(0);
    const std::size_t rssTrimmed = StatusKiB("VmRSS:");
    views.code.ReplaceAll(TextSearch(kModel, {.matchCase = true}).ReplaceAll(views.code.Bytes(), "Frigate").text);
    const std::size_t hwmReplaced = StatusKiB("VmHWM:");
    const std::size_t rssReplaced = StatusKiB("VmRSS:");

    if (hwmBefore > rssBefore + 1024)  // the reset did not take
        return "memory peak = n/a (VmHWM could not be reset)";
    const double size = static_cast<double>(Dump().size());
    const auto perDumpByte = [&](std::size_t kib) { return static_cast<double>(kib - rssBefore) * 1024 / size; };
    const double peak = perDumpByte(hwm);
    const double held = perDumpByte(rss);
    char text[700];
    std::snprintf(text, sizeof text,
                  "memory load+generate, bytes per dump byte above empty views (dump %zu bytes):\n"
                  "  peak %.2f (VmHWM; target <= 8) %s\n"
                  "  held after %.2f (VmRSS; target <= 6) %s; %.2f (VmRSS after malloc_trim), %.2f (mallinfo2)\n"
                  "  then Replace all: peak %.2f, held %.2f (for scale)",
                  Dump().size(), peak, peak <= 8 ? "met" : "MISSED", held, held <= 6 ? "met" : "MISSED",
                  perDumpByte(rssTrimmed), (static_cast<double>(heap) - static_cast<double>(heapBefore)) / size,
                  perDumpByte(hwmReplaced), perDumpByte(rssReplaced));
    return text;
}

// The same for Update code: the dump loaded and its code generated, then
// the moved dump loaded and the code updated, above the same views empty.
std::string MeasureUpdateMemory()
{
    bench::WindowViews views;
    views.vertex.Add(std::string_view(Dump()).substr(0, 2000));
    GenerateCode(views.ws);
    UpdateCode(views.ws);
    views.vertex.Clear();
    views.code.Clear();
    views.log.Clear();
    malloc_trim(0);

    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t rssBefore = StatusKiB("VmRSS:");
    const std::size_t hwmBefore = StatusKiB("VmHWM:");
    views.vertex.LoadFromFile(dumpFile);
    GenerateCode(views.ws);
    views.vertex.LoadFromFile(movedDumpFile);
    UpdateCode(views.ws);
    const std::size_t hwm = StatusKiB("VmHWM:");
    const std::size_t rss = StatusKiB("VmRSS:");
    if (hwmBefore > rssBefore + 1024)
        return "memory of update = n/a (VmHWM could not be reset)";
    const double size = static_cast<double>(Dump().size());
    const double peak = static_cast<double>(hwm - rssBefore) * 1024 / size;
    char text[300];
    std::snprintf(text, sizeof text,
                  "memory load+generate+load moved+update, bytes per dump byte above empty views:\n"
                  "  peak %.2f (VmHWM; target <= 8) %s, held after %.2f (VmRSS)",
                  peak, peak <= 8 ? "met" : "MISSED", static_cast<double>(rss - rssBefore) * 1024 / size);
    return text;
}

// The heap the views hold after 2 Generates and after 200, the dump and the
// moved dump loaded in turn so that every Generate changes every coordinate
// and leaves an undo step of nearly the whole code: the code view's history
// is bounded, its oldest steps dropped first.
std::string MeasureHistoryMemory()
{
    constexpr int kGenerates = 200;
    bench::WindowViews views;
    views.vertex.Add(std::string_view(Dump()).substr(0, 2000));
    GenerateCode(views.ws);
    views.vertex.Clear();
    views.code.Clear();
    views.log.Clear();
    malloc_trim(0);

    const std::size_t heapBefore = HeapBytes();
    std::size_t afterTwo = 0;
    for (int i = 1; i <= kGenerates; ++i) {
        views.vertex.LoadFromFile(i % 2 != 0 ? dumpFile : movedDumpFile);
        GenerateCode(views.ws);
        if (i == 2)
            afterTwo = HeapBytes() - heapBefore;
    }
    const std::size_t afterAll = HeapBytes() - heapBefore;
    const double ratio = static_cast<double>(afterAll) / static_cast<double>(afterTwo);
    char text[300];
    std::snprintf(text, sizeof text,
                  "memory of the undo history (mallinfo2 above empty views): after 2 Generates %.1f MB, after %d "
                  "%.1f MB: ratio %.2f (target <= 2) %s",
                  static_cast<double>(afterTwo) / 1e6, kGenerates, static_cast<double>(afterAll) / 1e6, ratio,
                  ratio <= 2 ? "met" : "MISSED");
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    UsePlainAccessibleEditors();

    QTemporaryDir dir;
    dumpFile = dir.path().toStdString() + "/dump.txt";
    movedDumpFile = dir.path().toStdString() + "/moved.txt";
    if (!dir.isValid() || !WriteFileSafely(dumpFile, Dump()) || !WriteFileSafely(movedDumpFile, MakeDump(1.5))) {
        std::fprintf(stderr, "cannot write %s\n", dumpFile.c_str());
        return 1;
    }
    std::printf("code: %zu bytes, %zu occurrences of %s\n", Code().size(), CodeModelNames(), kModel.data());
    const std::string memory = MeasureMemory() + "\n" + MeasureUpdateMemory() + "\n" + MeasureHistoryMemory() + "\n" +
                               bench::MeasureMillionMemory() + "\n" + bench::MeasureMillionStretches();

    benchmark::Initialize(&argc, argv);
    RegisterScaledBenchmarks();
    bench::RegisterMillionBenchmarks();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%s\n", memory.c_str());
    PrintRatio(reporter, "memory-generate/bare-split", "BM_MemoryGenerate", "BM_BareSplit<std::string_view>", 2);
    PrintRatio(reporter, "memory-generate/bare-split-to-std::string", "BM_MemoryGenerate",
               "BM_BareSplit<std::string>", 0);
    PrintRatio(reporter, "editor-generate/load", "BM_EditorGenerate", "BM_EditorLoad", 1.5);
    PrintRatio(reporter, "editor-replace-all/generate", "BM_EditorReplaceAll", "BM_EditorGenerate", 1);
    PrintRatio(reporter, "editor-update-moved/generate", "BM_EditorUpdate/moved:1", "BM_EditorGenerate", 1.5);
    PrintRatio(reporter, "editor-update-unchanged/generate", "BM_EditorUpdate/moved:0", "BM_EditorGenerate", 1);
    PrintScaledRatios(reporter);
    bench::PrintMillionRatios(reporter);
    return 0;
}
