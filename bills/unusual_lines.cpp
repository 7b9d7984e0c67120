/*
 * Computes a median of a number's earlier months and judges a line's amount against it. judge
 * filters and orders the months, calls median and fills a Finding, which findingText turns into
 * the sentence the clerk reads.
 */
#include "bills/unusual_lines.h"

#include "bills/bill_month.h"

#include <algorithm>

namespace unusual {

std::optional<Cents> median(QVector<Cents> amounts)
{
    if (amounts.isEmpty())
        return std::nullopt;
    std::sort(amounts.begin(), amounts.end());
    const qsizetype middle = amounts.size() / 2;
    if (amounts.size() % 2 == 1)
        return amounts[middle];
    const Cents sum = amounts[middle - 1] + amounts[middle];
    // Half a cent rounds away from zero, as amounts do everywhere.
    return sum >= 0 ? (sum + 1) / 2 : -((-sum + 1) / 2);
}

Finding judge(Cents amount, const QDate& billMonth, QVector<MonthAmount> earlier, const Thresholds& thresholds)
{
    // Months from the bill's month on are dropped, whatever day billMonth falls on. The rest are
    // sorted latest first and cut to kMonths.
    const QDate first(billMonth.year(), billMonth.month(), 1);
    earlier.erase(std::remove_if(earlier.begin(), earlier.end(), [&first](const MonthAmount& m) { return m.month >= first; }),
                  earlier.end());
    std::sort(earlier.begin(), earlier.end(), [](const MonthAmount& a, const MonthAmount& b) { return a.month > b.month; });
    if (earlier.size() > kMonths)
        earlier.resize(kMonths);
    Finding finding;
    QVector<Cents> amounts;
    for (const MonthAmount& m : std::as_const(earlier)) {
        amounts << m.amount;
        finding.months << m.month;
    }
    finding.median = median(amounts);
    if (!finding.median)
        return finding;
    const Cents usual = *finding.median;
    finding.factor = usual > 0 ? static_cast<double>(amount) / static_cast<double>(usual) : 0;
    // Both conditions must hold. With the defaults, a median of 420.00 and an amount of 700.00
    // give 700 > 630 and 280.00 over, which is above 200.00, so the line is unusual. A median of
    // 100.00 and an amount of 250.00 pass the factor, but 150.00 over is not enough.
    finding.unusual = static_cast<double>(amount) > thresholds.factor * static_cast<double>(usual)
        && amount - usual > thresholds.above;
    return finding;
}

QString findingText(const Finding& finding, Cents amount)
{
    if (!finding.median)
        return QStringLiteral("The first bill of this number: nothing to compare with.");
    QStringList months;
    for (const QDate& month : finding.months)
        months << billMonthText(month);
    // Months read "A", "A and B" or "A, B and C".
    const QString of = months.size() == 1 ? months[0]
                                          : months.mid(0, months.size() - 1).join(QStringLiteral(", "))
                                                + QStringLiteral(" and ") + months.last();
    QString text = QStringLiteral("Usual for this number: %1, the %2 of %3")
                       .arg(centsText(*finding.median), months.size() == 1 ? QStringLiteral("bill") : QStringLiteral("median"), of);
    // The ratio is printed only when the median is above zero.
    if (finding.factor > 0)
        text += QStringLiteral("; this line is %1 times that").arg(QString::number(static_cast<double>(amount) / *finding.median, 'f', 2));
    return text + QLatin1Char('.');
}

}  // namespace unusual
