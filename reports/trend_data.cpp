/*
 * Builds the month-by-month tables behind the trend charts and reads their figures from the bills.
 * monthsEnding makes the list of months, tabulate files loose figures into a Table whose series
 * hold one optional amount per month, and totalOnly, runs and monthLabel reshape or label a table
 * for drawing. In trend_store, monthSums runs one query per financial year's database that the
 * months reach and returns one row per bill. providerTotals, deductionAndShare and numberHistory
 * turn those rows into named figures and pass them to tabulate.
 */
#include "reports/trend_data.h"

#include "bills/bill_month.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/session_context.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace trends {

namespace {
// The key by which figures find their month, so that any day of a month lands on the same column.
QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }
}  // namespace

QVector<QDate> monthsEnding(const QDate& last, int count)
{
    QVector<QDate> months;
    if (!last.isValid() || count <= 0)
        return months;
    // Counting back from the end keeps the oldest month first: last 17 Mar 2025 with count 3 gives
    // 1 Jan, 1 Feb and 1 Mar 2025.
    const QDate end = firstOfMonth(last);
    for (int i = count - 1; i >= 0; --i)
        months << end.addMonths(-i);
    return months;
}

std::optional<Cents> Table::total(int month) const
{
    // The sum stays empty until some series has a figure, so a month of figures adding to zero
    // gives 0 rather than none; an index outside a series gives none.
    std::optional<Cents> sum;
    for (const Series& s : series)
        if (month >= 0 && month < s.values.size() && s.values[month])
            sum = sum.value_or(0) + *s.values[month];
    return sum;
}

QVector<QDate> Table::monthsWithout() const
{
    QVector<QDate> without;
    for (int i = 0; i < months.size(); ++i)
        if (!total(i))
            without << months[i];
    return without;
}

Table tabulate(const QVector<QDate>& months, const QVector<Figure>& figures, const QStringList& order)
{
    Table table;
    table.months = months;
    QHash<QDate, int> monthIndex;
    for (int i = 0; i < months.size(); ++i)
        monthIndex.insert(firstOfMonth(months[i]), i);
    QHash<QString, int> seriesIndex;
    // Creates a series on first use with an empty value for every month. The returned reference is
    // used before the next call can append and move the series.
    auto seriesOf = [&](const QString& name) -> Series& {
        auto found = seriesIndex.constFind(name);
        if (found == seriesIndex.cend()) {
            found = seriesIndex.insert(name, static_cast<int>(table.series.size()));
            table.series.push_back({name, QVector<std::optional<Cents>>(months.size())});
        }
        return table.series[*found];
    };
    for (const QString& name : order)
        seriesOf(name);
    QStringList others;
    for (const Figure& f : figures)
        if (!seriesIndex.contains(f.series) && !others.contains(f.series))
            others << f.series;
    // Names the order does not fix appear by name whatever their case: "b", "A", "c" become A, b,
    // c.
    others.sort(Qt::CaseInsensitive);
    for (const QString& name : std::as_const(others))
        seriesOf(name);
    // Every name already has a series, so seriesOf only finds here. Two figures of 1000 and 250 in
    // one month give 1250; value_or(0) turns the first figure into a value.
    for (const Figure& f : figures) {
        const auto at = monthIndex.constFind(firstOfMonth(f.month));
        if (at == monthIndex.cend())
            continue;
        std::optional<Cents>& value = seriesOf(f.series).values[*at];
        value = value.value_or(0) + f.amount;
    }
    return table;
}

Table totalOnly(const Table& table, const QString& name)
{
    Table one;
    one.months = table.months;
    Series total{name, QVector<std::optional<Cents>>(table.months.size())};
    // Copies each month's total, so a month where no series has a figure stays a gap in the single
    // series.
    for (int i = 0; i < table.months.size(); ++i)
        total.values[i] = table.total(i);
    one.series << total;
    return one;
}

QVector<std::pair<int, int>> runs(const Series& series)
{
    QVector<std::pair<int, int>> found;
    int start = -1;
    // Running one step past the end closes a stretch that reaches the last month. Values none, 5,
    // 7, none, 3 give (1, 2) and (4, 4).
    for (int i = 0; i <= series.values.size(); ++i) {
        const bool has = i < series.values.size() && series.values[i].has_value();
        if (has && start < 0)
            start = i;
        if (!has && start >= 0) {
            found.push_back({start, i - 1});
            start = -1;
        }
    }
    return found;
}

QString monthLabel(const QDate& month) { return dates::monthNamesLocale().toString(month, QStringLiteral("MMM-yy")); }

}  // namespace trends

namespace trend_store {

namespace {

using trends::Figure;

const QString kDeduction = QStringLiteral("Salary deduction");
const QString kShare = QStringLiteral("Company's share");
const QString kBillAmount = QStringLiteral("Bill amount");

// What each bill of the months came to, with its month and provider: the
// lines are added up per bill (from their amounts' index alone), the bills
// per month and provider afterwards. A bill without lines is a bill of nothing. %1 is the year's database, %2 the
// conditions after the months.
const QString kBillSumsSql = QStringLiteral(
    "Select bill.month,coalesce(prov_name,bill.provider),bill.amount,bill.deduction,bill.share from (Select "
    "min(tel_bill_month) month,min(tel_prov_code) provider,coalesce(sum(trans_bill_amt),0) amount,"
    "coalesce(sum(trans_deduct_amt),0) deduction,coalesce(sum(greatest(trans_bill_amt-trans_cug-trans_deduct_amt,"
    "0)),0) share from %1.acc_tel_exp Left Join "
    "%1.acc_tel_exp_trans on trans_bill_no=tel_bill_no Where tel_bill_month>=? and tel_bill_month<?%2 group by "
    "tel_bill_no) bill Left Join corvina.acc_ph_ser_prov on prov_code=bill.provider");

// One row of the query: a bill's month, its provider's name (its code when the provider has no
// name) and its three sums.
struct MonthSums {
    QDate month;
    QString provider;
    Cents bill = 0;
    Cents deduction = 0;
    Cents share = 0;
};

QVector<MonthSums> monthSums(const QVector<QDate>& months, const QString& conditions, const Params& conditionParams)
{
    QVector<MonthSums> sums;
    if (months.isEmpty())
        return sums;
    const QDate from = months.first();
    // The range is half-open: months Apr-2023 to Mar-2025 ask for 1 Apr 2023 up to, not including,
    // 1 Apr 2025.
    const QDate to = months.last().addMonths(1);
    for (const QString& year : yearDatabasesBetween(from, to)) {
        Params params{from, to};
        // The condition's values follow the two dates because their placeholders come after the
        // month test in the SQL.
        params << conditionParams;
        Recordset rs = db().query(kBillSumsSql.arg(checkedName(year), conditions), params);
        for (; !rs.eof(); rs.next())
            sums.push_back({rs.date(0), rs.text(1).trimmed(), cellCents(rs.text(2)), cellCents(rs.text(3)),
                            cellCents(rs.text(4))});
    }
    return sums;
}

// Its two placeholders take the unit code first, then the company code.
const QString kUnitAndCompany = QStringLiteral(" and acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=?");

}  // namespace

trends::Table providerTotals(const QVector<QDate>& months)
{
    QVector<Figure> figures;
    for (const MonthSums& s : monthSums(months, kUnitAndCompany, {session().unitCode, session().compCode}))
        figures.push_back({s.month, s.provider, s.bill});
    // No order is given, so providers appear by name.
    return trends::tabulate(months, figures);
}

trends::Table deductionAndShare(const QVector<QDate>& months)
{
    QVector<Figure> figures;
    for (const MonthSums& s : monthSums(months, kUnitAndCompany, {session().unitCode, session().compCode})) {
        figures.push_back({s.month, kDeduction, s.deduction});
        figures.push_back({s.month, kShare, s.share});
    }
    // Each bill gives two figures. The fixed order keeps the deduction before the share, and both
    // series exist even with no bills.
    return trends::tabulate(months, figures, {kDeduction, kShare});
}

trends::Table numberHistory(const QVector<QDate>& months, const QString& number)
{
    QVector<Figure> figures;
    // A blank number runs no query and yields both series with every month a gap. This condition
    // filters by company alone, not by unit.
    if (!number.trimmed().isEmpty()) {
        for (const MonthSums& s : monthSums(months,
                                            QStringLiteral(" and acc_tel_exp.comp_code=? and trans_tel_no=?"),
                                            {session().compCode, number.trimmed()})) {
            figures.push_back({s.month, kBillAmount, s.bill});
            figures.push_back({s.month, kDeduction, s.deduction});
        }
    }
    return trends::tabulate(months, figures, {kBillAmount, kDeduction});
}

}  // namespace trend_store
