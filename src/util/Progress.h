#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>

namespace orvinel {

// How far a long piece of work has come: done of total units (bytes, lines,
// locators), told between pieces of the work. The work tells it only where
// it could end leaving everything as it was before it began, so the hook it
// is given may end it there by throwing WorkStopped. Work given no hook just
// runs.
using ProgressHook = std::function<void(std::uint64_t done, std::uint64_t total)>;

// How long work runs before the window shows its progress and can stop it.
inline constexpr std::chrono::milliseconds kLongWorkShown{300};

class WorkStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// How far work has come where it cannot stop: shown, never stopped. A type
// of its own, so that a hook that may stop is not handed to such work.
struct ProgressShown {
    ProgressHook hook;  // throws nothing
};

inline void TellProgress(const ProgressHook& hook, std::uint64_t done, std::uint64_t total)
{
    if (hook)
        hook(done, total);
}
inline void TellProgress(const ProgressShown& shown, std::uint64_t done, std::uint64_t total)
{
    TellProgress(shown.hook, done, total);
}

// The hook for one part of a work told as a whole: the part's done of total
// become the span from..to of the whole's kWholeWork units.
inline constexpr std::uint64_t kWholeWork = 1000;
inline ProgressHook ProgressPart(const ProgressHook& whole, std::uint64_t from, std::uint64_t to)
{
    if (!whole)
        return {};
    return [whole, from, to](std::uint64_t done, std::uint64_t total) {
        whole(from + (total == 0 ? to - from : (to - from) * std::min(done, total) / total), kWholeWork);
    };
}
inline ProgressShown ProgressPart(const ProgressShown& whole, std::uint64_t from, std::uint64_t to)
{
    return {ProgressPart(whole.hook, from, to)};
}

}  // namespace orvinel
