#include "ScintillaTextView.h"

#include "ScintillaEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QEvent>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvinel {

using namespace scintilla;

ScintillaTextView::ScintillaTextView(UndoPolicy undo)
    : editor_(new ScintillaEditor(*this)), undo_(undo), marks_(*editor_)
{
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
    // What is shown: scrolling, the selection, zoom, and a new size.
    QObject::connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (QsciScintillaBase::SC_UPDATE_V_SCROLL | QsciScintillaBase::SC_UPDATE_SELECTION))
            emit shownChanged();
    });
    QObject::connect(editor_, &QsciScintillaBase::SCN_ZOOM, this, &ScintillaTextView::shownChanged);
    editor_->viewport()->installEventFilter(this);
    QObject::connect(editor_, &QObject::destroyed, this, [this] { OnEditorDestroyed(); });
}

// An empty document for the editor, holding bytes as they are (code page 0)
// with CR LF breaks; the line rules see every insert and delete.
void ScintillaTextView::UseNewDocument(int options)
{
    void* document = reinterpret_cast<void*>(
        editor_->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL, static_cast<long>(options)));
    AttachDocument(document, !(options & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
}

// Shows the document in the editor, which takes over the reference to it,
// with what the view keeps of every document.
void ScintillaTextView::AttachDocument(void* document, bool styleBytes)
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    e.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    e.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, 0L);
    e.setEolMode(QsciScintilla::EolWindows);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                    programChangeDepth_ > 0 ? kNoModificationEvents : kModificationEvents);
    // The view keeps the history itself (see TextHistory): the editor's own
    // could only be emptied as a whole, never of its oldest steps.
    e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    // The far ends are styled by the view, in every document.
    if (farEndsHidden_)
        e.SendScintilla(QsciScintillaBase::SCI_SETLEXER,
                        static_cast<unsigned long>(QsciScintillaBase::SCLEX_CONTAINER));
    styleBytes_ = styleBytes;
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
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                    static_cast<unsigned long>(std::max(0L, row - rows / 3)));
}

std::string_view ScintillaTextView::BytesIn(std::size_t from, std::size_t to) const
{
    static_assert(sizeof(long) >= sizeof(const char*), "the editor hands out pointers as long");
    if (!editor_)
        return {};
    to = std::min(to, static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    if (from >= to)
        return {};
    return RangeBytes(*editor_, from, to - from);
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

// A resize reaches this filter before the editor, which has yet to count the
// rows it can show: it is reported once the editor has seen it.
bool ScintillaTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && editor_ && watched == editor_->viewport())
        QMetaObject::invokeMethod(this, &ScintillaTextView::shownChanged, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

std::string_view ScintillaTextView::StoredText() const
{
    if (!editor_)
        return {};
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (length == 0)
        return {};
    const auto* bytes =
        static_cast<const char*>(editor_->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return {bytes, length};
}

// Without StoredText(), which makes the editor move its gap to the end: the
// bytes after the caret, megabytes for each key typed near the start.
std::size_t ScintillaTextView::StoredLength() const
{
    return editor_ ? static_cast<std::size_t>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) : 0;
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

std::unique_ptr<TextView::TextLoad> ScintillaTextView::StoreLoad(std::size_t bytes)
{
    // The C lexer belongs to the document it colours: a coloured view keeps
    // its document and takes the text as any other.
    if (cLexer_ || !editor_)
        return TextView::StoreLoad(bytes);
    // The document is filled by an editor of its own that is never shown,
    // with no undo collection and no reports, and handed over once full.
    class DocumentLoad final : public TextLoad {
    public:
        DocumentLoad(ScintillaTextView& view, std::size_t bytes) : view_(view)
        {
            QsciScintillaBase& e = filler_;
            document_ = reinterpret_cast<void*>(
                e.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
            e.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document_);
            e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
            e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
            // The editor grows its room, copying the whole text, when an
            // insert would fill it exactly, and when its whole text is asked
            // for with no byte to spare: two bytes more.
            e.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(bytes + 2));
        }
        ~DocumentLoad() override
        {
            if (document_)
                filler_.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document_);
        }
        DocumentLoad(const DocumentLoad&) = delete;
        DocumentLoad& operator=(const DocumentLoad&) = delete;

        void Append(std::string_view piece) override
        {
            filler_.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(piece.size()), piece.data());
            longLines_.Take(piece);
        }
        void Adopt() override { view_.AdoptLoadedDocument(std::exchange(document_, nullptr), longLines_.Seen()); }

    private:
        ScintillaTextView& view_;
        QsciScintillaBase filler_;
        void* document_ = nullptr;  // with the reference made for it
        LongLineWatch longLines_;
    };
    return std::make_unique<DocumentLoad>(*this, bytes);
}

// A loaded document in place of the one shown, in a program change.
void ScintillaTextView::AdoptLoadedDocument(void* document, bool longLines)
{
    // The text a program change first replaces is what its step brings back.
    if (undo_ == UndoPolicy::ProgramChangesUndoable && !replacedInChange_ && programChangeDepth_ > 0)
        textBeforeChange_.assign(StoredText());
    AttachDocument(document, false);
    if (longLines)
        UseStyleBytes();
    replacedInChange_ = true;
    documentAdopted_ = true;
}

// The text moves to a document with style bytes, the caret, the selection
// and the view where they were: a line too long to lay out came into a view
// that had none.
void ScintillaTextView::UseStyleBytes()
{
    ScintillaEditor& e = *editor_;
    const long anchor = e.SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    const long caret = e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long firstLine = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const std::string text(StoredText());
    UseNewDocument(QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT);
    const long mask = e.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoModificationEvents);
    if (!text.empty())
        e.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, Long(text.size()), text.data());
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, mask);
    e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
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

}  // namespace orvinel
