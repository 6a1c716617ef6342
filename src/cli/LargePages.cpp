#include "LargePages.h"

#ifdef ORVINEL_WALK_MIMALLOC
#include <mimalloc.h>

#include <cstddef>
#include <thread>
#endif

namespace orvinel {

int RunWithLargePages(const std::function<int()>& work)
{
#ifdef ORVINEL_WALK_MIMALLOC
    // A large dump means tens of megabytes of fresh memory: the dump, its
    // line index, the locators and the code. In 4 KiB pages the fault on
    // each page's first write can cost more than the scan and the writer
    // together; in 2 MiB pages (transparent huge pages) there are a few
    // dozen faults. mimalloc, linked in place of malloc, maps its memory so
    // with three of its options:
    // - what it maps from now on is advised for huge pages,
    // - a new thread's first segment included,
    mi_option_enable(mi_option_large_os_pages);
    mi_option_set(mi_option_eager_commit_delay, 0);
    // - and one area of address space is mapped now for the segments to
    //   come and for the blocks too large for a segment; its pages are taken
    //   only as they are written. Past it, or should it not be had, memory
    //   comes from the system as it would without it.
    mi_reserve_os_memory(std::size_t{1} << 30, /*commit=*/true, /*allow_large=*/true);
    // mimalloc gives each thread segments of its own, and the main thread's
    // first one was mapped in small pages while the program started, before
    // these options were set: the work runs on a thread of its own, whose
    // segments all come from the area.
    int result = 0;
    std::thread([&] { result = work(); }).join();
    return result;
#else
    return work();
#endif
}

}  // namespace orvinel
