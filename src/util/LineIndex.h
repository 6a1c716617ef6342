#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvinel {

// Appends to starts the offset just past every CR LF pair of text, in
// order: where each line after the first begins. A lone CR or LF is no pair.
// Offsets are 32 bits; text is shorter than 4 GiB.
void AppendLineStarts(std::string_view text, std::vector<std::uint32_t>& starts);

}  // namespace orvinel
