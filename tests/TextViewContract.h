#pragma once

// The line rules every TextView keeps, whatever holds its bytes: a typed
// test suite that each store's test program instantiates for its view.
#include "util/Error.h"
#include "util/TextView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace orvinel::test {

// Counts change notifications; gives a view its text as a loaded file does.
template <class View>
class TextViewTest : public ::testing::Test {
protected:
    TextViewTest() { view.SetOnChange([this] { ++changes; }); }

    void Load(const std::string& bytes)
    {
        const std::string file = dir.File("load.txt");
        WriteFile(file, bytes);
        view.LoadFromFile(file);
    }

    TempDir dir;
    View view;
    int changes = 0;
};

TYPED_TEST_SUITE_P(TextViewTest);

TYPED_TEST_P(TextViewTest, AddAppendsLinesByTheBreakRules)
{
    struct Case {
        std::string start;  // loaded as a file (already CR LF)
        std::vector<std::string> adds;
        std::string text;
        int count;
    };
    const Case cases[] = {
        {"", {"x", "y"}, "x\r\ny\r\n", 2},
        {"", {""}, "\r\n", 1},
        {"{\r\n", {"a\r\nb\r\n"}, "{\r\na\r\nb\r\n\r\n", 4},
        {"{\r\n", {"a\r\nb\r\n", "}"}, "{\r\na\r\nb\r\n\r\n}\r\n", 5},
        // A last line without a break gets one before the added text, none after.
        {"abc", {"d"}, "abc\r\nd", 2},
        {"abc", {"d", "e"}, "abc\r\nd\r\ne", 3},
        {"abc", {""}, "abc\r\n", 1},
    };
    for (const auto& c : cases) {
        this->Load(c.start);
        for (const auto& s : c.adds)
            this->view.Add(s);
        EXPECT_EQ(this->view.Text(), c.text) << "start \"" << c.start << '"';
        EXPECT_EQ(this->view.Count(), c.count) << "start \"" << c.start << '"';
    }
    // A piece of the view's own text, added while the last line is open.
    this->Load("abc");
    this->view.Add(this->view.LineView(0));
    EXPECT_EQ(this->view.Text(), "abc\r\nabc");
}

TYPED_TEST_P(TextViewTest, CountAndLineFollowTheText)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n\r\n\r\n", {"", "", ""}},
    };
    for (const auto& [text, lines] : cases) {
        this->Load(text);
        ASSERT_EQ(this->view.Count(), static_cast<int>(lines.size())) << '"' << text << '"';
        for (int i = 0; i < this->view.Count(); ++i)
            EXPECT_EQ(this->view.Line(i), lines[static_cast<std::size_t>(i)]) << '"' << text << "\" line " << i;
        EXPECT_THROW(this->view.Line(this->view.Count()), Error);
        EXPECT_THROW(this->view.Line(-1), Error);
    }
}

// The text with its CR and LF made visible, for a failure message.
std::string Escaped(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

// The lines of a text by the rule alone: the pieces between CR LF pairs, the
// empty piece after a final pair being no line.
std::vector<std::string> SplitAtBreaks(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t brk = std::min(text.find("\r\n", from), text.size());
        lines.push_back(text.substr(from, brk - from));
        from = brk + 2;
    }
    return lines;
}

TYPED_TEST_P(TextViewTest, LinesAreFoundWhereverTheBreaksFall)
{
    // Long texts are looked at in blocks: a pair at every offset around the
    // first block ends, and texts of CR, LF and other bytes in any order (a
    // lone CR or LF, which an added piece may hold, is no break).
    std::vector<std::string> texts;
    for (std::size_t at = 55; at < 140; ++at)
        texts.push_back(std::string(at, 'x') + "\r\n" + std::string(150, 'y'));
    std::uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += "x\r\n\r\n"[seed >> 29 & 3];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        this->view.Clear();
        this->view.Add(text);
        const std::vector<std::string> lines = SplitAtBreaks(text + "\r\n");
        ASSERT_EQ(this->view.Count(), static_cast<int>(lines.size())) << Escaped(text);
        for (int i = 0; i < this->view.Count(); ++i)
            ASSERT_EQ(this->view.Line(i), lines[static_cast<std::size_t>(i)]) << Escaped(text) << " line " << i;
    }
}

TYPED_TEST_P(TextViewTest, LineIsCutAfter4096Characters)
{
    this->view.Add(std::string(5000, 'x'));
    this->view.Add("short");
    EXPECT_EQ(this->view.Line(0), std::string(4096, 'x'));
    EXPECT_EQ(this->view.Line(1), "short");
    EXPECT_EQ(this->view.Text().size(), 5000u + 2 + 5 + 2);
}

TYPED_TEST_P(TextViewTest, LoadTurnsEveryBreakIntoCrLfAndStopsAtNul)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb"},  // LF then CR: two breaks
        {"a\r\r\nb", "a\r\n\r\nb"},
        {std::string("ab\0cd\n", 6), "ab"},
        {std::string("\0", 1), ""},
        {"", ""},
        {"\na", "\r\na"},
        {"a\r", "a\r\n"},
        {"a\r\n\n", "a\r\n\r\n"},
        // A break to be made, or a NUL, far past the start.
        {std::string(300, 'x') + "\r\n" + std::string(300, 'y') + "\n",
         std::string(300, 'x') + "\r\n" + std::string(300, 'y') + "\r\n"},
        {std::string(300, 'x') + std::string("\0", 1) + "z", std::string(300, 'x')},
    };
    for (const auto& [bytes, text] : cases) {
        this->Load(bytes);
        EXPECT_EQ(this->view.Text(), text);
    }
}

// A file is read a mebibyte at a time: a CR LF, a lone CR or a NUL where
// two pieces meet gives the text the same bytes loaded at once do.
TYPED_TEST_P(TextViewTest, BreaksWherePiecesOfTheFileMeetFollowTheSameRules)
{
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const std::string tails[] = {
        "\r\nb",    "\r\rb", "\rb",  "\r", "\n\nb", std::string("\r\0b", 3), std::string("a\0\r\n", 4),
        "\r\n\r\n", "a\nb",  "\r\n",
    };
    for (const std::string& tail : tails) {
        for (const std::size_t before : {std::size_t{1}, std::size_t{2}}) {
            const std::string bytes = std::string(kPiece - before, 'x') + tail;
            MemoryTextView atOnce;
            atOnce.LoadFromBytes(bytes);
            this->Load(bytes);
            EXPECT_TRUE(this->view.View() == atOnce.View()) << "tail of " << tail.size() << " bytes, " << before;
            EXPECT_EQ(this->view.LineCutAtNul(), atOnce.LineCutAtNul());
        }
    }
}

TYPED_TEST_P(TextViewTest, SaveWritesTheTextByteForByte)
{
    std::string bytes;  // every byte but NUL, CR and LF, then lone-LF lines
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            bytes += static_cast<char>(c);
    this->Load(bytes + "\nline 2\nlast");
    const std::string file = this->dir.File("saved.c");
    this->view.SaveToFile(file);
    EXPECT_EQ(ReadFile(file), bytes + "\r\nline 2\r\nlast");

    this->view.Clear();
    this->view.SaveToFile(file);
    EXPECT_EQ(ReadFile(file), "");
}

TYPED_TEST_P(TextViewTest, OnChangeFiresOncePerAddAndLoadOnly)
{
    this->view.Add("a\r\nb\r\n");
    EXPECT_EQ(this->changes, 1);
    this->Load("x\ny\n");
    EXPECT_EQ(this->changes, 2);
    this->view.Clear();
    this->view.SaveToFile(this->dir.File("out.txt"));
    (void)this->view.Count();
    EXPECT_EQ(this->changes, 2);
}

TYPED_TEST_P(TextViewTest, FailuresRaiseTheirMessageAndKeepTheText)
{
    this->view.Add("kept");
    const std::string missing = this->dir.File("missing.atg");
    const std::string folder = this->dir.Path();
    const std::pair<std::function<void()>, std::string> failures[] = {
        {[&] { this->view.LoadFromFile(missing); }, "Cannot open file " + missing},
        {[&] { this->view.LoadFromFile(folder); }, "Cannot open file " + folder},
        {[&] { this->view.SaveToFile(folder); }, "Cannot create file " + folder},
        {[&] { this->view.SaveToFile(folder + "no/such/dir.c"); }, "Cannot create file " + folder + "no/such/dir.c"},
    };
    for (const auto& [fail, message] : failures) {
        try {
            fail();
            ADD_FAILURE() << "no error, expected " << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(this->view.Text(), "kept\r\n");
    }
    EXPECT_EQ(this->changes, 1);
}

TYPED_TEST_P(TextViewTest, TextBeyondCapacityIsRefused)
{
    this->view.SetCapacity(10);
    this->Load("12345\n");  // 7 bytes once the break is CR LF
    try {
        this->Load("1234567890\n");
        ADD_FAILURE() << "a text of 12 bytes was taken";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
    EXPECT_EQ(this->view.Text(), "12345\r\n");
    EXPECT_THROW(this->view.Add("abc"), Error);  // would make 12 bytes
    EXPECT_EQ(this->view.Text(), "12345\r\n");
    this->view.Add("a");  // exactly 10 bytes
    EXPECT_EQ(this->view.Text(), "12345\r\na\r\n");
    // A file larger than the capacity is refused by its size, also when a
    // NUL would end its text early.
    EXPECT_THROW(this->Load(std::string("123\0", 4) + std::string(100, 'x')), CapacityError);
    EXPECT_EQ(this->view.Text(), "12345\r\na\r\n");
    this->Load(std::string("123\0", 4) + "xxxx");  // the text ends at the NUL
    EXPECT_EQ(this->view.Text(), "123");
    EXPECT_EQ(this->changes, 3);
}

// A whole-text edit (Replace all, Update code) keeps the capacity too: a
// result past it is refused and the text stays as it was.
TYPED_TEST_P(TextViewTest, ReplacingTheWholeTextKeepsTheCapacity)
{
    this->view.SetCapacity(10);
    this->view.Add("deck");
    EXPECT_THROW(this->view.ReplaceAll("quarterdeck\r\n"), CapacityError);
    EXPECT_EQ(this->view.Text(), "deck\r\n");
    this->view.ReplaceAll("poopdeck\r\n");  // exactly 10 bytes
    EXPECT_EQ(this->view.Text(), "poopdeck\r\n");
    EXPECT_EQ(this->changes, 2);
}

// A save that cannot be completed must leave the old file as it was, for
// texts below and above the size of a write buffer.
TYPED_TEST_P(TextViewTest, FailedSaveKeepsTheOldFileWhole)
{
    const std::string file = this->dir.File("walk.c");
    for (const std::size_t size : {6000, 100000}) {
        WriteFile(file, "old content\r\n");
        this->view.Clear();
        this->view.Add(std::string(size, 'x'));
        {
            test::FileSizeLimit limit(4096);
            EXPECT_THROW(this->view.SaveToFile(file), Error) << size;
        }
        EXPECT_EQ(ReadFile(file), "old content\r\n") << size;
    }
}

REGISTER_TYPED_TEST_SUITE_P(TextViewTest, BreaksWherePiecesOfTheFileMeetFollowTheSameRules,
                            AddAppendsLinesByTheBreakRules, CountAndLineFollowTheText,
                            LinesAreFoundWhereverTheBreaksFall, LineIsCutAfter4096Characters,
                            LoadTurnsEveryBreakIntoCrLfAndStopsAtNul, SaveWritesTheTextByteForByte,
                            OnChangeFiresOncePerAddAndLoadOnly, FailuresRaiseTheirMessageAndKeepTheText,
                            TextBeyondCapacityIsRefused, ReplacingTheWholeTextKeepsTheCapacity,
                            FailedSaveKeepsTheOldFileWhole);

}  // namespace orvinel::test
