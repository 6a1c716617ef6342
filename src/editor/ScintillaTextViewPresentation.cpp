// ScintillaTextView: how the view looks. The lexer, the line numbers'
// margin, the far ends of very long lines and the caret's blink.

#include "ScintillaEditor.h"
#include "ScintillaTextView.h"

#include <Qsci/qscilexercpp.h>

#include <algorithm>
#include <utility>

namespace orvinel {

using namespace scintilla;

void ScintillaTextView::Present(const Presentation& presentation)
{
    ScintillaEditor& e = *editor_;
    presentation_ = presentation;
    // Colouring, and hiding the far end of very long lines, need a style
    // byte per text byte; the text moves over.
    {
        const std::string text(StoredText());
        LongLineWatch longLines;
        UseNewDocument(presentation.cCode || longLines.Take(text) ? QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT
                                                                  : QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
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
        cLexer_ = lexer;
        // Colouring as far as the view shows would lex everything above it
        // first: a jump to the middle of a large code waited for that. Only
        // a little is coloured before painting, the rest while idle.
        e.SendScintilla(QsciScintillaBase::SCI_SETIDLESTYLING,
                        static_cast<long>(QsciScintillaBase::SC_IDLESTYLING_TOVISIBLE));
    }
    e.setFont(presentation.font);
    if (!presentation.cCode)
        HideFarEnds();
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

// Laying out a line measures every character of it, again after each edit
// of it: a dump of megabytes on one line froze the view for seconds.
// Characters past kLaidOutLineLength of a line get a style the editor neither
// measures nor draws; they stay in the text.
void ScintillaTextView::HideFarEnds()
{
    ScintillaEditor& e = *editor_;
    e.SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    e.SendScintilla(QsciScintillaBase::SCI_STYLESETVISIBLE, static_cast<unsigned long>(kFarEndStyle), 0L);
    e.SendScintilla(QsciScintillaBase::SCI_SETLEXER, static_cast<unsigned long>(QsciScintillaBase::SCLEX_CONTAINER));
    farEndsHidden_ = true;
    if (!styleNeededConnected_) {
        styleNeededConnected_ = true;
        QObject::connect(editor_, &QsciScintillaBase::SCN_STYLENEEDED, this,
                         [this](int position) { StyleFarEnds(position); });
    }
}

void ScintillaTextView::NoteChanged(std::size_t from, std::size_t to)
{
    changed_ = {std::min(changed_.first, from), std::max(changed_.second, to)};
}

// The C lexer styles a line whole, from its start, at every edit of it, and
// the editor lays out all it styles: a key typed at the end of a line of
// 12 MB took seconds. So the code view is coloured as C only while no line
// is longer than kLaidOutLineLength; with such a line it is styled as the
// vertex view is, its far ends hidden, until a change leaves none. A change
// of a few lines is looked at by its lines, one of many lines or bytes by
// its text; a small change leaves a view with long lines as it is.
void ScintillaTextView::FollowLongLines(bool styleNow)
{
    const auto [from, to] = std::exchange(changed_, {SIZE_MAX, 0});
    // A view not coloured as C hides far ends for good once it has style
    // bytes; without them, it looks for the long lines a change may make.
    if (from > to || (!cLexer_ && styleBytes_))
        return;
    ScintillaEditor& e = *editor_;
    const auto length = static_cast<std::size_t>(e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto lineOf = [&e, length](std::size_t at) {
        return e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                               static_cast<unsigned long>(std::min(at, length)));
    };
    const long first = lineOf(from);
    const long last = lineOf(to);
    constexpr long kLinesLookedAt = 1000;
    const bool wide = to - from > kLaidOutLineLength || last - first > kLinesLookedAt;
    if (!cLexer_) {
        if (ChangeMadeLongLine(first, last, wide))
            UseStyleBytes();
        return;
    }
    if (farEndsHidden_ && !wide)
        return;
    bool longLines = false;
    if (wide) {
        const std::string_view text = StoredText();
        for (std::size_t at = 0; at < text.size() && !longLines;) {
            const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
            longLines = end - at > kLaidOutLineLength;
            at = end;
        }
    } else {
        longLines = ChangeMadeLongLine(first, last, false);
    }
    if (longLines != farEndsHidden_)
        ShowLongLines(longLines);
    // Styled now, before the view lays the new lines out: a line laid out
    // before its far end is styled is measured whole. (A program change
    // styles its text itself.)
    if (farEndsHidden_ && styleNow)
        e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}

// Whether a line from firstLine to lastLine is longer than the editor lays
// out: line by line, or for a wide change, by the bytes of those lines.
bool ScintillaTextView::ChangeMadeLongLine(long firstLine, long lastLine, bool wide)
{
    ScintillaEditor& e = *editor_;
    if (wide) {
        const auto start = static_cast<std::size_t>(
            e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine)));
        const long end =
            e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1));
        const std::string_view text = StoredText();
        LongLineWatch longLines;
        return longLines.Take(text.substr(start, end < 0 ? text.npos : static_cast<std::size_t>(end) - start));
    }
    for (long line = firstLine; line <= lastLine; ++line)
        if (static_cast<std::size_t>(e.SendScintilla(QsciScintillaBase::SCI_LINELENGTH,
                                                     static_cast<unsigned long>(line))) > kLaidOutLineLength)
            return true;
    return false;
}

void ScintillaTextView::ShowLongLines(bool longLines)
{
    ScintillaEditor& e = *editor_;
    if (longLines) {
        e.setLexer(nullptr);
        e.setFont(presentation_.font);
        HideFarEnds();
    } else {
        e.setLexer(cLexer_);
        e.setFont(presentation_.font);
        farEndsHidden_ = false;
    }
    if (lineNumbers_)
        e.setMarginsFont(presentation_.font);
    // Styled again as far as it is shown, from the start.
    e.SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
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
    // Without style bytes there is no long line: the lines are only marked
    // as styled.
    if (!styleBytes_) {
        const long end =
            e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1));
        e.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>((end < 0 ? length : end) - start),
                        0L);
        return;
    }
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

}  // namespace orvinel
