// The copy of unsaved code on the 100,000-locator code (about 12.5 MB) in
// the window's code view, side by side with what the user already waits for:
//   copy, window's part:  what the window's thread spends on a copy (the
//                         code's bytes copied, the write handed to its thread)
//   copy, whole:          the same until the copy is on disk (checksum, header,
//                         write, sync), the writing thread's time included
//   Save code file:       SaveCode of the same text
//   copy after a typed line: a line typed in the middle of the code of
//                         100,000 and a million locators after the last copy,
//                         then the copy, against a whole copy of that code
// then a key typed into the shown code view with and without a copy waiting
// (the long-line bench's method: one key and one paint, in turns), and the
// memory a running write holds beyond the views. Files go to a temporary
// folder only.

#include "BenchDump.h"
#include "WindowViews.h"
#include "ui/PlainAccessibleEditors.h"
#include "app/Commands.h"
#include "app/RecoveryKeeper.h"
#include "util/Files.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvinel;
using namespace std::chrono_literals;

std::string folder;  // the temporary folder, set in main()

// A save dialog that always answers with the same file.
class SameFileChooser : public FileChooser {
public:
    explicit SameFileChooser(std::string file) : file_(std::move(file)) {}
    void SetInitialDir(const std::string&) override {}
    void SetFileName(const std::string&) override {}
    std::optional<std::string> Execute() override { return file_; }

private:
    std::string file_;
};

// The window's views with the generated code in the code view.
bench::WindowViews& Views()
{
    static bench::WindowViews* views = [] {
        auto* v = new bench::WindowViews;
        v->vertex.LoadFromBytes(bench::MakeDump());
        GenerateCode(v->ws);
        v->vertex.Clear();
        return v;
    }();
    return *views;
}

// A keeper over the views that writes only when told to, always whole.
RecoveryKeeper& Keeper()
{
    static RecoveryKeeper* keeper = [] {
        return new RecoveryKeeper(Views().ws, folder + "orvinel.recovery", &QDateTime::currentDateTime,
                                  {1h, 1h, SIZE_MAX});
    }();
    return *keeper;
}

// The code of 100,000 or a million locators in views of their own, and two
// keepers over them that write only when told to: one writes whole copies,
// the other edits after a whole copy, as the window's keeper does.
struct CopyCase {
    std::unique_ptr<bench::WindowViews> views;
    std::unique_ptr<RecoveryKeeper> whole, edited;
};
CopyCase& CaseOf(int locators)
{
    static std::map<int, CopyCase> cases;
    CopyCase& c = cases[locators];
    if (!c.views) {
        c.views = std::make_unique<bench::WindowViews>();
        c.views->vertex.SetCapacity(TextView::kMaxCapacity);
        c.views->vertex.LoadFromBytes(bench::MakeDumpOf(locators));
        GenerateCode(c.views->ws);
        c.views->vertex.Clear();
        const std::string stem = folder + std::to_string(locators);
        c.whole = std::make_unique<RecoveryKeeper>(c.views->ws, stem + "-whole", &QDateTime::currentDateTime,
                                                   RecoveryTiming{1h, 1h, SIZE_MAX});
        c.edited = std::make_unique<RecoveryKeeper>(c.views->ws, stem + "-edited", &QDateTime::currentDateTime,
                                                    RecoveryTiming{1h, 1h});
    }
    return c;
}

// A copy written whole, until it is on disk.
void BM_CopyWholeOf(benchmark::State& state)
{
    RecoveryKeeper& keeper = *CaseOf(static_cast<int>(state.range(0))).whole;
    for ([[maybe_unused]] auto _ : state) {
        keeper.CodeChanged();
        keeper.WriteNow();
        keeper.Flush();
    }
}

// A line typed in the middle of the code after the last copy, then the copy
// after the pause, until it is on disk: the edit since the whole copy,
// folded into a new whole copy now and then as the lines add up.
void BM_CopyAfterTypedLine(benchmark::State& state)
{
    CopyCase& c = CaseOf(static_cast<int>(state.range(0)));
    ScintillaTextView& code = c.views->code;
    c.edited->CodeChanged();
    c.edited->Flush();
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        code.Select(code.Length() / 2, code.Length() / 2);
        code.ReplaceSelection("\tGunboatx_walk_verts[12] = 1.000000;\r\n");
        state.ResumeTiming();
        c.edited->CodeChanged();
        c.edited->WriteNow();
        c.edited->Flush();
    }
}

void BM_SaveCodeFile(benchmark::State& state)
{
    bench::WindowViews& views = Views();
    SameFileChooser save(folder + "ship.c");
    Workspace ws{views.log,
                 views.vertex,
                 views.code,
                 views.views.help,
                 views.openDialog,
                 save,
                 views.openCodeDialog,
                 views.report,
                 [] { return std::string("15.12.2026 10:20:30"); }};
    ws.configPath = folder + "orvinel.ini";
    for ([[maybe_unused]] auto _ : state)
        SaveCode(ws);
    if (RegularFileSize(folder + "ship.c") != views.code.Length())
        state.SkipWithError("the code was not saved");
}

void BM_CopyWindowPart(benchmark::State& state)
{
    RecoveryKeeper& keeper = Keeper();
    for ([[maybe_unused]] auto _ : state) {
        keeper.CodeChanged();
        keeper.WriteNow();
        state.PauseTiming();
        keeper.Flush();
        state.ResumeTiming();
    }
}

void BM_CopyWhole(benchmark::State& state)
{
    RecoveryKeeper& keeper = Keeper();
    for ([[maybe_unused]] auto _ : state) {
        keeper.CodeChanged();
        keeper.WriteNow();
        keeper.Flush();
    }
    // The keeper's own copy: the first number free in the bench's folder.
    const auto size = RegularFileSize(folder + "orvinel.recovery-1");
    if (!size || *size < Views().code.Length())
        state.SkipWithError("no whole copy was written");
}

ORVINEL_BENCHMARK(BM_SaveCodeFile);
ORVINEL_BENCHMARK(BM_CopyWindowPart);
ORVINEL_BENCHMARK(BM_CopyWhole);
BENCHMARK(BM_CopyWholeOf)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgName("locators")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->DisplayAggregatesOnly();
BENCHMARK(BM_CopyAfterTypedLine)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgName("locators")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->DisplayAggregatesOnly();

using bench::Milliseconds;
using bench::Median;


// A key typed into the middle of the shown code view and painted, in turns
// without the keeper listening and with it listening while a change waits
// (a copy pending; the pause is an hour, so no write runs meanwhile).
void MeasureTyping()
{
    bench::WindowViews& views = Views();
    RecoveryKeeper& keeper = Keeper();
    QAbstractScrollArea& widget = *views.code.Widget();
    widget.resize(400, 300);
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "the code view was not exposed\n");
    views.code.GoToLine(views.code.Count() / 2, false);
    QApplication::processEvents();
    const auto key = [&] {
        return Milliseconds([&] {
            QTest::keyClick(&widget, Qt::Key_X);
            widget.viewport()->repaint();
        });
    };
    // The keeper listens as the window connects it.
    std::vector<double> without, with;
    QMetaObject::Connection listening;
    for (int i = 0; i < 41; ++i) {
        QObject::disconnect(listening);
        without.push_back(key());
        listening = QObject::connect(&views.code, &ScintillaTextView::changed, [&keeper] { keeper.CodeChanged(); });
        keeper.CodeChanged();
        with.push_back(key());
    }
    QObject::disconnect(listening);
    keeper.Flush();
    const double a = Median(with), b = Median(without);
    std::printf("key typed in the code view, median of 41: with a copy pending %.3f ms, without the keeper %.3f ms\n"
                "ratio key-with-copy-pending/key-without = %.2f (target <= 1.10) %s\n",
                a, b, a / b, a / b <= 1.10 ? "met" : "MISSED");
}

// Resident memory at its peak while a copy is written, above what the views
// hold (VmHWM reset to VmRSS through /proc/self/clear_refs), against the
// code's size.
void MeasureMemory()
{
    RecoveryKeeper& keeper = Keeper();
    const std::size_t code = Views().code.Length();
    keeper.CodeChanged();
    keeper.Flush();  // the copy's file exists and the writer has run once
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t rssBefore = bench::StatusKiB("VmRSS:");
    const std::size_t hwmBefore = bench::StatusKiB("VmHWM:");
    keeper.CodeChanged();
    keeper.WriteNow();
    keeper.Flush();
    const std::size_t hwm = bench::StatusKiB("VmHWM:");
    if (hwmBefore > rssBefore + 1024) {
        std::printf("memory of a copy = n/a (VmHWM could not be reset)\n");
        return;
    }
    const double copies = static_cast<double>(hwm - rssBefore) * 1024 / static_cast<double>(code);
    std::printf("memory while a copy is written: peak %.2f copies of the code above the views (%zu KiB; code %zu "
                "bytes; target <= 1.05) %s\n",
                copies, hwm - rssBefore, code, copies <= 1.05 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    UsePlainAccessibleEditors();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    folder = dir.path().toStdString() + "/";
    std::printf("code: %zu bytes\n", Views().code.Length());
    MeasureMemory();

    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bench::PrintRatio(reporter, "copy-window-part/save-code-file", "BM_CopyWindowPart", "BM_SaveCodeFile", 0.3);
    bench::PrintRatio(reporter, "copy-whole/save-code-file", "BM_CopyWhole", "BM_SaveCodeFile", 0);
    for (const std::string locators : {"100000", "1000000"})
        bench::PrintRatio(reporter, ("copy-after-a-typed-line/copy-whole at " + locators + " locators").c_str(),
                          "BM_CopyAfterTypedLine/locators:" + locators, "BM_CopyWholeOf/locators:" + locators, 0.05);
    MeasureTyping();
    return 0;
}
