#pragma once

#include "ui/HeldInput.h"
#include "util/TextSearch.h"

#include <chrono>
#include <functional>

class QLabel;

namespace orvinel {

// Waits on for a search past its time limit with the window answering: it
// draws itself and runs its timers, the bar says how to stop, and the user's
// input waits its turn (the text must stay as the search has it) but for
// Escape, which stops the search.
class EscapableWait final : public SearchPatience {
public:
    explicit EscapableWait(QLabel& message) : message_(message) {}

    bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const override;

private:
    QLabel& message_;
    mutable HeldInput input_;
};

}  // namespace orvinel
