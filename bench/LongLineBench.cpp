// Views with one very long line: a 5 MB vertex file on one line (the bench's
// dump with its breaks made blanks) and 5 MB of binary-ish bytes with no
// break at all, each in the vertex view as the window makes it, shown
// offscreen at 400 x 300 with the keyboard focus. Timed, one event each:
//   load:         LoadFromFile (the caret lands on the long line)
//   first paint:  the view painted once after the load, as when its page is shown
//   paint:        painted again, nothing changed
//   scroll:       scrolled to the middle of the line, then painted
//   key at start: a letter typed where the load left the caret (the line's
//                 start), then painted
//   End key:      the caret to the end of the line, then painted
//   key at end:   a letter typed there, then painted
//   idle:         the event loop left alone for two seconds with the caret in
//                 the line: CPU time per second and paints per second (the
//                 caret's blinking)
// The same for the ordinary 100,000-locator dump, and the first paint of the
// C-coloured code view after Generate, so that a setting that helps the long
// line is seen not to hurt ordinary dumps.

#include "BenchDump.h"
#include "WindowViews.h"
#include "ui/PlainAccessibleEditors.h"
#include "app/Commands.h"
#include "util/Files.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace orvinel;

constexpr std::size_t kLongLineBytes = 5'000'000;

// The dump's lines joined by blanks, cut at kLongLineBytes.
std::string DumpOnOneLine()
{
    std::string text = bench::MakeDump();
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    text.resize(kLongLineBytes);
    return text;
}

// Every byte but NUL, CR and LF, at random: a binary file read as text.
std::string BinaryWithoutBreaks()
{
    std::mt19937 random(12);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(kLongLineBytes, ' ');
    for (char& c : text) {
        int b = byte(random);
        while (b == '\r' || b == '\n')
            b = byte(random);
        c = static_cast<char>(b);
    }
    return text;
}

double CpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

using bench::Milliseconds;

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void ShowFocused(QAbstractScrollArea& widget)
{
    widget.resize(400, 300);
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "the view was not exposed\n");
    QApplication::processEvents();
}

void MeasureView(const char* label, const std::string& file, bool oneLine)
{
    DocumentViews views{&CodeCapacityFor};
    ScintillaTextView& view = views.vertex;
    QAbstractScrollArea& widget = *view.Widget();
    ShowFocused(widget);
    QWidget& viewport = *widget.viewport();

    const double load = Milliseconds([&] { view.LoadFromFile(file); });
    const double firstPaint = Milliseconds([&] { viewport.repaint(); });
    const double paint = Milliseconds([&] { viewport.repaint(); });
    const double scroll = Milliseconds([&] {
        QScrollBar& bar = oneLine ? *widget.horizontalScrollBar() : *widget.verticalScrollBar();
        bar.setValue(bar.maximum() / 2);
        viewport.repaint();
    });
    const double typedAtStart = Milliseconds([&] {
        QTest::keyClick(&widget, Qt::Key_X);
        viewport.repaint();
    });
    const double endKey = Milliseconds([&] {
        QTest::keyClick(&widget, Qt::Key_End);
        viewport.repaint();
    });
    const double typedKey = Milliseconds([&] {
        QTest::keyClick(&widget, Qt::Key_X);
        viewport.repaint();
    });

    PaintCounter counter;
    viewport.installEventFilter(&counter);
    const double cpuBefore = CpuMilliseconds();
    QTest::qWait(2000);
    const double idleCpu = (CpuMilliseconds() - cpuBefore) / 2;
    viewport.removeEventFilter(&counter);

    std::printf("%-22s load %7.1f  first paint %7.1f  paint %7.1f  scroll %7.1f  key at start %7.1f  End key %7.1f"
                "  key at end %7.1f ms;  idle %5.1f ms CPU/s, %.1f paints/s\n",
                label, load, firstPaint, paint, scroll, typedAtStart, endKey, typedKey, idleCpu, counter.paints / 2.0);
    std::fflush(stdout);
}

// The code view's first paint after Generate: the C colouring of what is
// visible.
void MeasureCodeView(const std::string& file)
{
    bench::WindowViews views;
    ShowFocused(*views.code.Widget());
    views.vertex.LoadFromFile(file);
    const double generate = Milliseconds([&] { GenerateCode(views.ws); });
    QWidget& viewport = *views.code.Widget()->viewport();
    const double firstPaint = Milliseconds([&] { viewport.repaint(); });
    const double paint = Milliseconds([&] { viewport.repaint(); });
    const double scroll = Milliseconds([&] {
        QScrollBar& bar = *views.code.Widget()->verticalScrollBar();
        bar.setValue(bar.maximum() / 2);
        viewport.repaint();
    });
    std::printf("%-22s generate %7.1f  first paint %7.1f  paint %7.1f  scroll %7.1f ms\n", "code view (C colours)",
                generate, firstPaint, paint, scroll);
}

// The code view with one very long line. A Replace all of every line break
// by a blank in the code of 100,000 locators makes a line of 12 MB: the End
// key and a letter typed there, then painted. A Restore or an Update puts a
// new text in with a Replace all: that of a 100 MB line, against that of
// the same bytes in the lines of the code of a million locators.
void MeasureLongCodeLine(const std::string& file)
{
    bench::WindowViews views;
    ScintillaTextView& code = views.code;
    code.SetCapacity(TextView::kMaxCapacity);
    QAbstractScrollArea& widget = *code.Widget();
    ShowFocused(widget);
    QWidget& viewport = *widget.viewport();
    views.vertex.LoadFromFile(file);
    GenerateCode(views.ws);
    std::string line = code.Text();
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    const double replaceAll = Milliseconds([&] {
        code.ReplaceAll(line);
        viewport.repaint();
    });
    const double endKey = Milliseconds([&] {
        QTest::keyClick(&widget, Qt::Key_End, Qt::ControlModifier);
        viewport.repaint();
    });
    const double typedKey = Milliseconds([&] {
        QTest::keyClick(&widget, Qt::Key_X);
        viewport.repaint();
    });
    std::printf("%-22s Replace all %7.1f  End key %7.1f  key at end %7.1f ms\n", "code view, 12 MB line", replaceAll,
                endKey, typedKey);
    std::fflush(stdout);

    std::string lines = bench::MakeDumpOf(1'000'000);
    {
        MemoryTextView vertices, written;
        vertices.SetCapacity(TextView::kMaxCapacity);
        written.SetCapacity(TextView::kMaxCapacity);
        vertices.LoadFromBytes(lines);
        written.ReplaceLines(BuildWalkCode(vertices).pieces);
        lines = written.Text();
    }
    lines.resize(std::min<std::size_t>(lines.size(), 100'000'000));
    std::string longLine = lines;
    for (char& c : longLine)
        if (c == '\r' || c == '\n')
            c = ' ';
    code.ReplaceAll("");
    const double inLines = Milliseconds([&] {
        code.ReplaceAll(lines);
        viewport.repaint();
    });
    code.ReplaceAll("");
    const double onOneLine = Milliseconds([&] {
        code.ReplaceAll(longLine);
        viewport.repaint();
    });
    std::printf("%-22s Replace all by 100 MB in lines %7.1f  on one line %7.1f ms (target: within 2x)\n",
                "code view, Restore", inLines, onOneLine);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    UsePlainAccessibleEditors();

    QTemporaryDir dir;
    const std::string oneLine = dir.path().toStdString() + "/one-line.atg";
    const std::string binary = dir.path().toStdString() + "/binary.atg";
    const std::string dump = dir.path().toStdString() + "/dump.atg";
    if (!dir.isValid() || !WriteFileSafely(oneLine, DumpOnOneLine()) || !WriteFileSafely(binary, BinaryWithoutBreaks())
        || !WriteFileSafely(dump, bench::MakeDump())) {
        std::fprintf(stderr, "cannot write the test files in %s\n", dir.path().toLocal8Bit().constData());
        return 1;
    }
    // "code": the code view's long line alone.
    if (argc > 1 && std::string_view(argv[1]) == "code") {
        MeasureLongCodeLine(dump);
        return 0;
    }
    std::printf("vertex view shown offscreen at 400 x 300; target: every step within 100 ms, no busy idle CPU\n");
    MeasureView("5 MB dump on one line", oneLine, true);
    MeasureView("5 MB binary, no break", binary, true);
    MeasureView("100,000-locator dump", dump, false);
    MeasureCodeView(dump);
    MeasureLongCodeLine(dump);
    return 0;
}
