/*
 * Checks NextSuspectLine, which finds the next or previous suspect line from the caret for F8 and
 * Shift+F8, wrapping round at either end; no suspects gives -1.
 */
#include "app/LocatorCheckSteps.h"

#include <gtest/gtest.h>

namespace orvinel {
namespace {

TEST(NextSuspectLine, GoesFromTheCaretToTheNextOrPreviousRoundTheEnd)
{
    LocatorFindings findings;
    findings.suspects = {{0, 5}, {3, 10}, {7, 20}};
    struct Case {
        int caretLine;
        bool forward;
        int line;
    };
    // {20, true, 5} goes forward past the last suspect and wraps to the first; {5, false, 20} goes
    // back past the first and wraps to the last.
    const Case cases[] = {
        {0, true, 5},    {5, true, 10},   {12, true, 20}, {20, true, 5},  {25, true, 5},
        {25, false, 20}, {20, false, 10}, {7, false, 5},  {5, false, 20}, {0, false, 20},
    };
    for (const auto& [caretLine, forward, line] : cases)
        EXPECT_EQ(NextSuspectLine(findings, caretLine, forward), line) << caretLine << (forward ? " F8" : " Shift+F8");
    EXPECT_EQ(NextSuspectLine(LocatorFindings{}, 3, true), -1);
}

}  // namespace
}  // namespace orvinel
