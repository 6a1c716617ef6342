/*
 * Stands in for the workspace in tests: two TextHistoryModel histories, vertex for the dump text
 * and code for the walk code, a files map read and written by name, and a copies map of code
 * snapshots. Load, OpenCode, Key, ReplaceAll, Generate, Update, Undo and Redo each change one
 * history and then call VertexChanged or CodeChanged. Save writes the code into files, WriteCopy
 * snapshots it into the window's own copy while changeWaiting is set, and CrashAndRestart drops
 * the window state and brings back the newest copy, which FollowRestore then tracks through undo
 * and redo. ReplacedByRecipe, WithLineRules and MakeDump give the tests expected texts and random
 * dumps.
 */
#include "WorkspaceModel.h"

#include "util/Paths.h"
#include "util/TextView.h"
#include "walk/WalkCodeBuild.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace orvinel::model {

// Adds a state after the current one, dropping any redo states; the new state copies the current
// one, so origin and locatorsFound carry over, gets a fresh change id, and holds an empty
// keystroke so the next Type does not join onto it. Text equal to the current text adds nothing,
// so no undo step is empty.
void TextHistoryModel::Change(std::string text)
{
    if (text == Text())
        return;
    states_.resize(at_ + 1);
    TextState next = states_[at_];
    next.text = std::move(text);
    next.into = {};
    next.change = ++changes_;
    states_.push_back(std::move(next));
    ++at_;
}

// Merges a keystroke into the current state when it continues the typing that made that state, so
// a run of typing undoes as one step; otherwise it adds a state like Change, but remembering the
// keystroke.
void TextHistoryModel::Type(std::string text, const Keystroke& keystroke)
{
    states_.resize(at_ + 1);
    Keystroke& before = states_[at_].into;
    const Keystroke& now = keystroke;
    // State 0 is never rewritten, so undo always gets back to the text the history was reset to.
    if (at_ > 0 && before.typing) {
        bool joined = true;
        // Typing at 5 then at 6 gives {5, inserted 2}; backspacing from 5 to 4 after removing one
        // byte at 5 gives {4, removed 2}; deleting twice at 5 gives {5, removed 2}.
        if (before.removed == 0 && now.removed == 0 && now.position == before.position + before.inserted)
            before.inserted += now.inserted;
        else if (before.inserted == 0 && now.inserted == 0 && now.position + now.removed == before.position)
            before = {true, now.position, 0, before.removed + now.removed};
        else if (before.inserted == 0 && now.inserted == 0 && now.position == before.position)
            before.removed += now.removed;
        else
            joined = false;
        // A joined keystroke keeps the state's change id, so ReachOf still finds it.
        if (joined) {
            states_[at_].text = std::move(text);
            return;
        }
    }
    TextState next = states_[at_];
    next.text = std::move(text);
    next.into = keystroke;
    next.change = ++changes_;
    states_.push_back(std::move(next));
    ++at_;
}

bool TextHistoryModel::Undo()
{
    if (!CanUndo())
        return false;
    --at_;
    return true;
}

bool TextHistoryModel::Redo()
{
    if (!CanRedo())
        return false;
    ++at_;
    return true;
}

void TextHistoryModel::Reset(std::string text)
{
    // The change counter keeps running across resets, so no id from before the reset matches a
    // state after it.
    states_ = {TextState{std::move(text), {}, std::nullopt, std::nullopt, ++changes_}};
    at_ = 0;
}

// Reached means the state is current or behind it, Ahead that it was undone, and Unknown that it
// was dropped by a later edit or a reset.
HistoryReach TextHistoryModel::ReachOf(std::uint64_t change) const
{
    for (std::size_t n = 0; n < states_.size(); ++n)
        if (states_[n].change == change)
            return n <= at_ ? HistoryReach::Reached : HistoryReach::Ahead;
    return HistoryReach::Unknown;
}

namespace {

WalkCodeBuild Build(const std::string& vertexText, std::optional<std::string_view> code = std::nullopt)
{
    MemoryTextView vertices;
    vertices.ReplaceAll(vertexText);
    return BuildWalkCode(vertices, code);
}

bool IsWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "^((int|float) .*|\t\w+_walk_verts\[\d+\] = .*)$" on one line's content.
bool IsDeclarationOrAssignment(std::string_view line)
{
    if (line.starts_with("int ") || line.starts_with("float "))
        return true;
    if (!line.starts_with('\t'))
        return false;
    constexpr std::string_view arrayName = "_walk_verts[";
    for (std::size_t end = 2; end < line.size() && IsWord(line[end - 1]); ++end) {
        if (line.substr(end).substr(0, arrayName.size()) != arrayName)
            continue;
        std::size_t i = end + arrayName.size();
        const std::size_t digits = i;
        while (i < line.size() && IsDigit(line[i]))
            ++i;
        if (i > digits && line.substr(i).starts_with("] = "))
            return true;
    }
    return false;
}

}  // namespace

// ReplacedByRecipe works recipes out by index, so these entries must keep their order.
const std::vector<Recipe> kRecipes = {
    {"rename", "Gunboatx", "Frigate", false, false},
    {"plain", "verts[", "verts [", false, true},
    {"semicolons", R"(^((int|float) .*|\t\w+_walk_verts\[\d+\] = .*)$)", R"(\1;)", true, false},
    {"swap", R"((\d+)\.(\d+))", R"(\2.\1)", true, false},
};

// Gives the text each recipe makes and its number of matches: recipes 0 and 1 by left-to-right
// literal search that skips past each match, 2 and 3 by hand following their patterns; an unknown
// recipe yields an empty text and no matches.
std::pair<std::string, std::size_t> ReplacedByRecipe(const std::string& text, int recipe)
{
    std::string out;
    std::size_t count = 0;
    switch (recipe) {
    case 0:
    case 1: {
        const std::string find = kRecipes[recipe].find;
        const bool matchCase = kRecipes[recipe].matchCase;
        const auto same = [&](char a, char b) {
            return matchCase
                       ? a == b
                       : std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        };
        for (std::size_t i = 0; i < text.size();) {
            if (i + find.size() <= text.size() && std::equal(find.begin(), find.end(), text.begin() + i, same)) {
                out += kRecipes[recipe].replacement;
                i += find.size();
                ++count;
            } else {
                out += text[i++];
            }
        }
        break;
    }
    case 2:
        // Lines end at each LF; the CR of a CR LF belongs to the break.
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = text.find('\n', start);
            const bool last = end == std::string::npos;
            if (last)
                end = text.size();
            // The semicolon goes before the CR, so "int a\r\n" becomes "int a;\r\n".
            std::size_t contentEnd = !last && end > start && text[end - 1] == '\r' ? end - 1 : end;
            const std::string_view line(text.data() + start, contentEnd - start);
            out.append(line);
            if (IsDeclarationOrAssignment(line)) {
                out += ';';
                ++count;
            }
            out.append(text, contentEnd, end - contentEnd);
            if (last)
                break;
            out += '\n';
            start = end + 1;
        }
        break;
    case 3:
        for (std::size_t i = 0; i < text.size();) {
            // A match starts only where a run of digits starts, and a run
            // that no '.' and digit follow holds none.
            if (!IsDigit(text[i])) {
                out += text[i++];
                continue;
            }
            const std::size_t first = i;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
            const std::size_t second = i + 1;
            std::size_t end = second;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
            // "3.4.5" becomes "4.3.5" with one match, as the second '.' starts no run and the lone
            // "5" has no dot after it.
            if (i < text.size() && text[i] == '.' && end > second) {
                out.append(text, second, end - second).append(".").append(text, first, i - first);
                i = end;
                ++count;
            } else {
                out.append(text, first, i - first);
            }
        }
        break;
    default:
        break;
    }
    return {out, count};
}

// Cuts the bytes at the first NUL and turns every CR, LF and CR LF into CR LF, so "a\nb\rc\r\n"
// becomes "a\r\nb\r\nc\r\n".
std::string WithLineRules(const std::string& bytes)
{
    std::string out;
    const std::string_view text(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Makes a dump of up to five locators from the seed, the same for the same seed; one dump in four
// uses LF breaks, the rest CR LF, throughout the dump.
std::string MakeDump(unsigned seed)
{
    std::mt19937 random(seed);
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const char* lineBreak = below(4) == 0 ? "\n" : "\r\n";
    std::string dump = std::string("MODEL DUMP") + lineBreak + "  exporter: 2.4" + lineBreak;
    const unsigned locators = below(6);
    for (unsigned n = 0; n < locators; ++n) {
        for (const char* line : {"LOCATOR ADDED TO HIERARCHY:", "  name: walk", "  parent: deck", "  position:"})
            dump += std::string(line) + lineBreak;
        std::string coordinates;
        for (int axis = 0; axis < 3; ++axis) {
            // One value in twelve is "x" and one is empty, so tests also meet coordinates that are
            // not numbers.
            const unsigned kind = below(12);
            std::string value =
                kind == 0   ? "x"
                : kind == 1 ? ""
                            : (below(2) ? "-" : "") + std::to_string(below(50)) + "." + std::to_string(below(1000));
            coordinates += (axis ? ", " : "  ") + value;
        }
        dump += coordinates + lineBreak;
    }
    return dump;
}

// Replaces the vertex history with the file's text; an unknown name changes nothing.
bool WorkspaceModel::Load(const std::string& fileName)
{
    const auto file = files.find(fileName);
    if (file == files.end())
        return true;
    vertex.Reset(WithLineRules(file->second));
    VertexChanged();
    // Recorded after VertexChanged, so VertexViewLabel drops ", edited since" until the generation
    // moves again.
    loaded = Loaded{fileName, vertexGeneration};
    proposedName = ChangeFileExt(ExtractFileName(fileName), ".c");
    return true;
}

// The origin goes into the current code state, so undo and redo bring back the origin that
// belonged to each code text.
void WorkspaceModel::SetCodeOrigin(std::size_t locators)
{
    TextState& state = code.Current();
    state.origin = Origin{VertexViewLabel(), loaded ? loaded->fileName : "", locators, vertexGeneration};
    state.locatorsFound = locators;
}

void WorkspaceModel::Generate()
{
    const WalkCodeBuild build = Build(vertex.Text());
    std::string text;
    for (const std::string_view part : TextView::TextOfLines(build.pieces))
        text += part;
    code.Change(std::move(text));
    // Set after Change so it lands on the new state, or on the current one when the generated text
    // was unchanged.
    SetCodeOrigin(build.findings.locators);
    CodeChanged();
}

// Merges the current code with code built from the vertex text, returning false and changing
// nothing when the code is not walk code; the origin is refreshed even when the text stays the
// same.
bool WorkspaceModel::Update()
{
    WalkCodeBuild build;
    try {
        build = Build(vertex.Text(), code.Text());
    } catch (const NotWalkCodeError&) {
        return false;
    }
    if (build.update->text != code.Text()) {
        code.Change(std::move(build.update->text));
        CodeChanged();
    }
    SetCodeOrigin(build.findings.locators);
    return true;
}

bool WorkspaceModel::OpenCode(const std::string& fileName)
{
    const auto file = files.find(fileName);
    if (file == files.end())
        return true;
    // Opening the dump loaded in the vertex view as code is refused.
    if (loaded && loaded->fileName == fileName)
        return false;
    code.Change(WithLineRules(file->second));
    // This origin has no locators and no vertex generation, so StaleCodeNotice names only the
    // file.
    code.Current().origin = Origin{ExtractFileName(fileName), "", std::nullopt, std::nullopt};
    code.Current().locatorsFound.reset();
    CodeChanged();
    proposedName = ExtractFileName(fileName);
    return true;
}

// Refuses to overwrite the loaded dump or the dump the code came from; otherwise writes the code
// and drops the copies it makes needless: the window's own, restored ones, and kept ones holding
// the same text.
bool WorkspaceModel::Save(const std::string& fileName)
{
    if ((loaded && loaded->fileName == fileName) || DumpOfCode() == fileName)
        return false;
    files[fileName] = code.Text();
    if (ownCopy)
        copies.erase(*ownCopy);
    for (const int restored : restoredCopies)
        copies.erase(restored);
    restoredCopies.clear();
    if (restore)
        std::erase_if(restore->kept, [&](int kept) {
            const bool saved = copies.count(kept) && copies[kept].code == code.Text();
            if (saved)
                copies.erase(kept);
            return saved;
        });
    changeWaiting = false;
    return true;
}

// Follows the restored change through undo and redo: undoing past it parks the restored copies in
// kept, redoing to it hands them back.
void WorkspaceModel::FollowRestore()
{
    if (!restore)
        return;
    const HistoryReach reach = code.ReachOf(restore->change);
    if (!restore->undone && reach == HistoryReach::Ahead) {
        restore->undone = true;
        restore->kept = restoredCopies;
        // No restored copy is left, which happens after WriteCopy replaced it with the window's
        // own.
        if (restoredCopies.empty() && ownCopy) {
            // The window's copy held the restored code: it is kept as it is.
            restore->kept.push_back(*ownCopy);
            ownCopy.reset();
        }
        // Code the Restore replaced without needing a copy needs none now,
        // nor has the window's copy anything to keep.
        if (restore->replaced.empty()) {
            changeWaiting = false;
            if (!restoredCopies.empty() && ownCopy)
                copies.erase(*ownCopy);
        }
        restoredCopies.clear();
    } else if (restore->undone && reach == HistoryReach::Reached) {
        restore->undone = false;
        restoredCopies.insert(restoredCopies.end(), restore->kept.begin(), restore->kept.end());
        restore->kept.clear();
    }
}

// Applies one key to a history and returns the new caret; Enter inserts CR LF, and backspace or
// delete next to a CR LF removes both bytes, so "ab\r\nc" backspaced at 4 leaves "abc" with the
// caret at 2. Keystrokes are marked as typing, so Type joins runs of them.
std::size_t WorkspaceModel::Key(bool inCode, std::size_t position, char key)
{
    TextHistoryModel& view = inCode ? code : vertex;
    std::string text = view.Text();
    Keystroke keystroke{true, position, 0, 0};
    std::size_t caret = position;
    if (key == '\b') {
        if (position == 0)
            return caret;
        const std::size_t bytes = position >= 2 && text.compare(position - 2, 2, "\r\n") == 0 ? 2 : 1;
        keystroke.position = caret = position - bytes;
        keystroke.removed = bytes;
    } else if (key == '\x7f') {
        if (position == text.size())
            return caret;
        keystroke.removed = text.compare(position, 2, "\r\n") == 0 ? 2 : 1;
    } else {
        const std::string typed = key == '\n' ? "\r\n" : std::string(1, key);
        keystroke.inserted = typed.size();
        text.insert(position, typed);
        caret = position + typed.size();
    }
    // An insertion has removed zero, so this erase only acts for backspace and delete.
    text.erase(keystroke.position, keystroke.removed);
    view.Type(std::move(text), keystroke);
    if (inCode)
        CodeChanged();
    else
        VertexChanged();
    return caret;
}

// Returns false without any change when the recipe matches nothing; a match can still leave the
// text the same, as swapping "1.1" does.
bool WorkspaceModel::ReplaceAll(bool inCode, int recipe)
{
    TextHistoryModel& view = inCode ? code : vertex;
    auto [text, count] = ReplacedByRecipe(view.Text(), recipe);
    if (count == 0)
        return false;
    // The vertex view is notified only when its text really changed, while the code view is
    // notified for every replacement.
    const bool differs = text != view.Text();
    view.Change(std::move(text));
    if (inCode)
        CodeChanged();
    else if (differs)
        VertexChanged();
    return true;
}

void WorkspaceModel::Undo(bool inCode)
{
    if (!(inCode ? code : vertex).Undo())
        return;
    if (inCode)
        CodeChanged();
    else
        VertexChanged();
}

void WorkspaceModel::Redo(bool inCode)
{
    if (!(inCode ? code : vertex).Redo())
        return;
    if (inCode)
        CodeChanged();
    else
        VertexChanged();
}

// Writes the code into the window's own copy, taking a fresh id the first time; written counts
// every write, so CrashAndRestart can find the newest copy.
void WorkspaceModel::WriteCopy()
{
    if (!changeWaiting)
        return;
    if (!ownCopy)
        ownCopy = nextCopy_++;
    copies[*ownCopy] = {++copiesWritten_, code.Text(), DumpOfCode(), proposedName};
    // Once the window holds its own copy, copies restored into it are no longer needed.
    for (const int restored : restoredCopies)
        copies.erase(restored);
    restoredCopies.clear();
    changeWaiting = false;
}

// Clears the window state but keeps files and copies, then restores the newest copy on top of an
// empty code history so undo can return to empty.
void WorkspaceModel::CrashAndRestart()
{
    vertex.Reset({});
    VertexChanged();
    loaded.reset();
    code.Reset({});
    proposedName.clear();
    ownCopy.reset();
    restoredCopies.clear();
    restore.reset();
    changeWaiting = false;
    if (copies.empty())
        return;
    const auto newest = std::max_element(
        copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.second.written < b.second.written; });
    const CopyModel& copy = newest->second;
    code.Change(copy.code);
    code.Current().origin = Origin{copy.dumpFile.empty() ? "text typed by hand" : ExtractFileName(copy.dumpFile),
                                   copy.dumpFile, std::nullopt, std::nullopt};
    proposedName = copy.proposedName;
    // The restored copy stays until a save or write replaces it, and changeWaiting lets the next
    // WriteCopy do that.
    restoredCopies = {newest->first};
    changeWaiting = true;
    // An empty copy adds no state, as Change ignores unchanged text, so there would be no restored
    // change to follow.
    if (!copy.code.empty())
        restore = Restore{"", code.Current().change};
}

std::string WorkspaceModel::VertexViewLabel() const
{
    if (!loaded)
        return "text typed by hand";
    const std::string name = ExtractFileName(loaded->fileName);
    return vertexGeneration == loaded->generation ? name : name + ", edited since";
}

// Code with an origin reports its dump file, which is empty for opened code; code without one
// reports the loaded dump.
std::string WorkspaceModel::DumpOfCode() const
{
    if (const auto& origin = code.Current().origin)
        return origin->dumpFile;
    return loaded ? loaded->fileName : std::string();
}

// Empty when the code has no origin or was made from the current vertex text; otherwise, for a
// label "a.dump" with one locator it begins "Code from a.dump (1 locator); the vertex view holds
// ".
std::string WorkspaceModel::StaleCodeNotice() const
{
    const auto& origin = code.Current().origin;
    if (!origin || origin->vertexGeneration == vertexGeneration)
        return {};
    std::string from = origin->label;
    if (const auto locators = origin->locators)
        from += " (" + std::to_string(*locators) + (*locators == 1 ? " locator)" : " locators)");
    return "Code from " + from + "; the vertex view holds " + VertexViewLabel() +
           ": Ctrl+G generates, Ctrl+Shift+G updates and keeps your edits.";
}

}  // namespace orvinel::model
