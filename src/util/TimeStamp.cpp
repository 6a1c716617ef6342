#include "TimeStamp.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace orvinel {

namespace {
// The locale's long time pattern without its time-zone field ("t", with the
// brackets some locales put around it), quoted literal text left alone.
QString TimePatternWithoutZone(const QLocale& locale)
{
    static const QRegularExpression zone(R"(\s*[(\[]?t+[)\]]?)");
    const QStringList parts = locale.timeFormat(QLocale::LongFormat).split(u'\'');
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += u'\'';
        result += i % 2 == 0 ? QString(parts[i]).remove(zone) : parts[i];
    }
    return result.trimmed();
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
