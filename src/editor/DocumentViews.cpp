#include "DocumentViews.h"

namespace orvinel {

QFont TextViewFont(int pointSize)
{
    QFont font("Courier New", pointSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

DocumentViews::DocumentViews(std::size_t (*codeCapacityFor)(std::size_t dumpBytes))
{
    log.Present({.font = TextViewFont(8)});
    vertex.Present({.font = TextViewFont(8), .lineNumbers = true});
    // A tab as wide as four characters: the assignments' values stay in
    // sight at the window's smallest size.
    code.Present({.font = TextViewFont(8), .lineNumbers = true, .cCode = true, .tabWidth = 4});
    code.SetCapacity(codeCapacityFor(vertex.Capacity()));
    help.Present({.font = TextViewFont(9), .wordWrap = true});
}

}  // namespace orvinel
