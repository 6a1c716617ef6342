#pragma once

#include "PlatformPaths.h"

#include <string>
#include <string_view>

namespace orvinel {

// The folder part of a file name: up to and including the last separator.
std::string ExtractFilePath(std::string_view fileName);
// The name part: what follows the last separator.
std::string ExtractFileName(std::string_view fileName);
// The name with what follows the last dot of its name part replaced by ext
// (which brings its own dot); a name part without a dot gets ext appended.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// The name with its name part lower-cased in the system locale; the folder
// part is left as it is.
std::string LowerCaseFileName(std::string_view fileName);

}  // namespace orvinel
