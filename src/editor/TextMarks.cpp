#include "TextMarks.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

namespace orvinel {
namespace {

// The line mark: the last of the indicators free for applications, clear of
// those QScintilla hands out from the first.
constexpr int kLineMark = QsciScintillaBase::INDIC_CONTAINER + 23;

// The editor's messages take integers; text lengths go as such.
long Long(std::size_t n)
{
    return static_cast<long>(n);
}

}  // namespace

TextMarks::TextMarks(QsciScintilla& editor) : editor_(&editor)
{
}

void TextMarks::MarkLine(int line)
{
    if (!editor_)
        return;
    QsciScintilla& e = *editor_;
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

// The indicator is made on first use: light boxes under the text, one to a
// match (neighbouring matches take turns at two values, so that each keeps a
// box of its own), drawn over by the selection.
int TextMarks::MatchIndicator()
{
    if (matchIndicator_ >= 0)
        return matchIndicator_;
    QsciScintilla& e = *editor_;
    matchIndicator_ = e.indicatorDefine(QsciScintilla::StraightBoxIndicator);
    const auto indicator = static_cast<unsigned long>(matchIndicator_);
    e.setIndicatorForegroundColor(QColor(255, 170, 0), matchIndicator_);
    e.setIndicatorDrawUnder(true, matchIndicator_);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, indicator, 70L);
    e.SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, indicator, 150L);
    return matchIndicator_;
}

void TextMarks::MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches)
{
    if (!editor_ || (matchIndicator_ < 0 && matches.empty()))
        return;
    QsciScintilla& e = *editor_;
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

}  // namespace orvinel
