#pragma once
// The figures of the trend charts: month by month over the last two years,
// what the bills came to per provider, the salary deduction beside the
// company's share, and one number's bills. A month without a bill has no
// figure (not a zero), so that the charts leave it out.
#include "bills/salary_deduction.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>

namespace trends {

inline constexpr int kMonths = 24;

// The `count` months that end with the month of `last`, oldest first, each
// as its first day.
QVector<QDate> monthsEnding(const QDate& last, int count = kMonths);

struct Series {
    QString name;
    QVector<std::optional<Cents>> values;  // one per month of the table; none: no bill that month

    bool operator==(const Series& other) const = default;
};

struct Table {
    QVector<QDate> months;
    QVector<Series> series;

    // What the series came to in month i; none when none of them has a figure then.
    std::optional<Cents> total(int month) const;
    // The months in which no series has a figure.
    QVector<QDate> monthsWithout() const;
};

// One figure as the database gives it: a series' amount in a month (any day of it).
struct Figure {
    QDate month;
    QString series;
    Cents amount = 0;
};

// The figures put into a table of `months`: a series for each name in
// `order` first (kept even without a figure), then one for every other name
// the figures bring, by name. Figures of the same series and month add up;
// figures of months outside the table are left out.
Table tabulate(const QVector<QDate>& months, const QVector<Figure>& figures, const QStringList& order = {});

// The table as one series, named `name`: each month what its series came to.
Table totalOnly(const Table& table, const QString& name);

// The stretches of months in which a series has a figure, as the first and
// last index of each: a line is drawn along each, broken at the months between.
QVector<std::pair<int, int>> runs(const Series& series);

// "Mar-25", the months' labels under the charts.
QString monthLabel(const QDate& month);

}  // namespace trends

namespace trend_store {

// What the bills of the session's unit and company came to in each of
// `months`, one series per provider (by its name), from every financial
// year's database those months lie in.
trends::Table providerTotals(const QVector<QDate>& months);
// The same months' salary deduction ("Salary deduction") and the company's
// share ("Company's share"), each line's share as the salary statement has it.
trends::Table deductionAndShare(const QVector<QDate>& months);
// One number's lines in the company's bills: the bill amount ("Bill amount")
// and the salary deduction ("Salary deduction") of each month.
trends::Table numberHistory(const QVector<QDate>& months, const QString& number);

}  // namespace trend_store
