#include "util/MatchCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvinel {
namespace {

using namespace std::chrono_literals;

// A text in memory that hands out its bytes in the pieces asked for, and
// counts how often it was asked.
class TextTarget : public SearchTarget {
public:
    explicit TextTarget(std::string text) : text(std::move(text)) {}

    std::string_view Bytes() const override { return text; }
    std::pair<std::size_t, std::size_t> Selection() const override { return {0, 0}; }
    void Select(std::size_t, std::size_t) override {}
    void ReplaceSelection(std::string_view) override {}
    void ReplaceAll(std::string whole) override { text = std::move(whole); }
    std::string_view BytesIn(std::size_t from, std::size_t to) const override
    {
        ++reads;
        return SearchTarget::BytesIn(from, to);
    }

    std::string text;
    mutable int reads = 0;
};

// Counts to the end, a slice of no time (one piece) at a time; the slices
// it took.
int CountThrough(MatchCounter& counter)
{
    int slices = 1;
    while (!counter.CountSlice(0ns))
        ++slices;
    return slices;
}

// A text of several pieces, its lines of all lengths, one of them longer
// than a piece; where each match starts.
struct LargeText {
    std::string text;
    std::vector<std::size_t> starts;
};

LargeText MakeLargeText()
{
    LargeText large;
    const auto add = [&](const std::string& before) {
        large.text += before;
        large.starts.push_back(large.text.size());
        large.text += "Gunboatx";
    };
    for (int i = 0; large.text.size() < 6 * MatchCounter::kPieceBytes; ++i) {
        add(std::string(static_cast<std::size_t>(i % 97), '.'));
        large.text += "\r\n";
        if (i == 1000) {  // one line running over a piece's end
            for (int j = 0; j < 40'000; ++j)
                add(" xx ");
            large.text += "\r\n";
        }
    }
    return large;
}

TEST(MatchCounterTest, ALargeTextIsCountedInPiecesWithNoMatchLostBetweenThem)
{
    const LargeText large = MakeLargeText();
    TextTarget target(large.text);
    const TextSearch search("Gunboatx", {.matchCase = true});
    MatchCounter counter(search, target);
    EXPECT_FALSE(counter.Done());
    EXPECT_EQ(counter.MatchNumber(large.starts[0], large.starts[0] + 8), std::nullopt) << "not counted yet";

    EXPECT_GE(CountThrough(counter), 3);
    EXPECT_TRUE(counter.Done());
    EXPECT_FALSE(counter.Failed());
    EXPECT_EQ(counter.Total(), large.starts.size());
    EXPECT_EQ(counter.Total(), search.Count(large.text));
    for (const std::size_t k : {std::size_t{0}, std::size_t{1500}, large.starts.size() / 2, large.starts.size() - 1}) {
        const std::size_t at = large.starts[k];
        EXPECT_EQ(counter.MatchNumber(at, at + 8), k + 1) << k;
    }
    // Through, it counts nothing more.
    const int reads = target.reads;
    EXPECT_TRUE(counter.CountSlice());
    EXPECT_EQ(target.reads, reads);
}

TEST(MatchCounterTest, ASliceOfTimeCountsSeveralPieces)
{
    const LargeText large = MakeLargeText();
    TextTarget target(large.text);
    const TextSearch search("Gunboatx", {});
    MatchCounter counter(search, target);
    EXPECT_TRUE(counter.CountSlice(10s));
    EXPECT_EQ(counter.Total(), large.starts.size());
}

// The figures stay those of the text counted until the count restarts; then
// they are the edited text's.
TEST(MatchCounterTest, AfterAnEditTheCountRestarts)
{
    TextTarget target("Gunboatx\r\nGunboatx\r\n");
    const TextSearch search("Gunboatx", {});
    MatchCounter counter(search, target);
    CountThrough(counter);
    EXPECT_EQ(counter.Total(), 2u);

    target.text += "Gunboatx Gunboatx\r\n";
    EXPECT_EQ(counter.Total(), 2u);
    counter.Restart();
    EXPECT_FALSE(counter.Done());
    CountThrough(counter);
    EXPECT_EQ(counter.Total(), 4u);
    EXPECT_EQ(counter.MatchNumber(29, 37), 4u);

    target.text.clear();
    counter.Restart();
    EXPECT_TRUE(counter.CountSlice());
    EXPECT_EQ(counter.Total(), 0u);
    EXPECT_FALSE(counter.Failed());
}

// Which match a selection is: only a match a search goes through is one, and
// none while the count cannot be had.
TEST(MatchCounterTest, TheNumberOfASelectionIsThatOfTheMatchItIs)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool regularExpression;
        std::pair<std::size_t, std::size_t> selection;
        std::optional<std::size_t> number;
    };
    const Case cases[] = {
        {"aaa", "aa", false, {0, 2}, 1},
        {"aaa", "aa", false, {1, 3}, std::nullopt},  // overlaps the first match
        {"aaa", "aa", false, {0, 0}, std::nullopt},  // the caret
        {"x a\r\nb a\r\na", "a", false, {10, 11}, 3},
        {"x a\r\nb a\r\na", "[ab]", true, {7, 8}, 3},
        {"x a\r\nb a\r\na", "b", false, {7, 8}, std::nullopt},  // no match there
    };
    for (const Case& c : cases) {
        TextTarget target(c.text);
        const TextSearch search(c.pattern, {.regularExpression = c.regularExpression});
        MatchCounter counter(search, target);
        CountThrough(counter);
        EXPECT_EQ(counter.MatchNumber(c.selection.first, c.selection.second), c.number)
            << c.text << " / " << c.pattern << " at " << c.selection.first;
    }

    // A regular expression that matches empty text has no count.
    TextTarget target("abc\r\n");
    const TextSearch empty("x*", {.regularExpression = true});
    MatchCounter counter(empty, target);
    EXPECT_TRUE(counter.CountSlice());
    EXPECT_TRUE(counter.Failed());
    EXPECT_EQ(counter.MatchNumber(0, 1), std::nullopt);
}

}  // namespace
}  // namespace orvinel
