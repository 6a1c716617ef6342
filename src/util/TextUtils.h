#pragma once

#include <string>
#include <string_view>

namespace orvinel {

// Field n (counted from 1) of text, where every character found in delimiters
// ends a field. Empty fields count; a missing field or n < 1 gives "".
std::string GetDelimitedField(std::string_view text, std::string_view delimiters, int n);
// The same as a view into text, for scans that copy nothing.
std::string_view DelimitedFieldView(std::string_view text, std::string_view delimiters, int n);

// Text without the characters 0 to 32 at either end.
std::string TrimBlanks(std::string_view text);
// The same as a view into text.
std::string_view TrimBlanksView(std::string_view text);

// Text with every run of one repeated character from set shortened to one.
std::string CollapseRepeatedChars(std::string_view text, std::string_view set);

// A directory name ending in delimiter (when one is given), with runs of
// slashes and backslashes collapsed; a leading "//" is kept.
std::string NormalizePath(std::string_view path, std::string_view delimiter);

}  // namespace orvinel
