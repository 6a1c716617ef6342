#include "TimeStamp.h"

#include <QDateTime>
#include <QLocale>

namespace orvinel {

namespace {
// The locale's long time pattern with its time-zone field ("t") removed, along
// with the blanks that separated it. Quoted literal text is left alone.
QString TimePatternWithoutZone(const QLocale& locale)
{
    const QString pattern = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.simplified();
}
}  // namespace

std::string TimeStamp(const QDateTime& when, const QLocale& locale)
{
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += u' ' + locale.toString(time, TimePatternWithoutZone(locale));
    return text.toLocal8Bit().toStdString();
}

std::string TimeStamp()
{
    return TimeStamp(QDateTime::currentDateTime(), QLocale::system());
}

}  // namespace orvinel
