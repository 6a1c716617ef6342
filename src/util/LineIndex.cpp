#include "LineIndex.h"

#include <algorithm>
#include <cstddef>

namespace orvinel {

namespace {
constexpr std::string_view kPair = "\r\n";

// The CR LF pairs in text, counted in passes of a loop with no branch in its
// body over 255 bytes at a time: the compiler turns it into vector
// instructions, and a count per pass that fits a byte keeps them at their
// full width. The index is then allocated once, not grown a few dozen times.
std::size_t CountPairs(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t from = 1; from < text.size(); from += 255) {
        const std::size_t to = std::min(text.size(), from + 255);
        unsigned char some = 0;
        for (std::size_t i = from; i < to; ++i)
            some += static_cast<unsigned char>((bytes[i] == '\n') & (bytes[i - 1] == '\r'));
        count += some;
    }
    return count;
}
}  // namespace

void AppendLineStarts(std::string_view text, std::vector<std::uint32_t>& starts)
{
    starts.reserve(starts.size() + CountPairs(text));
    // One search per pair; the search for its CR is the C library's memchr.
    for (std::size_t at = text.find(kPair); at != text.npos; at = text.find(kPair, at + kPair.size()))
        starts.push_back(static_cast<std::uint32_t>(at + kPair.size()));
}

}  // namespace orvinel
