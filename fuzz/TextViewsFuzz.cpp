// The line rules and the locator scan on both view stores (in memory and in
// the editor) against a plain model written from the rules alone: after
// every operation the three hold the same bytes and count, and at the end
// the same lines, and the scan finds the same locators in all of them.
#include "editor/ScintillaTextView.h"
#include "util/Error.h"
#include "util/TextView.h"
#include "walk/LocatorScan.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace orvinel;

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The line rules written out plainly, on a plain string.
class ModelView {
public:
    bool Add(const std::string& s)
    {
        if (text_.size() + s.size() + 2 > capacity_)
            return false;
        if (text_.empty() || text_.ends_with("\r\n"))
            text_ += s + "\r\n";
        else
            text_ += "\r\n" + s;
        return true;
    }
    bool Load(const std::string& bytes)
    {
        std::string text;
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                continue;  // the LF that follows makes the break
            text += bytes[i] == '\r' || bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
        }
        if (text.size() > capacity_)
            return false;
        text_ = text;
        return true;
    }
    bool Replace(const std::vector<std::string>& pieces)
    {
        std::string text;
        for (const auto& p : pieces)
            text += p + "\r\n";
        if (text.size() > capacity_)
            return false;
        text_ = text;
        return true;
    }
    void Clear() { text_.clear(); }
    void SetCapacity(std::size_t c) { capacity_ = c; }
    const std::string& Text() const { return text_; }
    int LineCount() const { return static_cast<int>(Lines().size()); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::size_t from = 0;
        while (from < text_.size()) {
            const std::size_t brk = text_.find("\r\n", from);
            const std::size_t end = brk == std::string::npos ? text_.size() : brk;
            lines.push_back(text_.substr(from, std::min<std::size_t>(end - from, 4096)));
            from = brk == std::string::npos ? text_.size() : brk + 2;
        }
        return lines;
    }

private:
    std::string text_;
    std::size_t capacity_ = TextView::kDefaultCapacity;
};

struct ModelLocator {
    int header, line;
    std::string x, y, z;
};

std::string Trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    return s.substr(a, b - a);
}

std::vector<ModelLocator> ModelScan(const std::vector<std::string>& lines)
{
    std::vector<ModelLocator> found;
    int header = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind("LOCATOR ADDED TO HIERARCHY:", 0) == 0)
            header = i;
        if (header >= 0 && i == header + 4) {
            std::vector<std::string> fields(1);
            for (const char c : lines[i]) {
                if (c == ',')
                    fields.emplace_back();
                else
                    fields.back().push_back(c);
            }
            fields.resize(std::max<std::size_t>(fields.size(), 3));
            found.push_back({header, i, Trim(fields[0]), Trim(fields[1]), Trim(fields[2])});
        }
    }
    return found;
}

// After each step: the same bytes and count. Each line, which follows from
// them by the view's own index, is compared at the end with the scan.
void CompareText(const TextView& view, const ModelView& model)
{
    Check(view.Text() == model.Text(), "text");
    Check(view.Count() == model.LineCount(), "count");
}

void CompareLinesAndScan(const TextView& view, const ModelView& model)
{
    const auto lines = model.Lines();
    Check(view.Count() == static_cast<int>(lines.size()), "count");
    for (int i = 0; i < view.Count(); ++i)
        Check(view.Line(i) == lines[static_cast<std::size_t>(i)], "line");
    const auto locators = ScanLocators(view);
    const auto expected = ModelScan(lines);
    Check(locators.size() == expected.size(), "locator count");
    for (std::size_t i = 0; i < locators.size(); ++i) {
        const auto& l = locators[i];
        const auto& e = expected[i];
        Check(l.vertex == static_cast<int>(i) && l.headerLine == e.header && l.coordinateLine == e.line, "locator lines");
        Check(l.x == e.x && l.y == e.y && l.z == e.z, "locator coordinates");
    }
}

// Runs op on a view; false when it raised (which must be the capacity).
template <class Fn>
bool Try(Fn&& op)
{
    try {
        op();
        return true;
    } catch (const Error& e) {
        Check(std::string(e.what()) == "Text exceeds memo capacity", "only the capacity refuses");
        return false;
    }
}

MemoryTextView* g_memory;
ScintillaTextView* g_editor;

}  // namespace

// Fontconfig keeps its configuration for the life of the process, which
// here never ends its application; that is no leak of the code under test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer leaves through exit(), and an application
    // torn down by static destructors, widgets still alive, crashes.
    new QApplication(*argc, *argv);
    // One view of each store for the whole run: an editor costs more to
    // build than most inputs cost to run.
    g_memory = new MemoryTextView;
    g_editor = new ScintillaTextView;
    // The editor loads its fonts on first use, with allocations that live
    // for the process; made here, they are no leak of the first input.
    g_editor->LoadFromBytes("warm\nup\n");
    g_editor->Add(g_editor->LineView(0));
    g_editor->Clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    TextView* views[] = {g_memory, g_editor};
    ModelView model;
    for (TextView* view : views) {
        view->SetCapacity(TextView::kDefaultCapacity);
        view->Clear();
    }
    // The header often enough that locators turn up.
    const auto piece = [&in] {
        std::string s = in.ConsumeRandomLengthString(64);
        if (in.ConsumeBool())
            s.insert(0, "LOCATOR ADDED TO HIERARCHY:");
        return s;
    };
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            const std::string s = piece();
            const bool ok = model.Add(s);
            for (TextView* view : views)
                Check(Try([&] { view->Add(s); }) == ok, "add refused alike");
            break;
        }
        case 1: {
            const std::string bytes = in.ConsumeRandomLengthString(512);
            const bool ok = model.Load(bytes);
            for (TextView* view : views)
                Check(Try([&] { view->LoadFromBytes(bytes); }) == ok, "load refused alike");
            break;
        }
        case 2: {
            std::vector<std::string> pieces(in.ConsumeIntegralInRange(0, 12));
            for (auto& p : pieces)
                p = piece();
            const bool ok = model.Replace(pieces);
            for (TextView* view : views)
                Check(Try([&] { view->ReplaceLines(pieces); }) == ok, "replace refused alike");
            break;
        }
        case 3:
            model.Clear();
            for (TextView* view : views)
                view->Clear();
            break;
        case 4: {
            const std::size_t capacity = in.ConsumeIntegralInRange<std::size_t>(0, 600);
            model.SetCapacity(capacity);
            for (TextView* view : views)
                view->SetCapacity(capacity);
            break;
        }
        case 5: {
            // A line of the view's own text added to it: the piece lives in
            // the store that grows.
            const auto lines = model.Lines();
            if (lines.empty())
                break;
            const int k = in.ConsumeIntegralInRange<int>(0, static_cast<int>(lines.size()) - 1);
            const bool ok = model.Add(lines[static_cast<std::size_t>(k)]);
            for (TextView* view : views)
                Check(Try([&] { view->Add(view->LineView(k)); }) == ok, "own line refused alike");
            break;
        }
        }
        for (TextView* view : views)
            CompareText(*view, model);
    }
    for (TextView* view : views)
        CompareLinesAndScan(*view, model);
    // What the editor posted for the event loop (its scroll bars' updates),
    // delivered as the window's loop would: undelivered, it piles up run
    // after run.
    QCoreApplication::sendPostedEvents();
    return 0;
}
