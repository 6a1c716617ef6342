#pragma once

#include <QPointer>

#include <cstddef>
#include <utility>
#include <vector>

class QsciScintilla;

namespace orvinel {

// The marks a view shows on its text without their being part of it: the
// line a click on the locator map found, and the matches a find bar marks.
// Each is an indicator of the view's editor, a light box drawn under the
// text, so that it neither selects nor is replaced by typing.
class TextMarks {
public:
    explicit TextMarks(QsciScintilla& editor);

    // Marks the text of the line (none for a line out of range); the mark
    // before goes.
    void MarkLine(int line);
    // Marks exactly these ranges as matches, sorted and not overlapping, each
    // with a box of its own; the matches marked before go.
    void MarkMatches(const std::vector<std::pair<std::size_t, std::size_t>>& matches);

private:
    int MatchIndicator();

    // The editor may go with the window that holds it before its view.
    QPointer<QsciScintilla> editor_;
    int matchIndicator_ = -1;
};

}  // namespace orvinel
