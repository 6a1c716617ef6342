#include "WalkCodeReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace orvinel {

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool OpensComment(std::string_view line, std::size_t at)
{
    return line[at] == '/' && at + 1 < line.size() && (line[at + 1] == '/' || line[at + 1] == '*');
}

// The bytes that may change what follows them in code: comments,
// literals and braces; for a whole line also a preprocessor line's '#' and
// the backslash that continues it. Everything else inside a function body
// is skipped.
constexpr std::array<bool, 256> kSpecialInLine = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : std::string_view("/\"'{}"))
        special[c] = true;
    return special;
}();
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special = kSpecialInLine;
    special[static_cast<unsigned char>('#')] = true;
    special[static_cast<unsigned char>('\\')] = true;
    return special;
}();

// A cursor over one line, for the small grammar of the code's lines.
class LineReader {
public:
    explicit LineReader(std::string_view line, std::size_t at = 0) : line_(line), at_(at) {}

    std::size_t At() const { return at_; }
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
        if (line[i] == ';' || OpensComment(line, i)) {
            end = i;
            break;
        }
    }
    while (end > from && IsBlank(line[end - 1]))
        --end;
    return end;
}

// The prefix of an assignment, up to its value: blanks, the name, "[", the
// slot, "]", a '=' that is no "==", blanks. Nothing when the line has none.
struct AssignmentHead {
    std::string_view name;
    std::size_t nameBegin = 0;
    std::size_t slot = 0;
    std::size_t valueBegin = 0;
};
// Whether text holds prefix at offset at (at most its size): a loop, which
// for the short names and coordinates compared on every line costs less
// than a library call.
bool HoldsAt(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    const char* const bytes = text.data() + at;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (bytes[i] != prefix[i])
            return false;
    return true;
}

// After an assignment's name, which ends at nameEnd: "[", the slot, "]", a
// '=' that is no "==", and blanks between them and after.
std::optional<AssignmentHead> ReadSlotAndEquals(std::string_view line, std::size_t nameBegin, std::size_t nameEnd)
{
    // The writer's "[slot] = ", read at once; any other spelling below.
    if (nameEnd < line.size() && line[nameEnd] == '[') {
        std::size_t at = nameEnd + 1;
        std::size_t slot = 0;
        const std::size_t digits = at;
        while (at < line.size() && at - digits < 19 && line[at] >= '0' && line[at] <= '9')
            slot = slot * 10 + static_cast<std::size_t>(line[at++] - '0');
        if (at > digits && at - digits < 19 && HoldsAt(line, at, "] = ") &&
            (at + 4 == line.size() || (line[at + 4] != '=' && !IsBlank(line[at + 4]))))
            return AssignmentHead{line.substr(nameBegin, nameEnd - nameBegin), nameBegin, slot, at + 4};
    }
    LineReader reader(line, nameEnd);
    if (!reader.Accept('['))
        return std::nullopt;
    const std::optional<std::size_t> slot = reader.Number();
    if (!slot || !reader.Accept(']') || !reader.Accept('=') || reader.Peek('='))
        return std::nullopt;
    reader.SkipBlanks();
    return AssignmentHead{line.substr(nameBegin, nameEnd - nameBegin), nameBegin, *slot, reader.At()};
}

std::optional<AssignmentHead> ReadAssignmentHead(std::string_view line)
{
    LineReader reader(line);
    reader.SkipBlanks();
    const std::size_t nameBegin = reader.At();
    if (reader.Identifier().empty())
        return std::nullopt;
    return ReadSlotAndEquals(line, nameBegin, reader.At());
}

// What follows a value: blanks, ';' and comments, up to the line's end.
enum class TailEnd { Code, BlockComment, LineComment };
struct Tail {
    std::size_t commentBegin = 0;  // the first comment; the line's end when none
    bool semicolon = false;
    TailEnd end = TailEnd::Code;  // a "/*" without its end, or "//" continued by a backslash
};
std::optional<Tail> ReadTail(std::string_view line, std::size_t from)
{
    Tail tail;
    tail.commentBegin = line.size();
    for (std::size_t i = from; i < line.size();) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == ';') {
            tail.semicolon = true;
            ++i;
        } else if (OpensComment(line, i)) {
            tail.commentBegin = std::min(tail.commentBegin, i);
            if (line[i + 1] == '/') {
                tail.end = line.back() == '\\' ? TailEnd::LineComment : TailEnd::Code;
                break;
            }
            const std::size_t close = line.find("*/", i + 2);
            if (close == std::string_view::npos) {
                tail.end = TailEnd::BlockComment;
                break;
            }
            i = close + 2;
        } else {
            return std::nullopt;
        }
    }
    return tail;
}

}  // namespace

std::optional<VertsAssignment> ReadVertsAssignment(std::string_view line)
{
    const std::optional<AssignmentHead> head = ReadAssignmentHead(line);
    if (!head || !head->name.ends_with(kWalkVerts))
        return std::nullopt;
    VertsAssignment assignment;
    assignment.model = head->name.substr(0, head->name.size() - kWalkVerts.size());
    assignment.slot = head->slot;
    assignment.valueBegin = head->valueBegin;
    assignment.valueEnd = ValueEnd(line, head->valueBegin);
    return assignment;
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

WalkCodeLine WalkCodeReader::Read(std::string_view line)
{
    WalkCodeLine result;
    if (mode_ == Mode::Code && !directive_) {
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first < line.size() && line[first] == '#') {
            directive_ = true;
        } else if (InInitBody() && depth_ == initBodyDepth_ && ReadAssignment(line, result)) {
            EndLine(line, result);
            return result;
        } else if (!InFunction()) {
            if (const std::optional<ArrayDeclaration> declaration = ReadArrayDeclaration(line)) {
                result.kind = WalkCodeLine::Kind::Declaration;
                result.declaration = *declaration;
                if (declaration->array == WalkArray::Verts && !model_) {
                    model_ = std::string(declaration->model);
                    vertsName_ = *model_ + std::string(kWalkVerts);
                    initName_ = *model_ + std::string(kWalkInit);
                }
            }
        }
    }
    Lex(line, 0, result);
    EndLine(line, result);
    return result;
}

void WalkCodeReader::Skip(std::string_view line)
{
    if (mode_ == Mode::Code && !directive_ && InFunction() &&
        std::none_of(line.begin(), line.end(), [](char c) { return kSpecial[static_cast<unsigned char>(c)]; }))
        return;
    Read(line);
}

bool WalkCodeReader::ReadAssignment(std::string_view line, WalkCodeLine& result)
{
    // The model's verts array by name, as a whole identifier.
    std::size_t nameBegin = 0;
    while (nameBegin < line.size() && IsBlank(line[nameBegin]))
        ++nameBegin;
    const std::size_t nameEnd = nameBegin + vertsName_.size();
    if (!HoldsAt(line, nameBegin, vertsName_) || (nameEnd < line.size() && IsIdentifierChar(line[nameEnd])))
        return false;
    const std::optional<AssignmentHead> head = ReadSlotAndEquals(line, nameBegin, nameEnd);
    if (!head)
        return false;
    std::size_t valueEnd = 0;
    std::optional<Tail> tail;
    // The dump's coordinate, followed by blanks and a ';', a comment or the
    // end: the value stands as that coordinate, whatever it holds.
    if (locators_ && head->slot / kSlotsPerVertex < locators_->size()) {
        const std::string_view coordinate = CoordinateOfSlot(*locators_, head->slot);
        if (HoldsAt(line, head->valueBegin, coordinate)) {
            valueEnd = head->valueBegin + coordinate.size();
            std::size_t next = valueEnd;
            while (next < line.size() && IsBlank(line[next]))
                ++next;
            if (next == line.size() || line[next] == ';' || OpensComment(line, next))
                tail = ReadTail(line, valueEnd);
            result.stands = tail.has_value();
        }
    }
    if (!tail) {
        valueEnd = ValueEnd(line, head->valueBegin);
        tail = ReadTail(line, valueEnd);
        if (!tail)
            return false;
    }
    result.kind = WalkCodeLine::Kind::Assignment;
    result.assignment = {head->name.substr(0, head->name.size() - kWalkVerts.size()), head->slot, head->valueBegin,
                         valueEnd};
    result.tailBegin = valueEnd;
    result.commentBegin = tail->commentBegin;
    result.semicolon = tail->semicolon;
    mode_ = tail->end == TailEnd::BlockComment  ? Mode::BlockComment
            : tail->end == TailEnd::LineComment ? Mode::LineComment
                                                : Mode::Code;
    return true;
}

void WalkCodeReader::Lex(std::string_view line, std::size_t at, WalkCodeLine& result)
{
    const std::size_t size = line.size();
    while (at < size) {
        switch (mode_) {
        case Mode::BlockComment: {
            const std::size_t close = line.find("*/", at);
            if (close == std::string_view::npos)
                return;
            at = close + 2;
            mode_ = Mode::Code;
            break;
        }
        case Mode::LineComment:
            return;
        case Mode::String:
        case Mode::Char: {
            const char quote = mode_ == Mode::String ? '"' : '\'';
            while (at < size) {
                const char c = line[at];
                if (c == '\\') {
                    if (at + 1 == size) {
                        escapedBreak_ = true;  // the literal goes on past the break
                        return;
                    }
                    at += 2;
                    continue;
                }
                ++at;
                if (c == quote) {
                    mode_ = Mode::Code;
                    if (!directive_)
                        lastCode_ = quote;
                    break;
                }
            }
            break;
        }
        case Mode::Code: {
            const char c = line[at];
            if (c == '/' && at + 1 < size && (line[at + 1] == '/' || line[at + 1] == '*')) {
                mode_ = line[at + 1] == '/' ? Mode::LineComment : Mode::BlockComment;
                at += 2;
            } else if (c == '"' || c == '\'') {
                mode_ = c == '"' ? Mode::String : Mode::Char;
                ++at;
            } else if (directive_) {
                ++at;
            } else if (c == '{') {
                OpenBrace(line, at, result);
                ++at;
            } else if (c == '}') {
                CloseBrace();
                ++at;
            } else if (InFunction()) {
                // Inside a body only comments, literals and braces matter.
                ++at;
                while (at < size && !kSpecialInLine[static_cast<unsigned char>(line[at])])
                    ++at;
            } else if (IsBlank(c)) {
                ++at;
            } else if (IsIdentifierStart(c)) {
                const std::size_t from = at;
                while (at < size && IsIdentifierChar(line[at]))
                    ++at;
                HeadToken(line.substr(from, at - from), 'a');
                lastCode_ = 'a';
            } else if (c >= '0' && c <= '9') {
                while (at < size && (IsIdentifierChar(line[at]) || line[at] == '.'))
                    ++at;
                HeadToken({}, '0');
                lastCode_ = '0';
            } else {
                HeadToken({}, c);
                lastCode_ = c;
                ++at;
            }
            break;
        }
        }
    }
}

void WalkCodeReader::EndLine(std::string_view line, WalkCodeLine& result)
{
    const bool backslash = !line.empty() && line.back() == '\\';
    if (mode_ == Mode::LineComment && !backslash)
        mode_ = Mode::Code;
    if ((mode_ == Mode::String || mode_ == Mode::Char) && !escapedBreak_)
        mode_ = Mode::Code;  // a literal left open ends with its line
    escapedBreak_ = false;
    directive_ = directive_ && (mode_ != Mode::Code || backslash);
    result.endsInCode = mode_ == Mode::Code && !directive_;
    result.bodyOpenAtEnd = result.opensInit && result.endsInCode && InInitBody() && depth_ == initBodyDepth_;
}

void WalkCodeReader::OpenBrace(std::string_view line, std::size_t at, WalkCodeLine& result)
{
    if (!InFunction()) {
        if (head_ == Head::AfterParameters) {
            initFound_ = true;
            functionDepth_ = depth_;
            initBodyDepth_ = depth_ + 1;
            result.opensInit = true;
            result.afterBrace = at + 1;
            const std::string_view rest = line.substr(at + 1);
            std::size_t first = 0;
            while (first < rest.size() && IsBlank(rest[first]))
                ++first;
            const std::optional<AssignmentHead> head = ReadAssignmentHead(rest);
            result.restReadsAlone = !rest.substr(first).starts_with('#') && !(head && head->name == vertsName_);
        } else if (lastCode_ == ')') {
            functionDepth_ = depth_;
        }
        head_ = Head::Idle;
        lastCode_ = '{';
    }
    ++depth_;
}

void WalkCodeReader::CloseBrace()
{
    if (depth_ > 0)
        --depth_;
    if (InFunction() && depth_ == functionDepth_) {
        functionDepth_ = kNone;
        initBodyDepth_ = kNone;
        lastCode_ = '}';
    }
    if (!InFunction()) {
        head_ = Head::Idle;
        lastCode_ = '}';
    }
}

void WalkCodeReader::HeadToken(std::string_view identifier, char c)
{
    // The head of NAME_walk_init's definition: its name, "(", whatever is
    // between the parentheses, ")", and then the '{' (OpenBrace).
    if (!model_ || initFound_)
        return;
    switch (head_) {
    case Head::Idle:
        break;
    case Head::Name:
        if (c == '(') {
            head_ = Head::Parameters;
            parentheses_ = 1;
            return;
        }
        head_ = Head::Idle;
        break;
    case Head::Parameters:
        if (c == '(')
            ++parentheses_;
        else if (c == ')' && --parentheses_ == 0)
            head_ = Head::AfterParameters;
        else if (c == ';')
            head_ = Head::Idle;
        return;
    case Head::AfterParameters:
        head_ = Head::Idle;
        break;
    }
    if (!identifier.empty() && identifier == initName_)
        head_ = Head::Name;
}

int VertexOfCodeLine(std::string_view line)
{
    const std::optional<VertsAssignment> assignment = ReadVertsAssignment(line);
    if (!assignment || !ReadTail(line, assignment->valueEnd) ||
        assignment->slot / kSlotsPerVertex > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(assignment->slot / kSlotsPerVertex);
}

int FirstAssignmentLine(const TextView& code, int vertex)
{
    if (vertex < 0)
        return -1;
    const std::size_t slot = kSlotsPerVertex * static_cast<std::size_t>(vertex);
    WalkCodeReader reader;
    // The reader's lines end at CR LF, LF or CR; the view's at CR LF only.
    // A line is read in full only when it names the slot in brackets, else
    // only for what it changes for the lines after it.
    int viewLine = 0;
    CodeLines lines(code.View());
    std::string_view text, lineBreak;
    while (lines.Next(text, lineBreak)) {
        std::size_t digits = std::min(text.find('['), text.size());
        for (++digits; digits < text.size() && IsBlank(text[digits]);)
            ++digits;
        std::size_t named = 0;
        if (digits < text.size() &&
            std::from_chars(text.data() + digits, text.data() + text.size(), named).ec == std::errc() &&
            named == slot) {
            const WalkCodeLine line = reader.Read(text);
            if (line.kind == WalkCodeLine::Kind::Assignment && line.assignment.slot == slot)
                return viewLine;
        } else {
            reader.Skip(text);
        }
        viewLine += lineBreak == kLineBreak;
    }
    return -1;
}

}  // namespace orvinel
