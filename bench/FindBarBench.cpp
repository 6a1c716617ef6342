// The find bar's marks and count, in the window's views shown offscreen at
// 400 x 300 with the keyboard focus, the bar a window of its own beside them:
//   the code view with the walk code of 100,000 locators and of a million,
//   searched for "Gunboatx" (300,000 and 3,000,000 matches), and the vertex
//   view with the 100,000-locator dump, searched for "walk_locator_" (200,000
//   matches; a view without colouring, where a key costs the editor little).
// Timed:
//   key typed:   a letter typed at the end of a line near the start of the
//                text and in its middle, then Backspace, each followed by a
//                paint (QTest::keyClick + repaint, as LongLineBench times
//                keys): with the bar closed, and open with every match on
//                screen marked, in alternating rounds; the medians side by
//                side and their ratio
//   open:        opening the bar on the pattern: the first marks and the first
//                slice of the count
//   count:       the rest of the count, slice by slice (the time of each slice
//                is the longest a key typed meanwhile waits)
//   recount:     the same after the pattern was typed into the text
//   find key:    a letter typed into the find field, then Backspace: new marks
//                and the first slice of a new count
//   F3:          the next match found, selected, placed, marked and numbered;
//                alone and with the paint after it
//   scroll:      a quarter of the text and painted, bar closed and open
//   Replace all: of "Gunboatx" by "Frigate" (the code view), and its undo

#include "BenchDump.h"
#include "WindowViews.h"
#include "ui/PlainAccessibleEditors.h"
#include "editor/FindBar.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvinel;

using bench::Milliseconds;
using bench::Median;


// The walk code of copies copies of the bench's dump: 100,000 locators each.
std::string CodeOf(int copies)
{
    MemoryTextView vertices, code;
    vertices.SetCapacity(TextView::kMaxCapacity);
    code.SetCapacity(TextView::kMaxCapacity);
    std::string dump;
    const std::string one = bench::MakeDump();
    for (int i = 0; i < copies; ++i)
        dump += one;
    vertices.LoadFromBytes(std::move(dump));
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    return code.Text();
}

// The slices of the bar's count: each one a timeout of its timer, from the
// timer event to the end of the bar's handling of it.
class SliceClock : public QObject {
public:
    explicit SliceClock(QTimer& timer)
    {
        timer.installEventFilter(this);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            const double slice = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            total += slice;
            longest = std::max(longest, slice);
            ++count;
        });
    }
    void Reset() { total = longest = 0, count = 0; }

    double total = 0, longest = 0;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            clock_.start();
        return false;
    }

private:
    QElapsedTimer clock_;
};

class Bench {
public:
    Bench(ScintillaTextView& view, std::string text, const char* pattern)
        : view_(view), widget_(*view.Widget()), viewport_(*widget_.viewport()), pattern_(pattern)
    {
        view_.SetCapacity(TextView::kMaxCapacity);
        view_.LoadFromBytes(std::move(text));
        widget_.resize(400, 300);
        widget_.show();
        bar_.resize(700, 90);
        Focus();
        if (!QTest::qWaitForWindowExposed(&widget_))
            std::fprintf(stderr, "the view was not exposed\n");
        QTest::qWait(1000);
    }

    // The caret to the end of a line, matches on screen; the colouring done
    // as far as it goes while the editor is idle.
    void PutCaret(int line)
    {
        view_.GoToLine(line, false);
        QTest::keyClick(&widget_, Qt::Key_End);
        QTest::qWait(3000);
        viewport_.repaint();
    }

public:
    void Hot(bool withBar)
    {
        // HOT_MIDDLE=1: the caret in the middle of the text.
        PutCaret(qEnvironmentVariableIntValue("HOT_MIDDLE") == 1 ? view_.Count() / 2 : 40);
        if (withBar) { Open(); CountToTheEnd(); }
        Focus();
        std::vector<double> t;
        TypeKeys(t, 3000);
        std::printf("hot %d %.4f\n", withBar, Median(t));
    }
    void Measure(const char* label)
    {
        std::printf("%s: %zu bytes, %d lines, \"%s\"\n", label, view_.Length(), view_.Count(), pattern_);
        // Near its start a key costs the editor little; in the middle the
        // editor counts the characters before the caret for each key (for
        // Qt's accessibility support) and after it again for the paint.
        PutCaret(40);
        MeasureKeys("near the start");
        PutCaret(view_.Count() / 2);
        MeasureKeys("in the middle ");
        MeasureCount();
        MeasureFindKeys();
        MeasureFindNext();
        MeasureScroll();
        std::fflush(stdout);
    }

    void MeasureReplaceAll()
    {
        Open();
        CountToTheEnd();
        bar_.OpenForReplace(&view_);
        bar_.findChild<QLineEdit*>("replaceField")->setText("Frigate");
        const double replaceAll = Milliseconds([&] { bar_.ReplaceAll(); });
        const std::string message = bar_.findChild<QLabel*>("findMessage")->text().toStdString();
        const double undo = Milliseconds([&] { view_.Undo(); });
        std::printf("  Replace all %7.1f ms (%s), its undo %7.1f ms\n", replaceAll, message.c_str(), undo);
        bar_.Close();
        std::fflush(stdout);
    }

private:
    void Focus()
    {
        widget_.activateWindow();
        widget_.setFocus();
        QApplication::processEvents();
    }
    QLabel& CountLabel() { return *bar_.findChild<QLabel*>("matchCount"); }
    QLineEdit& FindField() { return *bar_.findChild<QLineEdit*>("findField"); }
    void Open()
    {
        bar_.OpenForFind(&view_);
        FindField().setText(pattern_);
    }
    template <class Fn>
    static void RunUntil(Fn&& done)
    {
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < 60'000)
            QApplication::processEvents();
    }
    void CountToTheEnd()
    {
        RunUntil([&] { return !CountLabel().text().isEmpty(); });
    }
    void PrintSlices(const char* what, const std::vector<double>& totals, const std::vector<double>& counts,
                     const std::vector<double>& longests)
    {
        std::printf("  %-26s %7.1f ms in %4.0f slices, the longest %5.1f ms (medians of %zu)\n", what, Median(totals),
                    Median(counts), Median(longests), totals.size());
    }

    // A letter and Backspace, each timed with the paint after it.
    void TypeKeys(std::vector<double>& times, int pairs)
    {
        for (int i = 0; i < pairs; ++i)
            for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace})
                times.push_back(Milliseconds([&] {
                    QTest::keyClick(&widget_, key);
                    viewport_.repaint();
                }));
    }

    void MeasureKeys(const char* where)
    {
        std::vector<double> closed, open;
        for (int round = 0; round < 12; ++round) {
            const bool openFirst = round % 2 == 1;
            for (int half = 0; half < 2; ++half) {
                const bool withBar = (half == 0) == openFirst;
                if (withBar) {
                    Open();
                    CountToTheEnd();
                } else {
                    bar_.Close();
                }
                Focus();
                viewport_.repaint();
                TypeKeys(withBar ? open : closed, 10);
                QTest::qWait(400);  // the recount after the pause, untimed
            }
        }
        const double ratio = Median(open) / Median(closed);
        std::printf("  key typed %s (median of %zu each): bar closed %7.3f ms, marks in place %7.3f ms: ratio %.3f "
                    "(target <= 1.05) %s\n",
                    where, closed.size(), Median(closed), Median(open), ratio, ratio <= 1.05 ? "met" : "MISSED");
    }

    void MeasureCount()
    {
        std::vector<double> opens, totals, counts, longests;
        for (int i = 0; i < 5; ++i) {
            bar_.Close();
            Focus();
            opens.push_back(Milliseconds([&] { Open(); }));
            slices_.Reset();
            CountToTheEnd();
            totals.push_back(slices_.total);
            counts.push_back(slices_.count);
            longests.push_back(slices_.longest);
        }
        std::printf("  open (marks, first slice)  %7.2f ms (median of 5), then:\n", Median(opens));
        PrintSlices(("count: " + CountLabel().text().toStdString()).c_str(), totals, counts, longests);

        // The pattern typed into the text and taken out again, each counted
        // anew once the text has stood.
        Focus();
        const QString counted = CountLabel().text();
        totals.clear(), counts.clear(), longests.clear();
        for (int i = 0; i < 3; ++i) {
            for (const bool typing : {true, false}) {
                if (typing)
                    QTest::keyClicks(&widget_, pattern_);
                else
                    for (const char* c = pattern_; *c; ++c)
                        QTest::keyClick(&widget_, Qt::Key_Backspace);
                slices_.Reset();
                RunUntil([&] { return (CountLabel().text() == counted) != typing; });
                totals.push_back(slices_.total);
                counts.push_back(slices_.count);
                longests.push_back(slices_.longest);
            }
        }
        PrintSlices("recount after an edit:", totals, counts, longests);
    }

    void MeasureFindKeys()
    {
        FindField().setFocus();
        std::vector<double> keys;
        for (int i = 0; i < 5; ++i)
            for (const Qt::Key key : {Qt::Key_Z, Qt::Key_Backspace}) {
                keys.push_back(Milliseconds([&] { QTest::keyClick(&FindField(), key); }));
                CountToTheEnd();
            }
        std::printf("  key in the find field      %7.2f ms (median of %zu)\n", Median(keys), keys.size());
        Focus();
    }

    void MeasureFindNext()
    {
        std::vector<double> alone, painted;
        for (int i = 0; i < 20; ++i) {
            alone.push_back(Milliseconds([&] { bar_.FindNext(); }));
            painted.push_back(Milliseconds([&] {
                bar_.FindNext();
                viewport_.repaint();
            }));
        }
        std::printf("  F3 %7.2f ms, with the paint %7.2f ms (medians of 20; %s)\n", Median(alone), Median(painted),
                    CountLabel().text().toLatin1().constData());
    }

    void MeasureScroll()
    {
        QScrollBar& scroll = *widget_.verticalScrollBar();
        const auto scrolls = [&] {
            std::vector<double> times;
            for (int i = 0; i < 10; ++i)
                for (const int to : {scroll.maximum() / 2, scroll.maximum() / 4})
                    times.push_back(Milliseconds([&] {
                        scroll.setValue(to);
                        viewport_.repaint();
                    }));
            return Median(times);
        };
        const double open = scrolls();
        bar_.Close();
        const double closed = scrolls();
        std::printf("  scroll a quarter and paint: bar closed %7.2f ms, open %7.2f ms (medians of 20)\n", closed, open);
    }

    ScintillaTextView& view_;
    QAbstractScrollArea& widget_;
    QWidget& viewport_;
    const char* pattern_;
    bench::NoReport report_;
    FindBar bar_{report_};
    SliceClock slices_{*bar_.findChild<QTimer*>("countTimer")};
};

}  // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    UsePlainAccessibleEditors();
    std::printf("views shown offscreen at 400 x 300; target: a key with the marks in place within 5%% of one without, "
                "at 100,000 locators\n");
    if (qEnvironmentVariableIsSet("HOT")) {
        bench::WindowViews views;
        Bench code(views.code, CodeOf(1), "Gunboatx");
        code.Hot(qEnvironmentVariableIntValue("HOT") == 1);
        return 0;
    }
    {
        bench::WindowViews views;
        Bench code(views.code, CodeOf(1), "Gunboatx");
        code.Measure("code view, 100,000 locators");
        code.MeasureReplaceAll();
    }
    {
        bench::WindowViews views;
        Bench vertex(views.vertex, bench::MakeDump(), "walk_locator_");
        vertex.Measure("vertex view, 100,000 locators");
    }
    {
        bench::WindowViews views;
        Bench code(views.code, CodeOf(10), "Gunboatx");
        code.Measure("code view, 1,000,000 locators");
        code.MeasureReplaceAll();
    }
    return 0;
}
