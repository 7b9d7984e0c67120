#include "bills/bill_month.h"

#include "core/dates.h"

namespace {

QDate firstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

}  // namespace

QString billMonthText(const QDate& month)
{
    return dates::monthNamesLocale().toString(month, QStringLiteral("MMM-yyyy"));
}

bool monthInYear(const QDate& month, const QDate& yearFrom, const QDate& yearTo)
{
    if (!yearFrom.isValid() || !yearTo.isValid())
        return true;
    if (!month.isValid())
        return false;
    const QDate first = firstOfMonth(month);
    return first >= firstOfMonth(yearFrom) && first <= firstOfMonth(yearTo);
}

QString monthOutsideYearText(const QDate& month, const QDate& yearFrom, const QDate& yearTo)
{
    return QStringLiteral("The bill month %1 is not in the financial year (%2 to %3): choose a month of the year.   ")
        .arg(billMonthText(month), billMonthText(yearFrom), billMonthText(yearTo));
}
