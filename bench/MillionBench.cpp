// A million locators in the window against its floors, on a compact dump of
// about 88 MB (MakeCompactDumpOf), in one run:
//   Load + Generate in the window's views   vs  orvinel-walk's whole job on
//                                               the same dump (the program,
//                                               and its code path in-process)
//   Load in the vertex view                 vs  the bare editor given the
//                                               file's bytes
// and the peak memory of Load, Generate, Load of the moved dump and Update,
// in bytes per dump byte.

#include "MillionBench.h"

#include "WindowViews.h"
#include "WalkCommand.h"
#include "app/Commands.h"
#include "util/Files.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace orvinel::bench {

namespace {

constexpr int kMillion = 1'000'000;

struct MillionDump {
    QTemporaryDir dir;
    std::string file;
    std::string movedFile;
    std::string codeFile;
    std::size_t bytes = 0;
};

const MillionDump& Million()
{
    static const MillionDump& dump = *[] {
        auto* made = new MillionDump;
        const std::string base = made->dir.path().toStdString();
        made->file = base + "/million.atg";
        made->movedFile = base + "/million-moved.atg";
        made->codeFile = base + "/million.c";
        const std::string bytes = MakeCompactDumpOf(kMillion);
        made->bytes = bytes.size();
        if (!made->dir.isValid() || !WriteFileSafely(made->file, bytes) ||
            !WriteFileSafely(made->movedFile, MakeCompactDumpOf(kMillion, 1.5))) {
            std::fprintf(stderr, "cannot write %s\n", made->file.c_str());
            std::exit(1);
        }
        return made;
    }();
    return dump;
}

// Each timed step starts on fresh views and on a heap whose free pages went
// back to the system, as GenerateBench's scaled steps do.
std::unique_ptr<WindowViews> FreshViews()
{
    auto views = std::make_unique<WindowViews>();
    malloc_trim(0);
    return views;
}

void BM_MillionLoad(benchmark::State& state)
{
    bool complete = true;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = FreshViews();
        state.ResumeTiming();
        views->vertex.LoadFromFile(Million().file);
        state.PauseTiming();
        complete = complete && views->vertex.Count() == 5 * kMillion;
        views.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the dump was not loaded whole");
}

void BM_MillionLoadGenerate(benchmark::State& state)
{
    bool complete = true;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto views = FreshViews();
        state.ResumeTiming();
        views->vertex.LoadFromFile(Million().file);
        GenerateCode(views->ws);
        state.PauseTiming();
        complete = complete && views->code.Line(3) == "float Gunboatx_walk_verts[" + std::to_string(3 * kMillion) + "]";
        views.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the code is not the dump's");
}

// orvinel-walk's job run in this process: its code path from the dump's
// name to the written code file, with this process's allocator.
class SilentConsole : public WalkConsole {
public:
    std::optional<std::string> ReadInput(std::size_t, std::string*) override { return std::nullopt; }
    bool WriteOutput(std::string_view, std::string*) override { return true; }
    void Message(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

void BM_MillionWalkInProcess(benchmark::State& state)
{
    WalkOptions options;
    options.dumps = {Million().file};
    options.output = Million().codeFile;
    options.force = true;
    options.quiet = true;
    SilentConsole console;
    int status = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        status |= RunWalk(options, console);
    }
    if (status != 0)
        state.SkipWithError("orvinel-walk's job failed");
}

// The program itself, as a user runs it: start-up, its allocator's large
// pages and all.
void BM_MillionWalkProgram(benchmark::State& state)
{
    const QStringList arguments{"-q", "-f", "-o", QString::fromStdString(Million().codeFile),
                                QString::fromStdString(Million().file)};
    int status = 0;
    for ([[maybe_unused]] auto _ : state)
        status |= QProcess::execute(QStringLiteral(ORVINEL_WALK_PROGRAM), arguments);
    if (status != 0)
        state.SkipWithError("orvinel-walk failed");
}

// The bare editor: a QsciScintilla given the file's bytes, read by Qt, with
// SCI_APPENDTEXT; range 0 as it comes, range 1 told what a dump view needs
// no less than the vertex view is (no style bytes, no undo collection, no
// modification reports).
void BM_MillionBareEditorLoad(benchmark::State& state)
{
    const bool told = state.range(0) != 0;
    long length = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<QsciScintilla>();
        if (told) {
            void* document = reinterpret_cast<void*>(
                editor->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                      static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
            editor->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
            editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
            editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
            editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
        }
        malloc_trim(0);
        state.ResumeTiming();
        QFile file(QString::fromStdString(Million().file));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                                  bytes.constData());
        }
        state.PauseTiming();
        length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        editor.reset();
        state.ResumeTiming();
    }
    if (static_cast<std::size_t>(length) != Million().bytes)
        state.SkipWithError("the editor did not get the whole file");
}

}  // namespace

void RegisterMillionBenchmarks()
{
    // One iteration per repetition: each step takes seconds.
    const auto each = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly();
    };
    each(benchmark::RegisterBenchmark("BM_MillionLoad", BM_MillionLoad));
    each(benchmark::RegisterBenchmark("BM_MillionLoadGenerate", BM_MillionLoadGenerate));
    each(benchmark::RegisterBenchmark("BM_MillionWalkInProcess", BM_MillionWalkInProcess));
    each(benchmark::RegisterBenchmark("BM_MillionWalkProgram", BM_MillionWalkProgram));
    each(benchmark::RegisterBenchmark("BM_MillionBareEditorLoad", BM_MillionBareEditorLoad)
             ->Arg(0)
             ->Arg(1)
             ->ArgName("told"));
}

// The peak of Load, Generate, Load of the moved dump and Update at a million
// locators, above the views made and used on a small text, measured as
// MeasureMemory in GenerateBench.cpp measures it (VmHWM reset through
// /proc/self/clear_refs). Run before any benchmark.
std::string MeasureMillionMemory()
{
    WindowViews views;
    views.vertex.Add(MakeCompactDumpOf(20));
    GenerateCode(views.ws);
    UpdateCode(views.ws);
    views.vertex.Clear();
    views.code.Clear();
    views.log.Clear();
    const MillionDump& dump = Million();
    malloc_trim(0);

    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t rssBefore = StatusKiB("VmRSS:");
    const std::size_t hwmBefore = StatusKiB("VmHWM:");
    const auto perDumpByte = [&](std::size_t kib) {
        return static_cast<double>(kib - rssBefore) * 1024 / static_cast<double>(dump.bytes);
    };
    views.vertex.LoadFromFile(dump.file);
    const double load = perDumpByte(StatusKiB("VmHWM:"));
    GenerateCode(views.ws);
    const double generate = perDumpByte(StatusKiB("VmHWM:"));
    views.vertex.LoadFromFile(dump.movedFile);
    UpdateCode(views.ws);
    const double peak = perDumpByte(StatusKiB("VmHWM:"));
    const double held = perDumpByte(StatusKiB("VmRSS:"));
    if (hwmBefore > rssBefore + 1024)
        return "memory at a million locators = n/a (VmHWM could not be reset)";
    char text[400];
    std::snprintf(text, sizeof text,
                  "memory at a million locators, bytes per dump byte above empty views (dump %zu bytes):\n"
                  "  peak of load+generate+load moved+update %.2f (VmHWM; target <= 6) %s\n"
                  "  peak after load %.2f, after generate %.2f; held after update %.2f (VmRSS)",
                  dump.bytes, peak, peak <= 6 ? "met" : "MISSED", load, generate, held);
    return text;
}

// The longest stretch of each command at a million locators in which it
// tells no progress, from its start to its end: the window paints at its
// progress only, so this is the longest the window goes unpainted.
std::string MeasureMillionStretches()
{
    using Clock = std::chrono::steady_clock;
    WindowViews views;
    Clock::time_point last;
    Clock::duration longest{};
    views.ws.progress = [&](std::string_view, std::uint64_t, std::uint64_t, bool) {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    };
    const auto stretch = [&](auto&& command) {
        longest = {};
        last = Clock::now();
        command();
        longest = std::max(longest, Clock::now() - last);
        return std::chrono::duration<double, std::milli>(longest).count();
    };
    const MillionDump& dump = Million();
    const double load = stretch([&] {
        views.vertex.LoadFromFile(dump.file,
                                  [&](std::uint64_t d, std::uint64_t t) { views.ws.progress("", d, t, true); });
    });
    const double generate = stretch([&] { GenerateCode(views.ws); });
    const double update = stretch([&] { UpdateCode(views.ws); });
    views.vertex.LoadFromFile(dump.movedFile);
    const double updateMoved = stretch([&] { UpdateCode(views.ws); });
    char text[300];
    std::snprintf(text, sizeof text,
                  "longest stretch without progress (and so without painting) at a million locators:\n"
                  "  load %.0f ms, generate %.0f ms, update %.0f ms (nothing moved), %.0f ms (every coordinate moved)",
                  load, generate, update, updateMoved);
    return text;
}

void PrintMillionRatios(const MedianReporter& reporter)
{
    PrintRatio(reporter, "load+generate/orvinel-walk at a million locators", "BM_MillionLoadGenerate",
               "BM_MillionWalkProgram", 2);
    PrintRatio(reporter, "load+generate/orvinel-walk's job in-process at a million locators", "BM_MillionLoadGenerate",
               "BM_MillionWalkInProcess", 0);
    PrintRatio(reporter, "load/bare editor told at a million locators", "BM_MillionLoad",
               "BM_MillionBareEditorLoad/told:1", 1.3);
    PrintRatio(reporter, "load/bare editor as it comes at a million locators", "BM_MillionLoad",
               "BM_MillionBareEditorLoad/told:0", 0);
}

}  // namespace orvinel::bench
