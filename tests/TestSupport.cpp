/*
 * Test helpers: a guard that restores the process's current folder, whole-file binary reads and
 * writes that raise std::runtime_error on failure, and a splitter of text at CR LF.
 */
#include "TestSupport.h"

#include <QDir>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvinel::test {

CurrentDirGuard::CurrentDirGuard() : saved_(QDir::currentPath()) {}

CurrentDirGuard::~CurrentDirGuard()
{
    QDir::setCurrent(saved_);
}

std::string ReadFile(const std::string& fileName)
{
    // Binary mode, so CR LF bytes reach the test as they stand in the file.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("test could not read " + fileName);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& fileName, const std::string& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("test could not write " + fileName);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != text.npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    // An empty rest adds no line: "a\r\nb\r\n" gives {"a", "b"}, while "a\r\n\r\nb" keeps the
    // empty middle line.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace orvinel::test
