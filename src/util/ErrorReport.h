#pragma once

#include "Error.h"

#include <exception>
#include <string>
#include <utility>

namespace orvinel {

// Where errors end: a message box in the program, a recorder in tests.
class ErrorReport {
public:
    virtual ~ErrorReport() = default;
    // The message as raised, and the system's reason for it when one is
    // known (empty otherwise).
    virtual void Show(const std::string& message, const std::string& reason) = 0;
};

// Runs a command or notification to its end or to its first error, and hands
// that error to the report. Nothing escapes: this is the boundary at which the
// event loop calls into the tool's logic. Returns whether it ran without error.
template <class Fn>
bool RunReported(ErrorReport& report, Fn&& fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const Error& e) {
        report.Show(e.what(), e.reason());
    } catch (const std::exception& e) {
        report.Show(e.what(), {});
    } catch (...) {
        report.Show("Unknown error", {});
    }
    return false;
}

}  // namespace orvinel
