#include "WalkCodeUpdate.h"

#include "WalkCode.h"
#include "WalkCodeReader.h"
#include "util/TextView.h"

#include <algorithm>
#include <optional>

namespace orvinel {

namespace {

using Kind = WalkCodeLine::Kind;

// What the update needs to know of the code before it writes a line: read
// in a pass of its own, so that nothing per line is kept.
struct CodeReading {
    std::optional<ArrayDeclaration> verts;  // the verts declaration
    std::string model;                      // its model
    bool vertsHasSemicolon = false;         // a ';' follows its "]"
    // The line after which new assignments go: the last generated one that
    // ends in code, and whether it has a ';'.
    std::optional<std::size_t> lastAssignment;
    bool lastHasSemicolon = false;
    // The line of the init function's '{'; whether the body stays open at
    // its end, and whether what follows the '{' reads alike on a line of its
    // own.
    std::optional<std::size_t> initLine;
    bool initBodyOpenAtEnd = false;
    bool initRestReadsAlone = true;
    std::string_view firstBreak;
    std::vector<bool> assigned;  // per slot below the dump's 3N
};

// Lines read between two tellings of progress: a few milliseconds' work.
constexpr std::size_t kProgressLines = std::size_t{1} << 16;

// Tells how far a pass over the code, one of two, has come at a line.
void TellPass(const ProgressHook& progress, int pass, std::string_view code, std::string_view line)
{
    const auto at = static_cast<std::uint64_t>(line.data() - code.data());
    TellProgress(progress, pass * code.size() + at, 2 * code.size());
}

CodeReading Read(std::string_view code, const std::vector<Locator>& locators, const ProgressHook& progress)
{
    const std::size_t slots = kSlotsPerVertex * locators.size();
    CodeReading reading;
    reading.assigned.assign(slots, false);
    WalkCodeReader reader(&locators);
    std::size_t i = 0;
    ForEachCodeLine(code, [&](std::string_view text, std::string_view lineBreak) {
        if (i % kProgressLines == 0)
            TellPass(progress, 0, code, text);
        if (reading.firstBreak.empty())
            reading.firstBreak = lineBreak;
        const WalkCodeLine line = reader.Read(text);
        if (line.kind == Kind::Declaration && !reading.verts && reader.Model()) {
            reading.verts = line.declaration;
            reading.model = *reader.Model();
            std::size_t next = text.find(']', line.declaration.sizeEnd) + 1;
            while (next < text.size() && static_cast<unsigned char>(text[next]) <= 32)
                ++next;
            reading.vertsHasSemicolon = next < text.size() && text[next] == ';';
        } else if (line.kind == Kind::Assignment) {
            const std::size_t slot = line.assignment.slot;
            if (slot < slots)
                reading.assigned[slot] = true;
            // A value to be replaced keeps its tail: a comment that opens
            // there and runs on would then cover the lines after it in
            // another way than the user may have meant.
            if (slot < slots && !line.stands && !line.endsInCode)
                throw NotWalkCodeError("line " + std::to_string(i + 1) + ": the value of " + reading.model +
                                           std::string(kWalkVerts) + "[" + std::to_string(slot) +
                                           "] is followed by a comment without its end",
                                       NotWalkCodeError::Kind::Blocked);
            if (line.endsInCode) {
                reading.lastAssignment = i;
                reading.lastHasSemicolon = line.semicolon;
            }
        }
        if (line.opensInit) {
            reading.initLine = i;
            reading.initBodyOpenAtEnd = line.bodyOpenAtEnd;
            reading.initRestReadsAlone = line.restReadsAlone;
        }
        ++i;
    });
    return reading;
}

// The new assignments, each ended by lineBreak.
class NewAssignments {
public:
    NewAssignments(const CodeReading& reading, const std::vector<Locator>& locators, WalkCodeUpdate& update)
        : reading_(reading), locators_(locators), update_(update)
    {
    }
    void Write(std::string& out, std::string_view lineBreak, bool semicolon) const
    {
        for (std::size_t slot = 0; slot < reading_.assigned.size(); ++slot) {
            if (reading_.assigned[slot])
                continue;
            out.append(AssignmentLine(reading_.model, slot, CoordinateOfSlot(locators_, slot)));
            if (semicolon)
                out.push_back(';');
            out.append(lineBreak);
            ++update_.added;
        }
    }

private:
    const CodeReading& reading_;
    const std::vector<Locator>& locators_;
    WalkCodeUpdate& update_;
};

}  // namespace

std::string WalkCodeUpdate::Summary() const
{
    std::string summary = std::to_string(changed) +
                          (changed == 1 ? " coordinate changed, " : " coordinates changed, ") + std::to_string(added) +
                          " added, " + std::to_string(removed) + " removed";
    if (commentsKept > 0)
        summary += ", " + std::to_string(commentsKept) + (commentsKept == 1 ? " comment kept" : " comments kept");
    return summary;
}

std::string VertexCountWarning(const WalkCodeUpdate& update, VertexNumbers numbers)
{
    if (update.verticesBefore == update.verticesAfter)
        return {};
    std::string warning = "the number of vertices changed";
    if (numbers == VertexNumbers::Named)
        warning += " from " + std::to_string(update.verticesBefore) + " to " + std::to_string(update.verticesAfter);
    return warning + "; graph and type entries may now refer to other vertices";
}

std::string RefusalText(std::string_view holder, const NotWalkCodeError& refusal)
{
    return std::string(holder) +
           (refusal.kind() == NotWalkCodeError::Kind::NoWalkCode ? " holds no walk code to update ("
                                                                 : " cannot be updated (") +
           refusal.what() + ")";
}

WalkCodeUpdate UpdateWalkCode(std::string_view code, const std::vector<Locator>& locators, const ProgressHook& progress)
{
    const std::size_t slots = kSlotsPerVertex * locators.size();
    const CodeReading reading = Read(code, locators, progress);
    if (!reading.verts)
        throw NotWalkCodeError("no declaration of a " + std::string(kWalkVerts) + " array");

    WalkCodeUpdate update;
    update.verticesBefore = (reading.verts->size + kSlotsPerVertex - 1) / kSlotsPerVertex;
    update.verticesAfter = locators.size();
    const bool adding = std::find(reading.assigned.begin(), reading.assigned.end(), false) != reading.assigned.end();
    if (adding && !reading.initLine)
        throw NotWalkCodeError("no definition of " + reading.model + std::string(kWalkInit) +
                                   " to add the assignments to",
                               NotWalkCodeError::Kind::Blocked);
    // New assignments go after the last generated one, else after the line
    // of the init function's '{' when the body is open at its end, else
    // right after the '{', what follows it starting a line of its own.
    const std::optional<std::size_t> insertAfter = !adding                     ? std::nullopt
                                                   : reading.lastAssignment    ? reading.lastAssignment
                                                   : reading.initBodyOpenAtEnd ? reading.initLine
                                                                               : std::nullopt;
    const bool insertInLine = adding && !insertAfter;
    if (insertInLine && !reading.initRestReadsAlone)
        throw NotWalkCodeError("no place for new assignments after the '{' of " + reading.model +
                                   std::string(kWalkInit) + " on line " + std::to_string(*reading.initLine + 1) +
                                   ": put the '{' on a line of its own",
                               NotWalkCodeError::Kind::Blocked);
    const NewAssignments newAssignments(reading, locators, update);
    const std::string_view defaultBreak = reading.firstBreak.empty() ? kLineBreak : reading.firstBreak;

    std::string& out = update.text;
    out.reserve(code.size() + (adding ? std::count(reading.assigned.begin(), reading.assigned.end(), false) : 0) * 48);
    WalkCodeReader reader(&locators);
    // The break of the last line dropped since a line was written.
    std::string_view droppedBreak;
    std::size_t i = 0;
    ForEachCodeLine(code, [&](std::string_view text, std::string_view lineBreak) {
        if (i % kProgressLines == 0)
            TellPass(progress, 1, code, text);
        const WalkCodeLine line = reader.Read(text);
        const bool removed = line.kind == Kind::Assignment && line.assignment.slot >= slots;
        const bool dropped = removed && line.commentBegin == text.size();
        if (!dropped && !droppedBreak.empty() && out.ends_with('\r') && text.empty() && lineBreak == "\n") {
            // A lone CR and an LF that the dropped lines kept apart would
            // make one CR LF of two line breaks: the last dropped line's
            // break stays.
            out.append(droppedBreak);
        }
        droppedBreak = dropped ? lineBreak : std::string_view();
        const std::size_t lineStart = out.size();
        if (removed) {
            ++update.removed;
            if (!dropped) {
                // The comment stays in the line's place.
                std::size_t indent = 0;
                while (static_cast<unsigned char>(text[indent]) <= 32)
                    ++indent;
                out.append(text.substr(0, indent)).append(text.substr(line.commentBegin)).append(lineBreak);
                ++update.commentsKept;
            }
        } else if (line.kind == Kind::Assignment && !line.stands) {
            const VertsAssignment& assignment = line.assignment;
            const std::string_view value = CoordinateOfSlot(locators, assignment.slot);
            ++update.changed;
            out.append(text.substr(0, assignment.valueBegin));
            // "x =" and a value "=5" would make "x ==5", no assignment.
            if (value.starts_with('=') && text[assignment.valueBegin - 1] == '=')
                out.push_back(' ');
            out.append(value).append(text.substr(assignment.valueEnd)).append(lineBreak);
        } else if (line.kind == Kind::Declaration) {
            out.append(text.substr(0, line.declaration.sizeBegin))
                .append(std::to_string(WalkArraySize(line.declaration.array, locators.size())))
                .append(text.substr(line.declaration.sizeEnd))
                .append(lineBreak);
        } else {
            out.append(text).append(lineBreak);
        }
        if (insertInLine && line.opensInit) {
            // The '{' keeps what follows it on its line, after the new lines;
            // a declaration's new size before it moved it.
            const std::string_view brk = lineBreak.empty() ? defaultBreak : lineBreak;
            const std::size_t at =
                lineStart + line.afterBrace + (out.size() - lineStart) - text.size() - lineBreak.size();
            std::string rest = out.substr(at);
            out.resize(at);
            out.append(brk);
            newAssignments.Write(out, brk, reading.vertsHasSemicolon);
            out.append(rest);
            droppedBreak = {};
        } else if (insertAfter == i) {
            // New lines end as the line before them; a last line without a
            // break gets the text's first break, or CR LF.
            std::string_view brk = lineBreak;
            if (brk.empty()) {
                brk = defaultBreak;
                if (out.size() > lineStart)
                    out.append(brk);
            }
            newAssignments.Write(out, brk,
                                 line.kind == Kind::Assignment ? reading.lastHasSemicolon : reading.vertsHasSemicolon);
            droppedBreak = {};
        }
        ++i;
    });
    return update;
}

}  // namespace orvinel
