/*
 * Tests AppendLineStarts, which adds to a vector the offset just past each CR LF pair; lone CRs
 * and LFs start no line.
 */
#include "util/LineIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvinel {
namespace {

using Starts = std::vector<std::uint32_t>;

TEST(LineIndexTest, StartsFollowEveryCrLfPairAndNothingElse)
{
    // In "a\r\nbc\r\nd" the pairs end at indexes 2 and 6, so the starts are 3 and 7.
    const std::vector<std::pair<std::string, Starts>> cases = {
        {"", {}},
        {"no break", {}},
        {"\r\n", {2}},
        {"a\r\nbc\r\nd", {3, 7}},
        {"\r\n\r\n\r\n", {2, 4, 6}},
        // Lone CRs and LFs, and the pairs they hide among.
        {"\r", {}},
        {"\n", {}},
        {"\n\r", {}},
        {"a\rb\nc", {}},
        {"\r\r\n\n", {3}},
        {"\n\r\n\r", {3}},
        {"x\r", {}},
        {std::string(1000, 'x') + "\r\n" + std::string(1000, 'y') + "\r", {1002}},
    };
    for (const auto& [text, starts] : cases) {
        Starts found;
        AppendLineStarts(text, found);
        EXPECT_EQ(found, starts) << testing::PrintToString(text);
    }
}

TEST(LineIndexTest, AppendsBehindWhatIsThere)
{
    // The new start counts from the appended text alone: 4, not shifted by the 99 already there.
    Starts starts = {0, 99};
    AppendLineStarts("ab\r\n", starts);
    EXPECT_EQ(starts, (Starts{0, 99, 4}));
}

}  // namespace
}  // namespace orvinel
