// Commands drawn at random, in long chains, on the workspace with the
// window's own views (offscreen), checked after every step against
// WorkspaceModel. A failing chain is shrunk to a short one and printed with
// its seed, so that it can be replayed and made a plain test.
//
// Knobs (environment):
//   ORVINEL_MODEL_SEED       the first chain's seed (default 20261215); chain k uses seed + k
//   ORVINEL_MODEL_SEQUENCES  how many chains (default 60: about 40 s under the sanitizers)
//   ORVINEL_MODEL_STEPS      steps per chain (default 40)
//   ORVINEL_MODEL_SECONDS    run chains until this many seconds have passed, going on
//                            past failures, and print the figures (the soak; scripts/soak.sh)
//   ORVINEL_MODEL_MAX_STEPS  with ORVINEL_MODEL_SECONDS: stop after this many steps as well

#include "WorkspaceModel.h"

#include "app/Commands.h"
#include "app/RecoveryCopy.h"
#include "app/RecoveryKeeper.h"
#include "editor/DocumentViews.h"
#include "editor/FindBar.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "walk/WalkCode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace orvinel::model {
namespace {

// The commands a chain can hold, in the order of the weights in RandomChain, which casts the index
// drawn by its distribution straight to Kind. Reexport has no model command: it only rewrites a
// dump on disk and in the model's files.
enum class Kind { Load, Generate, Update, OpenCode, Save, Type, ReplaceAll, Undo, Redo, WriteCopy, Crash, Reexport };

// One step of a chain: the command and what it is given. Every argument
// stays valid whatever came before, so that a chain with steps left out
// still replays.
struct Step {
    Kind kind = Kind::Generate;
    bool inCode = true;  // Type, ReplaceAll, Undo, Redo: the code view, or the vertex view
    int which = 0;       // a dump (Load, Reexport), a file (OpenCode, Save), a recipe (ReplaceAll)
    unsigned at = 0;     // Type: where the caret goes, modulo the text's length + 1
    std::string keys = {};  // Type: characters, '\n' Enter, '\b' Backspace, '\x7f' Delete
    unsigned seed = 0;   // Reexport: the new dump's
};
using Steps = std::vector<Step>;

// The three dumps the Chain constructor writes into the ships folder, with seeds 1, 2 and 3, both
// on disk and in the model's files.
const char* const kDumps[] = {"a.atg", "b.atg", "c.atg"};
// The last name is a dump's, so a Save can land on one of the dumps, and CheckFiles then holds
// that file's bytes to what the model says.
const char* const kSaveNames[] = {"a.c", "b.c", "work.c", "b.atg"};
// Only the files a Save has made exist among the .c names, so an Open can name an absent file, and
// the model's OpenCode decides whether the window should refuse it. The last name opens a dump as
// code.
const char* const kOpenNames[] = {"a.c", "b.c", "work.c", "c.atg"};

// Turns the control keys of a Type step into readable names for the reports, e.g. "a\b" becomes
// "a<Backspace>".
std::string Shown(const std::string& keys)
{
    std::string out;
    for (const char c : keys)
        out += c == '\n'     ? std::string("<Enter>")
               : c == '\b'   ? std::string("<Backspace>")
               : c == '\x7f' ? std::string("<Delete>")
                             : std::string(1, c);
    return out;
}

// One line per step, for Report and the messages of the fixed-chains test. The view is named only
// for Type, Replace all, Undo and Redo, the kinds that read inCode.
std::string Describe(const Step& step)
{
    const std::string view = step.inCode ? "code view" : "vertex view";
    switch (step.kind) {
    case Kind::Load:
        return std::string("Load ") + kDumps[step.which];
    case Kind::Generate:
        return "Generate";
    case Kind::Update:
        return "Update";
    case Kind::OpenCode:
        return std::string("Open code file ") + kOpenNames[step.which];
    case Kind::Save:
        return std::string("Save as ") + kSaveNames[step.which];
    case Kind::Type:
        return "Type \"" + Shown(step.keys) + "\" in the " + view + " at " + std::to_string(step.at) +
               " (mod length+1)";
    case Kind::ReplaceAll:
        return std::string("Replace all (") + kRecipes[step.which].name + ": " + kRecipes[step.which].find + " -> " +
               kRecipes[step.which].replacement + ") in the " + view;
    case Kind::Undo:
        return "Undo in the " + view;
    case Kind::Redo:
        return "Redo in the " + view;
    case Kind::WriteCopy:
        return "Write the copy of unsaved code now";
    case Kind::Crash:
        return "Crash, start again and restore the copy offered";
    case Kind::Reexport:
        return std::string("Re-export ") + kDumps[step.which] + " (seed " + std::to_string(step.seed) + ")";
    }
    // Reached only for a value outside Kind, and gives an empty text.
    return {};
}

// The same seed and length always give the same chain, since the generator is seeded and the draws
// come in a fixed order. That is what lets Report print a seed to replay.
Steps RandomChain(unsigned seed, std::size_t length)
{
    std::mt19937 random(seed);
    // A draw in [0, n) by the remainder of the raw generator value.
    const auto below = [&](unsigned n) { return static_cast<int>(random() % n); };
    // Load, Generate, Update, Open, Save, Type, Replace all, Undo, Redo, Write copy, Crash, Re-export.
    std::discrete_distribution<int> kinds({8, 9, 10, 4, 6, 24, 7, 12, 6, 6, 3, 5});
    // The characters a Type step may press besides Enter, Backspace and Delete; below indexes them
    // by the string's length.
    static const std::string typed = "ab9;= .[]/*{}-";
    Steps steps;
    for (std::size_t n = 0; n < length; ++n) {
        Step step;
        step.kind = static_cast<Kind>(kinds(random));
        // The code view three times in four: below(4) is 0 only one time in four.
        step.inCode = below(4) != 0;
        switch (step.kind) {
        case Kind::Load:
        case Kind::Reexport:
            step.which = below(3);
            break;
        case Kind::OpenCode:
        case Kind::Save:
            step.which = below(4);
            break;
        case Kind::ReplaceAll:
            step.which = below(static_cast<unsigned>(kRecipes.size()));
            break;
        default:
            break;
        }
        // Every step gets at and seed whatever its kind. Apply reads at only for Type, and only
        // modulo the text's length + 1, so any value works. It reads seed only for Reexport.
        step.at = static_cast<unsigned>(random());
        // Under 1000, used as MakeDump's seed when the step is a Reexport.
        step.seed = static_cast<unsigned>(random() % 1000);
        if (step.kind == Kind::Type) {
            // One to four keys. below(10) gives 0 for Enter, 1 for Backspace and 2 for Delete, so
            // three keys in ten are special; the rest are drawn from typed.
            for (int k = 1 + below(4); k > 0; --k) {
                const int special = below(10);
                step.keys += special == 0   ? '\n'
                             : special == 1 ? '\b'
                             : special == 2 ? '\x7f'
                                            : typed[below(typed.size())];
            }
        }
        steps.push_back(step);
    }
    return steps;
}

// The workspace of one window as the window wires it: its views, dialogs
// that answer as told, the find bar, and the copies of unsaved code (written
// only when told, never by the timer; a code of more than a few lines gets
// edits after its whole copy, as a large one does in the window).
struct Session {
    // The views are built first, and ws is built from the views, dialogs and report declared
    // before it, so the member order below matters. The keeper is made here because it needs ws
    // and the program folder's paths.
    Session(const std::string& programDir, RecoveryKeeper::Clock clock) : views(&CodeCapacityFor)
    {
        ws.configPath = programDir + "orvinel.ini";
        keeper = std::make_unique<RecoveryKeeper>(ws, programDir + "orvinel.recovery", std::move(clock),
                                                  RecoveryTiming{std::chrono::hours(1), std::chrono::hours(1), 64});
        // Each change of the code view tells the keeper and then follows the code's history in ws.
        // The connection's context is the Session's own member, so the connection ends when the
        // Session is destroyed, as a Crash step destroys it.
        QObject::connect(&views.code, &ScintillaTextView::changed, &context, [this] {
            keeper->CodeChanged();
            FollowCodeHistory(ws);
        });
        // Leftover copies are offered at each start. Any message this shows is recorded in report,
        // where Play counts it as one the restarted window has told.
        RunReported(report, [this] { keeper->OfferLeftCopies(); });
    }

    DocumentViews views;
    test::FakeChooser openDialog, saveDialog, openCodeDialog;
    test::RecordingReport report;
    // The dialogs are fake choosers that Apply answers before each command, and every time stamp
    // is the fixed test stamp.
    Workspace ws{views.log,      views.vertex, views.code,
                 views.help,     openDialog,   saveDialog,
                 openCodeDialog, report,       [] { return std::string(test::kStamp); }};
    FindBar findBar{report};
    QObject context;
    std::unique_ptr<RecoveryKeeper> keeper;
};

// The step field is the place of the failing step in the chain. Fail leaves it 0 and Play fills it
// in.
struct Failure {
    std::size_t step = 0;  // the step after which a check failed (0 based)
    std::string check;     // which check
    std::string detail;
};

// Where two texts part, with the bytes around it, line breaks shown.
std::string FirstDifference(const std::string& got, const std::string& want, const char* gotName = "view",
                            const char* wantName = "model")
{
    // at is where the texts first differ, or the shorter length when one is a prefix of the other.
    // For "abc" and "abd" it is 2; for "ab" and "abc" it is 2 as well.
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), want.size())),
                      want.begin())
            .first -
        got.begin());
    // The shown window starts 24 bytes before the difference and takes 60 bytes. A difference at
    // 100 shows bytes 76 to 135 of each text; one at 10 shows bytes 0 to 59.
    const std::size_t from = at < 24 ? 0 : at - 24;
    const auto around = [from](const std::string& s) {
        std::string out;
        // The min keeps substr in range when a text is shorter than from, giving an empty window
        // instead of an exception.
        for (const char c : s.substr(std::min(from, s.size()), 60))
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return "\"" + out + "\"";
    };
    return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at " +
           std::to_string(at) + ": " + gotName + " " + around(got) + ", " + wantName + " " + around(want);
}

// One chain played on a fresh folder, with the model beside it.
class Chain {
public:
    // dir_ is declared before ships_ and program_, so it exists when their paths are made from it.
    // The constructor writes a bare ini, the three dumps with seeds 1 to 3, and then starts the
    // first session, making sessions_ 1.
    Chain() : ships_(dir_.File("ships/")), program_(dir_.File("program/"))
    {
        QDir().mkpath(QString::fromStdString(ships_));
        QDir().mkpath(QString::fromStdString(program_));
        test::WriteFile(program_ + "orvinel.ini", "[Main]\r\n");
        for (unsigned n = 0; n < 3; ++n)
            WriteDump(static_cast<int>(n), n + 1);
        session_ = NewSession();
    }

    // Each step runs on the window and the model. The model then follows any Restore, and the step
    // is checked in order: the messages, the saved file, then Check. It stops at the first failing
    // step.
    std::optional<Failure> Play(const Steps& steps)
    {
        for (std::size_t n = 0; n < steps.size(); ++n) {
            // The session count and the message count are taken before Apply, so that after a
            // Crash, when sessions_ has moved on, every message of the new window counts instead
            // of the difference.
            const int session = sessions_;
            const std::size_t messages = session_->report.messages.size();
            const bool refused = !Apply(steps[n]);
            model_.FollowRestore();
            std::optional<Failure> failure;
            // A restart's window has told nothing before.
            const std::size_t told = session_->report.messages.size() - (session == sessions_ ? messages : 0);
            // Exactly one message when the model expects a refusal, none otherwise. A refusal
            // shown with two messages fails, as does a message for a command the model accepts.
            if (told != (refused ? 1u : 0u))
                failure = Failure{n, "messages",
                                  std::to_string(told) + " messages shown, " + (refused ? "1" : "0") + " expected" +
                                      (told ? ": " + session_->report.messages.back() : std::string())};
            if (!failure)
                failure = saveFailure_;
            if (!failure)
                failure = Check();
            if (failure) {
                failure->step = n;
                return failure;
            }
        }
        return std::nullopt;
    }

private:
    // The clock given to each session counts on by a minute per reading from one fixed moment.
    // clockTicks_ belongs to the Chain, so times keep rising across crashes instead of starting
    // over.
    std::unique_ptr<Session> NewSession()
    {
        ++sessions_;
        return std::make_unique<Session>(
            program_, [this] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)).addSecs(60 * ++clockTicks_); });
    }

    // The model's bytes are written first and the file is then written from them, so the two hold
    // the same bytes.
    void WriteDump(int which, unsigned seed)
    {
        const std::string name = ships_ + kDumps[which];
        model_.files[name] = MakeDump(seed);
        test::WriteFile(name, model_.files[name]);
    }

    ScintillaTextView& View(bool inCode) { return inCode ? session_->views.code : session_->views.vertex; }

    // Runs the step on both; false when the model expects it refused.
    bool Apply(const Step& step)
    {
        // Each case runs the window's command and then the model's. The model's result tells
        // whether the window should have refused the step, and Play checks it against the
        // messages.
        Session& s = *session_;
        Workspace& ws = s.ws;
        // RunReported runs the command with its messages recorded in the session's report, which
        // Play counts.
        const auto run = [&](auto&& command) { RunReported(s.report, command); };
        switch (step.kind) {
        case Kind::Load: {
            const std::string name = ships_ + kDumps[step.which];
            // The fake dialog is given the full path before the command asks for a file.
            s.openDialog.answers = {name};
            run([&] { LoadVertexFile(ws); });
            return model_.Load(name);
        }
        case Kind::Generate:
            run([&] { GenerateCode(ws); });
            model_.Generate();
            return true;
        case Kind::Update:
            run([&] { UpdateCode(ws); });
            return model_.Update();
        case Kind::OpenCode: {
            const std::string name = ships_ + kOpenNames[step.which];
            s.openCodeDialog.answers = {name};
            run([&] { OpenCodeFile(ws); });
            return model_.OpenCode(name);
        }
        case Kind::Save: {
            const std::string name = ships_ + kSaveNames[step.which];
            s.saveDialog.answers = {name};
            // The file is compared with the code view at once, while the view still holds what was
            // saved.
            const bool saved = RunReported(s.report, [&] { SaveCode(ws); });
            if (saved && test::ReadFile(name) != ws.codeView.Text())
                saveFailure_ = Failure{0, "saved file",
                                       FirstDifference(test::ReadFile(name), ws.codeView.Text(), "file", "code view")};
            return model_.Save(name);
        }
        case Kind::Type: {
            ScintillaTextView& view = View(step.inCode);
            const std::string text = view.Text();
            // The caret is at modulo the text's length + 1, so any at is valid. A text of 10 bytes
            // and an at of 37 give 37 % 11 = 4; an empty text gives 0.
            std::size_t caret = step.at % (text.size() + 1);
            // The caret never stands inside a line break.
            if (caret > 0 && caret < text.size() && text[caret - 1] == '\r' && text[caret] == '\n')
                --caret;
            view.Select(caret, caret);
            for (const char key : step.keys) {
                QWidget* editor = view.Widget();
                if (key == '\n')
                    QTest::keyClick(editor, Qt::Key_Return);
                else if (key == '\b')
                    QTest::keyClick(editor, Qt::Key_Backspace);
                else if (key == '\x7f')
                    QTest::keyClick(editor, Qt::Key_Delete);
                else
                    QTest::keyClicks(editor, QString(QChar::fromLatin1(key)));
                // The model returns where its caret goes after the key, and that position is
                // passed along with the next key.
                caret = model_.Key(step.inCode, caret, key);
            }
            return true;
        }
        case Kind::ReplaceAll: {
            const Recipe& recipe = kRecipes[step.which];
            FindBar& bar = s.findBar;
            // The find bar is set up in full for each step. Whole word is turned off because the
            // recipes carry no such flag, and the model's ReplaceAll takes only the view and the
            // recipe.
            bar.OpenForReplace(&View(step.inCode));
            bar.findChild<QLineEdit*>("findField")->setText(recipe.find);
            bar.findChild<QLineEdit*>("replaceField")->setText(recipe.replacement);
            bar.findChild<QCheckBox*>("matchCaseBox")->setChecked(recipe.matchCase);
            bar.findChild<QCheckBox*>("wholeWordBox")->setChecked(false);
            bar.findChild<QCheckBox*>("regularExpressionBox")->setChecked(recipe.regularExpression);
            bar.ReplaceAll();
            bar.Close();
            model_.ReplaceAll(step.inCode, step.which);
            return true;
        }
        case Kind::Undo:
            // Undo is sent even when the view has nothing to undo; the model's Undo is given the
            // same case.
            View(step.inCode).Undo();
            model_.Undo(step.inCode);
            return true;
        case Kind::Redo:
            View(step.inCode).Redo();
            model_.Redo(step.inCode);
            return true;
        case Kind::WriteCopy:
            // WriteNow asks for the copy and Flush waits for it, so that CheckFiles finds it in
            // the program folder.
            s.keeper->WriteNow();
            s.keeper->Flush();  // waits for the write
            model_.WriteCopy();
            return true;
        case Kind::Crash:
            // Dropped as a crash drops it: no Flush, no clean close.
            session_.reset();
            // The new session offers the copies left by the one dropped, and restores only when
            // the keeper has one to offer. The model's CrashAndRestart works out the same from its
            // own copies.
            session_ = NewSession();
            if (session_->keeper->Offer())
                RunReported(session_->report, [&] { RestoreUnsavedCode(session_->ws, *session_->keeper); });
            model_.CrashAndRestart();
            return true;
        case Kind::Reexport:
            // Only the dump on disk and the model's record of it change; both views keep their
            // texts.
            WriteDump(step.which, step.seed);
            return true;
        }
        return true;
    }

    // Step 0 is a placeholder that Play overwrites with the failing step.
    static std::optional<Failure> Fail(const std::string& check, const std::string& detail)
    {
        return Failure{0, check, detail};
    }

    // What a view's history should hold: as many steps as the model's, and
    // no more bytes than their changes, however many there were.
    static std::optional<Failure> CheckHistory(const char* name, const ScintillaTextView& view,
                                               const TextHistoryModel& model)
    {
        const TextHistory& history = view.History();
        // Undo and Redo availability and the number of steps must match the model before the
        // memory bound is worth checking.
        if (view.CanUndo() != model.CanUndo() || view.CanRedo() != model.CanRedo() || history.Steps() != model.Steps())
            return Fail(std::string(name) + " history",
                        "view: " + std::to_string(history.Steps()) + " steps, can undo " +
                            std::to_string(view.CanUndo()) + ", can redo " + std::to_string(view.CanRedo()) +
                            "; model: " + std::to_string(model.Steps()) + " steps, can undo " +
                            std::to_string(model.CanUndo()) + ", can redo " + std::to_string(model.CanRedo()));
        std::size_t most = 0;
        const auto& states = model.States();
        // A bound for each step: its Step record, four Swaps, 64 bytes, and twice the longer of
        // the texts before and after it. Texts of 0, 10 and 12 bytes give two steps' fixed parts
        // plus 20 and 24 bytes.
        for (std::size_t n = 1; n < states.size(); ++n)
            most += sizeof(TextHistory::Step) + 4 * sizeof(TextHistory::Swap) + 64 +
                    2 * std::max(states[n - 1].text.size(), states[n].text.size());
        // The budget is the default budget or twice the view's length, whichever is larger.
        const std::size_t budget = std::max(ScintillaTextView::kDefaultHistoryBudget, 2 * view.Length());
        // Fails when the history holds more than the bound, or holds more than the budget while
        // keeping more than two steps.
        if (history.Bytes() > most || (history.Bytes() > budget && history.Steps() > 2))
            return Fail(std::string(name) + " history memory", std::to_string(history.Bytes()) + " bytes held, " +
                                                                   std::to_string(most) + " at most for " +
                                                                   std::to_string(history.Steps()) + " steps");
        return std::nullopt;
    }

    std::optional<Failure> CheckFiles() const
    {
        std::vector<std::string> onDisk;
        // Hidden files are listed too, so a stray file in the folder fails the name comparison.
        for (const QString& name : QDir(QString::fromStdString(ships_)).entryList(QDir::Files | QDir::Hidden))
            onDisk.push_back(ships_ + name.toStdString());
        std::vector<std::string> expected;
        for (const auto& [name, bytes] : model_.files) {
            expected.push_back(name);
            // The bytes are compared only for files that exist. A missing file is caught by the
            // name lists below, which report the counts.
            if (FileExists(name) && test::ReadFile(name) != bytes)
                return Fail("file " + ExtractFileName(name), FirstDifference(test::ReadFile(name), bytes));
        }
        // model_.files is a std::map, so its names come sorted; the folder's list is sorted to
        // match before the two are compared.
        std::sort(onDisk.begin(), onDisk.end());
        if (onDisk != expected)
            return Fail("files", std::to_string(onDisk.size()) + " files in the folder, " +
                                     std::to_string(expected.size()) + " expected");
        std::vector<std::string> copies;
        std::string names;
        // The copies are the program folder's files named after the recovery file, skipping .lock
        // files. Each must parse as a whole copy.
        for (const QString& name :
             QDir(QString::fromStdString(program_)).entryList({"orvinel.recovery-*"}, QDir::Files)) {
            if (name.endsWith(".lock"))
                continue;
            names += " " + name.toStdString();
            const auto copy = ParseRecoveryCopy(test::ReadFile(program_ + name.toStdString()));
            if (!copy || copy->state != RecoveryCopy::State::Whole)
                return Fail("copies of unsaved code", name.toStdString() + " is no whole copy");
            copies.push_back(copy->code);
        }
        std::vector<std::string> expectedCopies;
        for (const auto& [number, copy] : model_.copies)
            expectedCopies.push_back(copy.code);
        // Both sides are sorted, so the copies are compared by their code alone, whatever their
        // file names or the order they were written in.
        std::sort(copies.begin(), copies.end());
        std::sort(expectedCopies.begin(), expectedCopies.end());
        if (copies != expectedCopies)
            return Fail("copies of unsaved code", std::to_string(copies.size()) + " copies on disk, " +
                                                      std::to_string(expectedCopies.size()) +
                                                      " expected, or not the code expected (" + names + " )");
        return std::nullopt;
    }

    // What the window shows of the code: the stale-code strip and the
    // locator count.
    std::optional<Failure> CheckCodeNotes() const
    {
        const Workspace& ws = session_->ws;
        if (StaleCodeNotice(ws) != model_.StaleCodeNotice())
            return Fail("stale-code strip",
                        "view: \"" + StaleCodeNotice(ws) + "\", model: \"" + model_.StaleCodeNotice() + "\"");
        // No findings in the workspace means no locator count, which must match a model state
        // whose locatorsFound is empty.
        const std::optional<std::size_t> found =
            ws.findings ? std::optional<std::size_t>(ws.findings->locators) : std::nullopt;
        if (found != model_.code.Current().locatorsFound)
            return Fail("locator count",
                        "view: " + (found ? std::to_string(*found) : "none") + ", model: " +
                            (model_.code.Current().locatorsFound ? std::to_string(*model_.code.Current().locatorsFound)
                                                                 : "none"));
        return std::nullopt;
    }

    std::optional<Failure> Check()
    {
        Session& s = *session_;
        // The texts are checked first, then what is shown about the code, the proposed name, both
        // histories, the files and the copies.
        if (s.views.vertex.Text() != model_.vertex.Text())
            return Fail("vertex view", FirstDifference(s.views.vertex.Text(), model_.vertex.Text()));
        if (s.views.code.Text() != model_.code.Text())
            return Fail("code view", FirstDifference(s.views.code.Text(), model_.code.Text()));
        if (auto failure = CheckCodeNotes())
            return failure;
        if (s.ws.codeDocument.ProposedName() != model_.proposedName)
            return Fail("proposed name",
                        "view: " + s.ws.codeDocument.ProposedName() + ", model: " + model_.proposedName);
        if (auto failure = CheckHistory("vertex view", s.views.vertex, model_.vertex))
            return failure;
        if (auto failure = CheckHistory("code view", s.views.code, model_.code))
            return failure;
        if (auto failure = CheckFiles())
            return failure;
        // Undo then Redo brings back the code and what is said of it; tried
        // while a change waits for its copy anyway, so that the copies go on
        // as the chain has them.
        if (model_.changeWaiting && s.views.code.CanUndo()) {
            // The text before is kept so the round trip can be checked. The model runs the same
            // Undo and Redo, with FollowRestore after each as Play does after a step, so the model
            // and the window stay in step for the rest of the chain.
            const std::string before = s.views.code.Text();
            s.views.code.Undo();
            model_.Undo(true);
            model_.FollowRestore();
            s.views.code.Redo();
            model_.Redo(true);
            model_.FollowRestore();
            // Redo after Undo must bring back exactly the code that was there.
            if (s.views.code.Text() != before)
                return Fail("undo then redo", FirstDifference(s.views.code.Text(), before));
            // The stale-code strip and the locator count must also come back as they were.
            if (auto failure = CheckCodeNotes())
                return Fail("undo then redo: " + failure->check, failure->detail);
        }
        return std::nullopt;
    }

    // dir_ is declared first, so it is made first and destroyed last, after session_ and its
    // keeper have let go of the folder.
    test::TempDir dir_;
    const std::string ships_;
    const std::string program_;
    WorkspaceModel model_;
    int clockTicks_ = 0;
    int sessions_ = 0;
    std::unique_ptr<Session> session_;
    std::optional<Failure> saveFailure_;
};

// Each replay builds a new Chain with its own temporary folder, so that no files carry over
// between replays.
std::optional<Failure> Replay(const Steps& steps)
{
    Chain chain;
    return chain.Play(steps);
}

// The chain made short: chunks of steps left out, then single steps, then
// the arguments made simpler, as long as the same check still fails.
Steps Shrink(Steps steps, const Failure& failure)
{
    // A candidate counts as still failing when the same check fails, whatever its step or detail.
    const auto stillFails = [&](const Steps& candidate) {
        const auto again = Replay(candidate);
        return again && again->check == failure.check;
    };
    // The steps after the failing one cannot matter, so they are dropped before shrinking.
    steps.resize(failure.step + 1);
    // Whole rounds repeat until one of them neither removes a step nor makes one simpler.
    for (bool progress = true; progress;) {
        progress = false;
        // Chunks halve in size. From 40 steps they are 20, 10, 5, 2, then 1. At least one step
        // always stays.
        for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2); chunk >= 1; chunk /= 2) {
            for (std::size_t from = 0; from + chunk <= steps.size() && steps.size() > 1;) {
                Steps candidate = steps;
                candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(from),
                                candidate.begin() + static_cast<std::ptrdiff_t>(from + chunk));
                // After a removal, from stays where it is, because the steps after the chunk have
                // moved into its place.
                if (stillFails(candidate)) {
                    steps = std::move(candidate);
                    progress = true;
                } else {
                    from += chunk;
                }
            }
            if (chunk == 1)
                break;
        }
        // Each step is tried simpler in turn: one key left out, at set to 0 or divided by 1000,
        // which set to 0, and the code view for the vertex view. The first of these that still
        // fails is kept.
        for (std::size_t n = 0; n < steps.size(); ++n) {
            std::vector<Step> simpler;
            for (std::size_t k = 0; k < steps[n].keys.size() && steps[n].keys.size() > 1; ++k) {
                simpler.push_back(steps[n]);
                simpler.back().keys.erase(k, 1);
            }
            if (steps[n].at > 0) {
                simpler.push_back(steps[n]);
                simpler.back().at = 0;
                simpler.push_back(steps[n]);
                simpler.back().at /= 1000;
            }
            if (steps[n].which > 0) {
                simpler.push_back(steps[n]);
                simpler.back().which = 0;
            }
            if (!steps[n].inCode) {
                simpler.push_back(steps[n]);
                simpler.back().inCode = true;
            }
            for (Step& candidate : simpler) {
                Steps shorter = steps;
                shorter[n] = candidate;
                if (stillFails(shorter)) {
                    steps = std::move(shorter);
                    progress = true;
                    break;
                }
            }
        }
    }
    return steps;
}

std::string Report(unsigned seed, std::size_t length, const Steps& steps, const Failure& failure)
{
    std::ostringstream out;
    // The replay line names the unshrunk chain, since the seed and length rebuild it; the printed
    // steps are the shrunk ones.
    out << "Chain of seed " << seed << " (replay: ORVINEL_MODEL_SEED=" << seed
        << " ORVINEL_MODEL_SEQUENCES=1 ORVINEL_MODEL_STEPS=" << length << "), shrunk to " << steps.size()
        << " steps:\n";
    for (std::size_t n = 0; n < steps.size(); ++n)
        out << "  " << n + 1 << ". " << Describe(steps[n]) << "\n";
    out << "after step " << failure.step + 1 << ", " << failure.check << ": " << failure.detail << "\n";
    return out.str();
}

unsigned long Knob(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    // An unset or empty variable gives the fallback. Text that is not a number gives 0, which for
    // the seconds knob means no soak.
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// Chains that long runs found, shrunk: a Restore that Undo can take back,
// met by Open code file bringing back the code the Restore replaced, and by
// Undo and Redo passing through the restored code (whether the Restore is
// taken back follows the code's history, not the code); and a copy's edit
// that empties the code.
TEST(WorkspaceModelTest, ChainsFoundInLongRunsKeepEveryCopy)
{
    // Fields left out keep their defaults: the code view, which 0, at 0, no keys. So save writes
    // a.c and saveWork writes work.c.
    const Step save{.kind = Kind::Save, .which = 0}, saveWork{.kind = Kind::Save, .which = 2};
    const Step writeCopy{.kind = Kind::WriteCopy}, crash{.kind = Kind::Crash};
    const Step undo{.kind = Kind::Undo}, redo{.kind = Kind::Redo};
    const struct {
        const char* what;
        Steps steps;
    } chains[] = {
        {"Open code file after Undo past a Restore, then Redo",
         {save,
          {.kind = Kind::Generate},
          writeCopy,
          crash,
          undo,
          {.kind = Kind::OpenCode, .which = 0},
          writeCopy,
          redo,
          {.kind = Kind::Reexport, .which = 0, .seed = 437}}},
        {"Open code file of the code a Restore replaced, Undo, Save",
         {saveWork,
          {.kind = Kind::Type, .at = 0, .keys = "="},
          writeCopy,
          crash,
          {.kind = Kind::Type, .at = 0, .keys = "*"},
          {.kind = Kind::OpenCode, .which = 2},
          undo,
          save}},
        {"Undo of Generate after its copy, copied", {{.kind = Kind::Generate}, writeCopy, undo, writeCopy}},
    };
    for (const auto& chain : chains) {
        // Each chain replays on a fresh folder. The message is streamed only when the expectation
        // fails, so failure is read only when it holds a value.
        const std::optional<Failure> failure = Replay(chain.steps);
        EXPECT_FALSE(failure) << chain.what << ": after " << Describe(chain.steps[failure->step]) << " (step "
                              << failure->step + 1 << "), " << failure->check << ": " << failure->detail;
    }
}

TEST(WorkspaceModelTest, NoChainOfCommandsLosesAByte)
{
    const auto firstSeed = static_cast<unsigned>(Knob("ORVINEL_MODEL_SEED", 20261215));
    const unsigned long sequences = Knob("ORVINEL_MODEL_SEQUENCES", 60);
    const std::size_t length = Knob("ORVINEL_MODEL_STEPS", 40);
    const unsigned long seconds = Knob("ORVINEL_MODEL_SECONDS", 0);
    const unsigned long maxSteps = Knob("ORVINEL_MODEL_MAX_STEPS", 0);
    const bool soak = seconds > 0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    unsigned long chains = 0, steps = 0, failures = 0;
    for (unsigned long k = 0;; ++k) {
        // A soak stops on time, or on steps when a step limit is set. Otherwise the run stops
        // after the set number of chains.
        if (soak ? elapsed() >= static_cast<double>(seconds) || (maxSteps && steps >= maxSteps) : k >= sequences)
            break;
        // Chain k uses the first seed plus k, wrapping as an unsigned number.
        const unsigned seed = firstSeed + static_cast<unsigned>(k);
        const Steps chain = RandomChain(seed, length);
        const auto failure = Replay(chain);
        ++chains;
        // A failed chain counts the steps up to and including the failing one.
        steps += failure ? failure->step + 1 : chain.size();
        if (!failure)
            continue;
        ++failures;
        const Steps shrunk = Shrink(chain, *failure);
        // The shrunk chain is replayed for its own failure. If the replay passes, the original
        // failure is reported.
        const auto again = Replay(shrunk);
        ADD_FAILURE() << Report(seed, length, shrunk, again ? *again : *failure);
        // Outside a soak, the first failure ends the run.
        if (!soak)
            break;
    }
    std::cout << "model run: " << steps << " steps in " << chains << " chains of " << length << " steps from seed "
              << firstSeed << ", " << elapsed() << " s, " << failures << " failures" << std::endl;
}

}  // namespace
}  // namespace orvinel::model
