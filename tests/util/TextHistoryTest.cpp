#include "util/TextHistory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvinel {
namespace {

using Step = TextHistory::Step;
using Swap = TextHistory::Swap;

Step WholeText(std::string removed)
{
    Step step;
    step.swaps.push_back({0, 1, std::move(removed)});
    return step;
}

// The text each step held, newest first, as far as Undo goes.
std::vector<std::string> UndoneTexts(TextHistory& history)
{
    std::vector<std::string> texts;
    while (history.Undo([&](Step& step) { texts.push_back(step.swaps.front().text); })) {
    }
    return texts;
}

TEST(TextHistoryTest, TrimDropsTheOldestStepsFirstAndKeepsTheNeighboursOfThePlace)
{
    TextHistory history;
    for (const char* text : {"a", "b", "c", "d", "e"})
        history.Record(WholeText(std::string(1000, *text)));
    const std::size_t perStep = history.Bytes() / 5;
    history.Trim(3 * perStep);
    EXPECT_LE(history.Bytes(), 3 * perStep);
    EXPECT_EQ(UndoneTexts(history),
              (std::vector<std::string>{std::string(1000, 'e'), std::string(1000, 'd'), std::string(1000, 'c')}));

    // All undone: the oldest step is the next to redo and stays; the steps
    // farthest away go.
    history.Trim(0);
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.CanRedo());

    // A step on its own stays whatever its size, and recording drops the
    // steps that could be redone.
    history.Record(WholeText(std::string(5000, 'x')));
    history.Trim(0);
    EXPECT_EQ(history.Steps(), 1u);
    EXPECT_TRUE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    history.Clear();
    EXPECT_EQ(history.Bytes(), 0u);
    EXPECT_FALSE(history.CanUndo());
}

// Each place is told from the text's own: one Undo goes back through, one
// Redo reaches, or one no longer held once a new step drops the way to it or
// the budget drops it.
TEST(TextHistoryTest, APlaceIsReachedAheadOrUnknown)
{
    TextHistory history;
    std::vector<std::uint64_t> places{history.Place()};
    for (const char* text : {"a", "b", "c", "d"}) {
        history.Record(WholeText(text));
        places.push_back(history.Place());
    }
    const auto noSwap = [](Step&) {};
    history.Undo(noSwap);
    history.Undo(noSwap);
    const auto reaches = [&] {
        std::vector<HistoryReach> all;
        for (const std::uint64_t place : places)
            all.push_back(history.ReachOf(place));
        return all;
    };
    using enum HistoryReach;
    EXPECT_EQ(reaches(), (std::vector<HistoryReach>{Reached, Reached, Reached, Ahead, Ahead}));
    history.Record(WholeText("x"));
    EXPECT_EQ(reaches(), (std::vector<HistoryReach>{Reached, Reached, Reached, Unknown, Unknown}));
    EXPECT_EQ(history.ReachOf(history.Place()), Reached);
    EXPECT_EQ(history.ReachOf(history.Place() + 1), Unknown);
    history.Trim(0);
    EXPECT_EQ(reaches(), (std::vector<HistoryReach>{Unknown, Unknown, Reached, Unknown, Unknown}));
}

TEST(TextHistoryTest, TypingNextToTypingJoinsItsStep)
{
    struct Case {
        const char* what;
        Swap first, second;
        bool joined;
        Swap result;
    };
    const Case cases[] = {
        {"letters typed in a row", {10, 1, ""}, {11, 1, ""}, true, {10, 2, ""}},
        {"Enter after a letter", {10, 1, ""}, {11, 2, ""}, true, {10, 3, ""}},
        {"a letter typed elsewhere", {10, 1, ""}, {20, 1, ""}, false, {}},
        {"Backspace, Backspace", {10, 0, "b"}, {9, 0, "a"}, true, {9, 0, "ab"}},
        {"Delete, Delete", {10, 0, "a"}, {10, 0, "b"}, true, {10, 0, "ab"}},
        {"Backspace after a letter", {10, 1, ""}, {10, 0, "x"}, false, {}},
        {"a letter after Backspace", {10, 0, "b"}, {10, 1, ""}, false, {}},
    };
    for (const Case& c : cases) {
        TextHistory history;
        Step first{{c.first}, true};
        Step second{{c.second}, true};
        history.Record(first);
        history.Record(second);
        EXPECT_EQ(history.Steps(), c.joined ? 1u : 2u) << c.what;
        if (c.joined) {
            history.Undo([&](Step& step) {
                ASSERT_EQ(step.swaps.size(), 1u) << c.what;
                EXPECT_EQ(step.swaps[0].position, c.result.position) << c.what;
                EXPECT_EQ(step.swaps[0].length, c.result.length) << c.what;
                EXPECT_EQ(step.swaps[0].text, c.result.text) << c.what;
            });
        }
    }
    // A step that is not typing joins nothing, nor does typing join it.
    TextHistory history;
    history.Record(Step{{{10, 1, ""}}, false});
    history.Record(Step{{{11, 1, ""}}, true});
    history.Record(Step{{{12, 1, ""}}, false});
    EXPECT_EQ(history.Steps(), 3u);
}

}  // namespace
}  // namespace orvinel
