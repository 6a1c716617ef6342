/*
 * Writes and reads a recovery copy of unsaved code. The copy is a header of keyed lines ended by a
 * blank line, then the code's bytes, then appended edits, each a line of time, position, removed
 * count, length and CRC-32 followed by the inserted bytes. AppendRecoveryEdit adds an edit only
 * while the file keeps the size the caller last knew. Reading checks the header, checks the code
 * against its checksum and applies the last whole edit; the copy's state records the outcome for
 * the fault and offer texts.
 */
#include "RecoveryCopy.h"

#include "util/Files.h"
#include "util/Paths.h"

#include <QByteArray>
#include <QLocale>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace orvinel {

namespace {

constexpr std::string_view kFirstLine = "Orvinel unsaved code 1";
constexpr std::string_view kWritten = "Written: ";
constexpr std::string_view kDump = "Dump: ";
constexpr std::string_view kProposed = "Proposed: ";
constexpr std::string_view kLength = "Length: ";
constexpr std::string_view kChecksum = "CRC-32: ";
constexpr std::string_view kEdit = "Edit: ";

// Control bytes, DEL and '%' become uppercase hex escapes, so a name cannot break the header's one
// line per key: a newline becomes "%0A" and "50%" becomes "50%25".
std::string EscapedName(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            result.append(escape);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::string UnescapedName(std::string_view text)
{
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}

// Only the whole text counts as a number. "12x", "" and a value too large for Number give nothing,
// where from_chars alone would stop at the first bad character.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, int base)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string WrittenText(const QDateTime& written)
{
    // The time with its offset from UTC, so that it reads back the same in
    // any time zone.
    return written.toOffsetFromUtc(written.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

// What an edit's checksum covers: its numbers, then its bytes.
std::uint32_t EditChecksum(std::string_view numbers, std::string_view inserted)
{
    // The CRC runs over the numbers' text exactly as it stands in the line, so the reader must
    // checksum the same characters.
    const auto crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(numbers.data()), numbers.size());
    // zlib gives its starting value for a null buffer, whatever the length:
    // an empty edit, whose bytes may be null, adds nothing.
    if (inserted.empty())
        return static_cast<std::uint32_t>(crc);
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(inserted.data()), inserted.size()));
}

// One edit read: "<written> <position> <removed> <length> <crc>" and its
// bytes; nothing when it is cut short or fails its checksum.
struct Edit {
    QDateTime written;
    std::size_t position = 0;
    std::size_t removed = 0;
    // This points into the bytes being parsed, so an Edit must not outlive them.
    std::string_view inserted;
};
std::optional<Edit> ReadEdit(std::string_view line, std::string_view rest)
{
    // line is the edit line after "Edit: ", without its newline. Its first and last spaces bound
    // the three numbers between the time and the checksum.
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (first == std::string_view::npos || last == first)
        return std::nullopt;
    const std::string_view numbers = line.substr(first + 1, last - first - 1);
    const std::size_t second = numbers.find(' ');
    const std::size_t third = numbers.rfind(' ');
    // With fewer than three numbers, second and third coincide or are absent, and the edit is
    // refused.
    if (second == std::string_view::npos || third == second)
        return std::nullopt;
    const auto position = ParseNumber<std::size_t>(numbers.substr(0, second), 10);
    const auto removed = ParseNumber<std::size_t>(numbers.substr(second + 1, third - second - 1), 10);
    const auto length = ParseNumber<std::size_t>(numbers.substr(third + 1), 10);
    const auto checksum = ParseNumber<std::uint32_t>(line.substr(last + 1), 16);
    const QDateTime written = QDateTime::fromString(QString::fromLatin1(line.data(), first), Qt::ISODate);
    // Bytes that would run past the data read mean the edit was cut short.
    if (!position || !removed || !length || !checksum || !written.isValid() || *length > rest.size())
        return std::nullopt;
    const std::string_view inserted = rest.substr(0, *length);
    // The checksum covers the numbers and the bytes together, so an altered or torn edit is taken
    // as cut, not applied.
    if (EditChecksum(numbers, inserted) != *checksum)
        return std::nullopt;
    return Edit{written, *position, *removed, inserted};
}

// Applies the last whole edit of those that follow a copy's code. Bytes
// after the code that are no edit make the copy damaged.
void ApplyEdits(RecoveryCopy& copy, std::string_view edits)
{
    // Only the last edit that reads whole is kept. Each edit is checked against the recorded code,
    // not against the edits before it.
    std::optional<Edit> last;
    while (!edits.empty()) {
        // A tail shorter than "Edit: " is compared with only as much of it, so "Ed" at the end
        // counts as an edit cut short, not as damage.
        if (!edits.starts_with(kEdit.substr(0, std::min(edits.size(), kEdit.size())))) {
            copy.state = RecoveryCopy::State::Damaged;
            return;
        }
        const std::size_t brk = edits.find('\n');
        const std::optional<Edit> edit =
            brk == std::string_view::npos || brk < kEdit.size()
                ? std::nullopt
                : ReadEdit(edits.substr(kEdit.size(), brk - kEdit.size()), edits.substr(brk + 1));
        // The removed count is compared with what is left after position, not added to it, so huge
        // numbers cannot overflow. An edit reaching past the code counts as cut; reading stops,
        // and the last whole edit still applies.
        if (!edit || edit->position > copy.code.size() || edit->removed > copy.code.size() - edit->position) {
            copy.state = RecoveryCopy::State::EditCut;
            break;
        }
        last = edit;
        // The next edit begins after this one's newline and inserted bytes.
        edits = edits.substr(brk + 1 + edit->inserted.size());
    }
    if (!last)
        return;
    // The copy takes the time of the edit applied, so the offer shows when the code was last kept.
    copy.record.written = last->written;
    copy.code.replace(last->position, last->removed, last->inserted);
}

}  // namespace

// Finds the time of the last edit without reading the code. At each edit's start it reads at most
// kLongestEditLine bytes, takes the edit's time and length, and jumps past its bytes.
QDateTime RecoveryCopyWritten(const std::string& fileName, const RecoveryHeader& header)
{
    // An edit's line is short: its time and four numbers.
    constexpr std::size_t kLongestEditLine = 128;
    QDateTime written = header.record.written;
    std::uint64_t at = header.codeStart + std::uint64_t{header.recordedLength};
    while (const auto start = ReadFileBytesAt(fileName, at, kLongestEditLine)) {
        const std::string_view line(*start);
        const std::size_t brk = line.find('\n');
        if (!line.starts_with(kEdit) || brk == std::string_view::npos)
            break;
        // "<written> <position> <removed> <length> <crc>"
        const std::string_view fields = line.substr(kEdit.size(), brk - kEdit.size());
        const std::size_t first = fields.find(' ');
        const std::size_t last = fields.rfind(' ');
        // The space before the last space marks where the length begins: in "<time> 10 3 3 <crc>",
        // last lies before the checksum and lengthAt before the length 3.
        const std::size_t lengthAt = fields.rfind(' ', last == std::string_view::npos ? 0 : last - 1);
        if (first == std::string_view::npos || lengthAt == std::string_view::npos || lengthAt <= first)
            break;
        const auto length = ParseNumber<std::size_t>(fields.substr(lengthAt + 1, last - lengthAt - 1), 10);
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(fields.data(), first), Qt::ISODate);
        if (!length || !time.isValid())
            break;
        written = time;
        // An edit line of 60 bytes, counting its newline, that inserts 3 bytes moves at on by 63.
        at += brk + 1 + *length;
    }
    return written;
}

// Builds an edit in the form ReadEdit parses. Inserting "abc" at 10 over 3 bytes gives the numbers
// "10 3 3", and the checksum covers those characters, then "abc".
std::string RecoveryEdit(const QDateTime& written, std::size_t position, std::size_t removed, std::string_view inserted)
{
    const std::string numbers =
        std::to_string(position) + " " + std::to_string(removed) + " " + std::to_string(inserted.size());
    char checksum[9];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(EditChecksum(numbers, inserted)));
    std::string edit(kEdit);
    edit.append(WrittenText(written)).append(" ").append(numbers).append(" ").append(checksum).append("\n");
    edit.append(inserted);
    return edit;
}

bool AppendRecoveryEdit(const std::string& fileName, std::uint64_t fileBytes, std::string_view edit,
                        std::string* reason)
{
    // The edit is appended only when the file still has the size the caller last knew. A file that
    // is missing, rewritten or grown is left alone, and reason says why.
    if (RegularFileSize(fileName) != fileBytes) {
        if (reason)
            *reason = "the copy changed since it was written";
        return false;
    }
    return AppendFileBytes(fileName, edit, reason);
}

std::uint32_t RecoveryChecksum(std::string_view bytes)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string RecoveryCopyHeader(const RecoveryRecord& record, std::string_view code)
{
    char checksum[9];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(RecoveryChecksum(code)));
    // The blank line after the keys is what ParseRecoveryHeader looks for to find where the code
    // starts.
    std::string header(kFirstLine);
    header.append("\n").append(kWritten).append(WrittenText(record.written));
    header.append("\n").append(kDump).append(EscapedName(record.dumpName));
    header.append("\n").append(kProposed).append(EscapedName(record.proposedName));
    header.append("\n").append(kLength).append(std::to_string(code.size()));
    header.append("\n").append(kChecksum).append(checksum);
    header.append("\n\n");
    return header;
}

std::optional<RecoveryHeader> ParseRecoveryHeader(std::string_view bytes)
{
    // The blank line must lie within kRecoveryHeaderLimit bytes, so a file with no header is not
    // searched to its end.
    const std::size_t end = bytes.substr(0, kRecoveryHeaderLimit).find("\n\n");
    if (end == std::string_view::npos || !bytes.starts_with(std::string(kFirstLine) + "\n"))
        return std::nullopt;
    RecoveryHeader header;
    header.codeStart = end + 2;
    bool hasLength = false, hasChecksum = false;
    std::string_view lines = bytes.substr(kFirstLine.size() + 1, end - kFirstLine.size());
    while (!lines.empty()) {
        const std::size_t brk = lines.find('\n');
        const std::string_view line = lines.substr(0, brk);
        lines.remove_prefix(brk == std::string_view::npos ? lines.size() : brk + 1);
        const auto value = [&](std::string_view key) {
            return line.starts_with(key) ? std::optional(line.substr(key.size())) : std::nullopt;
        };
        // Keys may come in any order, and a later line of the same key replaces an earlier one.
        if (const auto written = value(kWritten)) {
            header.record.written = QDateTime::fromString(QString::fromLatin1(written->data(), written->size()),
                                                          Qt::ISODate);
        } else if (const auto dump = value(kDump)) {
            header.record.dumpName = UnescapedName(*dump);
        } else if (const auto proposed = value(kProposed)) {
            header.record.proposedName = UnescapedName(*proposed);
        } else if (const auto length = value(kLength)) {
            const auto number = ParseNumber<std::size_t>(*length, 10);
            hasLength = number.has_value();
            header.recordedLength = number.value_or(0);
        } else if (const auto checksum = value(kChecksum)) {
            const auto number = ParseNumber<std::uint32_t>(*checksum, 16);
            hasChecksum = number.has_value();
            header.recordedChecksum = number.value_or(0);
        }
        // Lines of other keys are left to later forms of the header.
    }
    // Length, checksum and a valid time are required. The names may be missing and then stay
    // empty.
    if (!hasLength || !hasChecksum || !header.record.written.isValid())
        return std::nullopt;
    return header;
}

std::optional<RecoveryCopy> ParseRecoveryCopy(std::string bytes)
{
    const auto header = ParseRecoveryHeader(bytes);
    if (!header)
        return std::nullopt;
    RecoveryCopy copy;
    copy.record = header->record;
    copy.recordedLength = header->recordedLength;
    bytes.erase(0, header->codeStart);
    copy.code = std::move(bytes);
    // Fewer bytes than the recorded length mean the write was cut. The copy keeps what there is,
    // unchecked and with no edits.
    if (copy.code.size() < copy.recordedLength) {
        copy.state = RecoveryCopy::State::Cut;
        return copy;
    }
    const std::string edits = copy.code.substr(copy.recordedLength);
    copy.code.resize(copy.recordedLength);
    // The checksum covers only the recorded code, so edits appended later leave it valid. Damaged
    // code gets no edits applied.
    if (RecoveryChecksum(copy.code) != header->recordedChecksum)
        copy.state = RecoveryCopy::State::Damaged;
    else
        ApplyEdits(copy, edits);
    return copy;
}

std::optional<RecoveryCopy> ReadRecoveryCopy(const std::string& fileName, std::size_t capacity)
{
    // The most a copy may take: code the view can hold, plus room for the header and the edits.
    const std::size_t limit = capacity + kRecoveryHeaderLimit + kRecoveryEditsLimit;
    // A copy too large to load still yields its header, so the offer can name it; its code is left
    // empty.
    const auto tooLarge = [&](std::uint64_t fileBytes) -> std::optional<RecoveryCopy> {
        const auto start = ReadFileBytes(fileName, kRecoveryHeaderLimit);
        const auto header = start ? ParseRecoveryHeader(*start) : std::nullopt;
        if (!header)
            return std::nullopt;
        return RecoveryCopy{header->record, {}, header->recordedLength, RecoveryCopy::State::TooLarge, fileBytes};
    };
    // The size as the file system records it decides before anything is read.
    if (const auto size = RegularFileSize(fileName); size && *size > limit)
        return tooLarge(*size);
    // One byte past the limit tells a file that grew since it was looked at.
    auto bytes = ReadFileBytes(fileName, limit + 1);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > limit)
        return tooLarge(bytes->size());
    const std::size_t fileBytes = bytes->size();
    auto copy = ParseRecoveryCopy(std::move(*bytes));
    // Edits can make the code longer than the recorded length, so the size is checked again after
    // they are applied. The swap then releases the dropped code's memory.
    if (copy && copy->code.size() > capacity) {
        std::string().swap(copy->code);
        copy->state = RecoveryCopy::State::TooLarge;
        copy->fileBytes = fileBytes;
    }
    return copy;
}

bool WriteRecoveryCopy(const std::string& fileName, const RecoveryRecord& record, std::string_view code,
                       std::string* reason)
{
    const std::string header = RecoveryCopyHeader(record, code);
    // A copy serves after the program ended, not the machine: it is not
    // waited on to reach the disk, and its checksum tells a copy a power cut
    // left short.
    return WriteFileSafely(fileName, {header, code}, reason, WriteMode::AllOrNothingUnsynced);
}

std::string RecoveryCopyFault(const RecoveryCopy& copy)
{
    switch (copy.state) {
    case RecoveryCopy::State::Whole:
        break;
    case RecoveryCopy::State::Cut:
        return "incomplete: only " + std::to_string(copy.code.size()) + " of " + std::to_string(copy.recordedLength) +
               " bytes were kept";
    case RecoveryCopy::State::Damaged:
        return "damaged: its bytes differ from those that were written";
    case RecoveryCopy::State::EditCut:
        return "incomplete: its last edit was cut short, so it holds the code as it was one copy earlier";
    case RecoveryCopy::State::TooLarge:
        return "too large: " + std::to_string(copy.fileBytes) + " bytes, more than the code view takes";
    }
    return {};
}

std::string RecoveredCodeName(const RecoveryRecord& record)
{
    return record.proposedName.empty() ? std::string("unnamed code") : record.proposedName;
}

std::string RecoveryOfferText(const RecoveryCopy& copy)
{
    const RecoveryRecord& r = copy.record;
    // The time is shown in local time, with the C locale's fixed English month names whatever the
    // user's language.
    const std::string when =
        QLocale::c().toString(r.written.toLocalTime(), QStringLiteral("d MMM yyyy HH:mm")).toStdString();
    std::string text = "Code not saved when Orvinel last ended: " + RecoveredCodeName(r) + " (";
    if (!r.dumpName.empty())
        text += "from " + ExtractFileName(r.dumpName) + ", ";
    text += when + ")";
    if (const std::string fault = RecoveryCopyFault(copy); !fault.empty())
        text += " - " + fault;
    return text;
}

}  // namespace orvinel
