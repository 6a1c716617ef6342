#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvinel {

// The one kind of error the tool raises. Its message is what the user sees in
// the error report, so it is always a complete sentence about the failure.
// The reason, when the system gave one ("Permission denied"), is kept apart
// so that the message stays exactly as specified.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason))
    {
    }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// A text larger than the view that was to take it; the view is unchanged.
class CapacityError : public Error {
public:
    CapacityError() : Error("Text exceeds memo capacity") {}
};

// Messages raised in more than one place.
inline std::string CannotOpenFileMessage(std::string_view fileName)
{
    return "Cannot open file " + std::string(fileName);
}

inline std::string CannotCreateFileMessage(std::string_view fileName)
{
    return "Cannot create file " + std::string(fileName);
}

// A file to be written that is the dump the code comes from, whatever name
// leads to it: a dump is never replaced by its code.
inline std::string ReplacesItsDumpMessage(std::string_view fileName)
{
    return std::string(fileName) + ": the code file would replace its own dump";
}

}  // namespace orvinel
