#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QAbstractScrollArea>

#include <cstddef>
#include <utility>
#include <vector>

namespace orvinel::test {

// The ranges an editor marks with an indicator, each run of one value a range
// of its own: those of the first indicator that marks anything.
inline std::vector<std::pair<std::size_t, std::size_t>> MatchMarks(QAbstractScrollArea& widget)
{
    auto& editor = dynamic_cast<QsciScintillaBase&>(widget);
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    std::vector<std::pair<std::size_t, std::size_t>> marks;
    for (unsigned long indicator = 0; indicator <= QsciScintillaBase::INDIC_MAX && marks.empty(); ++indicator) {
        for (long at = 0; at < length;) {
            const long end = editor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, at);
            if (end <= at)
                break;
            if (editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, at) != 0)
                marks.emplace_back(static_cast<std::size_t>(at), static_cast<std::size_t>(end));
            at = end;
        }
    }
    return marks;
}

}  // namespace orvinel::test
