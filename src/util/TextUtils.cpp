#include "TextUtils.h"

#include "Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvinel {

std::string GetDelimitedField(std::string_view text, std::string_view delimiters, int n)
{
    if (n < 1)
        return {};
    std::size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    const std::size_t end = text.find_first_of(delimiters, start);
    return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

namespace {
// Bytes, not chars: a byte of 128 or more is a character of the code page,
// never a blank, whatever the signedness of char.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

std::string TrimBlanks(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

std::string CollapseRepeatedChars(std::string_view text, std::string_view set)
{
    if (text.size() < 2)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    result += text[0];
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c != text[i - 1] || set.find(c) == std::string_view::npos)
            result += c;
    }
    return result;
}

std::string NormalizePath(std::string_view path, std::string_view delimiter)
{
    if (path.empty())
        return {};
    std::string text(path);
    if (!delimiter.empty() && text.back() != delimiter.front())
        text += delimiter.front();
    static constexpr std::string_view kSlashes = "\\/";
    if (text.starts_with("//"))
        return "/" + CollapseRepeatedChars(text, kSlashes);
    return CollapseRepeatedChars(text, kSlashes);
}

namespace {
[[noreturn]] void RaiseAppendError(const std::string& fileName, int error)
{
    throw Error("Unable to append to file " + fileName + ": " + std::strerror(error));
}
}  // namespace

void AppendStringToFile(const std::string& fileName, std::string_view text)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        RaiseAppendError(fileName, errno);
    int error = 0;
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        RaiseAppendError(fileName, error);
}

}  // namespace orvinel
