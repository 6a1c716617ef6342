#include "TextView.h"

#include "Error.h"

#include "Files.h"

namespace orvinel {

namespace {
constexpr std::string_view kBreak = "\r\n";

}  // namespace

std::string NormalizeLineBreaks(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t brk = bytes.find_first_of("\r\n", i);
        if (brk == std::string_view::npos) {
            text.append(bytes.substr(i));
            break;
        }
        text.append(bytes.substr(i, brk - i));
        text.append(kBreak);
        i = brk + 1;
        if (bytes[brk] == '\r' && i < bytes.size() && bytes[i] == '\n')
            ++i;
    }
    return text;
}

void TextView::Clear()
{
    Replace({});
}

void TextView::Add(std::string_view s)
{
    const std::string_view text = StoredText();
    const bool openLine = !text.empty() && !text.ends_with(kBreak);
    CheckCapacity(text.size() + s.size() + kBreak.size());
    std::string piece;
    piece.reserve(s.size() + kBreak.size());
    if (openLine)
        piece.append(kBreak).append(s);
    else
        piece.append(s).append(kBreak);
    StoreAppend(piece);
    ++version_;
    NotifyChange();
}

const std::vector<std::size_t>& TextView::LineStarts() const
{
    if (indexVersion_ != version_) {
        const std::string_view text = StoredText();
        lineStarts_.clear();
        lineStarts_.push_back(0);
        for (std::size_t at = text.find(kBreak); at != text.npos; at = text.find(kBreak, at + 2))
            lineStarts_.push_back(at + 2);
        // The piece after the final break is empty when the text ends in one
        // (or is empty); it is not a line, so it gets no entry of its own.
        if (lineStarts_.back() == text.size())
            lineStarts_.pop_back();
        lineStarts_.shrink_to_fit();
        indexVersion_ = version_;
    }
    return lineStarts_;
}

int TextView::Count() const
{
    return static_cast<int>(LineStarts().size());
}

std::string TextView::Line(int i) const
{
    const auto& starts = LineStarts();
    if (i < 0 || static_cast<std::size_t>(i) >= starts.size())
        throw Error("List index out of bounds (" + std::to_string(i) + ")");
    const std::string_view text = StoredText();
    const std::size_t index = static_cast<std::size_t>(i);
    const std::size_t begin = starts[index];
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] - kBreak.size()
                            : text.ends_with(kBreak) ? text.size() - kBreak.size()
                                                      : text.size();
    return std::string(text.substr(begin, std::min(end - begin, kMaxLineLength)));
}

void TextView::LoadFromFile(const std::string& fileName)
{
    std::string text;
    {
        const std::optional<std::string> bytes = ReadFileBytes(fileName);
        if (!bytes)
            throw Error("Cannot open file " + fileName);
        text = NormalizeLineBreaks(*bytes);
    }
    CheckCapacity(text.size());
    Replace(text);
    NotifyChange();
}

void TextView::SaveToFile(const std::string& fileName) const
{
    if (!WriteFileSafely(fileName, StoredText()))
        throw Error("Cannot create file " + fileName);
}

void TextView::NotifyChange() const
{
    if (onChange_)
        onChange_();
}

void TextView::CheckCapacity(std::size_t size) const
{
    if (size > capacity_)
        throw Error("Text exceeds memo capacity");
}

void TextView::Replace(std::string_view text)
{
    StoreReplace(text);
    ++version_;
}

}  // namespace orvinel
