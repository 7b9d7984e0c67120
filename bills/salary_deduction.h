#pragma once
// What the bill screen works out from its lines, free of widgets: the value of
// a cell, the salary deduction of a line, the grand total, the duplicate check
// and where the cell editor goes. Amounts are counted in whole cents, so that
// sums and differences are exact and "0.00" never shows a binary remainder.
#include "bills/bill_lines.h"

#include <QString>
#include <QVector>
#include <optional>

using Cents = long long;

// The numeric value of a cell: its leading number, rounded half away from zero
// to `places` decimals and written as plain decimal text with exactly that
// many ("12.5" -> "12.50", "1,500" -> "1.00", "7a" -> "7.00", "-.5" -> "-0.50").
// Text that does not begin with a number (blanks before it are skipped) is 0.
QString cellNumberText(const QString& text, int places = 2);
// The same value in cents. Values beyond any amount column are held at
// +/- kMaxCellCents (the database refuses them at the save).
inline constexpr Cents kMaxCellCents = 99'999'999'999'999'999;  // just below 10^17
Cents cellCents(const QString& text);
// Cents as "0.00" text: "1234.50", "-0.05".
QString centsText(Cents cents);
// The "0.00" form of a cell's value ("" -> "0.00", "12.345" -> "12.35").
QString cellAmountText(const QString& text);
// A stored number without needless places, as the clerk typed it
// ("3.00" -> "3", "2.50" -> "2.5", "12" -> "12").
QString plainNumberText(const QString& text);

// The Deduct cell for a number's tel_deduct_sal: its first choice "0" means
// "Yes" (deducted from the salary); any other value, or none, "No".
QString deductChoice(const QString& telDeductSal);

// The part of a number's bill that the employee pays: what exceeds the CUG
// amount and the allowance together, when the number's bill is deducted;
// otherwise, and when CUG and allowance cover the bill, nothing.
Cents salaryDeduction(bool deduct, Cents bill, Cents cug, Cents allowance);
// The same for a line's cells (Deduct "Yes", Bill Amt, Cug, Allowance).
Cents lineDeduction(const BillLine& line);
// Writes the line's deduction into its Sal Ded. cell, "0.00" form.
void applyDeduction(BillLine& line);

// The grand total: the sum of the lines' bill amounts. `rows` are the grid's
// rows from row 1; a row without a number is no line and counts nothing.
Cents grandTotal(const QVector<BillLine>& rows);
QString grandTotalText(const QVector<BillLine>& rows);

// The lines to store, in grid order: every row that holds a number. A gap
// left in the grid does not cut off the lines below it.
QVector<BillLine> linesToSave(const QVector<BillLine>& rows);

// The grid row (1-based) other than currentRow whose number equals `number`
// (blanks and letter case aside); 0 when there is none or `number` is empty.
int duplicateRow(const QVector<BillLine>& rows, const QString& number, int currentRow);
QString duplicateNumberText(int row);

// Forgets the subscriber and the number's amounts of a line (the cells F1
// fills); they are no longer the line's once another number stands in it.
void dropNumberDetails(BillLine& line);

// The decimal columns that a line's typed cells are stored in: how many
// digits each keeps before the point and after it (trans_bill_code
// DECIMAL(22,2), trans_bill_amt and trans_slno DECIMAL(12,2)).
struct DecimalColumn {
    int integerDigits = 0;
    int decimals = 0;
};
// The column of a typed cell (Bill No, Bill Amt, Sort); none for the others.
std::optional<DecimalColumn> storedColumn(BillColumn column);
// Whether a cell's text is a plain decimal (digits with at most one point, no
// sign, blanks around aside) that its column stores as it stands: no more
// digits before the point than the column keeps (leading zeros aside) and no
// more decimals (trailing zeros aside). A cell without such a column fits.
bool fitsColumn(const QString& text, BillColumn column);
// What the clerk is told of a value that does not fit its column.
QString notStorableText(BillColumn column);

// The most a bill's grand total can be (tel_bill_amt DECIMAL(14,2)).
inline constexpr Cents kMostBillTotal = 99'999'999'999'999;
QString totalTooLargeText(int row);

// What keeps the grid's rows from being saved, the first found from the top:
// a row with a bill code, amount or sort value but no number; a number
// without its subscriber (typed, not chosen); a number standing in an earlier
// row too; a line without a bill code, bill amount or sort value; a line whose
// bill code, amount or sort value its column cannot store; a line whose salary
// deduction is not what its cells give (another number chosen after Enter in
// its amount); the line from which on the grand total is more than a bill holds.
// Within a line the cells are looked at in the order they are typed.
struct LineFault {
    enum class Kind { None, DetailsMissing, Duplicate, AmountMissing, DeductionStale, NotStorable, TotalTooLarge };
    Kind kind = Kind::None;
    int row = 0;  // 1-based
    BillColumn column = BillColumn::PhoneNo;  // the cell to put right
    int otherRow = 0;  // Duplicate: the earlier row with the same number
    bool operator==(const LineFault&) const = default;
};
LineFault firstLineFault(const QVector<BillLine>& rows);

// A cell of the grid; row 1 is the first line.
struct GridCell {
    int row = 1;
    BillColumn column = BillColumn::PhoneNo;
    bool operator==(const GridCell&) const = default;
};

// Where a click on the grid puts the editor: on the clicked line, on its
// Phone No, Bill No or Bill Amt cell (Sl No to Bill No go to Phone No, Bill
// Amt stays, every later column goes to Bill No); a click on a row without a
// number goes to the number of the first such row. `rows` are the grid's rows
// from row 1 (the grid's row count is rows.size() + 1).
GridCell editorCellForClick(const QVector<BillLine>& rows, int row, int column);

// The editor's cell after Enter has accepted a cell: Phone No -> Bill No ->
// Bill Amt -> Sort -> the next row's Phone No.
GridCell cellAfterEnter(const GridCell& cell);

// Tab: the cell after `cell` in Enter's order, on lines only; none (the grid
// is left for the remarks) from a row without a number and from the last
// line's Sort.
std::optional<GridCell> cellAfterTab(const QVector<BillLine>& rows, const GridCell& cell);
// Shift+Tab: Sort -> Bill Amt -> Bill No -> Phone No -> the line before's
// Sort; none (the grid is left backwards) from the first line's Phone No.
std::optional<GridCell> cellBeforeTab(const GridCell& cell);
