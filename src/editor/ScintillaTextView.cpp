#include "ScintillaTextView.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QDragEnterEvent>
#include <QMimeData>

namespace orvinel {

// The editor widget behind a view. It tells the view when an event that may
// have edited the text is done, and leaves drops of files to the window.
class ScintillaEditor final : public QsciScintilla {
public:
    explicit ScintillaEditor(ScintillaTextView& view) : view_(view) {}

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
}  // namespace

ScintillaTextView::ScintillaTextView(UndoPolicy undo) : editor_(new ScintillaEditor(*this)), undo_(undo)
{
    // A view that is never coloured needs no style bytes: half the memory of
    // a large dump. A coloured view gets a document with styles in Present().
    UseNewDocument(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    editor_->setUtf8(false);
    editor_->SendScintilla(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 1L);
    QObject::connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
                     [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                         if (changedSpan_)
                             changedSpan_->Include(position, length);
                         OnModified(type);
                     });
    QObject::connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) {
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
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                    static_cast<long>(QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT));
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
    if (presentation.cCode) {
        // Colouring needs a style byte per text byte; the text moves over.
        const std::string text(StoredText());
        UseNewDocument(QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT);
        if (!text.empty())
            e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(text.size()), text.data());
        auto* lexer = new QsciLexerCPP(&e);
        lexer->setDefaultFont(presentation.font);
        lexer->setFont(presentation.font, -1);
        e.setLexer(lexer);
    }
    e.setFont(presentation.font);
    if (!presentation.cCode)
        e.SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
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
    const bool wrap = presentation.wordWrap;
    e.setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    e.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    e.SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, wrap ? 0L : 1L);
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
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
    return editor_->isUndoAvailable();
}

bool ScintillaTextView::CanRedo() const
{
    return editor_->isRedoAvailable();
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
    UndoOrRedo([&] { editor_->undo(); });
}

void ScintillaTextView::Redo()
{
    UndoOrRedo([&] { editor_->redo(); });
}

// Taking back or doing again a step that replaced the whole text (a load, a
// Generate, a Replace all) shows the text from its start, as the step did;
// the editor would leave the caret at the end of the change.
template <class Fn>
void ScintillaTextView::UndoOrRedo(Fn&& step)
{
    ChangedSpan span;
    changedSpan_ = &span;
    ChangeByUser(step);
    changedSpan_ = nullptr;
    if (span.from == 0 && span.to >= Length() && Length() > 0)
        editor_->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
}

int ScintillaTextView::CaretLine() const
{
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    return line;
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
    e.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void ScintillaTextView::ReplaceSelection(std::string_view text)
{
    ChangeByUser([&] {
        editor_->SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
        editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(text.size()), text.data());
    });
}

void ScintillaTextView::ReplaceAll(std::string text)
{
    ChangeByUser([&] {
        ScintillaEditor& e = *editor_;
        const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        e.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, Long(text.size()), text.data());
        e.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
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

void ScintillaTextView::BeginProgramChange()
{
    if (programChangeDepth_++ > 0)
        return;
    replacedInChange_ = false;
    if (undo_ == UndoPolicy::ProgramChangesUndoable)
        editor_->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    else
        editor_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
}

void ScintillaTextView::EndProgramChange()
{
    if (--programChangeDepth_ > 0)
        return;
    // A new text is read from its start; lines added to a text follow on at
    // its end, as in a log, and come into view there.
    editor_->SendScintilla(replacedInChange_ ? QsciScintillaBase::SCI_DOCUMENTSTART
                                             : QsciScintillaBase::SCI_DOCUMENTEND);
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (undo_ == UndoPolicy::ProgramChangesUndoable) {
        editor_->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    } else {
        // The user's edits before the change were made on another text:
        // their history would point at places that have moved.
        editor_->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
    }
}

void ScintillaTextView::StoreReplace(std::string_view text)
{
    ScintillaEditor& e = *editor_;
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

void ScintillaTextView::OnModified(int modificationType)
{
    if (!(modificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    TextModified();
    if (programChangeDepth_ > 0)
        return;
    if (editor_->depth_ > 0) {
        editedByUser_ = true;
    } else if (!changePending_) {
        // Edits from outside the editor's own events (the context menu's
        // actions run after the menu's event) may take several steps, such
        // as a paste over a selection: report them once, when they are done.
        changePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changePending_ = false;
                NotifyChange();
            },
            Qt::QueuedConnection);
    }
}

void ScintillaTextView::OnUserEventDone()
{
    if (lineNumbers_)
        UpdateLineNumberMargin();
    if (editedByUser_) {
        editedByUser_ = false;
        NotifyChange();
    }
}

}  // namespace orvinel
