#pragma once

#include "util/TextHistory.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::model {

// What the workspace should hold after a chain of commands, worked out from
// what each command is documented to do, without a widget: the two views'
// texts and their histories, what the code was made from, the files in the
// folder and the copies of unsaved code. The walk library's writer and
// update stand for the code they make.

// How a text came to be from the one before: a keystroke (an insert or a
// delete of a few bytes, which the next keystroke next to it joins, so that
// Undo takes back words), or any other change.
struct Keystroke {
    bool typing = false;
    std::size_t position = 0;
    std::size_t inserted = 0;  // bytes put in at position
    std::size_t removed = 0;   // bytes taken out at position
};

// What the code was generated or updated from, as the window tells it.
struct Origin {
    std::string label;  // "ship.atg", "ship.atg, edited since", "text typed by hand"
    std::string dumpFile;
    std::optional<std::size_t> locators;
    std::optional<std::uint64_t> vertexGeneration;  // none for opened or restored code
};

struct TextState {
    std::string text;
    Keystroke into;
    std::optional<Origin> origin;              // the code view's only
    std::optional<std::size_t> locatorsFound;  // what Generate or Update found; the code view's only
    std::uint64_t change = 0;                  // a number of its own for each change that made a state
};

// A view's text and every text Undo and Redo reach from it, in order.
class TextHistoryModel {
public:
    TextHistoryModel() : states_{TextState{}} {}
    const TextState& Current() const { return states_[at_]; }
    TextState& Current() { return states_[at_]; }
    const std::string& Text() const { return Current().text; }
    bool CanUndo() const { return at_ > 0; }
    bool CanRedo() const { return at_ + 1 < states_.size(); }
    // The steps the view's history holds.
    std::size_t Steps() const { return states_.size() - 1; }
    const std::vector<TextState>& States() const { return states_; }

    // A change that is one step (none when it leaves the text as it is); the
    // texts that could be redone go. What the code was made from stays.
    void Change(std::string text);
    // A keystroke's change, joining the keystroke before it when it was
    // next to it.
    void Type(std::string text, const Keystroke& keystroke);
    bool Undo();
    bool Redo();
    // A new text with no history (a load into the vertex view, a new view).
    void Reset(std::string text);
    // Whether the state a change made is the current one or one Undo passes
    // (Reached), one Redo reaches (Ahead), or gone.
    HistoryReach ReachOf(std::uint64_t change) const;

private:
    std::vector<TextState> states_;
    std::size_t at_ = 0;
    std::uint64_t changes_ = 0;
};

// A copy of unsaved code on disk.
struct CopyModel {
    int written = 0;  // the order of writing
    std::string code;
    std::string dumpFile;  // what it records of the code
    std::string proposedName;
};

class WorkspaceModel {
public:
    // Full file names of the dumps and code files in the folder, and their bytes.
    std::map<std::string, std::string> files;

    TextHistoryModel vertex;
    TextHistoryModel code;
    std::uint64_t vertexGeneration = 1;  // a new number after every change of the vertex view
    struct Loaded {
        std::string fileName;
        std::uint64_t generation = 0;
    };
    std::optional<Loaded> loaded;
    std::string proposedName;

    // The copies of unsaved code by a number of their own; the session's
    // own copy, the restored copies it still keeps, and whether the code
    // view changed since the last copy or save.
    std::map<int, CopyModel> copies;
    std::optional<int> ownCopy;
    std::vector<int> restoredCopies;
    bool changeWaiting = false;
    // The last Restore: the code it replaced and the change it made. Once
    // Undo goes back past that change, the restored copies are kept for the
    // next start whatever is saved later, unless it is their code; when Redo
    // brings it back, they are the restored ones again.
    struct Restore {
        std::string replaced;
        std::uint64_t change = 0;
        bool undone = false;
        std::vector<int> kept = {};
    };
    std::optional<Restore> restore;
    void FollowRestore();

    // The commands, each as documented. Those that the window refuses with
    // a message return false and change nothing.
    bool Load(const std::string& fileName);
    void Generate();
    bool Update();
    bool OpenCode(const std::string& fileName);
    bool Save(const std::string& fileName);
    // A keystroke at position: a character, '\n' for Enter, '\b' for
    // Backspace, '\x7f' for Delete. Returns where the caret goes.
    std::size_t Key(bool inCode, std::size_t position, char key);
    // Replace all by the recipe (kRecipes); false when nothing matched.
    bool ReplaceAll(bool inCode, int recipe);
    void Undo(bool inCode);
    void Redo(bool inCode);
    void WriteCopy();
    // The window gone without a clean close, started again, and the newest
    // copy restored when there is one.
    void CrashAndRestart();

    // What the window shows of the code.
    std::string VertexViewLabel() const;
    std::string DumpOfCode() const;
    std::string StaleCodeNotice() const;

private:
    void VertexChanged() { ++vertexGeneration; }
    void CodeChanged() { changeWaiting = true; }
    void SetCodeOrigin(std::size_t locators);
    int nextCopy_ = 1;
    int copiesWritten_ = 0;
};

// The Replace all recipes the model knows: the find text, the replacement,
// whether it is a regular expression and whether case matters.
struct Recipe {
    const char* name;
    const char* find;
    const char* replacement;
    bool regularExpression;
    bool matchCase;
};
extern const std::vector<Recipe> kRecipes;

// The text after Replace all by the recipe, and how many matches it replaced.
std::pair<std::string, std::size_t> ReplacedByRecipe(const std::string& text, int recipe);

// Every CR LF, lone CR and lone LF made one CR LF; the text ends at a NUL.
std::string WithLineRules(const std::string& bytes);

// A dump of a few locators made from seed, some coordinates not numbers,
// its lines ending as seed decides.
std::string MakeDump(unsigned seed);

}  // namespace orvinel::model
