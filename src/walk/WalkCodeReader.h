#pragma once

#include "WalkCode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// Reads walk code back as the writer (WalkCode.h) writes it, and as a user
// leaves it after editing: blanks may differ, the model may be renamed, a
// line may end in ';' or a comment, and the user's own code may stand
// anywhere around it.

// The grammar of one line, whatever stands around it.

// A line that assigns a coordinate slot: optional blanks, an identifier
// ending in "_walk_verts", "[", the slot, "]" and a "=" that is no "==",
// with blanks allowed between the parts, then the value. The value runs to
// a ';', "//" or "/*" or to the end of the line, without blanks at either
// end; what follows it is the user's and is kept by an update.
struct VertsAssignment {
    std::string_view model;  // the identifier without "_walk_verts"
    std::size_t slot = 0;
    std::size_t valueBegin = 0;  // offsets of the value in the line
    std::size_t valueEnd = 0;
};
std::optional<VertsAssignment> ReadVertsAssignment(std::string_view line);

// A line that declares one of the walk arrays with a size: one or more
// words (the type, and any qualifier) before an identifier ending in
// "_walk_types", "_walk_graph" or "_walk_verts", then "[", the size in
// decimal and "]", blanks allowed between the parts.
struct ArrayDeclaration {
    WalkArray array = WalkArray::Verts;
    std::string_view model;  // the identifier without its array suffix
    std::size_t size = 0;
    std::size_t sizeBegin = 0;  // offsets of the size's digits in the line
    std::size_t sizeEnd = 0;
};
std::optional<ArrayDeclaration> ReadArrayDeclaration(std::string_view line);

// The code read in C's terms, line after line: comments ("//", "/* */"),
// string and character literals and preprocessor lines are skipped and
// braces are counted when deciding what a line is.
// - A declaration is a line outside every function body that
//   ReadArrayDeclaration reads.
// - The verts declaration is the first such line that declares a
//   _walk_verts array; its model NAME names everything else.
// - The init function is the first definition of NAME_walk_init after it:
//   its head, "(", its parameters, ")" and its "{", outside every function
//   body (a prototype or a mention in a comment is none).
// - A generated assignment is a line directly in the init function's body
//   (not in a block within it) that starts with an assignment to
//   NAME_walk_verts, its value followed by nothing but blanks, ';' and
//   comments. Its value is the dump's coordinate for its slot when the text
//   after the '=' begins with that coordinate followed by blanks and a ';',
//   a comment or the line's end; otherwise it runs to the first ';' or
//   comment. The value is never read as C: whatever it holds, the line ends
//   as its tail ends.
// Every other line is the user's. A comment or literal left open runs on
// as C has it: a "/*" to its "*/" however far, "//" and literals to the
// end of their line unless a backslash ends it; a '}' without its '{'
// leaves the depth at 0.
struct WalkCodeLine {
    enum class Kind { Other, Declaration, Assignment };
    Kind kind = Kind::Other;
    ArrayDeclaration declaration;  // a Declaration
    VertsAssignment assignment;    // an Assignment: its slot and value
    // An Assignment: its value is the dump's coordinate, and so it stands.
    bool stands = false;
    // An Assignment: where its tail begins (the blanks, ';' and comments
    // after the value), and where the comment in it begins (the tail's end
    // when there is none).
    std::size_t tailBegin = 0;
    std::size_t commentBegin = 0;
    // An Assignment: a ';' follows the value.
    bool semicolon = false;
    // The line ends outside every comment and literal, so that lines put
    // after it are read as code.
    bool endsInCode = true;
    // The line holds the '{' that opens the init function's body, and the
    // offset right after it. bodyOpenAtEnd: the line ends in code directly
    // in that body, so that lines put after it are in the body. restReadsAlone:
    // what follows the '{' would be read as it is now when it began a line
    // of its own (it does not begin with '#' nor with an assignment).
    bool opensInit = false;
    std::size_t afterBrace = 0;
    bool bodyOpenAtEnd = false;
    bool restReadsAlone = true;
};

class WalkCodeReader {
public:
    // With locators, a value that is its slot's coordinate stands as one
    // (see WalkCodeLine); without, every value runs to the first ';' or
    // comment.
    explicit WalkCodeReader(const std::vector<Locator>* locators = nullptr) : locators_(locators) {}

    // The next line, given without its break.
    WalkCodeLine Read(std::string_view line);
    // The same for a line whose kind does not matter, only what it changes
    // for the lines after it: nothing at all for a line in a function body
    // that holds no byte that opens a comment, a literal or a preprocessor
    // line, or that counts as a brace, which is then not read.
    void Skip(std::string_view line);

    // The verts declaration's model, once it has been read.
    const std::optional<std::string>& Model() const { return model_; }
    // Whether the init function's body has been opened.
    bool InitFound() const { return initFound_; }

private:
    enum class Mode { Code, BlockComment, LineComment, String, Char };
    enum class Head { Idle, Name, Parameters, AfterParameters };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool InFunction() const { return functionDepth_ != kNone; }
    bool InInitBody() const { return initBodyDepth_ != kNone; }
    bool ReadAssignment(std::string_view line, WalkCodeLine& result);
    void Lex(std::string_view line, std::size_t from, WalkCodeLine& result);
    void EndLine(std::string_view line, WalkCodeLine& result);
    void OpenBrace(std::string_view line, std::size_t at, WalkCodeLine& result);
    void CloseBrace();
    void HeadToken(std::string_view identifier, char c);

    const std::vector<Locator>* locators_;
    std::optional<std::string> model_;
    std::string vertsName_, initName_;
    Mode mode_ = Mode::Code;
    bool directive_ = false;             // in a preprocessor line
    bool escapedBreak_ = false;          // a literal's line ended in a backslash
    std::size_t depth_ = 0;              // open braces
    std::size_t functionDepth_ = kNone;  // the depth outside the function body we are in
    std::size_t initBodyDepth_ = kNone;  // the depth directly in the init function's body
    bool initFound_ = false;
    Head head_ = Head::Idle;
    int parentheses_ = 0;
    char lastCode_ = ';';  // the last character of code outside comments, literals and preprocessor lines
};

// The lines of code, each with its break: CR LF, LF, CR or none (the last
// line's).
class CodeLines {
public:
    explicit CodeLines(std::string_view code) : rest_(code) {}
    // The next line and its break; false when there is none.
    bool Next(std::string_view& text, std::string_view& lineBreak)
    {
        if (rest_.empty())
            return false;
        // The first CR or LF ends the line; a CR right before an LF ends it
        // with both. The next LF is looked for once, not once per line, so
        // that lines ended by lone CRs stay a linear read.
        const std::size_t size = rest_.size();
        if (lf_ < consumed_ || lf_ == kUnknown) {
            const void* found = std::memchr(rest_.data(), '\n', size);
            lf_ = found ? consumed_ + static_cast<std::size_t>(static_cast<const char*>(found) - rest_.data())
                        : consumed_ + size;
        }
        const std::size_t lf = lf_ - consumed_;
        const void* cr = std::memchr(rest_.data(), '\r', lf);
        const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - rest_.data()) : lf;
        std::size_t next = end;
        if (end < size)
            next += rest_[end] == '\r' && end + 1 < size && rest_[end + 1] == '\n' ? 2 : 1;
        text = rest_.substr(0, end);
        lineBreak = rest_.substr(end, next - end);
        rest_.remove_prefix(next);
        consumed_ += next;
        return true;
    }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view rest_;
    std::size_t consumed_ = 0;   // bytes of the code before rest_
    std::size_t lf_ = kUnknown;  // offset of the next LF in the code, or its size
};

// Calls fn(text, lineBreak) for each line of code.
template <class Fn> void ForEachCodeLine(std::string_view code, Fn&& fn)
{
    CodeLines lines(code);
    std::string_view text, lineBreak;
    while (lines.Next(text, lineBreak))
        fn(text, lineBreak);
}

// The vertex a code line assigns to (slot / 3) when, on its own, it reads
// as a generated assignment (an assignment of a _walk_verts slot followed
// by nothing but blanks, ';' and comments); -1 for any other line. A line
// alone cannot tell whether it stands in the init function: this is what
// the caret's line says, cheaply.
int VertexOfCodeLine(std::string_view line);
// The line of the code view that holds the first generated assignment of
// slot 3 * vertex, read as the update reads the code; -1 when there is
// none.
int FirstAssignmentLine(const TextView& code, int vertex);

}  // namespace orvinel
