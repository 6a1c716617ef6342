#pragma once

#ifdef ORVINEL_MIMALLOC
#include <mimalloc.h>
#endif

namespace orvinel {

// In a program linked with mimalloc in place of malloc (ORVINEL_MIMALLOC),
// what is mapped from here on, a loaded dump's and its code's large blocks
// above all, is advised for 2 MiB pages (transparent huge pages): in 4 KiB
// pages the fault on each page's first write costs more than the load or
// Generate that writes it. Called first thing in main; elsewhere nothing.
inline void UseLargePages()
{
#ifdef ORVINEL_MIMALLOC
    mi_option_enable(mi_option_large_os_pages);
    mi_option_set(mi_option_eager_commit_delay, 0);
#endif
}

}  // namespace orvinel
