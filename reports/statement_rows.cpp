/*
 * Adds a month's bill lines up into statement rows. add() finds or opens the key's row, skips a
 * line id it has counted before, then adds the line's amounts and its company share; total() sums
 * the rows.
 */
#include "reports/statement_rows.h"

Cents companyShare(Cents bill, Cents cug, Cents cut)
{
    // Example: bill 500, CUG 200 and cut 400 give -100, so the share is 0.
    const Cents share = bill - cug - cut;
    return share > 0 ? share : 0;
}

SummedRows::Added SummedRows::add(const QString& key, const QString& lineId, Cents bill, Cents cug, Cents cut)
{
    Added added{static_cast<int>(rows_.size()), true};
    if (const auto found = rowOf_.constFind(key); found != rowOf_.cend()) {
        added = {found.value(), false};
    } else {
        rowOf_.insert(key, added.row);
        rows_.emplace_back();
    }
    // A repeated line still reports the row found or opened above, but adds nothing to it.
    if (lines_.contains(lineId))
        return added;
    lines_.insert(lineId);
    SummedRow& row = rows_[static_cast<size_t>(added.row)];
    row.bill += bill;
    row.cug += cug;
    row.cut += cut;
    row.companyPay += companyShare(bill, cug, cut);
    return added;
}

SummedRow SummedRows::total() const
{
    SummedRow total;
    for (const SummedRow& row : rows_) {
        total.bill += row.bill;
        total.cug += row.cug;
        total.cut += row.cut;
        total.companyPay += row.companyPay;
    }
    return total;
}

QString statementNumberKey(const QString& number) { return number.trimmed().toUpper(); }
