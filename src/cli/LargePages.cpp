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
    // line index, the locators and the code. In 4 KiB pages the page fault
    // on each page's first write costs more than the scan and the writer
    // together; in 2 MiB pages (transparent huge pages) there are a few
    // dozen. mimalloc, linked in place of malloc, takes them with these of
    // its options:
    // - memory it maps from now on is advised for huge pages,
    // - also for a thread's first segment,
    mi_option_enable(mi_option_large_os_pages);
    mi_option_set(mi_option_eager_commit_delay, 0);
    // - and one area is mapped now, in huge pages, for the segments to come
    //   and the blocks too large for a segment. Beyond it, memory comes from
    //   the system as before; should the area not be had, so does all of it.
    mi_reserve_os_memory(std::size_t{1} << 30, /*commit=*/true, /*allow_large=*/true);
    // mimalloc gives each thread segments of its own, and the main thread's
    // first one was mapped in small pages while the program started: the
    // work runs on a thread of its own, whose segments all come from here.
    int result = 0;
    std::thread([&] { result = work(); }).join();
    return result;
#else
    return work();
#endif
}

}  // namespace orvinel
