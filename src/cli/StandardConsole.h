#pragma once

#include "WalkCommand.h"

namespace orvinel {

// The process's own standard input, output and error.
class StandardConsole : public WalkConsole {
public:
    std::optional<std::string> ReadInput(std::size_t maxBytes, std::string* reason) override;
    bool WriteOutput(std::string_view bytes, std::string* reason) override;
    void Message(const std::string& line) override;
};

}  // namespace orvinel
