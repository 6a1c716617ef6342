// The locator map on synthetic dumps of 100,000 and 1,000,000 locators:
//   building the map's points from a loaded vertex view  vs  generating the
//   walk code from it (both over memory views, each from a fresh load so the
//   line index is built inside the timing, as in the tool);
//   opening the map: its window's rebuild and first paint at the size it
//   opens at, against the same Generate;
//   one full offscreen paint of every point at the zoom that fits them all;
//   a repaint of the open window after the caret marked another vertex;
//   a step in the open window: a zoom or pan key and its repaint;
// and the memory the map holds per locator.

#include "BenchDump.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "map/MapCanvas.h"
#include "map/MapPainter.h"
#include "util/Files.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace orvinel;
using bench::HeapBytes;
using bench::kLocators;
using bench::MedianReporter;
using bench::PrintRatio;

// The dumps' sizes, each a benchmark argument.
constexpr int kLargeLocators = 1'000'000;
constexpr int kSizes[] = {kLocators, kLargeLocators};
// Each dump written to a temporary file, by its locator count; set in main().
std::map<int, std::string> dumpFiles;

// The window's vertex view holds 128 MB; the bench's layout spends about 190
// bytes a locator, so its views take the largest dump a view can hold.
void HoldLargeDumps(TextView& view)
{
    view.SetCapacity(TextView::kMaxCapacity);
}

// A canvas a little larger than the window's first size.
const QSize kCanvas(800, 600);

// The main window's font, which the map takes over.
QFont MapFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
    font.setPointSize(8);
    return font;
}

void BM_BuildMap(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    int drawn = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertices.LoadFromFile(dumpFiles.at(locators));
        state.ResumeTiming();
        const LocatorMap map = BuildLocatorMap(vertices);
        drawn = map.DrawnCount();
        benchmark::DoNotOptimize(map.points.data());
    }
    if (drawn != locators)
        state.SkipWithError("the dump's locators were not all drawn");
}

void BM_Generate(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices, code;
    HoldLargeDumps(vertices);
    HoldLargeDumps(code);
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertices.LoadFromFile(dumpFiles.at(locators));
        code.Clear();
        state.ResumeTiming();
        code.ReplaceLines(BuildWalkCode(vertices).pieces);
    }
    if (code.Count() != 3 * locators + 9)
        state.SkipWithError("the code does not hold every vertex");
}

// What the user waits for after Ctrl+K on a loaded dump: the window's rebuild
// from the vertex view and its first paint, at the size it opens at.
void BM_OpenMap(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    bench::NoChooser chooser;
    bench::NoReport report;
    LocatorMapWindow window(vertices, chooser, report, nullptr);
    // Shown and painted as on a screen, with no platform window to drive.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QPixmap shown;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertices.LoadFromFile(dumpFiles.at(locators));
        state.ResumeTiming();
        window.Rebuild();
        shown = window.grab();
    }
    if (window.Map().DrawnCount() != locators || shown.isNull())
        state.SkipWithError("the map was not built or not painted");
}

// A caret that moves through the views marks vertex after vertex; each mark
// repaints the open window.
void BM_RepaintMarked(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    vertices.LoadFromFile(dumpFiles.at(locators));
    bench::NoChooser chooser;
    bench::NoReport report;
    LocatorMapWindow window(vertices, chooser, report, nullptr);
    // Shown and painted as on a screen, with no platform window to drive.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.Rebuild();
    QPixmap shown = window.grab();
    int vertex = 0;
    for ([[maybe_unused]] auto _ : state) {
        window.MarkVertex(vertex);
        vertex = (vertex + 7919) % locators;
        shown = window.grab();
    }
    benchmark::DoNotOptimize(shown);
}

// What the user waits for at each key in the open map: zoom in and out,
// pan with the arrows and Home, each step's change and its repaint. The keys
// go round, so that every kind of step is timed.
void BM_MapStep(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    vertices.LoadFromFile(dumpFiles.at(locators));
    bench::NoChooser chooser;
    bench::NoReport report;
    LocatorMapWindow window(vertices, chooser, report, nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.Rebuild();
    QWidget* canvas = window.findChild<MapCanvas*>();
    QPixmap shown = window.grab();
    const Qt::Key keys[] = {Qt::Key_Plus,  Qt::Key_Plus, Qt::Key_Left, Qt::Key_Up,  Qt::Key_Minus,
                            Qt::Key_Right, Qt::Key_Down, Qt::Key_Plus, Qt::Key_Home};
    std::size_t next = 0;
    for ([[maybe_unused]] auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, keys[next], Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        next = (next + 1) % std::size(keys);
        shown = window.grab();
    }
    if (!canvas || shown.isNull())
        state.SkipWithError("the map was not shown");
}

void BM_PaintFitted(benchmark::State& state)
{
    const int locators = static_cast<int>(state.range(0));
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    vertices.LoadFromFile(dumpFiles.at(locators));
    const LocatorMap map = BuildLocatorMap(vertices);
    const QFont font = MapFont();
    const QRectF canvas(QPointF(), kCanvas);
    const Projection projection = WidestProjection(map);
    const MapView view = FitView(map, projection, MapPlotArea(canvas, QFontMetricsF(font)), kFitMargin);
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    for ([[maybe_unused]] auto _ : state) {
        QPainter painter(&image);
        painter.setFont(font);
        PaintLocatorMap(painter, canvas, map, projection, view, 0);
    }
    // For a look at what was timed; the system's temporary folder keeps it.
    image.save(QDir::temp().filePath(QString("orvinel-map-bench-%1.png").arg(locators)));
}

ORVINEL_BENCHMARK(BM_BuildMap)->Arg(kLocators)->Arg(kLargeLocators);
ORVINEL_BENCHMARK(BM_Generate)->Arg(kLocators)->Arg(kLargeLocators);
ORVINEL_BENCHMARK(BM_OpenMap)->Arg(kLocators)->Arg(kLargeLocators);
ORVINEL_BENCHMARK(BM_RepaintMarked)->Arg(kLocators)->Arg(kLargeLocators);
ORVINEL_BENCHMARK(BM_PaintFitted)->Arg(kLocators)->Arg(kLargeLocators);
ORVINEL_BENCHMARK(BM_MapStep)->Arg(kLocators)->Arg(kLargeLocators);

// The heap the built map holds, above a loaded vertex view, per locator;
// what the scan needs only while building is freed by then.
void PrintMemory()
{
    MemoryTextView vertices;
    HoldLargeDumps(vertices);
    vertices.LoadFromFile(dumpFiles.at(kLocators));
    vertices.LineView(0);  // the view's own line index is not the map's
    malloc_trim(0);
    const std::size_t before = HeapBytes();
    const LocatorMap map = BuildLocatorMap(vertices);
    const double perLocator = (static_cast<double>(HeapBytes()) - static_cast<double>(before)) / map.LocatorCount();
    std::printf("memory per locator = %.1f bytes held (mallinfo2; MapPoint %zu bytes; target <= 64) %s\n",
                perLocator, sizeof(MapPoint), perLocator <= 64 ? "met" : "MISSED");
}

// A benchmark's median against its target (none when the target is 0).
void PrintFigure(const MedianReporter& reporter, const char* label, const std::string& name, double target)
{
    const auto it = reporter.median.find(name);
    if (it == reporter.median.end())
        return;
    if (target > 0)
        std::printf("%s = %.1f ms (target <= %g ms) %s\n", label, it->second, target,
                    it->second <= target ? "met" : "MISSED");
    else
        std::printf("%s = %.1f ms (for reference)\n", label, it->second);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);

    QApplication::setFont(MapFont());

    QTemporaryDir dir;
    for (const int locators : kSizes) {
        const std::string file = dir.path().toStdString() + "/dump-" + std::to_string(locators) + ".txt";
        if (!dir.isValid() || !WriteFileSafely(file, bench::MakeDumpOf(locators))) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        dumpFiles[locators] = file;
    }

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const int locators : kSizes) {
        // A benchmark's name with its argument, as the reporter keeps it.
        const auto run = [locators](const char* name) { return std::string(name).append("/").append(std::to_string(locators)); };
        const std::string size = std::to_string(locators) + " locators";
        PrintRatio(reporter, ("build-map/generate, " + size).c_str(), run("BM_BuildMap"), run("BM_Generate"), 1);
        PrintRatio(reporter, ("open-map/generate, " + size).c_str(), run("BM_OpenMap"), run("BM_Generate"), 0.5);
        PrintRatio(reporter, ("repaint-marked/generate, " + size).c_str(), run("BM_RepaintMarked"), run("BM_Generate"),
                   0);
        PrintFigure(reporter, ("paint of " + size + ", fitted, 800x600").c_str(), run("BM_PaintFitted"),
                    locators == kLocators ? 50 : 0);
        PrintFigure(reporter, ("map step (a key and its repaint), " + size).c_str(), run("BM_MapStep"), 50);
    }
    PrintMemory();
    return 0;
}
