// The system's own test helpers where the tests know no way to make them:
// a test that needs a file size limit fails saying so, and a folder that
// takes no new file does not work (the tests that need one skip).
#include "TestSupport.h"

#include <stdexcept>

namespace orvinel::test {

FileSizeLimit::FileSizeLimit(std::size_t)
{
    throw std::runtime_error("test cannot limit file sizes on this system");
}

FileSizeLimit::~FileSizeLimit() = default;

ReadOnlyFolder::ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {}

ReadOnlyFolder::~ReadOnlyFolder() = default;

void ReadOnlyFolder::Set(bool) {}

}  // namespace orvinel::test
