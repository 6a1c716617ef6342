#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace orvinel
