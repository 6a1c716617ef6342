#include "WalkCode.h"

#include "settings/ActivityLog.h"

#include <algorithm>
#include <charconv>

namespace orvinel {

namespace {
constexpr std::string_view kModel = "Gunboatx";

// Writes "\tGunboatx_walk_verts[slot] = value" and a line break for each
// assignment into a block on the stack, and appends the block to out when it
// is full: on large dumps this runs millions of times, and one append per
// assignment costs more than the assignment itself.
class AssignmentWriter {
public:
    explicit AssignmentWriter(std::string& out) : out_(out) {}
    AssignmentWriter(const AssignmentWriter&) = delete;
    AssignmentWriter& operator=(const AssignmentWriter&) = delete;
    ~AssignmentWriter() { Flush(); }

    void Write(std::size_t slot, std::string_view value)
    {
        // The fixed text and a slot number of at most 20 digits.
        constexpr std::size_t kMostBeforeValue = 64;
        if (Room() < kMostBeforeValue + value.size() + kLineBreak.size())
            Flush();
        Put("\t");
        Put(kModel);
        Put("_walk_verts[");
        end_ = std::to_chars(end_, block_ + sizeof block_, slot).ptr;
        Put("] = ");
        if (Room() < value.size() + kLineBreak.size()) {
            // A value longer than the block goes straight through.
            Flush();
            out_.append(value).append(kLineBreak);
            return;
        }
        Put(value);
        Put(kLineBreak);
    }

private:
    std::size_t Room() const { return static_cast<std::size_t>(block_ + sizeof block_ - end_); }
    void Put(std::string_view text) { end_ = std::copy(text.begin(), text.end(), end_); }
    void Flush()
    {
        out_.append(block_, end_);
        end_ = block_;
    }

    std::string& out_;
    char block_[std::size_t{1} << 16];
    char* end_ = block_;
};

std::string Declaration(std::string_view type, std::string_view array, std::size_t size)
{
    return std::string(type).append(kModel).append(array).append("[").append(std::to_string(size)).append("]");
}
}  // namespace

std::vector<std::string> WalkCodePieces(const std::vector<Locator>& locators)
{
    std::size_t size = 0;
    for (const Locator& l : locators)
        size += 3 * 40 + l.x.size() + l.y.size() + l.z.size();
    std::string assignments;
    assignments.reserve(size);
    {
        AssignmentWriter writer(assignments);
        for (const Locator& l : locators) {
            const std::size_t slot = 3 * static_cast<std::size_t>(l.vertex);
            writer.Write(slot, l.x);
            writer.Write(slot + 1, l.y);
            writer.Write(slot + 2, l.z);
        }
    }
    const std::size_t count = locators.size();
    std::vector<std::string> pieces;
    pieces.reserve(9);
    pieces.push_back(std::string("int   ").append(kModel).append("_walk_count"));
    pieces.push_back(Declaration("int   ", "_walk_types", count));
    pieces.push_back(Declaration("int   ", "_walk_graph", 2 * count));
    pieces.push_back(Declaration("float ", "_walk_verts", 3 * count));
    pieces.emplace_back();
    pieces.push_back(std::string("void ").append(kModel).append("_walk_init()"));
    pieces.emplace_back("{");
    pieces.push_back(std::move(assignments));
    pieces.emplace_back("}");
    return pieces;
}

std::size_t CodeCapacityFor(std::size_t dumpBytes)
{
    // A locator takes at least its header, three empty lines and an empty
    // coordinate line; it gives three assignments, each a fixed text, the
    // slot number and a break besides the coordinate. Coordinates cost the
    // dump at least what they cost the code, so the largest code comes from
    // the most locators, plus whatever bytes are left over as coordinates.
    constexpr std::size_t kLeastLocatorBytes = kLocatorHeader.size() + kCoordinateLineOffset * kLineBreak.size();
    constexpr std::size_t kAssignmentBytes = std::string_view("\t_walk_verts[] = ").size() + kModel.size()
                                             + kLineBreak.size();
    constexpr std::size_t kDeclarationBytes = 256;
    const std::size_t locators = dumpBytes / kLeastLocatorBytes + 1;
    const std::size_t slotDigits = std::to_string(3 * locators).size();
    const std::size_t perLocator = 3 * (kAssignmentBytes + slotDigits);
    const std::size_t bound = dumpBytes + (perLocator - kLeastLocatorBytes) * locators + kDeclarationBytes;
    return std::min(bound, TextView::kMaxCapacity);
}

void WriteWalkCode(const TextView& vertices, TextView& code)
{
    code.ReplaceLines(WalkCodePieces(ScanLocators(vertices)));
}

void a4GenerateCodeFileExecute(Workspace& ws)
{
    ws.m4Log.Add(EventLine(ws.TimeStamp(), " Generating code file now ..."));
    WriteWalkCode(ws.m4vertex, ws.m4Code);
    ws.m4Log.Add(EventLine(ws.TimeStamp(), " code file generated"));
}

}  // namespace orvinel
