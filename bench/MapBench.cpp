// The locator map on the synthetic dump of 100,000 locators:
//   building the map's points from a loaded vertex view  vs  generating the
//   walk code from it (both over memory views, each from a fresh load so the
//   line index is built inside the timing, as in the tool);
//   one full offscreen paint of every point at the zoom that fits them all;
// and the memory the map holds per locator.

#include "BenchDump.h"
#include "map/LocatorMap.h"
#include "map/MapPainter.h"
#include "util/Files.h"
#include "walk/WalkCode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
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

std::string dumpFile;  // the dump written to a temporary file, set in main()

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
    MemoryTextView vertices;
    int drawn = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertices.LoadFromFile(dumpFile);
        state.ResumeTiming();
        const LocatorMap map = BuildLocatorMap(vertices);
        drawn = map.DrawnCount();
        benchmark::DoNotOptimize(map.points.data());
    }
    if (drawn != kLocators)
        state.SkipWithError("the dump's locators were not all drawn");
}

void BM_Generate(benchmark::State& state)
{
    MemoryTextView vertices, code;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        vertices.LoadFromFile(dumpFile);
        code.Clear();
        state.ResumeTiming();
        WriteWalkCode(vertices, code);
    }
    if (code.Count() != 3 * kLocators + 9)
        state.SkipWithError("the code does not hold every vertex");
}

void BM_PaintFitted(benchmark::State& state)
{
    MemoryTextView vertices;
    vertices.LoadFromFile(dumpFile);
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
    image.save(QDir::temp().filePath("orvinel-map-bench.png"));
}

ORVINEL_BENCHMARK(BM_BuildMap);
ORVINEL_BENCHMARK(BM_Generate);
ORVINEL_BENCHMARK(BM_PaintFitted);

// The heap the built map holds, above a loaded vertex view, per locator;
// what the scan needs only while building is freed by then.
void PrintMemory()
{
    MemoryTextView vertices;
    vertices.LoadFromFile(dumpFile);
    vertices.LineView(0);  // the view's own line index is not the map's
    malloc_trim(0);
    const std::size_t before = HeapBytes();
    const LocatorMap map = BuildLocatorMap(vertices);
    const double perLocator = (static_cast<double>(HeapBytes()) - static_cast<double>(before)) / map.LocatorCount();
    std::printf("memory per locator = %.1f bytes held (mallinfo2; MapPoint %zu bytes; target <= 64) %s\n",
                perLocator, sizeof(MapPoint), perLocator <= 64 ? "met" : "MISSED");
}

void PrintFigure(const MedianReporter& reporter, const char* label, const std::string& name, double target)
{
    const auto it = reporter.median.find(name);
    if (it != reporter.median.end())
        std::printf("%s = %.1f ms (target <= %g ms) %s\n", label, it->second, target,
                    it->second <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    dumpFile = dir.path().toStdString() + "/dump.txt";
    if (!dir.isValid() || !WriteFileSafely(dumpFile, bench::MakeDump())) {
        std::fprintf(stderr, "cannot write %s\n", dumpFile.c_str());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    PrintRatio(reporter, "build-map/generate", "BM_BuildMap", "BM_Generate", 1);
    PrintFigure(reporter, "paint of 100,000 points, fitted, 800x600", "BM_PaintFitted", 50);
    PrintMemory();
    return 0;
}
