/*
 * Steps among suspects by binary search, so findings.suspects must be sorted by coordinateLine;
 * running off either end wraps round.
 */
#include "LocatorCheckSteps.h"

#include <algorithm>
#include <iterator>

namespace orvinel {

int NextSuspectLine(const LocatorFindings& findings, int caretLine, bool forward)
{
    const auto& suspects = findings.suspects;
    if (suspects.empty())
        return -1;
    const auto after = std::upper_bound(suspects.begin(), suspects.end(), caretLine,
                                        [](int line, const auto& s) { return line < s.coordinateLine; });
    const auto before = std::lower_bound(suspects.begin(), suspects.end(), caretLine,
                                         [](const auto& s, int line) { return s.coordinateLine < line; });
    if (forward)
        return (after == suspects.end() ? suspects.front() : *after).coordinateLine;
    return (before == suspects.begin() ? suspects.back() : *std::prev(before)).coordinateLine;
}

}  // namespace orvinel
