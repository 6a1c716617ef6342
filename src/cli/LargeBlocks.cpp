// The program's allocations of 1 MiB and more (the dump, its line index, the
// code) are mapped straight from the system and asked for in huge pages.
// Fresh 4 KiB pages each cost a page fault when first written, and on a dump
// of tens of megabytes those faults take longer than the scan and the writer
// together; with 2 MiB pages there are a few dozen. Smaller allocations go
// to malloc as usual. Every block carries its size in a header in front of
// it, so that delete knows which way it came.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t HugePages(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
// Keeps the default alignment of new for what follows the header.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kHeader >= sizeof(std::size_t));

// A mapping of at least bytes that starts and ends on a huge page boundary,
// so that no part of it falls back to small pages.
void* MapAligned(std::size_t bytes) noexcept
{
    const std::size_t length = HugePages(bytes);
    const std::size_t mapped = length + kHugePage;
    if (length < bytes || mapped < length)
        return nullptr;
    void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    char* const begin = static_cast<char*>(area);
    char* const start = begin + (kHugePage - reinterpret_cast<std::uintptr_t>(begin) % kHugePage) % kHugePage;
    if (start != begin)
        ::munmap(begin, static_cast<std::size_t>(start - begin));
    if (start + length != begin + mapped)
        ::munmap(start + length, static_cast<std::size_t>(begin + mapped - (start + length)));
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
    return start;
}

void* Allocate(std::size_t size) noexcept
{
    const std::size_t total = size + kHeader;
    if (total < size)
        return nullptr;
    void* block = nullptr;
    if (total >= kLargeBlock) {
        block = MapAligned(total);
        if (!block)
            return nullptr;
    } else {
        block = std::malloc(total);
        if (!block)
            return nullptr;
    }
    *static_cast<std::size_t*>(block) = total;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    const std::size_t total = *static_cast<std::size_t*>(block);
    if (total >= kLargeBlock)
        ::munmap(block, HugePages(total));
    else
        std::free(block);
}

void* AllocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* p = Allocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
