#pragma once
// Date texts of the program: the short date "dd-MMM-yyyy" (English month
// abbreviations whatever the locale), SQL dates, audit dates and times.
#include <QDate>
#include <QString>
#include <QTime>

namespace dates {

inline constexpr const char* kShortFormat = "dd-MMM-yyyy";

QString shortDate(const QDate& date);            // "12-Dec-2026"; empty for no date
QDate fromShortDate(const QString& text);        // invalid when not a short date
QString sqlDate(const QDate& date);              // "2026-12-12"
QString auditDate(const QDate& date);            // "2026/12/12"
QString auditTime(const QTime& time);            // "14:05:09"

// Makes the short date the program's default for every date shown as text.
void applyShortDateFormat();

}  // namespace dates
