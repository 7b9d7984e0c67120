/*
 * Checks a bill's month against the financial year, words the messages about it, and looks through
 * the provider's other bills of the same month for numbers a bill is about to carry again.
 * otherBillsOfMonth cleans the numbers, queries them in batches and keys each hit by
 * billedAgainKey, so that matching ignores blanks and letter case. billedAgainQuestion then turns
 * one hit into the clerk's question. yearDatabasesBetween lists the year databases whose dates
 * overlap a span, keeping only those that hold the bill lines' table.
 */
#include "bills/bill_month.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/session_context.h"

namespace {

// Brings any day to its month's first, so that dates compare by month: 17 Mar 2026 becomes 1 Mar
// 2026.
QDate firstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

// The lines of the provider's bills of a month, other than one bill, whose
// number is one of a list; %1 is the year's database, %2 the list's markers.
// The month as a range of dates, so that the bills' month key is used.
const QString kOtherBillsSql = QStringLiteral(
    "Select trans_tel_no, tel_bill_no from %1.acc_tel_exp Inner Join %1.acc_tel_exp_trans on "
    "tel_bill_no=trans_bill_no Where acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? and tel_prov_code=? and "
    "tel_bill_month>=? and tel_bill_month<? and tel_bill_no<>? and trans_tel_no in (%2) order by tel_bill_no, trans_id");

// Numbers to a statement: a bill has up to a few thousand lines, far below
// the server's limit of markers.
constexpr qsizetype kNumbersPerStatement = 5000;

}  // namespace

QString billMonthText(const QDate& month)
{
    // The month-name locale is fixed rather than the system's, so the text does not change with
    // the workstation's settings.
    return dates::monthNamesLocale().toString(month, QStringLiteral("MMM-yyyy"));
}

bool monthInYear(const QDate& month, const QDate& yearFrom, const QDate& yearTo)
{
    // With no open year, both dates are invalid and every month passes; the month itself is
    // checked only after that.
    if (!yearFrom.isValid() || !yearTo.isValid())
        return true;
    if (!month.isValid())
        return false;
    // Compared by first days, so the year's own days do not matter: for 1 Apr 2026 to 31 Mar 2027,
    // 15 Mar 2027 becomes 1 Mar 2027, which is not past 1 Mar 2027, and so is in the year.
    const QDate first = firstOfMonth(month);
    return first >= firstOfMonth(yearFrom) && first <= firstOfMonth(yearTo);
}

QString monthOutsideYearText(const QDate& month, const QDate& yearFrom, const QDate& yearTo)
{
    return QStringLiteral("The bill month %1 is not in the financial year (%2 to %3): choose a month of the year.   ")
        .arg(billMonthText(month), billMonthText(yearFrom), billMonthText(yearTo));
}

// " ab12 " and "AB12" give the same key "AB12".
QString billedAgainKey(const QString& number) { return number.trimmed().toUpper(); }

QHash<QString, QString> otherBillsOfMonth(const BillMonth& bill, const QStringList& numbers)
{
    QHash<QString, QString> found;
    // Blank numbers are dropped and repeats removed, so each number gets one marker in a
    // statement.
    QStringList wanted;
    for (const QString& number : numbers)
        if (!number.trimmed().isEmpty())
            wanted << number.trimmed();
    wanted.removeDuplicates();
    // No numbers, or no valid month, means no query at all.
    if (wanted.isEmpty() || !bill.month.isValid())
        return found;
    const auto& s = session();
    // The month as a half-open range: December 2026 runs from 1 Dec 2026 up to, but not including,
    // 1 Jan 2027.
    const QDate from = firstOfMonth(bill.month);
    // 12000 numbers make three statements, of 5000, 5000 and 2000 numbers.
    for (qsizetype start = 0; start < wanted.size(); start += kNumbersPerStatement) {
        const QStringList part = wanted.mid(start, kNumbersPerStatement);
        QStringList markers;
        // The six fixed values come first, in the order of the statement's markers, and one value
        // per number follows, rebuilt for each batch.
        Params params{s.unitCode, s.compCode, bill.provider.trimmed(), from, from.addMonths(1), bill.ownBillNo.trimmed()};
        for (const QString& number : part) {
            markers << QStringLiteral("?");
            params << number;
        }
        // The database name cannot be bound, so it goes into the text only after checkedName.
        Recordset rs = db().query(kOtherBillsSql.arg(checkedName(s.finYearDbName), markers.join(QLatin1Char(','))),
                                  params);
        for (; !rs.eof(); rs.next()) {
            const QString key = billedAgainKey(rs.text(0));
            // Rows come ordered by bill number, so a number met in several bills keeps the first
            // bill seen.
            if (!found.contains(key))
                found.insert(key, rs.text(1));
        }
    }
    return found;
}

QString billedAgainQuestion(const QString& number, const QString& otherBillNo, const QDate& month)
{
    return QStringLiteral("%1 is already billed in %2 for %3. Bill it again?")
        .arg(number.trimmed(), otherBillNo.trimmed(), billMonthText(month));
}

QStringList yearDatabasesBetween(const QDate& from, const QDate& to)
{
    QStringList years;
    // A year overlaps when it ends on or after `from` and starts before `to`.
    Recordset rs = db().query(QStringLiteral("Select distinct ac_db_name from corvina.ac_fin_year Where "
                                             "ac_to_date>=? and ac_from_date<? order by ac_db_name"),
                              {from, to});
    for (; !rs.eof(); rs.next()) {
        const QString year = rs.text(0).trimmed();
        // Names are trimmed, so two rows may meet as one name; a name is kept only once and only
        // when isPlainName accepts it.
        if (isPlainName(year) && !years.contains(year))
            years << year;
    }
    QStringList present;
    // One query per year: a year is kept only when its database has the acc_tel_exp_trans table.
    for (const QString& year : std::as_const(years))
        if (!db().query(QStringLiteral("Select 1 from information_schema.tables Where table_schema=? and "
                                       "table_name='acc_tel_exp_trans'"),
                        {year})
                 .eof())
            present << year;
    return present;
}
