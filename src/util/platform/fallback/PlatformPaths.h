#pragma once

#include <string_view>

namespace orvinel {

// The separator that ends folder names, and every character that ends a
// folder part of a file name.
inline constexpr std::string_view kPathDelimiter = "/";
inline constexpr std::string_view kFolderSeparators = "/";
// What a file dialog's "All files" filter matches: every file, also one
// without a dot in its name.
inline constexpr std::string_view kAllFilesPattern = "*";

}  // namespace orvinel
