#pragma once
// The month a bill is for. It must lie in the open financial year, whose
// database holds the bill; and a number seldom has a line in two bills of
// the same provider for one month, so the provider's other bills of the month
// are looked through for the numbers of a bill before its lines are kept.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

// "Dec-2026", English month names whatever the locale.
QString billMonthText(const QDate& month);

// Whether the month of `month` lies between the months of yearFrom and
// yearTo. A year without dates (none open) refuses nothing.
bool monthInYear(const QDate& month, const QDate& yearFrom, const QDate& yearTo);
QString monthOutsideYearText(const QDate& month, const QDate& yearFrom, const QDate& yearTo);

// A bill as the search for its numbers in other bills sees it.
struct BillMonth {
    QString provider;
    QDate month;        // any day of the bill's month
    QString ownBillNo;  // a stored bill's own lines are no other bill's; empty for a new bill
};

// The provider's other bills of the month in the session's unit and company
// that have a line of one of `numbers`: each number (billedAgainKey) that has
// one, with the first such bill's number. One statement for all the numbers.
QHash<QString, QString> otherBillsOfMonth(const BillMonth& bill, const QStringList& numbers);

// How a number is matched against other bills' lines: blanks and letter case aside.
QString billedAgainKey(const QString& number);

// "9404703280 is already billed in TLETVM000017 for Dec-2026. Bill it again?"
QString billedAgainQuestion(const QString& number, const QString& otherBillNo, const QDate& month);

// The databases of the financial years that overlap the days from `from` to
// the day before `to`, by name; a year listed whose database is not there
// (no bill lines' table) is passed over.
QStringList yearDatabasesBetween(const QDate& from, const QDate& to);
