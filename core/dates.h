#pragma once
// Date texts of the program: the short date "dd-MMM-yyyy" (English three-letter
// month abbreviations whatever the locale), SQL dates, audit dates and times.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace dates {

inline constexpr const char* kShortFormat = "dd-MMM-yyyy";

QString shortDate(const QDate& date);            // "12-Dec-2026"; empty for no date
QDate fromShortDate(const QString& text);        // invalid when not a short date
QString sqlDate(const QDate& date);              // "2026-12-12"
QString auditDate(const QDate& date);            // "2026/12/12"
QString auditTime(const QTime& time);            // "14:05:09"

// The locale whose month abbreviations the program shows and reads: Jan Feb
// Mar Apr May Jun Jul Aug Sep Oct Nov Dec.
QLocale monthNamesLocale();

// Makes the program's month abbreviations the default of every widget that
// shows or reads a date ("Sep", never "Sept" as some English locales write it).
void applyShortDateFormat();

}  // namespace dates
