/*
 * Splits a file name at its last folder separator, one of kFolderSeparators, to give its folder
 * part, its name part, the name with another extension, or the name lower-cased; each function
 * finds that split through NamePartStart.
 */
#include "Paths.h"

#include <QLocale>

namespace orvinel {

namespace {
// Where the name part begins: 0 without a separator, so "a/b.txt" gives 2 and "b.txt" gives 0.
std::size_t NamePartStart(std::string_view fileName)
{
    const std::size_t last = fileName.find_last_of(kFolderSeparators);
    return last == std::string_view::npos ? 0 : last + 1;
}
}  // namespace

std::string ExtractFilePath(std::string_view fileName)
{
    return std::string(fileName.substr(0, NamePartStart(fileName)));
}

std::string ExtractFileName(std::string_view fileName)
{
    return std::string(fileName.substr(NamePartStart(fileName)));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext)
{
    const std::size_t nameStart = NamePartStart(fileName);
    const std::size_t dot = fileName.rfind('.');
    // A dot in the folder part is not an extension: for "a.d/b" the dot at 1 lies before the name
    // start 4, so ext is appended to the whole name.
    const std::size_t stem = dot != std::string_view::npos && dot >= nameStart ? dot : fileName.size();
    return std::string(fileName.substr(0, stem)).append(ext);
}

std::string LowerCaseFileName(std::string_view fileName)
{
    const std::size_t nameStart = NamePartStart(fileName);
    // Decoded from the local 8-bit encoding so that the locale lower-cases characters rather than
    // single bytes.
    const QString name = QString::fromLocal8Bit(fileName.substr(nameStart));
    return std::string(fileName.substr(0, nameStart)) + QLocale::system().toLower(name).toLocal8Bit().toStdString();
}

}  // namespace orvinel
