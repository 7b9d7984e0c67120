/*
 * Widget-free arithmetic and checks for the bill grid. Cell text is read digit by digit by
 * cellNumberText, turned into whole cents by cellCents and written back by centsText. The
 * deduction, grand total and save checks therefore work on exact integers, and saturatingAdd holds
 * sums at the limits instead of letting them wrap. firstLineFault runs every save-time check over
 * the rows in one pass, reusing fitsColumn, lineDeduction and the same running total as
 * grandTotal. The navigation helpers share one rule: rows are 1-based, a row counts only when
 * isLine() holds, and cellAfterTab builds on cellAfterEnter's order.
 */
#include "bills/salary_deduction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Adds one to a string of decimal digits.
void countUp(QString& digits)
{
    // Carries from the right. A '9' becomes '0' and the next digit to the left is tried; the first
    // other digit is raised and ends the loop, so "199" becomes "200". The text must hold only
    // digits.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
    }
    // Reached only when every digit was '9', or the string was empty: "99" became "00" and gets a
    // leading '1', giving "100".
    digits.prepend(QLatin1Char('1'));
}

Cents saturatingAdd(Cents a, Cents b)
{
    Cents sum = 0;
    // Overflow can only happen when both addends share a sign, so the sign of b tells which limit
    // to hold at.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<Cents>::max() : std::numeric_limits<Cents>::min();
    return sum;
}

}  // namespace

QString cellNumberText(const QString& text, int places)
{
    // Negative places are read as 0, so whole numbers only.
    places = std::max(places, 0);
    // Worked on the digits themselves: a double would turn "2.675" into 2.67.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // At most one sign is read; a '+' is skipped and leaves the value positive.
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString whole;
    QString fraction;
    // Reading stops at the first character that is neither a digit nor the single point, so
    // "1,500" keeps only "1".
    while (i < text.size() && isDigit(text[i]))
        whole += text[i++];
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            fraction += text[i++];
    }
    // Whether to round up is decided by the first dropped digit alone, on the magnitude. The sign
    // is applied afterwards, which makes rounding symmetric about zero.
    const bool roundUp = fraction.size() > places && fraction[places] >= QLatin1Char('5');
    // The fraction is cut to `places` decimals, then padded with zeros when shorter: "12.5" gives
    // "50".
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString digits = whole + fraction;
    // No digit at all (blank text, "-", "abc") reads as 0.
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    // Rounding works on the whole and fraction digits joined, so the carry can cross the point:
    // "2.675" -> "267" -> "268" -> "2.68", and "9.995" -> "999" -> "1000" -> "10.00".
    if (roundUp)
        countUp(digits);
    // Guarantees at least one digit before the point: "-.5" gives "50", padded to "050", so the
    // integer part is "0".
    digits = digits.rightJustified(places + 1, QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - places);
    // Leading zeros from the typed text, as in "007.5", are dropped, keeping one digit.
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    const QString fracPart = digits.right(places);
    // A value that rounds to zero loses its minus sign, so "-0.001" gives "0.00", never "-0.00".
    const bool zero = intPart == QLatin1String("0")
        && std::all_of(fracPart.begin(), fracPart.end(), [](QChar c) { return c == QLatin1Char('0'); });
    QString result = (negative && !zero ? QStringLiteral("-") : QString()) + intPart;
    if (places > 0)
        result += QLatin1Char('.') + fracPart;
    return result;
}

Cents cellCents(const QString& text)
{
    // With exactly two decimals, removing the point leaves the value in cents: "-12.5" -> "-12.50"
    // -> "-1250".
    QString number = cellNumberText(text, 2);
    number.remove(QLatin1Char('.'));
    const bool negative = number.startsWith(QLatin1Char('-'));
    const QString digits = negative ? number.mid(1) : number;
    bool ok = false;
    // Text of more than 17 digits is at least 10^17 cents and is not converted, so ok stays false
    // and the value is held at kMaxCellCents with its sign kept. Up to 17 digits always fits a
    // long long.
    const Cents magnitude = digits.size() <= 17 ? digits.toLongLong(&ok) : 0;
    const Cents held = ok ? std::min(magnitude, kMaxCellCents) : kMaxCellCents;
    return negative ? -held : held;
}

QString centsText(Cents cents)
{
    // Unsigned, so that the most negative value has a magnitude too.
    const unsigned long long magnitude =
        cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
    // -5 gives "-0.05"; 123450 gives "1234.50".
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.')
        + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}

QString cellAmountText(const QString& text) { return centsText(cellCents(text)); }

QString plainNumberText(const QString& text)
{
    QString number = text.trimmed();
    // Text without a point is returned trimmed as it stands, so "100" keeps its zeros; zeros are
    // stripped only after a point.
    if (!number.contains(QLatin1Char('.')))
        return number;
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    // Catches values that were all zeros: "-0.00" -> "-0", ".00" -> "", "-.0" -> "-"; each becomes
    // "0".
    if (number.isEmpty() || number == QLatin1String("-") || number == QLatin1String("-0"))
        return QStringLiteral("0");
    return number;
}

QString deductChoice(const QString& telDeductSal)
{
    return telDeductSal.trimmed() == QLatin1String("0") ? kDeductYes : kDeductNo;
}

Cents salaryDeduction(bool deduct, Cents bill, Cents cug, Cents allowance)
{
    if (!deduct)
        return 0;
    // CUG and allowance are added with saturation so that huge cells cannot wrap the comparison.
    // Example: bill 1000.00, CUG 300.00, allowance 500.00 gives 800.00 < 1000.00, so 200.00 is
    // deducted; a bill equal to the sum deducts nothing.
    if (saturatingAdd(cug, allowance) < bill)
        return (bill - cug) - allowance;
    return 0;
}

Cents lineDeduction(const BillLine& line)
{
    // Only the exact kDeductYes text counts as deducting, and each amount cell is rounded to cents
    // first.
    return salaryDeduction(line.trans_sal_cut == kDeductYes, cellCents(line.trans_bill_amt),
                           cellCents(line.trans_cug), cellCents(line.trans_allowance));
}

void applyDeduction(BillLine& line) { line.trans_deduct_amt = centsText(lineDeduction(line)); }

Cents grandTotal(const QVector<BillLine>& rows)
{
    Cents total = 0;
    // Rows without a number are skipped even between lines.
    for (const BillLine& row : rows)
        if (row.isLine())
            total = saturatingAdd(total, cellCents(row.trans_bill_amt));
    return total;
}

QString grandTotalText(const QVector<BillLine>& rows) { return centsText(grandTotal(rows)); }

QVector<BillLine> linesToSave(const QVector<BillLine>& rows)
{
    QVector<BillLine> lines;
    for (const BillLine& row : rows)
        if (row.isLine())
            lines.push_back(row);
    return lines;
}

// The number, bill code, amount and sort value stay. The Deduct cell is set back to kDeductNo
// rather than emptied, so lineDeduction gives 0 for the line afterwards.
void dropNumberDetails(BillLine& line)
{
    line.emp_name.clear();
    line.trans_sal_cut = kDeductNo;
    line.trans_cug.clear();
    line.trans_allowance.clear();
    line.trans_deduct_amt.clear();
    line.trans_sub_code.clear();
    line.trans_unit_code.clear();
    line.trans_comp_code.clear();
    line.trans_dept_code.clear();
    line.trans_desig_code.clear();
}

std::optional<DecimalColumn> storedColumn(BillColumn column)
{
    switch (column) {
    case BillColumn::BillNo: return DecimalColumn{20, 2};
    case BillColumn::BillAmt: return DecimalColumn{10, 2};
    case BillColumn::Sort: return DecimalColumn{10, 2};
    default: return std::nullopt;
    }
}

bool fitsColumn(const QString& text, BillColumn column)
{
    const std::optional<DecimalColumn> stored = storedColumn(column);
    if (!stored)
        return true;
    // Only digits with one optional point match; a sign, comma or inner blank fails. "5.", ".5"
    // and "" all match here, and the last is refused below.
    static const QRegularExpression plain(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = plain.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    QString whole = match.captured(1);
    QString fraction = match.captured(2);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;  // no digit at all
    // Zeros the column need not store are ignored. "00123.4500" counts as 3 digits and 2 decimals
    // and fits Bill Amt (10, 2); "0.125" has 3 decimals and does not.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return whole.size() <= stored->integerDigits && fraction.size() <= stored->decimals;
}

QString notStorableText(BillColumn column)
{
    const std::optional<DecimalColumn> stored = storedColumn(column);
    // Any column other than Bill No and Sort is named Bill Amt; a column with no stored decimal
    // shows 0 and 0.
    const QString name = column == BillColumn::BillNo ? QStringLiteral("Bill No")
        : column == BillColumn::Sort                  ? QStringLiteral("Sort")
                                                      : QStringLiteral("Bill Amt");
    return QStringLiteral("The %1 takes a number of at most %2 digits before the point and %3 after it.   ")
        .arg(name)
        .arg(stored ? stored->integerDigits : 0)
        .arg(stored ? stored->decimals : 0);
}

QString totalTooLargeText(int row)
{
    return QStringLiteral("From line %1 on the grand total is more than a bill can hold (%2).   ")
        .arg(row)
        .arg(centsText(kMostBillTotal));
}

LineFault firstLineFault(const QVector<BillLine>& rows)
{
    using Kind = LineFault::Kind;
    // The first row of each number, so that a long bill is checked in one pass.
    QHash<QString, int> firstRowOf;
    firstRowOf.reserve(rows.size());
    Cents total = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BillLine& line = rows[i];
        const int row = static_cast<int>(i) + 1;
        // A row that is not a line is passed over unless its bill code, amount or sort cell holds
        // text; then the missing number is reported.
        if (!line.isLine()) {
            const bool typedInto = !line.trans_bill_code.trimmed().isEmpty()
                || !line.trans_bill_amt.trimmed().isEmpty() || !line.trans_slno.trimmed().isEmpty();
            if (typedInto)
                return {Kind::DetailsMissing, row, BillColumn::PhoneNo};
            continue;
        }
        if (line.trans_sub_code.trimmed().isEmpty())
            return {Kind::DetailsMissing, row, BillColumn::PhoneNo};
        // Numbers are compared trimmed and upper-cased, as in duplicateRow.
        const QString number = line.trans_tel_no.trimmed().toUpper();
        // A value of 0 means the number has not been seen, since rows count from 1. The fault
        // names the current row, with the earlier one as otherRow.
        if (const int other = firstRowOf.value(number, 0); other != 0)
            return {Kind::Duplicate, row, BillColumn::PhoneNo, other};
        firstRowOf.insert(number, row);
        // Stored as a number: a blank would go in as 0.
        if (line.trans_bill_code.trimmed().isEmpty())
            return {Kind::DetailsMissing, row, BillColumn::BillNo};
        if (!fitsColumn(line.trans_bill_code, BillColumn::BillNo))
            return {Kind::NotStorable, row, BillColumn::BillNo};
        if (line.trans_bill_amt.trimmed().isEmpty())
            return {Kind::AmountMissing, row, BillColumn::BillAmt};
        if (!fitsColumn(line.trans_bill_amt, BillColumn::BillAmt))
            return {Kind::NotStorable, row, BillColumn::BillAmt};
        // The Sal Ded. cell must equal what the line's cells give now. This is checked after the
        // amount is known valid and before the sort value.
        if (lineDeduction(line) != cellCents(line.trans_deduct_amt))
            return {Kind::DeductionStale, row, BillColumn::BillAmt};
        if (line.trans_slno.trimmed().isEmpty())
            return {Kind::DetailsMissing, row, BillColumn::Sort};
        if (!fitsColumn(line.trans_slno, BillColumn::Sort))
            return {Kind::NotStorable, row, BillColumn::Sort};
        // Only lines that passed every earlier check are added, so the row reported is the first
        // at which the running total exceeds kMostBillTotal.
        total = saturatingAdd(total, cellCents(line.trans_bill_amt));
        if (total > kMostBillTotal)
            return {Kind::TotalTooLarge, row, BillColumn::BillAmt};
    }
    // The default LineFault has kind None: nothing keeps the rows from being saved.
    return {};
}

int duplicateRow(const QVector<BillLine>& rows, const QString& number, int currentRow)
{
    // Only lines match; currentRow is skipped and the topmost match is returned.
    const QString wanted = number.trimmed().toUpper();
    if (wanted.isEmpty())
        return 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (row != currentRow && rows[i].isLine() && rows[i].trans_tel_no.trimmed().toUpper() == wanted)
            return row;
    }
    return 0;
}

QString duplicateNumberText(int row)
{
    return QStringLiteral("Same Contractor exists in row no: ") + QString::number(row)
        + QStringLiteral(", Duplication not allowed.   ");
}

GridCell editorCellForClick(const QVector<BillLine>& rows, int row, int column)
{
    // The grid has one row past `rows`, which isLine never counts as a line.
    const int rowCount = static_cast<int>(rows.size()) + 1;
    const auto isLine = [&rows](int r) { return r >= 1 && r <= rows.size() && rows[r - 1].isLine(); };
    row = std::clamp(row, 1, rowCount);
    // With no line in row 1, every click goes to row 1. The next check keeps it there, and column
    // 1 maps to Phone No.
    if (!isLine(1)) {
        row = 1;
        column = 1;
    }
    // A click on a row without a number goes to the first such row, or to the extra last row when
    // every row is a line. Example: five lines and a click on row 9 is clamped to 6, which is not
    // a line; rows 1 to 5 have no gap, so the result is row 6, Phone No.
    if (!isLine(row)) {
        row = rowCount;
        for (int r = 1; r < rowCount; ++r)
            if (!isLine(r)) {
                row = r;
                break;
            }
        column = 1;
    }
    // Where a click in each column puts the editor: the number for the row
    // number, number, name and bill code; the amount for the amount; the bill
    // code for every other column.
    static const BillColumn kClickTarget[kBillColumnCount] = {
        BillColumn::PhoneNo, BillColumn::PhoneNo, BillColumn::PhoneNo, BillColumn::PhoneNo, BillColumn::BillAmt,
        BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,
        BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,  BillColumn::BillNo,
    };
    // Column indexes outside the table are clamped to its first or last entry.
    const BillColumn target = kClickTarget[std::clamp(column, 0, kBillColumnCount - 1)];
    return {row, target};
}

GridCell cellAfterEnter(const GridCell& cell)
{
    // The order in which Enter moves through a line; after the sort value the
    // next line's number.
    struct Step {
        BillColumn from, to;
        int nextRow;
    };
    static const Step kEnterOrder[] = {
        {BillColumn::PhoneNo, BillColumn::BillNo, 0},
        {BillColumn::BillNo, BillColumn::BillAmt, 0},
        {BillColumn::BillAmt, BillColumn::Sort, 0},
        {BillColumn::Sort, BillColumn::PhoneNo, 1},
    };
    // Only the four typed columns move; any other column returns the cell unchanged, which
    // cellAfterTab treats as the end. Example: {3, Sort} -> {4, Phone No}.
    for (const Step& step : kEnterOrder)
        if (step.from == cell.column)
            return {cell.row + step.nextRow, step.to};
    return cell;
}

std::optional<GridCell> cellAfterTab(const QVector<BillLine>& rows, const GridCell& cell)
{
    const auto isLine = [&rows](int r) { return r >= 1 && r <= rows.size() && rows[r - 1].isLine(); };
    if (!isLine(cell.row))
        return std::nullopt;
    const GridCell next = cellAfterEnter(cell);
    // A move within the same line always passes. A move to the next row passes only when that row
    // is a line, so Tab from the last line's Sort leaves the grid.
    if (next == cell || !isLine(next.row) && next.row != cell.row)
        return std::nullopt;
    return next;
}

std::optional<GridCell> cellBeforeTab(const GridCell& cell)
{
    // No rows are needed: each step stays in the line or goes to the row above, which is at least
    // row 1.
    switch (cell.column) {
    case BillColumn::Sort:
        return GridCell{cell.row, BillColumn::BillAmt};
    case BillColumn::BillAmt:
        return GridCell{cell.row, BillColumn::BillNo};
    case BillColumn::BillNo:
        return GridCell{cell.row, BillColumn::PhoneNo};
    case BillColumn::PhoneNo:
        if (cell.row > 1)
            return GridCell{cell.row - 1, BillColumn::Sort};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
