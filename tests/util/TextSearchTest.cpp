#include "util/TextSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvinel {
namespace {

constexpr SearchOptions kPlain{};
constexpr SearchOptions kCase{.matchCase = true};
constexpr SearchOptions kWord{.wholeWord = true};
constexpr SearchOptions kRegex{.regularExpression = true};
constexpr SearchOptions kRegexCase{.matchCase = true, .regularExpression = true};
constexpr SearchOptions kRegexWord{.wholeWord = true, .regularExpression = true};

// Eight megabytes of digits in lines of 64: searches that take RE2 seconds.
std::string EightMegabytesOfDigits()
{
    std::string digits;
    std::uint32_t seed = 1;
    for (int line = 0; line < 125'000; ++line) {
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1'103'515'245 + 12'345;
            digits += static_cast<char>('0' + (seed >> 16) % 10);
        }
        digits += "\r\n";
    }
    return digits;
}

// A caller's patience that waits on to the end, or gives up at once.
struct Patience : SearchPatience {
    bool waitToTheEnd = true;
    mutable int waits = 0;
    bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const override
    {
        ++waits;
        while (waitToTheEnd)
            if (waitFor(std::chrono::milliseconds(10)))
                return true;
        return false;
    }
};

std::string SearchErrorOf(auto&& fn)
{
    try {
        fn();
    } catch (const SearchError& e) {
        return e.what();
    }
    return "no error";
}

TEST(TextSearchTest, FindsByTheOptionsFromTheSelectionOnwardsAndWraps)
{
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        SearchOptions options;
        TextRange current;
        bool forward;
        std::optional<FoundMatch> found;
    };
    const Case cases[] = {
        {"any case", "a GUNBOATX b", "gunboatx", kPlain, {}, true, FoundMatch{{2, 10}}},
        {"match case", "GUNBOATX gunboatx", "gunboatx", kCase, {}, true, FoundMatch{{9, 17}}},
        {"Latin-1 letters fold", "x \xC9T\xC9", "\xE9t\xE9", kPlain, {}, true, FoundMatch{{2, 5}}},
        {"whole word", "Gunboatx_walk Gunboatx", "Gunboatx", kWord, {}, true, FoundMatch{{14, 22}}},
        {"a Latin-1 letter is part of a word", "\xE9x x", "x", kWord, {}, true, FoundMatch{{3, 4}}},
        {"next starts at the selection's end", "ab ab ab", "ab", kPlain, {0, 2}, true, FoundMatch{{3, 5}}},
        {"next wraps to the start", "ab ab", "ab", kPlain, {3, 5}, true, FoundMatch{{0, 2}, true}},
        {"the only match wraps onto itself", "xx ab", "ab", kPlain, {3, 5}, true, FoundMatch{{3, 5}, true}},
        {"previous ends before the selection", "ab ab ab", "ab", kPlain, {6, 8}, false, FoundMatch{{3, 5}}},
        {"previous wraps to the end", "ab ab ab", "ab", kPlain, {0, 2}, false, FoundMatch{{6, 8}, true}},
        {"not found", "abc", "x", kPlain, {1, 1}, true, std::nullopt},
        {"not found backwards", "abc", "x", kPlain, {1, 1}, false, std::nullopt},
        {"pattern longer than the text", "ab", "abc", kPlain, {}, true, std::nullopt},
        {"regex", "x1 y22", "\\d\\d", kRegex, {}, true, FoundMatch{{4, 6}}},
        {"regex any case", "ABC", "b", kRegex, {}, true, FoundMatch{{1, 2}}},
        {"regex match case", "B b", "b", kRegexCase, {}, true, FoundMatch{{2, 3}}},
        {"regex whole word", "concat cat", "cat", kRegexWord, {}, true, FoundMatch{{7, 10}}},
        {"regex \\w takes Latin-1 letters", "- \xE9t\xE9 -", "\\w+", kRegex, {}, true, FoundMatch{{2, 5}}},
        {"regex offsets are byte offsets", "\xE9\xFF x", "x", kRegex, {}, true, FoundMatch{{3, 4}}},
        {"$ matches before CR LF", "ab\r\nab\r\n", "b$", kRegex, {}, true, FoundMatch{{1, 2}}},
        {"^ matches after CR LF", "ab\r\nab", "^a", kRegex, {0, 1}, true, FoundMatch{{4, 5}}},
        {". stops at CR LF", "a\r\nb", "a.+", kRegex, {}, true, std::nullopt},
        {"an empty match does not stick", "aa", "x*", kRegex, {1, 1}, true, FoundMatch{{2, 2}}},
        {"the only empty match wraps onto itself", "ab", "^", kRegex, {0, 0}, true, FoundMatch{{0, 0}, true}},
        {"regex previous", "a1 a2 a3", "a\\d", kRegex, {6, 8}, false, FoundMatch{{3, 5}}},
        {"regex previous wraps", "a1 a2 a3", "a\\d", kRegex, {0, 2}, false, FoundMatch{{6, 8}, true}},
        {"regex next wraps", "a1 a2", "a\\d", kRegex, {3, 5}, true, FoundMatch{{0, 2}, true}},
        {"regex Latin-1 letters fold", "x \xC9T\xC9", "\xE9t\xE9", kRegex, {}, true, FoundMatch{{2, 5}}},
        {"regex match case keeps Latin-1 case", "\xC9 \xE9", "\xE9", kRegexCase, {}, true, FoundMatch{{2, 3}}},
        {"regex \\W passes Latin-1 letters", "\xE9t\xE9 - x", "\\W+", kRegex, {}, true, FoundMatch{{3, 6}}},
        {"regex \\W in a negated class", "42\xE9t\xE9 x", "[^\\W\\d]+", kRegex, {}, true, FoundMatch{{2, 5}}},
        {"regex \\w in a class with a named class", "- 1\xE9 -", "[[:digit:]\\w]+", kRegex, {}, true,
         FoundMatch{{2, 4}}},
        {"regex \\w in a class that starts with ]", "-]\xE9-", "[]\\w]+", kRegex, {}, true, FoundMatch{{1, 3}}},
        {"regex \\w quoted is literal", "a\\w", "\\Q\\w\\E", kRegex, {}, true, FoundMatch{{1, 3}}},
        {"regex whole word tries the next alternative", "category", "cat|category", kRegexWord, {}, true,
         FoundMatch{{0, 8}}},
        {"regex whole word after a Latin-1 letter", "\xE9" "cat cat", "cat", kRegexWord, {}, true, FoundMatch{{5, 8}}},
        {"regex whole word from the second character", "-x", "x", kRegexWord, {0, 1}, true, FoundMatch{{1, 2}}},
        {"regex whole word right after a match", "x x", "x", kRegexWord, {0, 1}, true, FoundMatch{{2, 3}}},
        {"regex whole word previous", "x xx x", "x", kRegexWord, {5, 6}, false, FoundMatch{{0, 1}}},
        {"a match over a line break takes the whole CR LF", "a\r\nb", "a\\nb", kRegex, {}, true, FoundMatch{{0, 4}}},
        {"\\r\\n is a line break", "a\r\nb", "a\\r\\nb", kRegex, {}, true, FoundMatch{{0, 4}}},
        {"\\s takes a CR LF whole", "a \r\n b", "\\s+", kRegex, {}, true, FoundMatch{{1, 5}}},
        {"an empty line", "a\r\n\r\nb", "^$", kRegex, {}, true, FoundMatch{{3, 3}}},
        {"a lone CR is a character", "a\rb", "a.b", kRegex, {}, true, FoundMatch{{0, 3}}},
        {"offsets after line breaks", "a\r\nb\r\nc\r\nab", "ab", kRegex, {}, true, FoundMatch{{9, 11}}},
        {"regex previous over line breaks", "a1\r\na2\r\na3", "a\\d", kRegex, {8, 10}, false, FoundMatch{{4, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSearch search(c.pattern, c.options);
        const auto found = c.forward ? search.FindNext(c.text, c.current) : search.FindPrevious(c.text, c.current);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->range.from, c.found->range.from);
            EXPECT_EQ(found->range.to, c.found->range.to);
            EXPECT_EQ(found->wrapped, c.found->wrapped);
        }
    }
}

TEST(TextSearchTest, RefusesPatternsThatCannotBeSearchedFor)
{
    EXPECT_EQ(SearchErrorOf([] { TextSearch("", kPlain); }), "Enter the text to find");
    EXPECT_EQ(SearchErrorOf([] { TextSearch("(ab", kRegex); }),
              "Invalid regular expression: missing closing parenthesis (at position 3)");
    // Inside the whole-word wrapping this would pass as "(?:a)(b)".
    EXPECT_NE(SearchErrorOf([] { TextSearch("a)(b", kRegexWord); }).find("Invalid regular expression"),
              std::string::npos);

    // What RE2 leaves out of PCRE's syntax is refused, not searched for as
    // something else.
    const std::pair<const char*, const char*> unsupported[] = {
        {"a(?=b)", "Invalid regular expression: invalid or unsupported group or flag: (?="},
        {"(?<!a)b", "Invalid regular expression: invalid or unsupported group or flag: (?<"},
        {"(a)\\1", "Invalid regular expression: invalid or unsupported escape sequence: \\1"},
        {"a++", "Invalid regular expression: invalid or unsupported repetition: ++"},
        {"a)", "Invalid regular expression: unmatched closing parenthesis: a)"},
        {"[\xE9", "Invalid regular expression: missing terminating ] for character class: [\xE9"},
        {"a{1001}", "Invalid regular expression: invalid repetition count (at most 1000): {1001}"},
    };
    for (const auto& [pattern, message] : unsupported)
        EXPECT_EQ(SearchErrorOf([&] { TextSearch(pattern, kRegex); }), message) << pattern;

    // 300,000 steps of a program: too large to run, and longer to compile
    // than an expression may take.
    std::string huge;
    for (int i = 0; i < 300; ++i)
        huge += "\\w{1000}";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(TextSearch(huge, kRegex), SearchAbandoned);
    EXPECT_EQ(SearchErrorOf([&] { TextSearch(huge, kRegex); }), "Search abandoned: the regular expression is too large");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(TextSearchTest, ReplaceAllCountsAndRebuildsTheText)
{
    struct Case {
        const char* name;
        std::string pattern;
        SearchOptions options;
        std::string replacement;
        std::string text;
        std::string result;
        std::size_t count;
    };
    const Case cases[] = {
        {"match case", "Gunboatx", kCase, "Frigate", "Gunboatx_a gunboatx\r\nGunboatx", "Frigate_a gunboatx\r\nFrigate",
         2},
        {"any case", "Gunboatx", kPlain, "Frigate", "Gunboatx_a gunboatx\r\nGUNBOATX", "Frigate_a Frigate\r\nFrigate", 3},
        {"whole word", "x", kWord, "y", "x xx x_ x", "y xx x_ y", 2},
        {"matches do not overlap", "aa", kPlain, "b", "aaaaa", "bba", 2},
        {"replaced by nothing", "ab", kPlain, "", "abcab", "c", 2},
        {"plain replacement is literal", "a", kPlain, "\\0", "a", "\\0", 1},
        {"none", "q", kPlain, "z", "abc", "abc", 0},
        {"groups", "(\\w)=(\\d+)", kRegex, "\\2=\\1", "x=1; y=22;", "1=x; 22=y;", 2},
        {"whole match and backslashes", "b+", kRegex, "<\\0\\\\\\q>", "abbc", "a<bb\\\\q>c", 1},
        {"a group outside the match stands for nothing", "(a)|b", kRegex, "[\\1]", "ab", "[a][]", 2},
        {"regex whole word", "cat", kRegexWord, "dog", "cat concat cat", "dog concat dog", 2},
        {"a trailing backslash stays", "a", kRegex, "b\\", "a", "b\\", 1},
        {"the Help's semicolon recipe", "^(\\t\\w+_walk_verts\\[\\d+\\] = .*)$", kRegex, "\\1;",
         "{\r\n\tGunboatx_walk_verts[0] = 12.5\r\n\tGunboatx_walk_verts[1] = \r\n}\r\n",
         "{\r\n\tGunboatx_walk_verts[0] = 12.5;\r\n\tGunboatx_walk_verts[1] = ;\r\n}\r\n", 2},
        {"a line break is replaced whole", ";\\n", kRegex, ",", "a;\r\nb;\r\nc", "a,b,c", 2},
        {"a group keeps its CR LF", "(a\\nb)(c)", kRegex, "\\2\\1\\1", "x\r\na\r\nbc\r\n", "x\r\nca\r\nba\r\nb\r\n", 1},
        {"regex Latin-1 letters fold", "\xE9", kRegex, "e", "\xC9t\xE9", "ete", 2},
        {"regex whole words one character apart", "x", kRegexWord, "y", "x x-x", "y y-y", 3},
        {"a \\Q without \\E is literal to the end", "\\Qa.b", kRegexWord, "c", "a.b axb a.bc", "c axb a.bc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSearch search(c.pattern, c.options);
        const ReplacedText replaced = search.ReplaceAll(c.text, c.replacement);
        EXPECT_EQ(replaced.text, c.result);
        EXPECT_EQ(replaced.count, c.count);
        // The find bar counts and marks what Replace all replaces.
        EXPECT_EQ(search.Count(c.text), c.count);
        EXPECT_EQ(search.Matches(c.text, SIZE_MAX).size(), c.count);
    }
}

TEST(TextSearchTest, MatchesAreRangesOfTheTextUpToALimit)
{
    const std::string text = "ab\r\nab ab\r\nxab";
    using Ranges = std::vector<TextRange>;
    EXPECT_EQ(TextSearch("ab", kPlain).Matches(text, SIZE_MAX), (Ranges{{0, 2}, {4, 6}, {7, 9}, {12, 14}}));
    EXPECT_EQ(TextSearch("ab", kPlain).Matches(text, 2), (Ranges{{0, 2}, {4, 6}}));
    // Offsets count the CR of each CR LF, which a regular expression's match
    // of a line break takes in whole.
    EXPECT_EQ(TextSearch("b$", kRegex).Matches(text, SIZE_MAX), (Ranges{{1, 2}, {8, 9}, {13, 14}}));
    EXPECT_EQ(TextSearch("b\\n", kRegex).Matches(text, SIZE_MAX), (Ranges{{1, 4}, {8, 11}}));
    EXPECT_EQ(TextSearch("b", kRegex).Matches(text, 0), Ranges{});
    // Empty matches are passed over; counting them is refused as Replace all
    // refuses them.
    EXPECT_EQ(TextSearch("x*", kRegex).Matches(text, SIZE_MAX), (Ranges{{11, 12}}));
    EXPECT_EQ(SearchErrorOf([&] { TextSearch("x*", kRegex).Count(text); }),
              "The regular expression matches empty text; nothing was replaced");
}

TEST(TextSearchTest, ReplaceRefusesEmptyMatchesAndMissingGroups)
{
    constexpr const char* kEmpty = "The regular expression matches empty text; nothing was replaced";
    EXPECT_EQ(SearchErrorOf([] { TextSearch("x*", kRegex).ReplaceAll("abc", "y"); }), kEmpty);
    EXPECT_EQ(SearchErrorOf([] { TextSearch("^", kRegex).ReplaceAll("a\r\nb", "y"); }), kEmpty);
    // Empty only at the end, after real matches.
    EXPECT_EQ(SearchErrorOf([] { TextSearch("b*", kRegex).ReplaceAll("bbb", "y"); }), kEmpty);
    EXPECT_EQ(SearchErrorOf([] { TextSearch("x*", kRegex).ReplacementFor("abc", {1, 1}, "y"); }), kEmpty);

    EXPECT_EQ(SearchErrorOf([] { TextSearch("(a)", kRegex).ReplaceAll("a", "\\2"); }),
              "The replacement names group \\2, but the regular expression has only 1");
    // Checked before anything is searched, also where nothing matches.
    EXPECT_EQ(SearchErrorOf([] { TextSearch("a", kRegex).ReplacementFor("b", {0, 1}, "\\1"); }),
              "The replacement names group \\1, but the regular expression has no groups");
}

TEST(TextSearchTest, ReplacementForTakesOnlyARangeThatIsAMatch)
{
    struct Case {
        const char* name;
        std::string pattern;
        SearchOptions options;
        std::string text;
        TextRange range;
        std::optional<std::string> replacement;
    };
    const Case cases[] = {
        {"exact match", "ab", kPlain, "xABx", {1, 3}, "R"},
        {"part of a match", "ab", kPlain, "xabx", {1, 2}, std::nullopt},
        {"more than a match", "ab", kPlain, "xabx", {0, 3}, std::nullopt},
        {"other case with match case", "ab", kCase, "xABx", {1, 3}, std::nullopt},
        {"inside a word", "ab", kWord, "ab abc", {3, 5}, std::nullopt},
        {"a whole word", "ab", kWord, "abc ab", {4, 6}, "R"},
        {"regex with group", "(\\d+)", kRegex, "n=42;", {2, 4}, "R42"},
        {"regex shorter than the range", "\\d", kRegex, "n=42;", {2, 4}, std::nullopt},
        // The expression sees the text around the range: here the line start.
        {"regex at a line start", "^\\d+", kRegex, "m=4\r\n42", {5, 7}, "R42"},
        {"regex not at a line start", "^\\d+", kRegex, "m=42", {2, 4}, std::nullopt},
        {"regex whole word", "\\d+", kRegexWord, "n=42 x42", {2, 4}, "R42"},
        {"regex inside a word", "\\d+", kRegexWord, "n=42 x42", {6, 8}, std::nullopt},
        {"regex over a line break", "a\\nb", kRegex, "a\r\nb", {0, 4}, "Ra\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string replacement = c.options.regularExpression ? "R\\0" : "R";
        EXPECT_EQ(TextSearch(c.pattern, c.options).ReplacementFor(c.text, c.range, replacement), c.replacement);
    }
}

// Expressions that make a backtracking engine try every way of splitting a
// line, some milliseconds a line: 20,000 lines are searched through in well
// under a second, and the one line that matches is found.
TEST(TextSearchTest, BacktrackingTrapsAreSearchedInLinearTime)
{
    std::string text;
    for (int i = 0; i < 20'000; ++i)
        text += i % 2 ? std::string(30, 'a') + "b\r\n" : "  Name: walk_locator_" + std::to_string(i) + "\r\n";
    const std::size_t time = text.size();
    text += "time 12:00\r\nzaaaa\r\n";
    const std::size_t z = text.size() - 7;

    struct Case {
        const char* pattern;
        TextRange found;
    };
    const Case cases[] = {
        {"(a|aa)+$", {z + 1, z + 5}},
        {"(.|..)+\\d:", {time, time + 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto started = std::chrono::steady_clock::now();
        // Time enough to finish: the search must end on its own.
        const TextSearch search(c.pattern, {.regularExpression = true,
                                            .timeLimit = std::chrono::minutes(5),
                                            .replaceAllTimeLimit = std::chrono::minutes(5)});
        EXPECT_EQ(search.FindNext(text, {}), FoundMatch{c.found});
        EXPECT_EQ(search.FindPrevious(text, {text.size(), text.size()}), FoundMatch{c.found});
        EXPECT_EQ(search.ReplaceAll(text, "").count, 1U);

        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

// Searches that take RE2 seconds on eight megabytes of digits: millions of
// matches, or an expression whose DFA does not fit and that RE2 runs in its
// slower engine. Each is abandoned at its time limit and says so, well within
// the second the window may wait.
TEST(TextSearchTest, CostlySearchesAreAbandonedAtTheTimeLimit)
{
    const std::string digits = EightMegabytesOfDigits();
    const TextRange end{digits.size(), digits.size()};

    struct Case {
        const char* name;
        const char* pattern;
        std::function<void(const TextSearch&)> search;
    };
    const Case cases[] = {
        {"every character replaced", ".", [&](const TextSearch& s) { s.ReplaceAll(digits, "x"); }},
        {"the last of millions of matches", "\\d", [&](const TextSearch& s) { s.FindPrevious(digits, end); }},
        {"no DFA", "[0-4][^#]{200}#", [&](const TextSearch& s) { s.FindNext(digits, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const TextSearch search(c.pattern, kRegex);
        EXPECT_EQ(SearchErrorOf([&] { c.search(search); }),
                  "Search abandoned: the regular expression is too costly for this text");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    // The limit is the caller's to set.
    const TextSearch hurried("\\d", {.regularExpression = true, .timeLimit = std::chrono::milliseconds(0)});
    EXPECT_THROW(hurried.FindPrevious(digits, end), SearchAbandoned);

    // Past it, a caller's patience may wait on to the answer, or stop.
    Patience patience;
    const TextSearch patient("\\d", {.regularExpression = true,
                                      .timeLimit = std::chrono::milliseconds(0),
                                      .replaceAllTimeLimit = std::chrono::milliseconds(0),
                                      .patience = &patience});
    const std::size_t lastDigit = digits.size() - 3;  // before the last CR LF
    EXPECT_EQ(patient.FindPrevious(digits, end), (FoundMatch{{lastDigit, lastDigit + 1}, false}));
    EXPECT_EQ(patient.Count(digits), 8'000'000u);
    EXPECT_GE(patience.waits, 2);
    patience.waitToTheEnd = false;
    EXPECT_EQ(SearchErrorOf([&] { patient.ReplaceAll(digits, "x"); }), "Search stopped");
}

// A regular expression's search reads a large text a window at a time (of
// kilobytes to a megabyte): it finds what one search of the whole text finds
// wherever the windows cut it, inside a word, a match or a CR LF. Searched
// for here are expressions that stay within a line; the reference is the
// text searched in pieces of whole lines, each shorter than the first
// window (1 KB), so searched at once.
TEST(TextSearchTest, WindowsOfALargeTextFindWhatOneSearchFinds)
{
    std::mt19937 random(7);
    const std::string letters = "aab xy09_\t";
    std::string text;
    while (text.size() < 400'000) {
        // Mostly short lines, now and then one of hundreds of bytes.
        const std::size_t length = random() % 8 == 0 ? random() % 900 : random() % 80;
        for (std::size_t i = 0; i < length; ++i)
            text += letters[random() % letters.size()];
        text += "\r\n";
    }
    std::vector<std::pair<std::size_t, std::string_view>> pieces;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from) + 1;
        for (std::size_t next = text.find('\n', to) + 1; next != 0 && next - from < 1'000;
             next = text.find('\n', to) + 1)
            to = next;
        pieces.emplace_back(from, std::string_view(text).substr(from, to - from));
        from = to;
    }

    const std::pair<const char*, SearchOptions> expressions[] = {
        {"\\d+", kRegex},         {"a\\w*b", kRegex},    {"^\\w", kRegex},
        {"\\w$", kRegex},         {"x[^\\n]*y", kRegex}, {"(?i)A[ B]{0,3}X", kRegexCase},
        {"\\w+", kRegexWord},     {"ab", kRegexWord},    {"[ \\t]+", kRegex},
        {"b.{100,200}9", kRegex}, {"(a|b)+?x", kRegex},  {"\\Qa_\\E\\d", kRegex},
    };
    for (const auto& [pattern, kind] : expressions) {
        SCOPED_TRACE(pattern);
        // Time enough to finish: the searches must end on their own.
        SearchOptions options = kind;
        options.timeLimit = options.replaceAllTimeLimit = std::chrono::minutes(1);
        const TextSearch search(pattern, options);
        std::vector<TextRange> expected;
        for (const auto& [from, piece] : pieces)
            for (const TextRange& match : search.Matches(piece, SIZE_MAX))
                expected.push_back({from + match.from, from + match.to});
        ASSERT_GT(expected.size(), 1U);
        EXPECT_TRUE(search.Matches(text, SIZE_MAX) == expected);
        EXPECT_EQ(search.Count(text), expected.size());
        EXPECT_EQ(search.FindPrevious(text, {text.size(), text.size()}), FoundMatch{expected.back()});
        const std::size_t middle = expected.size() / 2;
        EXPECT_EQ(search.FindNext(text, expected[middle]), FoundMatch{expected[middle + 1]});
    }

    // A match longer than a window, and a line break cut by one.
    std::string longLine = "q\r\nx" + std::string(300'000, 'a') + "y\r\nxy";
    EXPECT_EQ(TextSearch("x[^\\n]*y", kRegex).Matches(longLine, SIZE_MAX),
              (std::vector<TextRange>{{3, 300'005}, {300'007, 300'009}}));
    EXPECT_EQ(TextSearch("a+", kRegex).Matches(longLine, SIZE_MAX), (std::vector<TextRange>{{4, 300'004}}));
    for (const std::size_t window : {std::size_t{1} << 10, std::size_t{3} << 10, std::size_t{7} << 10}) {
        SCOPED_TRACE(window);
        const std::string cut = std::string(window - 2, ' ') + "z\r\nw" + std::string(window, ' ');
        EXPECT_EQ(TextSearch("z\\nw", kRegex).Matches(cut, SIZE_MAX),
                  (std::vector<TextRange>{{window - 2, window + 2}}));
        EXPECT_EQ(TextSearch("z$", kRegex).Matches(cut, SIZE_MAX), (std::vector<TextRange>{{window - 2, window - 1}}));
        EXPECT_EQ(TextSearch("^w", kRegex).Matches(cut, SIZE_MAX), (std::vector<TextRange>{{window + 1, window + 2}}));
    }
}

// Given up, at its time limit or by the caller's patience, a search stops
// within a window's time and has ended when the caller hears of it: no
// thread of it runs on, however often the user gives one up.
TEST(TextSearchTest, AStoppedSearchHasEndedWhenTheCallReturns)
{
    const std::filesystem::path tasks = "/proc/self/task";
    if (!std::filesystem::is_directory(tasks))
        GTEST_SKIP() << "no list of the process's threads here";
    const auto threads = [&] {
        return std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator());
    };
    const std::string digits = EightMegabytesOfDigits();
    Patience givingUp;
    givingUp.waitToTheEnd = false;
    constexpr std::chrono::milliseconds limit{50};
    const SearchOptions hurried{.regularExpression = true, .timeLimit = limit, .replaceAllTimeLimit = limit};
    SearchOptions stopped = hurried;
    stopped.patience = &givingUp;

    const auto before = threads();
    for (int i = 0; i < 5; ++i) {
        for (const SearchOptions& options : {hurried, stopped}) {
            // No DFA: RE2 takes seconds over the whole text.
            const TextSearch search("[0-4][^#]{200}#", options);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_THROW(search.FindNext(digits, {}), SearchAbandoned);
            EXPECT_THROW(search.ReplaceAll(digits, "x"), SearchAbandoned);
            EXPECT_LT(std::chrono::steady_clock::now() - started, 2 * limit + std::chrono::milliseconds(500));
        }
    }
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(givingUp.waits, 10);
}

// Replace all adds up the size of the new text before building it: past the
// capacity it is refused at once, however large the text would have grown,
// by a plain pattern or a regular expression alike.
TEST(TextSearchTest, ReplaceAllRefusesANewTextPastTheCapacityBeforeBuildingIt)
{
    struct Case {
        const char* name;
        const char* pattern;
        SearchOptions options;
        const char* replacement;
    };
    const Case cases[] = {
        {"plain, longer", "position:", kPlain, "at the place:"}, {"plain, shorter", "position:", kCase, "at:"},
        {"regex", "position:", kRegex, "at the place:"},         {"regex with groups", "(\\d+)", kRegex, "\\1\\1"},
        {"regex whole word", "\\d", kRegexWord, "digit"},
    };
    const std::string text = "{\r\nposition: 1\r\n position: 22\r\nposition:\r\n}";
    std::string dump;
    for (int i = 0; i < 100'000; ++i)
        dump += "  position: 1, 2, 3\r\n";
    const std::string wide(4'000, 'w');
    constexpr std::size_t capacity = std::size_t{128} << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSearch search(c.pattern, c.options);
        const ReplacedText replaced = search.ReplaceAll(text, c.replacement);
        ASSERT_GT(replaced.count, 0U);
        EXPECT_EQ(search.ReplaceAll(text, c.replacement, replaced.text.size()).text, replaced.text);
        EXPECT_THROW(search.ReplaceAll(text, c.replacement, replaced.text.size() - 1), CapacityError);

        // 100,000 matches of 4,000 characters each would be 400 MB.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(search.ReplaceAll(dump, wide, capacity), CapacityError);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

// A plain Replace all that runs past Replace all's time limit waits on with
// the caller's patience, as a regular expression's does, or stops.
TEST(TextSearchTest, APlainReplaceAllPastItsLimitWaitsOnWithThePatience)
{
    const std::string digits = EightMegabytesOfDigits();
    Patience patience;
    const TextSearch search("7", {.replaceAllTimeLimit = std::chrono::milliseconds(0), .patience = &patience});
    const ReplacedText replaced = search.ReplaceAll(digits, "seven");
    EXPECT_EQ(replaced.count, static_cast<std::size_t>(std::ranges::count(digits, '7')));
    EXPECT_EQ(replaced.text.size(), digits.size() + 4 * replaced.count);
    EXPECT_EQ(patience.waits, 1);
    patience.waitToTheEnd = false;
    EXPECT_EQ(SearchErrorOf([&] { search.ReplaceAll(digits, "seven"); }), "Search stopped");
    // Without a patience it runs to its end.
    EXPECT_EQ(TextSearch("7", {.replaceAllTimeLimit = std::chrono::milliseconds(0)}).ReplaceAll(digits, "").count,
              replaced.count);
}

}  // namespace
}  // namespace orvinel
