#pragma once

#include <functional>
#include <string>

class QDateTime;
class QLocale;

namespace orvinel {

// The date in the locale's short date format, one blank, the time in the
// locale's long time format without a time-zone name. At exactly midnight
// the time and its blank are left out.
std::string TimeStamp(const QDateTime& when, const QLocale& locale);

// The current local time in the system locale.
std::string TimeStamp();

// Where the commands take their time stamps from; tests give a fixed one.
using TimeStampSource = std::function<std::string()>;

}  // namespace orvinel
