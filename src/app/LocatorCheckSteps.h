#pragma once

#include "walk/LocatorCheck.h"

namespace orvinel {

// The coordinate line (0-based, in the vertex view) of the suspect locator
// that F8 (forward) or Shift+F8 goes to from the caret's line: the first
// after it, or the last before it, going on from the other end of the view;
// -1 when no locator is suspect.
int NextSuspectLine(const LocatorFindings& findings, int caretLine, bool forward);

}  // namespace orvinel
