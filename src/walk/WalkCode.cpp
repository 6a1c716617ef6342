#include "WalkCode.h"

#include <algorithm>
#include <charconv>

namespace orvinel {

namespace {
constexpr std::string_view kModel = kGeneratedModelName;

// Writes an assignment line and a line break for each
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
        Put(kAssignmentIndent);
        Put(kModel);
        Put(kWalkVerts);
        Put("[");
        end_ = std::to_chars(end_, block_ + sizeof block_, slot).ptr;
        Put("]");
        Put(kAssignmentEquals);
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

std::string Declaration(std::string_view type, WalkArray array, std::size_t vertices)
{
    return std::string(type)
        .append(kModel)
        .append(WalkArraySuffix(array))
        .append("[")
        .append(std::to_string(WalkArraySize(array, vertices)))
        .append("]");
}
}  // namespace

std::string_view WalkArraySuffix(WalkArray array)
{
    switch (array) {
    case WalkArray::Types:
        return kWalkTypes;
    case WalkArray::Graph:
        return kWalkGraph;
    case WalkArray::Verts:
        break;
    }
    return kWalkVerts;
}

std::size_t WalkArraySize(WalkArray array, std::size_t vertices)
{
    switch (array) {
    case WalkArray::Types:
        return vertices;
    case WalkArray::Graph:
        return 2 * vertices;
    case WalkArray::Verts:
        break;
    }
    return kSlotsPerVertex * vertices;
}

std::string_view CoordinateOfSlot(const std::vector<Locator>& locators, std::size_t slot)
{
    const Locator& locator = locators[slot / kSlotsPerVertex];
    switch (slot % kSlotsPerVertex) {
    case 0:
        return locator.x;
    case 1:
        return locator.y;
    default:
        return locator.z;
    }
}

std::string AssignmentLine(std::string_view model, std::size_t slot, std::string_view value)
{
    return std::string(kAssignmentIndent)
        .append(model)
        .append(kWalkVerts)
        .append("[")
        .append(std::to_string(slot))
        .append("]")
        .append(kAssignmentEquals)
        .append(value);
}

std::vector<std::string> WalkCodePieces(const std::vector<Locator>& locators, const ProgressHook& progress)
{
    // Locators written between two tellings of progress: a few milliseconds' work.
    constexpr std::size_t kProgressLocators = std::size_t{1} << 15;
    std::size_t size = 0;
    for (const Locator& l : locators)
        size += 3 * 40 + l.x.size() + l.y.size() + l.z.size();
    std::string assignments;
    assignments.reserve(size);
    {
        AssignmentWriter writer(assignments);
        for (std::size_t i = 0; i < locators.size(); ++i) {
            if (i % kProgressLocators == 0)
                TellProgress(progress, i, locators.size());
            const Locator& l = locators[i];
            const std::size_t slot = kSlotsPerVertex * static_cast<std::size_t>(l.vertex);
            writer.Write(slot, l.x);
            writer.Write(slot + 1, l.y);
            writer.Write(slot + 2, l.z);
        }
    }
    const std::size_t count = locators.size();
    std::vector<std::string> pieces;
    pieces.reserve(9);
    pieces.push_back(std::string("int   ").append(kModel).append(kWalkCount));
    pieces.push_back(Declaration("int   ", WalkArray::Types, count));
    pieces.push_back(Declaration("int   ", WalkArray::Graph, count));
    pieces.push_back(Declaration("float ", WalkArray::Verts, count));
    pieces.emplace_back();
    pieces.push_back(std::string("void ").append(kModel).append(kWalkInit).append("()"));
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
    constexpr std::size_t kAssignmentBytes = kAssignmentIndent.size() + kModel.size() + kWalkVerts.size()
                                             + std::string_view("[]").size() + kAssignmentEquals.size()
                                             + kLineBreak.size();
    constexpr std::size_t kDeclarationBytes = 256;
    const std::size_t locators = dumpBytes / kLeastLocatorBytes + 1;
    const std::size_t slotDigits = std::to_string(kSlotsPerVertex * locators).size();
    const std::size_t perLocator = kSlotsPerVertex * (kAssignmentBytes + slotDigits);
    const std::size_t bound = dumpBytes + (perLocator - kLeastLocatorBytes) * locators + kDeclarationBytes;
    return std::min(bound, TextView::kMaxCapacity);
}

}  // namespace orvinel
