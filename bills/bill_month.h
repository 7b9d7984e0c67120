#pragma once
// The month a bill is for. It must lie in the open financial year, whose
// database holds the bill.
#include <QDate>
#include <QString>

// "Dec-2026", English month names whatever the locale.
QString billMonthText(const QDate& month);

// Whether the month of `month` lies between the months of yearFrom and
// yearTo. A year without dates (none open) refuses nothing.
bool monthInYear(const QDate& month, const QDate& yearFrom, const QDate& yearTo);
QString monthOutsideYearText(const QDate& month, const QDate& yearFrom, const QDate& yearTo);
