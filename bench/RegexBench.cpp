// The costliest regular expressions on the synthetic dump of 100,000 locators
// (500,000 lines, CR LF) and on its walk code, each run as the find bar runs
// it: the expression compiled, then one Find next, Find previous or Replace
// all, timed on the wall clock against the window's target of one second.
// Beside it the same work with no time limit, as long as RE2 itself takes.
//   (a|aa)+$, (.|..)+\d:   a backtracking engine tries every way of
//                           splitting each line
//   [0-4][^#]{200}#         no DFA fits it: RE2 takes its slower engine
//   \d previous, . all      millions of matches
//   the Help's recipes      300,000 matches with groups: work the user wants
//   300 x \w{1000}          a program too large to compile
// An abandoned search may run on in the background to the end of the scan
// it was in; how long it did is shown, and the next case waits for it.
// Run by hand on a Release build.

#include "BenchDump.h"
#include "util/TextSearch.h"
#include "util/TextView.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace orvinel;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What came of a search, and how long the caller waited for it.
struct Outcome {
    double milliseconds = 0;
    std::string result;
};

using Search = std::function<std::string(const TextSearch&)>;

Outcome Run(const std::string& pattern, const SearchOptions& options, const Search& search)
{
    const Clock::time_point start = Clock::now();
    std::string result;
    try {
        const TextSearch compiled(pattern, options);
        result = search ? search(compiled) : "compiled";
    } catch (const SearchAbandoned&) {
        result = "abandoned";
    }
    return {MillisecondsSince(start), result};
}

// Threads of this process: searches abandoned in the middle of a scan run on.
std::size_t Threads()
{
    return bench::StatusKiB("Threads:");
}

// Waits for abandoned searches to end; how long that took, in seconds.
double AwaitBackground(std::size_t threads)
{
    const Clock::time_point start = Clock::now();
    while (Threads() > threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return MillisecondsSince(start) / 1000;
}

std::string Found(const std::optional<FoundMatch>& found)
{
    return found ? "match at " + std::to_string(found->range.from) : "not found";
}

}  // namespace

int main()
{
    const std::string dump = bench::MakeDump();
    MemoryTextView vertices, view;
    vertices.LoadFromBytes(dump);
    view.ReplaceLines(BuildWalkCode(vertices).pieces);
    const std::string code = view.Text();
    const std::size_t threads = Threads();
    std::printf("dump: %zu bytes, code: %zu bytes; time limits: %lld ms a search, %lld ms a Replace all\n\n",
                dump.size(), code.size(), static_cast<long long>(kSearchTimeLimit.count()),
                static_cast<long long>(kReplaceAllTimeLimit.count()));

    const TextRange end{dump.size(), dump.size()};
    auto next = [](const std::string& text) {
        return [&text](const TextSearch& s) { return Found(s.FindNext(text, {})); };
    };
    auto all = [](const std::string& text, std::string replacement) {
        return [&text, replacement](const TextSearch& s) {
            return std::to_string(s.ReplaceAll(text, replacement).count) + " replaced";
        };
    };
    std::string huge;
    for (int i = 0; i < 300; ++i)
        huge += "\\w{1000}";

    struct Case {
        const char* name;
        std::string pattern;
        Search search;
    };
    const Case cases[] = {
        {"(a|aa)+$ next, dump", "(a|aa)+$", next(dump)},
        {"(.|..)+\\d: next, dump", "(.|..)+\\d:", next(dump)},
        {"[0-4][^#]{200}# next, dump", "[0-4][^#]{200}#", next(dump)},
        {"\\d previous from the end, dump", "\\d", [&](const TextSearch& s) { return Found(s.FindPrevious(dump, end)); }},
        {". all, dump", ".", all(dump, "x")},
        {"semicolon recipe all, code", "^(\\t\\w+_walk_verts\\[\\d+\\] = .*)$", all(code, "\\1;")},
        {"rename recipe all, code", "\\w+(_walk_\\w+)", all(code, "Frigate\\1")},
        {"300 x \\w{1000}, compiled", huge, nullptr},
    };

    const SearchOptions bar{.regularExpression = true};
    const SearchOptions unlimited{.regularExpression = true,
                                  .timeLimit = std::chrono::minutes(10),
                                  .replaceAllTimeLimit = std::chrono::minutes(10)};
    std::printf("%-34s %28s %22s %30s\n", "expression, text", "as the find bar runs it", "ran on afterwards",
                "with no time limit");
    int missed = 0;
    for (const Case& c : cases) {
        const Outcome limited = Run(c.pattern, bar, c.search);
        const double background = AwaitBackground(threads);
        const Outcome free = Run(c.pattern, unlimited, c.search);
        AwaitBackground(threads);
        const bool met = limited.milliseconds <= 1000;
        missed += met ? 0 : 1;
        std::printf("%-34s %8.0f ms %-17s %s %9.1f s %15.0f ms %-16s\n", c.name, limited.milliseconds,
                    limited.result.c_str(), met ? "met   " : "MISSED", background, free.milliseconds,
                    free.result.c_str());
    }
    std::printf("\nwindow answers within 1000 ms (the target) for every expression: %s\n"
                "(after a Replace all the view takes the new text in: BM_EditorReplaceAll in orvinel_bench)\n",
                missed ? "MISSED" : "met");
    return 0;
}
