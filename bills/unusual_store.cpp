/*
 * Reads stored bills for the unusual-amount check and applies it. unusualLinesOf loads every line
 * of one month for the session's unit and company, optionally of one provider. It gets each
 * number's totals of earlier months from earlierMonths and reads the company's thresholds, then
 * keeps only the lines that unusual::judge marks. earlierMonths searches each year database the
 * look-back window touches, in batches of numbers, and sums each number's bills per month. Numbers
 * are keyed by billedAgainKey both when stored and when looked up.
 */
#include "bills/unusual_store.h"

#include "bills/bill_month.h"
#include "core/database.h"
#include "core/session_context.h"

namespace unusual_store {

namespace {
// Every line of the month's bills of the unit and company (of one provider,
// when the second condition is added), with its holder. %1 is the year's
// database, %2 the provider condition.
const QString kMonthLinesSql = QStringLiteral(
    "Select prov_name,trans_tel_no,emp_name,tel_bill_no,trans_bill_amt from %1.acc_tel_exp Inner Join "
    "%1.acc_tel_exp_trans on trans_bill_no=tel_bill_no Left Join corvina.acc_ph_ser_prov on prov_code=tel_prov_code "
    "Left Join za0910.hr_employee on emp_slno=trans_sub_code Where acc_tel_exp.unit_code=? and "
    "acc_tel_exp.comp_code=? and tel_bill_month>=? and tel_bill_month<?%2 order by prov_name,tel_bill_no,trans_slno");
}  // namespace

QVector<UnusualLine> unusualLinesOf(const QDate& month, const QString& provider)
{
    const auto& s = session();
    const QDate first(month.year(), month.month(), 1);
    QVector<UnusualLine> lines;
    {
        // The parameter order follows the placeholders: unit, company, first of the month, first
        // of the next month. The provider is appended only when its condition goes in as %2, so
        // the two must change together.
        Params params{s.unitCode, s.compCode, first, first.addMonths(1)};
        if (!provider.trimmed().isEmpty())
            params << provider.trimmed();
        Recordset rs = db().query(
            kMonthLinesSql.arg(checkedName(s.finYearDbName),
                               provider.trimmed().isEmpty() ? QString() : QStringLiteral(" and tel_prov_code=?")),
            params);
        for (; !rs.eof(); rs.next())
            lines.push_back({rs.text(0), rs.text(1), rs.text(2), rs.text(3), cellCents(rs.text(4)), {}});
    }
    QStringList numbers;
    for (const UnusualLine& line : std::as_const(lines))
        numbers << line.number;
    const QHash<QString, QVector<unusual::MonthAmount>> earlier = earlierMonths(numbers, first);
    const unusual::Thresholds limits = thresholds();
    QVector<UnusualLine> unusualLines;
    // Each line is judged against its own number's months. Lines that are not unusual are dropped,
    // and moved-from lines are not used afterwards.
    for (UnusualLine& line : lines) {
        line.finding = unusual::judge(line.amount, first, earlier.value(billedAgainKey(line.number)), limits);
        if (line.finding.unusual)
            unusualLines.push_back(std::move(line));
    }
    return unusualLines;
}

unusual::Thresholds thresholds()
{
    unusual::Thresholds t;
    Recordset rs = db().query(QStringLiteral("Select unusual_factor,unusual_above from corvina.acc_unusual_settings "
                                             "Where comp_code=?"),
                              {session().compCode});
    // With no settings row for the company, the defaults stay. The above amount is read as text
    // and rounded to cents.
    if (!rs.eof()) {
        t.factor = rs.number(0);
        t.above = cellCents(rs.text(1));
    }
    return t;
}

QHash<QString, QVector<unusual::MonthAmount>> earlierMonths(const QStringList& numbers, const QDate& billMonth,
                                                            const QString& exceptBill)
{
    QHash<QString, QVector<unusual::MonthAmount>> found;
    QStringList wanted;
    for (const QString& number : numbers)
        if (!number.trimmed().isEmpty())
            wanted << number.trimmed();
    wanted.removeDuplicates();
    // Blank and repeated numbers are removed first. With nothing to ask for, or an invalid month,
    // no query runs.
    if (wanted.isEmpty() || !billMonth.isValid())
        return found;
    const QDate to(billMonth.year(), billMonth.month(), 1);
    // The window runs from kLookBackMonths before the bill's month up to, but not including, its
    // first day.
    const QDate from = to.addMonths(-kLookBackMonths);
    const QStringList years = yearDatabasesBetween(from, to);
    // Numbers go in batches of 500, so each statement holds a bounded number of placeholders; each
    // batch is asked of each year database.
    constexpr qsizetype kNumbersPerStatement = 500;
    for (const QString& year : years) {
        for (qsizetype start = 0; start < wanted.size(); start += kNumbersPerStatement) {
            const QStringList part = wanted.mid(start, kNumbersPerStatement);
            // The first four values fill company, window start, window end and the excluded bill
            // number. The numbers follow in the order of the "?" list.
            Params params{session().compCode, from, to, exceptBill.trimmed()};
            for (const QString& number : part)
                params << number;
            Recordset rs = db().query(
                QStringLiteral("Select trans_tel_no,tel_bill_month,sum(trans_bill_amt) from %1.acc_tel_exp Inner Join "
                               "%1.acc_tel_exp_trans on trans_bill_no=tel_bill_no Where acc_tel_exp.comp_code=? and "
                               "tel_bill_month>=? and tel_bill_month<? and tel_bill_no<>? and trans_tel_no in (%2) "
                               "group by trans_tel_no,tel_bill_month")
                    .arg(year, QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                params);
            for (; !rs.eof(); rs.next()) {
                const QDate day = rs.date(1);
                const QDate month(day.year(), day.month(), 1);
                // Totals are stored under billedAgainKey, the key unusualLinesOf looks up with,
                // and the month is normalised to its first day.
                QVector<unusual::MonthAmount>& months = found[billedAgainKey(rs.text(0))];
                // A month's bills in two years' databases (a bill of March
                // entered in April's year) count together.
                auto same = std::find_if(months.begin(), months.end(),
                                         [&month](const unusual::MonthAmount& m) { return m.month == month; });
                if (same != months.end())
                    same->amount += cellCents(rs.text(2));
                else
                    months.push_back({month, cellCents(rs.text(2))});
            }
        }
    }
    return found;
}

}  // namespace unusual_store
