#pragma once
// What the unusual-line rule reads from the database: the company's
// thresholds, and what numbers were billed in the months before a bill's,
// across the financial years those months lie in.
#include "bills/unusual_lines.h"

#include <QHash>
#include <QStringList>

namespace unusual_store {

// The session company's thresholds (corvina.acc_unusual_settings), the
// defaults (1.5 times, 200.00 over) when it has set none.
unusual::Thresholds thresholds();

// The months looked back over for a number's earlier bills.
inline constexpr int kLookBackMonths = 12;

// For each of `numbers` (by billedAgainKey) what its lines in the session
// company's bills came to in each month of the kLookBackMonths before
// `billMonth` that has one, from every financial year's database those
// months lie in (a year whose database is missing is passed over); the
// lines of `exceptBill` aside.
QHash<QString, QVector<unusual::MonthAmount>> earlierMonths(const QStringList& numbers, const QDate& billMonth,
                                                            const QString& exceptBill = {});

// An unusual line of a month's bills.
struct UnusualLine {
    QString provider;  // the provider's name
    QString number;
    QString holder;
    QString billNo;
    Cents amount = 0;
    unusual::Finding finding;
};
// The unusual lines of the month's bills of the session's unit and company,
// of one provider or (empty) of all, in the order of provider, bill and line.
QVector<UnusualLine> unusualLinesOf(const QDate& month, const QString& provider = {});

}  // namespace unusual_store
