// Stopping searches and refusing a Replace all too large, on the synthetic
// dump of 1,000,000 locators and its walk code, one case a process so that
// its peak memory is its own:
//   stop      20 x (Find next of [0-4][^#]{200}# in the code, given up after
//             1.2 s as Escape gives it up): how long each took to end once
//             given up, then the threads and the memory left at once and
//             3 s later
//   replace   a plain Replace all of "Name:" (a million matches) by 4,000
//             characters in the dump against a view's largest capacity
//             (2 GiB): how long until refused and the peak memory
// Run by hand on a Release build, e.g. /usr/bin/time -v orvinel_search_stop_bench stop

#include "BenchDump.h"
#include "util/Error.h"
#include "util/TextSearch.h"
#include "util/TextView.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace orvinel;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long Threads()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

void PrintMemory(const char* when)
{
    std::printf("%s: %ld threads, VmRSS %zu MiB, VmHWM %zu MiB\n", when, Threads(), bench::StatusKiB("VmRSS") >> 10,
                bench::StatusKiB("VmHWM") >> 10);
}

// Waits up to given, then gives the search up as Escape does, and notes when.
class GivingUp : public SearchPatience {
public:
    explicit GivingUp(std::chrono::milliseconds given) : given_(given) {}
    bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const override
    {
        const bool done = waitFor(given_);
        gaveUp = Clock::now();
        return done;
    }
    mutable Clock::time_point gaveUp;

private:
    std::chrono::milliseconds given_;
};

constexpr int kLocators = 1'000'000;

void Stop()
{
    MemoryTextView vertices, view;
    const std::string dump = bench::MakeDumpOf(kLocators);
    vertices.SetCapacity(TextView::kMaxCapacity);
    view.SetCapacity(CodeCapacityFor(dump.size()));
    vertices.LoadFromBytes(dump);
    view.ReplaceLines(BuildWalkCode(vertices).pieces);
    vertices.LoadFromBytes("");
    const std::string code = view.Text();
    std::printf("code: %zu bytes\n", code.size());
    PrintMemory("before");
    const GivingUp patience(std::chrono::milliseconds(1200) - kSearchTimeLimit);
    double slowest = 0;
    for (int i = 0; i < 20; ++i) {
        const TextSearch search("[0-4][^#]{200}#", {.regularExpression = true, .patience = &patience});
        try {
            search.FindNext(code, {});
            std::printf("found\n");
        } catch (const SearchAbandoned&) {
        }
        slowest = std::max(slowest, MillisecondsSince(patience.gaveUp));
    }
    std::printf("20 searches given up: the slowest ended %.0f ms after Escape\n", slowest);
    PrintMemory("at once");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    PrintMemory("3 s later");
}

void Replace()
{
    const std::string dump = bench::MakeDumpOf(kLocators);
    std::printf("dump: %zu bytes\n", dump.size());
    const std::string wide(4'000, 'w');
    const std::size_t capacity = TextView::kMaxCapacity;
    const GivingUp patience(std::chrono::minutes(5));
    const TextSearch search("Name:", {.patience = &patience});
    const Clock::time_point start = Clock::now();
    try {
#ifdef ORVINEL_BENCH_BEFORE
        // Before: the new text was built whole, then refused by the view.
        const ReplacedText replaced = search.ReplaceAll(dump, wide);
        if (replaced.text.size() > capacity)
            throw CapacityError();
#else
        search.ReplaceAll(dump, wide, capacity);
#endif
        std::printf("replaced\n");
    } catch (const CapacityError& e) {
        std::printf("%s\n", e.what());
    }
    std::printf("Replace all refused after %.0f ms\n", MillisecondsSince(start));
    PrintMemory("after");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "stop")
        Stop();
    else if (what == "replace")
        Replace();
    else
        std::printf("usage: orvinel_search_stop_bench stop|replace\n");
}
