#pragma once
// The date and time texts the editing commands insert, in a locale's short forms. Kept apart
// from the desktop so that every implementation writes exactly what a real run writes.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace kalvane {

// A time format with seconds: the seconds follow the minutes, joined the way the format
// joins hours and minutes (":" where that is not plain punctuation). A format that already
// shows seconds, or shows no minutes, is returned as it is.
QString format_with_seconds(const QString& format);

// The locale's short date ("3/5/97" in en_US).
QString short_date_text(const QLocale& locale, const QDate& date);
// The locale's short time with seconds and without a time zone ("10:16:00 AM" in en_US,
// "10:16:00" in de_DE).
QString short_time_text(const QLocale& locale, const QTime& time);

}  // namespace kalvane
