#pragma once

#include <functional>

namespace orvinel {

// Runs work and returns its result, with the memory it allocates in 2 MiB
// pages where the program is linked with mimalloc; without it, simply runs
// work.
int RunWithLargePages(const std::function<int()>& work);

}  // namespace orvinel
