/*
 * Checks that TimeStamp writes a date-time as the locale's short date, a blank and the locale's
 * long time with no zone text, and gives the date alone at midnight.
 */
#include "util/TimeStamp.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace orvinel {
namespace {

TEST(TimeStamp, ShortDateBlankLongTimeWithoutZone)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QDate day(2026, 12, 15);
    const QTimeZone zone(3600);  // a fixed offset: no time-zone data needed
    struct Case {
        QDateTime when;
        QLocale locale;
        std::string stamp;
    };
    // Only the hours, minutes and seconds decide midnight: 00:00:00.999 still gives the date
    // alone, while 00:00:01 shows the time.
    const Case cases[] = {
        {QDateTime(day, QTime(10, 20, 30), zone), german, "15.12.26 10:20:30"},
        {QDateTime(day, QTime(22, 5, 7), zone), american, "12/15/26 10:05:07 PM"},
        {QDateTime(day, QTime(0, 0, 1), zone), german, "15.12.26 00:00:01"},
        {QDateTime(day, QTime(0, 0, 0, 999), zone), german, "15.12.26"},  // midnight: the date alone
        {QDateTime(day, QTime(0, 0), zone), american, "12/15/26"},
        {QDateTime(day, QTime(9, 0), QTimeZone::utc()), american, "12/15/26 9:00:00 AM"},
        // The zone in brackets goes with its brackets.
        {QDateTime(day, QTime(10, 20, 30), zone), QLocale(QLocale::Catalan, QLocale::Spain), "15/12/26 10:20:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeStamp(c.when, c.locale), c.stamp) << c.when.toString().toStdString();
}

}  // namespace
}  // namespace orvinel
