#pragma once

#include <optional>
#include <string>

namespace orvinel {

// A file dialog as the commands see it: a start folder, a proposed name and
// the user's choice. The program shows a Qt dialog; tests answer at once.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual void SetInitialDir(const std::string& dir) = 0;
    virtual void SetFileName(const std::string& name) = 0;
    // The chosen file's full name, or nothing when the user cancelled.
    virtual std::optional<std::string> Execute() = 0;
};

}  // namespace orvinel
