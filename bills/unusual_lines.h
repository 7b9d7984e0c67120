#pragma once
// Whether a bill line's amount is unusual for its number: compared with the
// median of the number's bills of up to six earlier months. Pure functions;
// the earlier months come from bills/unusual_store.h.
#include "bills/salary_deduction.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace unusual {

// A company's thresholds: a line is unusual when its amount is more than
// `factor` times the median and more than `above` over it.
struct Thresholds {
    double factor = 1.5;
    Cents above = 20000;  // 200.00
    bool operator==(const Thresholds&) const = default;
};

// What a number's bills of one earlier month came to.
struct MonthAmount {
    QDate month;  // the first of the month
    Cents amount = 0;
    bool operator==(const MonthAmount&) const = default;
};

// The most earlier months a median is taken of.
inline constexpr int kMonths = 6;

// The median of the amounts (the mean of the middle two for an even count);
// nothing for none. Half cents round away from zero.
std::optional<Cents> median(QVector<Cents> amounts);

struct Finding {
    bool unusual = false;
    std::optional<Cents> median;  // none: a first bill of the number
    double factor = 0;            // amount / median; 0 when the median is 0 or none
    QVector<QDate> months;        // the months the median was taken of, latest first
};

// The line's amount against the number's months before the bill's month
// (any order; only the latest kMonths before `billMonth` count). A number
// with no earlier month is never unusual.
Finding judge(Cents amount, const QDate& billMonth, QVector<MonthAmount> earlier, const Thresholds& thresholds);

// "Usual for this number: 420.00, the median of May-2026, Apr-2026 and
// Mar-2026; this line is 3.2 times that."
QString findingText(const Finding& finding, Cents amount);

}  // namespace unusual
