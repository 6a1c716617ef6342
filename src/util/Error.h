#pragma once

#include <stdexcept>
#include <string>

namespace orvinel {

// The one kind of error the tool raises. Its message is what the user sees in
// the error report, so it is always a complete sentence about the failure.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvinel
