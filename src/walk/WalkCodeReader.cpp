#include "WalkCodeReader.h"

#include <charconv>
#include <limits>

namespace orvinel {

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A cursor over one line, for the small grammar of the code's lines.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    std::size_t At() const { return at_; }
    bool AtEnd() const { return at_ >= line_.size(); }
    void SkipBlanks()
    {
        while (at_ < line_.size() && IsBlank(line_[at_]))
            ++at_;
    }
    // The identifier here, empty when there is none.
    std::string_view Identifier()
    {
        const std::size_t from = at_;
        while (at_ < line_.size() && IsIdentifierChar(line_[at_]))
            ++at_;
        return line_.substr(from, at_ - from);
    }
    // Takes c after any blanks.
    bool Accept(char c)
    {
        SkipBlanks();
        if (at_ >= line_.size() || line_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool Peek(char c) const { return at_ < line_.size() && line_[at_] == c; }
    // A decimal number here after any blanks; nothing when there is none or
    // it does not fit.
    std::optional<std::size_t> Number()
    {
        SkipBlanks();
        std::size_t value = 0;
        const auto [end, ec] = std::from_chars(line_.data() + at_, line_.data() + line_.size(), value);
        if (ec != std::errc())
            return std::nullopt;
        at_ = static_cast<std::size_t>(end - line_.data());
        return value;
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

// Where the value that starts at from ends: before a ';', "//" or "/*",
// or at the end of the line, without trailing blanks.
std::size_t ValueEnd(std::string_view line, std::size_t from)
{
    std::size_t end = line.size();
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == ';' || (line[i] == '/' && i + 1 < line.size() && (line[i + 1] == '/' || line[i + 1] == '*'))) {
            end = i;
            break;
        }
    }
    while (end > from && IsBlank(line[end - 1]))
        --end;
    return end;
}

}  // namespace

std::optional<VertsAssignment> ReadVertsAssignment(std::string_view line)
{
    LineReader reader(line);
    reader.SkipBlanks();
    const std::string_view name = reader.Identifier();
    if (!name.ends_with(kWalkVerts) || !reader.Accept('['))
        return std::nullopt;
    const std::optional<std::size_t> slot = reader.Number();
    if (!slot || !reader.Accept(']') || !reader.Accept('=') || reader.Peek('='))
        return std::nullopt;
    reader.SkipBlanks();
    VertsAssignment assignment;
    assignment.model = name.substr(0, name.size() - kWalkVerts.size());
    assignment.slot = *slot;
    assignment.valueBegin = reader.At();
    assignment.valueEnd = ValueEnd(line, reader.At());
    return assignment;
}

int VertexOfCodeLine(std::string_view line)
{
    const auto assignment = ReadVertsAssignment(line);
    if (!assignment || assignment->slot / kSlotsPerVertex > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(assignment->slot / kSlotsPerVertex);
}

int FirstAssignmentLine(const TextView& code, int vertex)
{
    if (vertex < 0)
        return -1;
    const std::size_t slot = kSlotsPerVertex * static_cast<std::size_t>(vertex);
    const int lines = code.Count();
    for (int i = 0; i < lines; ++i) {
        const std::string_view line = code.LineView(i);
        if (line.find(kWalkVerts) == std::string_view::npos)
            continue;
        if (const auto assignment = ReadVertsAssignment(line); assignment && assignment->slot == slot)
            return i;
    }
    return -1;
}

std::optional<ArrayDeclaration> ReadArrayDeclaration(std::string_view line)
{
    LineReader reader(line);
    // The words before the array's name: its type and any qualifiers.
    int words = 0;
    std::string_view name;
    for (;;) {
        reader.SkipBlanks();
        const std::string_view word = reader.Identifier();
        if (word.empty())
            break;
        name = word;
        ++words;
    }
    if (words < 2 || !reader.Accept('['))
        return std::nullopt;
    for (const WalkArray array : kWalkArrays) {
        const std::string_view suffix = WalkArraySuffix(array);
        if (!name.ends_with(suffix))
            continue;
        reader.SkipBlanks();
        const std::size_t sizeBegin = reader.At();
        const std::optional<std::size_t> size = reader.Number();
        const std::size_t sizeEnd = reader.At();
        if (!size || !reader.Accept(']'))
            return std::nullopt;
        return ArrayDeclaration{array, name.substr(0, name.size() - suffix.size()), *size, sizeBegin, sizeEnd};
    }
    return std::nullopt;
}

}  // namespace orvinel
