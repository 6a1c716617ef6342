// The settings reader and writer against any file content and any names:
// a value written reads back as the reader's rules make of it, every other
// key reads as before, and a write that fails (a bad name, a file size
// limit) leaves the file byte for byte as it was.
#include "settings/IniFile.h"
#include "util/Error.h"
#include "util/Files.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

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
// quotes removed, cut to the longest value read.
std::string ReadBack(const std::string& value)
{
    std::string v = Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v.substr(0, kMaxIniValueLength);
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
    // In memory where there is a memory file system: the target writes a
    // file per run.
    const QString base = QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + "/orvinel-fuzz-XXXXXX");
    g_file = dir.path().toStdString() + "/orvinel.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto flags = in.ConsumeIntegral<std::uint8_t>();
    const std::string section = in.ConsumeRandomLengthString(24);
    const std::string key = in.ConsumeRandomLengthString(24);
    const std::string value = in.ConsumeRandomLengthString(2100);
    const std::string content = in.ConsumeRemainingBytesAsString();
    const bool limited = flags & 1;
    const bool inPlace = flags & 2;

    std::remove(g_file.c_str());
    if (!(flags & 4) || !content.empty())
        WriteAll(g_file, content);
    const bool existed = !(flags & 4) || !content.empty();

    // Each look-up reads the file anew: a dozen keys, spread over the file,
    // keep a run short enough for millions of runs.
    const auto keys = Spread(NamedKeys(content), 12);
    std::vector<std::string> before;
    for (const auto& [s, k] : keys)
        before.push_back(ReadIniString(g_file, s, k, "\x01<default>"));

    bool written = false;
    {
        // Room for the old content and a little: the write may fit or not.
        std::optional<SizeLimit> limit;
        if (limited)
            limit.emplace(static_cast<rlim_t>(content.size() + (flags >> 3)));
        if (inPlace && existed) {
            written = WriteFileInPlace(g_file, section + key + value);
            const std::string now = ReadAll(g_file);
            Check(written ? now == section + key + value : now == content, "in-place write all or old");
            WriteAll(g_file, content);
        }
        try {
            WriteIniString(g_file, section, key, value);
            written = true;
        } catch (const Error&) {
            written = false;
        }
    }

    if (!written) {
        Check(existed ? ReadAll(g_file) == content : !QFile::exists(QString::fromStdString(g_file)),
              "failed write leaves the file as it was");
        return 0;
    }
    if (!UsableSection(section) || !UsableKey(key))
        return 0;
    Check(ReadIniString(g_file, section, key, "\x01<default>") == ReadBack(value), "written value reads back");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [s, k] = keys[i];
        if (Same(s, section) && Same(k, key))
            continue;
        Check(ReadIniString(g_file, s, k, "\x01<default>") == before[i], "other keys unchanged");
    }
    return 0;
}
