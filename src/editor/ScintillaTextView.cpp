#include "ScintillaTextView.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QColor>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace orvinel {

std::size_t TextHistory::BytesOf(const Step& step)
{
    std::size_t bytes = sizeof(Step) + step.swaps.capacity() * sizeof(Swap);
    for (const Swap& swap : step.swaps)
        bytes += swap.text.capacity();
    return bytes;
}

void TextHistory::Record(Step step)
{
    while (steps_.size() > done_) {
        bytes_ -= BytesOf(steps_.back());
        steps_.pop_back();
    }
    if (step.typing && Join(step))
        return;
    bytes_ += BytesOf(step);
    steps_.push_back(std::move(step));
    ++done_;
}

// Typing next to the typing before it: an insert right behind the last
// insert, or a delete right before (Backspace) or at (Delete) the last
// delete.
bool TextHistory::Join(const Step& step)
{
    if (steps_.empty() || !steps_.back().typing)
        return false;
    Step& last = steps_.back();
    Swap& before = last.swaps.front();
    const Swap& now = step.swaps.front();
    const std::size_t bytes = BytesOf(last);
    if (before.text.empty() && now.text.empty() && now.position == before.position + before.length) {
        before.length += now.length;
    } else if (before.length == 0 && now.length == 0 && now.position + now.text.size() == before.position) {
        before.text.insert(0, now.text);
        before.position = now.position;
    } else if (before.length == 0 && now.length == 0 && now.position == before.position) {
        before.text += now.text;
    } else {
        return false;
    }
    bytes_ = bytes_ - bytes + BytesOf(last);
    return true;
}

void TextHistory::Trim(std::size_t budget)
{
    while (bytes_ > budget) {
        if (done_ > 1) {
            bytes_ -= BytesOf(steps_.front());
            steps_.pop_front();
            --done_;
        } else if (steps_.size() > done_ + 1) {
            bytes_ -= BytesOf(steps_.back());
            steps_.pop_back();
        } else {
            break;
        }
    }
}

void TextHistory::Clear()
{
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
}

// The editor widget behind a view. It tells the view when an event that may
// have edited the text is done, and leaves drops of files to the window.
// Its Undo and Redo, by key or context menu, are the view's.
// QScintilla's accessible editor counts the characters before the caret at
// every paint, through the whole text up to it: in the middle of a large
// code, tens of milliseconds per key. While no assistive tool listens, the
// editors get a plain widget's interface instead; one that listens when an
// editor is first asked for gets QScintilla's, which reads out the text.
namespace {
QAccessibleInterface* PlainAccessibleEditor(const QString& className, QObject* object)
{
    if (className == QLatin1String("QsciScintilla") && object && object->isWidgetType() && !QAccessible::isActive())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}
}  // namespace

class ScintillaEditor final : public QsciScintilla {
public:
    explicit ScintillaEditor(ScintillaTextView& view) : view_(view) {}
    void undo() override { view_.Undo(); }
    void redo() override { view_.Redo(); }

protected:
    bool event(QEvent* e) override { return HandleUserEvent([&] { return QsciScintilla::event(e); }); }
    bool viewportEvent(QEvent* e) override
    {
        return HandleUserEvent([&] { return QsciScintilla::viewportEvent(e); });
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QsciScintilla::focusInEvent(e);
        emit view_.focusReceived();
    }
    // Files dropped on a view are documents to open, not text to insert: the
    // window takes them. Dropped text stays an insert.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasUrls())
            e->ignore();
        else
            QsciScintilla::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasUrls())
            e->ignore();
        else
            QsciScintilla::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        if (e->mimeData()->hasUrls())
            e->ignore();
        else
            QsciScintilla::dropEvent(e);
    }
    // The editor's own key bindings of Undo and Redo would reach its own
    // history, which the view leaves empty.
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->keyCombination().toCombined();
        const auto bound = [&](QsciCommand::Command command) {
            const QsciCommand* c = standardCommands()->find(command);
            return c != nullptr && key != 0 && (c->key() == key || c->alternateKey() == key);
        };
        if (bound(QsciCommand::Undo))
            view_.Undo();
        else if (bound(QsciCommand::Redo))
            view_.Redo();
        else
            return QsciScintilla::keyPressEvent(e);
        e->accept();
    }
    // The standard menu enables its Undo and Redo by the editor's history.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QMenu* menu = createStandardContextMenu();
        if (menu == nullptr)
            return;
        const QList<QAction*> actions = menu->actions();
        if (actions.size() >= 2) {
            actions[0]->setEnabled(view_.CanUndo());
            actions[1]->setEnabled(view_.CanRedo());
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
    }

private:
    template <class Fn>
    bool HandleUserEvent(Fn&& handle)
    {
        ++depth_;
        const bool result = handle();
        if (--depth_ == 0)
            view_.OnUserEventDone();
        return result;
    }

    friend class ScintillaTextView;
    ScintillaTextView& view_;
    int depth_ = 0;
};

namespace {
// The editor's messages take integers; text lengths and pointers go as such.
long Long(std::size_t n)
{
    return static_cast<long>(n);
}

// The modifications the view listens to: the user's inserts and deletes,
// each reported before it is made, while a delete's bytes can still be kept
// for the history. The reports after a change are left out on purpose:
// QScintilla hands each of them to its accessibility support, which copies
// the changed text into a QString and counts the characters from the start
// of the text to the change, whether or not anyone listens; at the end of a
// code of a million locators, half a second a key. Changes the view makes
// on its own and accounts for itself (a load, a Generate, a Replace all, an
// undo) are made with no reports at all (kNoModificationEvents).
constexpr long kModificationEvents = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
constexpr long kNoModificationEvents = 0;

// A keystroke's insert or delete is at most a CR LF long.
constexpr std::size_t kTypedBytes = 2;

// The editor's bytes from position on, without a copy; valid until the text
// next changes. The editor's gap moves only when it lies within them.
std::string_view RangeBytes(QsciScintilla& e, std::size_t position, std::size_t length)
{
    if (length == 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(e.SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), Long(length)));
    return {bytes, length};
}

// A line is laid out (measured and drawn) up to this many characters.
constexpr std::size_t kLaidOutLineLength = 10'000;
constexpr int kFarEndStyle = 1;
}  // namespace

ScintillaTextView::ScintillaTextView(UndoPolicy undo) : editor_(new ScintillaEditor(*this)), undo_(undo)
{
    static const bool plainAccessible = [] {
        QAccessible::installFactory(PlainAccessibleEditor);
        return true;
    }();
    (void)plainAccessible;
    // A view that is never coloured needs no style bytes: half the memory of
    // a large dump. A coloured view gets a document with styles in Present().
    UseNewDocument(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    editor_->setUtf8(false);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 1L);
    QObject::connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
                     [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                         OnModified(position, type, length);
                     });
    caretPeriod_ = editor_->SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD);
    QObject::connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this](int line, int index) {
        UpdateCaretBlink();
        emit caretMoved(line, index);
        if (line != lastCaretLine_) {
            lastCaretLine_ = line;
            emit caretLineChanged(line);
        }
    });
    QObject::connect(editor_, &QObject::destroyed, this, [this] { OnEditorDestroyed(); });
}

// An empty document for the editor, holding bytes as they are (code page 0)
// with CR LF breaks; the line rules see every insert and delete.
void ScintillaTextView::UseNewDocument(int options)
{
    ScintillaEditor& e = *editor_;
    void* document = reinterpret_cast<void*>(
        e.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL, static_cast<long>(options)));
    e.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    e.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    e.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, 0L);
    e.setEolMode(QsciScintilla::EolWindows);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    // The view keeps the history itself (see TextHistory): the editor's own
    // could only be emptied as a whole, never of its oldest steps.
    e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    TextModified();
}

ScintillaTextView::~ScintillaTextView()
{
    // The editor may already be gone with the window that holds it.
    delete editor_.data();
}

void ScintillaTextView::OnEditorDestroyed()
{
    // Without its editor the view holds no text; nothing reports to it any more.
    editor_.clear();
}

QAbstractScrollArea* ScintillaTextView::Widget() const
{
    return editor_;
}

void ScintillaTextView::Present(const Presentation& presentation)
{
    ScintillaEditor& e = *editor_;
    // Colouring, and hiding the far end of very long lines, need a style
    // byte per text byte; the text moves over.
    {
        const std::string text(StoredText());
        UseNewDocument(QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT);
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
        if (!text.empty())
            e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(text.size()), text.data());
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    }
    if (presentation.cCode) {
        auto* lexer = new QsciLexerCPP(&e);
        lexer->setDefaultFont(presentation.font);
        lexer->setFont(presentation.font, -1);
        e.setLexer(lexer);
        // Colouring as far as the view shows would lex everything above it
        // first: a jump to the middle of a large code waited for that. Only
        // a little is coloured before painting, the rest while idle.
        e.SendScintilla(QsciScintillaBase::SCI_SETIDLESTYLING,
                        static_cast<long>(QsciScintillaBase::SC_IDLESTYLING_TOVISIBLE));
    }
    e.setFont(presentation.font);
    if (!presentation.cCode) {
        e.SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
        // Laying out a line measures every character of it, again after each
        // edit of it: a dump of megabytes on one line froze the view for
        // seconds. Characters past kLaidOutLineLength of a line get a style
        // the editor neither measures nor draws; they stay in the text.
        e.SendScintilla(QsciScintillaBase::SCI_STYLESETVISIBLE, static_cast<unsigned long>(kFarEndStyle), 0L);
        e.SendScintilla(QsciScintillaBase::SCI_SETLEXER, static_cast<unsigned long>(QsciScintillaBase::SCLEX_CONTAINER));
        if (!farEndsHidden_) {
            farEndsHidden_ = true;
            QObject::connect(editor_, &QsciScintillaBase::SCN_STYLENEEDED, this,
                             [this](int position) { StyleFarEnds(position); });
        }
    }
    for (int margin = 0; margin < e.margins(); ++margin)
        e.setMarginWidth(margin, 0);
    if (presentation.lineNumbers) {
        e.setMarginType(0, QsciScintilla::NumberMargin);
        e.setMarginsFont(presentation.font);
        e.setMarginLineNumbers(0, true);
        marginDigits_ = 0;
        lineNumbers_ = true;
        UpdateLineNumberMargin();
    }
    e.setTabWidth(presentation.tabWidth);
    const bool wrap = presentation.wordWrap;
    e.setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    e.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    e.SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, wrap ? 0L : 1L);
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
}

void ScintillaTextView::SetEditable(bool editable)
{
    editable_ = editable;
    editor_->setReadOnly(!editable);
}

void ScintillaTextView::ReleaseKeys(const QList<QKeySequence>& keys)
{
    QsciCommandSet* commands = editor_->standardCommands();
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty())
            continue;
        const int key = sequence[0].toCombined();
        for (QsciCommand* command : commands->commands()) {
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

bool ScintillaTextView::CanUndo() const
{
    return history_.CanUndo() || !userStep_.swaps.empty();
}

bool ScintillaTextView::CanRedo() const
{
    return history_.CanRedo() && userStep_.swaps.empty();
}

// An edit the user asked for through a command rather than a key in the
// editor: one change, reported when it is done.
template <class Fn>
void ScintillaTextView::ChangeByUser(Fn&& change)
{
    ++editor_->depth_;
    change();
    --editor_->depth_;
    if (editor_->depth_ == 0)
        OnUserEventDone();
}

void ScintillaTextView::UpdateLineNumberMargin()
{
    ScintillaEditor& e = *editor_;
    int digits = 1;
    for (long lines = e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT); lines >= 10; lines /= 10)
        ++digits;
    if (digits == marginDigits_)
        return;
    marginDigits_ = digits;
    // Room for the digits and a little air on either side.
    e.setMarginWidth(0, QString(digits + 1, u'9'));
}

void ScintillaTextView::Undo()
{
    UndoOrRedo(true);
}

void ScintillaTextView::Redo()
{
    UndoOrRedo(false);
}

// Taking back or doing again a step puts the caret where its change begins
// and brings that place into view, keeping the view where it is when the
// place is already shown: after the Undo of a Replace all or a Generate the
// user sees the first place it changed, not the end of the text.
void ScintillaTextView::UndoOrRedo(bool undo)
{
    CommitUserStep();
    ScintillaEditor& e = *editor_;
    // Read before the change: a text cut short for a moment scrolls up.
    const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    std::size_t from = SIZE_MAX;
    bool done = false;
    ChangeByUser([&] {
        const auto swap = [&](TextHistory::Step& step) {
            SwapStep(step, undo);
            for (const TextHistory::Swap& one : step.swaps)
                from = std::min(from, one.position);
        };
        done = undo ? history_.Undo(swap) : history_.Redo(swap);
    });
    if (!done)
        return;
    const auto at = static_cast<unsigned long>(std::min(from, Length()));
    const long line = e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
    const long visible = std::max(1L, e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at);
    // The line goes to the top third of the view, as GoToLine puts it.
    const bool shown = line >= firstLine && line < firstLine + visible;
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                    static_cast<unsigned long>(shown ? firstLine : std::max(0L, line - visible / 3)));
    UpdateCaretBlink();
}

// Does each swap of the step, last first when taking it back: the text goes
// back to what it was before the step (or after it), each swap then holding
// the bytes it took out. The editor reports none of it; the view accounts
// for the change itself.
void ScintillaTextView::SwapStep(TextHistory::Step& step, bool backwards)
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
    const auto swapOne = [&e](TextHistory::Swap& swap) {
        std::string out(RangeBytes(e, swap.position, swap.length));
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(swap.position),
                        Long(swap.position + swap.length));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(swap.text.size()), swap.text.data());
        swap.length = swap.text.size();
        swap.text = std::move(out);
    };
    if (backwards)
        std::for_each(step.swaps.rbegin(), step.swaps.rend(), swapOne);
    else
        std::for_each(step.swaps.begin(), step.swaps.end(), swapOne);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    TextModified();
    editedByUser_ = true;
}

int ScintillaTextView::CaretLine() const
{
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    return line;
}

std::pair<int, int> ScintillaTextView::CaretPosition() const
{
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    return {line, index};
}

void ScintillaTextView::GoToLine(int line, bool select)
{
    ScintillaEditor& e = *editor_;
    const long start = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    e.SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    // The line goes to the top third of the view rather than its last row.
    const long visible = e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                    static_cast<unsigned long>(std::max(0L, line - visible / 3)));
    if (select)
        e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    else
        e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start));
    e.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

std::pair<std::size_t, std::size_t> ScintillaTextView::Selection() const
{
    const auto from = static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const auto to = static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    return {from, to};
}

void ScintillaTextView::Select(std::size_t from, std::size_t to)
{
    ScintillaEditor& e = *editor_;
    const long line = e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
    e.SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), Long(to));
    PlaceAwayFromEdges(line);
    e.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void ScintillaTextView::ReplaceSelection(std::string_view text)
{
    ChangeByUser([&] {
        editor_->SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
        editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(text.size()), text.data());
    });
}

void ScintillaTextView::StoreEdit(std::string text)
{
    CommitUserStep();
    ChangeByUser([&] {
        ScintillaEditor& e = *editor_;
        const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        // Only the part between the unchanged start and end is replaced. The
        // editor hands back its buffers when its whole text is deleted, and
        // would then copy and clear all of it again; the undo step also keeps
        // no more than what changed.
        const std::string_view old = StoredText();
        const std::string_view now = text;
        const std::size_t prefix = static_cast<std::size_t>(
            std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(std::min(old.size(), now.size())),
                          now.begin())
                .first
            - old.begin());
        const std::size_t most = std::min(old.size(), now.size()) - prefix;
        const std::size_t suffix = static_cast<std::size_t>(
            std::mismatch(old.rbegin(), old.rbegin() + static_cast<std::ptrdiff_t>(most), now.rbegin()).first
            - old.rbegin());
        // A replacement by the same text is still reported as an edit, as it
        // always was, but changes nothing and leaves no step to undo.
        editedByUser_ = true;
        if (old == now)
            return;
        const std::string_view middle = now.substr(prefix, now.size() - prefix - suffix);
        TextHistory::Step step;
        step.swaps.push_back({prefix, middle.size(), std::string(old.substr(prefix, old.size() - prefix - suffix))});
        // The whole text goes at once, so the edit is accounted for here
        // rather than through the editor's reports.
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(prefix),
                        Long(old.size() - suffix));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(middle.size()), middle.data());
        e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
        TextModified();
        history_.Record(std::move(step));
        TrimHistory();
        e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
    });
}

std::string_view ScintillaTextView::StoredText() const
{
    if (!editor_)
        return {};
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (length == 0)
        return {};
    const auto* bytes = static_cast<const char*>(editor_->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return {bytes, length};
}

// Without StoredText(), which makes the editor move its gap to the end: the
// bytes after the caret, megabytes for each key typed near the start.
std::size_t ScintillaTextView::StoredLength() const
{
    return editor_ ? static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) : 0;
}

void ScintillaTextView::BeginProgramChange()
{
    if (programChangeDepth_++ > 0)
        return;
    CommitUserStep();
    replacedInChange_ = false;
    lengthBeforeChange_ = Length();
    // The text view counts its own changes and reports them itself.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
}

void ScintillaTextView::EndProgramChange()
{
    if (--programChangeDepth_ > 0)
        return;
    // Styled before the caret is placed: placing it lays out its line, and a
    // line not yet styled would be laid out whole.
    if (farEndsHidden_)
        editor_->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // A new text is read from its start; lines added to a text follow on at
    // its end, as in a log, and come into view there.
    editor_->SendScintilla(replacedInChange_ ? QsciScintillaBase::SCI_DOCUMENTSTART
                                             : QsciScintillaBase::SCI_DOCUMENTEND);
    UpdateCaretBlink();
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (undo_ == UndoPolicy::ProgramChangesUndoable) {
        RecordProgramChange();
    } else {
        // The user's edits before the change were made on another text:
        // their history would point at places that have moved.
        history_.Clear();
    }
    textBeforeChange_ = std::string();
    editor_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kModificationEvents);
    emit historyChanged();
}

// A program change as one step: what it replaced, cut to the part that
// differs from the new text, or only the bytes it appended. A change that
// leaves the text as it was is no step.
void ScintillaTextView::RecordProgramChange()
{
    const std::string_view now = StoredText();
    TextHistory::Step step;
    if (!replacedInChange_) {
        if (now.size() == lengthBeforeChange_)
            return;
        step.swaps.push_back({lengthBeforeChange_, now.size() - lengthBeforeChange_, {}});
    } else {
        std::string& old = textBeforeChange_;
        const std::size_t common = std::min(old.size(), now.size());
        const std::size_t prefix =
            static_cast<std::size_t>(std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(common),
                                                   now.begin())
                                         .first
                                     - old.begin());
        if (prefix == old.size() && prefix == now.size())
            return;
        const std::size_t suffix = static_cast<std::size_t>(
            std::mismatch(old.rbegin(), old.rbegin() + static_cast<std::ptrdiff_t>(common - prefix), now.rbegin())
                .first
            - old.rbegin());
        old.erase(old.size() - suffix);
        old.erase(0, prefix);
        old.shrink_to_fit();
        step.swaps.push_back({prefix, now.size() - prefix - suffix, std::move(old)});
    }
    history_.Record(std::move(step));
    TrimHistory();
}

void ScintillaTextView::StoreReplace(std::string_view text)
{
    ScintillaEditor& e = *editor_;
    // The text a program change first replaces is what its step brings back.
    if (undo_ == UndoPolicy::ProgramChangesUndoable && !replacedInChange_ && programChangeDepth_ > 0)
        textBeforeChange_.assign(StoredText());
    e.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    if (!text.empty())
        e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(text.size()), text.data());
    replacedInChange_ = true;
}

void ScintillaTextView::StoreAppend(std::string_view text)
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(text.size()), text.data());
}

// Styles the lines from the first unstyled one to the one holding position:
// each line's first kLaidOutLineLength characters in the plain style, the
// rest of it (its break included) in the style that is not laid out. The
// lines are taken from the editor's own line index: asking for the whole text
// would move the editor's gap to the end, and the next key typed into a long
// line would move it back, megabytes each way.
void ScintillaTextView::StyleFarEnds(int position)
{
    ScintillaEditor& e = *editor_;
    const auto lineOf = [&e](long at) {
        return e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    };
    const long firstLine = lineOf(e.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED));
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long lastLine = lineOf(std::clamp(static_cast<long>(position), 0L, length));
    const long start = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    e.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start));
    // Runs of one style go in one message: short lines make one run.
    long runStart = start;
    int runStyle = 0;
    const auto styleTo = [&](long to, int style) {
        if (style != runStyle && to > runStart) {
            e.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(to - runStart),
                            static_cast<long>(runStyle));
            runStart = to;
        }
        runStyle = style;
    };
    long at = start;
    for (long line = firstLine; line <= lastLine && at < length; ++line) {
        const long lineEnd = at + e.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(line));
        if (lineEnd - at > static_cast<long>(kLaidOutLineLength)) {
            styleTo(at + static_cast<long>(kLaidOutLineLength), kFarEndStyle);
            styleTo(lineEnd, 0);
        }
        at = lineEnd;
    }
    if (at > runStart)
        e.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(at - runStart),
                        static_cast<long>(runStyle));
}

// Each blink repaints the caret's line, and drawing a line walks all of its
// characters, hidden or not: on a line of megabytes that kept a core busy
// while nothing happened. The caret stays on there.
void ScintillaTextView::UpdateCaretBlink()
{
    ScintillaEditor& e = *editor_;
    const long position = e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const auto length = static_cast<std::size_t>(
        e.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(line)));
    const long period = length > kLaidOutLineLength ? 0L : caretPeriod_;
    if (e.SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD) != period)
        e.SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
}

void ScintillaTextView::StoreReserve(std::size_t bytes)
{
    // The editor grows its text (and style) buffer by a sixth or so at a
    // time, copying the text and clearing the new room each time: a text
    // built from pieces gets its room once instead. The editor grows when
    // an insertion would fill its room exactly, hence the one byte more.
    ScintillaEditor& e = *editor_;
    const std::size_t length = static_cast<std::size_t>(e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    e.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(length + bytes + 1));
}

void ScintillaTextView::OnModified(int position, int modificationType, int length)
{
    if (!(modificationType & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
        return;
    // The editor makes the change as soon as this returns, and nothing reads
    // the text in between: the text counts as changed from here on.
    TextModified();
    if (programChangeDepth_ > 0)
        return;
    const auto at = static_cast<std::size_t>(position);
    const auto bytes = static_cast<std::size_t>(length);
    if (modificationType & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
        // The bytes about to go, read while they are still there. Asked for
        // as a range: the whole text would move the editor's gap to its end,
        // megabytes for each Backspace near the start of a large text.
        RecordUserEdit(at, std::string(RangeBytes(*editor_, at, bytes)), 0);
    } else {
        RecordUserEdit(at, {}, bytes);
    }
    if (editor_->depth_ > 0) {
        editedByUser_ = true;
    } else if (!changePending_) {
        // Edits from outside the editor's own events (the context menu's
        // actions run after the menu's event) may take several steps, such
        // as a paste over a selection: report them once, when they are done.
        userStepInEvent_ = false;
        changePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changePending_ = false;
                ReportUserChange();
            },
            Qt::QueuedConnection);
    }
}

// Adds one insert (inserted bytes at position) or delete (removed from
// position) by the user to the step of the event that made it. A delete
// within what the step put in takes it out of the step again, an insert
// right behind it adds to it, and a paste over a selection is one swap.
void ScintillaTextView::RecordUserEdit(std::size_t position, std::string removed, std::size_t inserted)
{
    if (!userStep_.swaps.empty()) {
        TextHistory::Swap& last = userStep_.swaps.back();
        if (removed.empty() && position == last.position + last.length) {
            last.length += inserted;
            return;
        }
        if (!removed.empty() && position >= last.position
            && position + removed.size() <= last.position + last.length) {
            last.length -= removed.size();
            return;
        }
    }
    userStep_.swaps.push_back({position, inserted, std::move(removed)});
}

// The user's edits since their last event was handled become one step.
void ScintillaTextView::CommitUserStep()
{
    TextHistory::Step step = std::move(userStep_);
    userStep_ = {};
    // A letter typed and taken out again within one event changed nothing.
    std::erase_if(step.swaps, [](const TextHistory::Swap& swap) { return swap.length == 0 && swap.text.empty(); });
    if (step.swaps.empty()) {
        userStepInEvent_ = true;
        return;
    }
    const TextHistory::Swap& only = step.swaps.front();
    step.typing = userStepInEvent_ && step.swaps.size() == 1
                  && (only.text.empty() ? only.length <= kTypedBytes : only.length == 0 && only.text.size() <= kTypedBytes);
    userStepInEvent_ = true;
    history_.Record(std::move(step));
    TrimHistory();
}

void ScintillaTextView::TrimHistory()
{
    history_.Trim(std::max(historyBudget_, 2 * Length()));
}

void ScintillaTextView::OnUserEventDone()
{
    CommitUserStep();
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (editedByUser_) {
        editedByUser_ = false;
        ReportUserChange();
    }
}

void ScintillaTextView::ReportUserChange()
{
    CommitUserStep();
    NotifyChange();
    emit historyChanged();
}

// The line mark: an indicator of the editor's own, drawn under the text as a
// light box, so that it neither selects nor is replaced by typing. The last
// of the indicators free for applications, clear of those QScintilla hands
// out from the first.
namespace {
constexpr int kLineMark = QsciScintillaBase::INDIC_CONTAINER + 23;
}  // namespace

void ScintillaTextView::MarkLine(int line)
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(kLineMark),
                    static_cast<long>(QsciScintillaBase::INDIC_STRAIGHTBOX));
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(kLineMark), QColor(255, 170, 0));
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, static_cast<unsigned long>(kLineMark), 90L);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(kLineMark), 220L);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, static_cast<unsigned long>(kLineMark), 1L);
    e.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLineMark));
    e.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (line < 0 || line >= e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))
        return;
    const long start = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    e.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

std::pair<std::size_t, std::size_t> ScintillaTextView::MarkedSpan() const
{
    ScintillaEditor& e = *editor_;
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto end = [&](long from) {
        return e.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, static_cast<unsigned long>(kLineMark), from);
    };
    // The runs alternate between unmarked and marked text.
    const bool atStart = e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, static_cast<unsigned long>(kLineMark), 0L);
    const long start = atStart ? 0 : end(0);
    if (length == 0 || start >= length)
        return {0, 0};
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end(start))};
}

// A line found by a search goes a third of the way down the view, as
// GoToLine places its line, unless it already stands clear of the view's top
// and bottom rows: the editor, scrolling only as far as needed, would leave a
// match found below the view on its last row.
void ScintillaTextView::PlaceAwayFromEdges(long line)
{
    ScintillaEditor& e = *editor_;
    const long row = e.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long first = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long rows = e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long edge = std::min(rows / 3, std::max(1L, rows / 6));
    if (row >= first + edge && row < first + rows - edge)
        return;
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0L, row - rows / 3)));
}

std::string_view ScintillaTextView::BytesIn(std::size_t from, std::size_t to) const
{
    static_assert(sizeof(long) >= sizeof(const char*), "the editor hands out pointers as long");
    if (!editor_)
        return {};
    to = std::min(to, static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    if (from >= to)
        return {};
    const long bytes =
        editor_->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), Long(to - from));
    return {reinterpret_cast<const char*>(bytes), to - from};
}

std::pair<std::size_t, std::size_t> ScintillaTextView::ShownRange(int screens) const
{
    if (!editor_)
        return {0, 0};
    ScintillaEditor& e = *editor_;
    const long rows = std::max(1L, e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    const long first = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long lines = e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    // Rows are lines as shown, several to a line where lines wrap.
    const auto lineOfRow = [&](long row) {
        return std::clamp(e.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                          static_cast<unsigned long>(std::max(0L, row))),
                          0L, lines - 1);
    };
    const long firstLine = lineOfRow(first - screens * rows);
    // The row below the last whole one may show in part.
    const long lastLine = lineOfRow(first + (screens + 1) * rows);
    const long from = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    const long to = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1));
    return {static_cast<std::size_t>(from),
            static_cast<std::size_t>(to < 0 ? e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) : to)};
}

// The indicator is made on first use: light boxes under the text, one to a
// match (neighbouring matches take turns at two values, so that each keeps a
// box of its own), drawn over by the selection.
int ScintillaTextView::MatchIndicator()
{
    if (matchIndicator_ >= 0)
        return matchIndicator_;
    ScintillaEditor& e = *editor_;
    matchIndicator_ = e.indicatorDefine(QsciScintilla::StraightBoxIndicator);
    const auto indicator = static_cast<unsigned long>(matchIndicator_);
    e.setIndicatorForegroundColor(QColor(255, 170, 0), matchIndicator_);
    e.setIndicatorDrawUnder(true, matchIndicator_);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, indicator, 70L);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, indicator, 150L);
    return matchIndicator_;
}

void ScintillaTextView::MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches)
{
    if (!editor_ || (matchIndicator_ < 0 && matches.empty()))
        return;
    ScintillaEditor& e = *editor_;
    const auto indicator = static_cast<unsigned long>(MatchIndicator());
    // The marks there already, run by run. A keystroke that moves no match
    // leaves them as they are, and nothing is drawn again for them.
    std::vector<std::pair<std::size_t, std::size_t>> present;
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long at = 0; at < length;) {
        const long end = e.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, at);
        if (end <= at)
            break;
        if (e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, at) != 0)
            present.emplace_back(static_cast<std::size_t>(at), static_cast<std::size_t>(end));
        at = end;
    }
    if (present == matches)
        return;
    e.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
    if (!present.empty())
        e.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(present.front().first),
                        Long(present.back().second - present.front().first));
    long value = 1;
    for (const auto& [from, to] : matches) {
        e.SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(value));
        e.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), Long(to - from));
        value = 3 - value;
    }
}

void ScintillaTextView::SetOnSearchChange(std::function<void(Change)> changed)
{
    onSearchChange_ = std::move(changed);
    if (searchWatched_ || !editor_)
        return;
    searchWatched_ = true;
    const auto report = [this](Change change) {
        if (onSearchChange_)
            onSearchChange_(change);
    };
    QObject::connect(this, &ScintillaTextView::historyChanged, this, [report] { report(Change::Text); });
    QObject::connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [report](int updated) {
        if (updated & (QsciScintillaBase::SC_UPDATE_V_SCROLL | QsciScintillaBase::SC_UPDATE_SELECTION))
            report(Change::Shown);
    });
    QObject::connect(editor_, &QsciScintillaBase::SCN_ZOOM, this, [report] { report(Change::Shown); });
    editor_->viewport()->installEventFilter(this);
}

// A resize reaches this filter before the editor, which has yet to count the
// rows it can show: it is reported once the editor has seen it.
bool ScintillaTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && editor_ && watched == editor_->viewport())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onSearchChange_)
                    onSearchChange_(Change::Shown);
            },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

}  // namespace orvinel
