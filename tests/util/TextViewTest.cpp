#include "util/TextView.h"

#include "TextViewContract.h"

#include <gtest/gtest.h>

// The line rules on the view that keeps its text in memory.
namespace orvinel::test {
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, TextViewTest, MemoryTextView);
}  // namespace orvinel::test
