// The settings reader and writer against any file content and any names,
// in each form a settings file is kept in (bytes, a UTF-8 mark, UTF-16 in
// either byte order): a value written reads back as the reader's rules make
// of it, every other key reads as before, a write that fails (a bad name, a
// name or value UTF-16 cannot take, a file size limit) leaves the file byte
// for byte as it was, a write keeps the file's mark and its one kind of line
// end, and a write of the value a key already reads as writes nothing.
#include "settings/IniEncoding.h"
#include "settings/IniFile.h"
#include "util/Error.h"
#include "util/Files.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace orvinel;

namespace {

std::string g_file;

std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Blank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(std::string s)
{
    while (!s.empty() && Blank(s.back()))
        s.pop_back();
    std::size_t first = 0;
    while (first < s.size() && Blank(s[first]))
        ++first;
    return s.substr(first);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Same(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// What the reader makes of a written value: trimmed, one pair of matching
// quotes removed.
std::string Unquoted(const std::string& value)
{
    std::string v = Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The UTF-16 units of the character whose UTF-8 starts with this byte;
// none for a continuation byte.
std::size_t UnitsOfLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
}

// How many UTF-16 units well-formed UTF-8 makes.
std::size_t Utf16Length(const std::string& utf8)
{
    std::size_t units = 0;
    for (const char c : utf8)
        units += UnitsOfLeadByte(c);
    return units;
}

// The same cut to the longest value read: in bytes, or for UTF-16 in units,
// before a character that would not fit whole.
std::string ReadBack(const std::string& value, bool utf16)
{
    std::string v = Unquoted(value);
    if (!utf16)
        return v.substr(0, kMaxIniValueLength);
    std::size_t units = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        units += UnitsOfLeadByte(v[i]);
        if (units > kMaxIniValueLength)
            return v.substr(0, i);
    }
    return v;
}

// Well-formed UTF-8, as Qt's decoder judges it (which would otherwise drop
// a mark at the start).
bool WellFormedUtf8(const std::string& s)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decoder.hasError() && text.toUtf8().toStdString() == s;
}

// The forms a settings file is kept in.
enum Form { Plain, Utf8Marked, Utf16Le, Utf16Be };
const std::string kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

// The units of a UTF-16 file made from the fuzzer's bytes: a byte below C0
// stands for itself, one from C0 on and the next make a unit from C000 to
// FFFF, surrogates among them, paired or not.
std::u16string UnitsOf(const std::string& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0xC0 && i + 1 < bytes.size())
            units.push_back(static_cast<char16_t>(b << 8 | static_cast<unsigned char>(bytes[++i])));
        else
            units.push_back(b);
    }
    return units;
}

std::string BytesOf(std::u16string_view units, bool bigEndian)
{
    std::string bytes;
    for (const char16_t u : units) {
        bytes.push_back(static_cast<char>(bigEndian ? u >> 8 : u & 0xFF));
        bytes.push_back(static_cast<char>(bigEndian ? u & 0xFF : u >> 8));
    }
    return bytes;
}

std::u16string UnitsOfBytes(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a));
    }
    return units;
}

// The text the reader works on: a surrogate pair as one code point, a lone
// surrogate as its own, each in UTF-8's form.
std::string TextOf(std::u16string_view units)
{
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        const int trail = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static constexpr unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
        text.push_back(static_cast<char>(kLead[trail] | (c >> (6 * trail))));
        for (int k = trail - 1; k >= 0; --k)
            text.push_back(static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F)));
    }
    return text;
}

// Which kinds of line break the text holds: 1 CR LF, 2 a lone CR, 4 a lone LF.
int BreakKinds(const std::string& text)
{
    int kinds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            kinds |= 1, ++i;
        else if (text[i] == '\r')
            kinds |= 2;
        else if (text[i] == '\n')
            kinds |= 4;
    }
    return kinds;
}

// Names the file form can hold: no break, nothing a reader would take for
// another kind of line or cut off.
bool UsableSection(const std::string& s)
{
    return !s.empty() && Trim(s) == s && s.find_first_of("]\r\n") == std::string::npos;
}

bool UsableKey(const std::string& k)
{
    return !k.empty() && Trim(k) == k && k.find_first_of("=\r\n") == std::string::npos && k.front() != ';'
           && k.front() != '[';
}

// Every section and key the content names, by a plain reading of its lines.
std::vector<std::pair<std::string, std::string>> NamedKeys(const std::string& content)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    std::size_t from = 0;
    while (from < content.size()) {
        std::size_t end = content.find_first_of("\r\n", from);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = Trim(content.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            section = Trim(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys.emplace_back(section, Trim(line.substr(0, equals)));
    }
    return keys;
}

// At most count of the keys, evenly spread from the first to the last.
std::vector<std::pair<std::string, std::string>> Spread(std::vector<std::pair<std::string, std::string>> keys,
                                                        std::size_t count)
{
    if (keys.size() <= count)
        return keys;
    std::vector<std::pair<std::string, std::string>> some;
    for (std::size_t i = 0; i < count; ++i)
        some.push_back(std::move(keys[i * (keys.size() - 1) / (count - 1)]));
    return some;
}

// The file's record once its time stamp is set far back, so that any write
// shows in it.
struct stat StampedLongAgo(const std::string& name)
{
    const timespec times[2] = {{1, 0}, {1, 0}};
    utimensat(AT_FDCWD, name.c_str(), times, 0);
    struct stat info {};
    stat(name.c_str(), &info);
    return info;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes)
    {
        // libFuzzer takes the signal as a crash unless run with
        // -handle_xfsz=0; the program ignores it, and so does this target.
        IgnoreFileSizeLimitSignal();
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    IgnoreFileSizeLimitSignal();
    // Not under /dev/shm, memory file system though it is: the file routines
    // refuse every file under /dev, and each read and write would fail. A
    // write waits for the disk; TMPDIR on a memory file system of its own
    // makes runs several times faster.
    static QTemporaryDir dir(QDir::tempPath() + "/orvinel-fuzz-XXXXXX");
    g_file = dir.path().toStdString() + "/orvinel.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto flags = in.ConsumeIntegral<std::uint8_t>();
    // Bits 0-1 the form, bit 2 an odd last byte for UTF-16, bit 3 a write
    // to a key the file names, bit 4 of the value it reads as.
    const auto shape = in.ConsumeIntegral<std::uint8_t>();
    const auto pick = in.ConsumeIntegral<std::uint8_t>();
    std::string section = in.ConsumeRandomLengthString(24);
    std::string key = in.ConsumeRandomLengthString(24);
    std::string value = in.ConsumeRandomLengthString(2100);
    std::string content = in.ConsumeRemainingBytesAsString();
    const bool limited = flags & 1;
    const bool inPlace = flags & 2;
    const auto form = static_cast<Form>(shape & 3);
    const bool utf16 = form == Utf16Le || form == Utf16Be;
    const bool odd = utf16 && (shape & 4);

    // The file's bytes and the text the reader should make of them. Plain
    // bytes that begin with a mark would be another form: a blank goes first.
    std::string text;
    std::string bytes;
    if (utf16) {
        const std::u16string units = UnitsOf(content);
        text = TextOf(units);
        bytes = kMarks[form] + BytesOf(units, form == Utf16Be) + (odd ? "\x01" : "");
        const IniText decoded = DecodeIniFile(bytes);
        Check(decoded.text == text && decoded.whole == !odd, "UTF-16 decoded unit for unit");
        if (!odd)
            Check(EncodeIniFile(decoded.encoding, decoded.text) == bytes, "UTF-16 encoded back unit for unit");
    } else {
        if (form == Plain && DecodeIniFile(content).encoding != IniEncoding::Bytes)
            content.insert(0, " ");
        text = content;
        bytes = kMarks[form] + content;
    }
    for (const std::string* part : {&section, &key, &value})
        Check(IsUtf8(*part) == WellFormedUtf8(*part), "UTF-8 judged as Qt does");

    std::remove(g_file.c_str());
    const bool existed = !(flags & 4) || !content.empty();
    if (existed)
        WriteAll(g_file, bytes);
    const bool utf16File = utf16 && existed;

    // Each look-up reads the file anew: a dozen keys, spread over the file,
    // keep a run short enough for millions of runs.
    const auto keys = Spread(NamedKeys(text), 12);
    std::vector<std::string> before;
    for (const auto& [s, k] : keys)
        before.push_back(ReadIniString(g_file, s, k, "\x01<default>"));

    // A write to a key the file has, of the value it reads as or another.
    std::optional<std::size_t> target;
    if ((shape & 8) && existed && !keys.empty()) {
        target = pick % keys.size();
        section = keys[*target].first;
        key = keys[*target].second;
        if (shape & 16)
            value = before[*target];
    }
    // Then nothing is written: the file keeps its bytes, its inode and its
    // time stamp. (A value that may have been cut, or whose U+FFFD may stand
    // for a lone surrogate, need not be the one in the file; one with a line
    // break is refused before the file is read.)
    const bool unchanged = target && before[*target] == Unquoted(value) && before[*target] != "\x01<default>"
                           && value.find_first_of("\r\n") == std::string::npos
                           && (utf16 ? Utf16Length(before[*target]) : before[*target].size()) < kMaxIniValueLength
                           && !(utf16 && before[*target].find("\xEF\xBF\xBD") != std::string::npos);
    struct stat old {};
    if (existed)
        old = StampedLongAgo(g_file);

    bool written = false;
    {
        // Room for the old content and a little: the write may fit or not.
        std::optional<SizeLimit> limit;
        if (limited)
            limit.emplace(static_cast<rlim_t>(bytes.size() + (flags >> 3)));
        if (inPlace && existed) {
            written = WriteFileInPlace(g_file, section + key + value);
            const std::string now = ReadAll(g_file);
            Check(written ? now == section + key + value : now == bytes, "in-place write all or old");
            WriteAll(g_file, bytes);
            old = StampedLongAgo(g_file);
        }
        try {
            WriteIniString(g_file, section, key, value);
            written = true;
        } catch (const Error&) {
            written = false;
        }
    }

    const bool namesFit = !utf16File || (WellFormedUtf8(section) && WellFormedUtf8(key) && WellFormedUtf8(value));
    Check(written || !unchanged || !namesFit, "a write of the value a key reads as does not fail");
    if (!written) {
        Check(existed ? ReadAll(g_file) == bytes : !QFile::exists(QString::fromStdString(g_file)),
              "failed write leaves the file as it was");
        return 0;
    }
    const std::string after = ReadAll(g_file);
    if (unchanged || (existed && odd)) {
        struct stat now {};
        stat(g_file.c_str(), &now);
        Check(after == bytes && now.st_ino == old.st_ino && now.st_mtim.tv_sec == old.st_mtim.tv_sec,
              "a key that reads as the value already is not written");
    }
    Check(namesFit, "UTF-16 takes UTF-8 names and values only");

    // The form and the one kind of line end are kept.
    const std::string& mark = existed ? kMarks[form] : kMarks[Plain];
    Check(after.starts_with(mark) && (!mark.empty() || DecodeIniFile(after).encoding == IniEncoding::Bytes),
          "the file keeps its mark");
    const std::string afterText = utf16File ? TextOf(UnitsOfBytes(std::string_view(after).substr(2), form == Utf16Be))
                                            : after.substr(mark.size());
    if (utf16File && !odd)
        Check(after.size() % 2 == 0, "UTF-16 written whole");
    const int kinds = BreakKinds(existed ? text : std::string());
    if (kinds == 1 || kinds == 2 || kinds == 4)
        Check(BreakKinds(afterText) == kinds, "the file keeps its one kind of line end");

    if (!UsableSection(section) || !UsableKey(key))
        return 0;
    Check(ReadIniString(g_file, section, key, "\x01<default>") == ReadBack(value, utf16File),
          "written value reads back");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [s, k] = keys[i];
        if (Same(s, section) && Same(k, key))
            continue;
        Check(ReadIniString(g_file, s, k, "\x01<default>") == before[i], "other keys unchanged");
    }
    return 0;
}
