// The computations of the bill lines, as tables of cases.
#include "bills/salary_deduction.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only the number and amount cells are set; every other cell keeps what a default BillLine holds,
// so cases can add just the cells they test and an omitted amount stands for an empty amount box.
BillLine line(const QString& number, const QString& amount = {})
{
    BillLine l;
    l.trans_tel_no = number;
    l.trans_bill_amt = amount;
    return l;
}

}  // namespace

// Each case checks cellCents and cellAmountText on the same text, so the shown text must always be
// the cents value written with two places. For example, "2.675" is rounded on its decimal digits:
// the third place is 5, so it rounds away from zero to 268 cents, shown "2.68".
TEST(CellValues, ATextIsReadByItsLeadingNumberRoundedToTheCent)
{
    struct Case {
        const char* text;
        Cents cents;
        const char* shown;
    };
    // The two 24-digit cases check that a text too long for a cell is held at kMaxCellCents, or
    // its negative for a leading minus, and is not wrapped. Their shown text is that limit with
    // two places.
    const Case cases[] = {
        {"", 0, "0.00"},
        {"   ", 0, "0.00"},
        {".", 0, "0.00"},                 // the mask of an empty amount box
        {"-", 0, "0.00"},
        {"abc", 0, "0.00"},
        {"Rs 12", 0, "0.00"},             // not beginning with a number
        {"12", 1200, "12.00"},
        {"12.5", 1250, "12.50"},
        {"  42.10 ", 4210, "42.10"},
        {".5", 50, "0.50"},
        {"5.", 500, "5.00"},
        {"+3", 300, "3.00"},
        {"-.5", -50, "-0.50"},
        {"007", 700, "7.00"},
        {"1,500.00", 100, "1.00"},        // the number ends at the comma
        {"7a", 700, "7.00"},
        {"12 34", 1200, "12.00"},
        {"1e3", 100, "1.00"},             // no exponents: only the leading digits count
        {"1.2.3", 120, "1.20"},
        {"2.675", 268, "2.68"},           // half away from zero on the digits, not on a binary value
        {"-2.675", -268, "-2.68"},
        {"0.005", 1, "0.01"},
        {"0.004", 0, "0.00"},
        {"-0.004", 0, "0.00"},            // no negative zero
        {"9.995", 1000, "10.00"},
        {"99.999", 10000, "100.00"},
        {"999999999999.99", 99999999999999, "999999999999.99"},
        {"123456789012345678901234", kMaxCellCents, "999999999999999.99"},
        {"-123456789012345678901234", -kMaxCellCents, "-999999999999999.99"},
        {"\u0661\u0662", 0, "0.00"},      // digits of other scripts are no amount
    };
    // fromUtf8 is used because one case holds characters outside Latin-1. Each case's text goes
    // into the failure output, so a failing row names itself.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(cellCents(text), c.cents) << c.text;
        EXPECT_EQ(cellAmountText(text), QString::fromLatin1(c.shown)) << c.text;
    }
}

// cellNumberText keeps every digit before the point, even 20 of them, so it does not pass through
// Cents. It rounds half away from zero at the given places: "0.125" at 2 gives "0.13", "99.5" at 0
// gives "100", and "-0.4" at 0 gives "0" with no minus sign.
TEST(CellValues, NumericTextKeepsEveryDigitAtTheGivenPlaces)
{
    struct Case {
        const char* text;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {"4711/B", 2, "4711.00"},
        {"INV-5", 2, "0.00"},            // a bill code that does not begin with a number
        {"12345678901234567890", 2, "12345678901234567890.00"},
        {"0.125", 2, "0.13"},
        {"3", 0, "3"},
        {"3.5", 0, "4"},
        {"-0.4", 0, "0"},
        {"99.5", 0, "100"},
        {"1.23456", 4, "1.2346"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellNumberText(QString::fromLatin1(c.text), c.places), QString::fromLatin1(c.expected)) << c.text;
}

TEST(CellValues, CentsAndStoredNumbersAreShownAsTheClerkReadsThem)
{
    // The point goes two digits from the right and the sign is kept. The last pair checks the most
    // negative Cents, whose negation does not fit in Cents, so formatting it must not go through a
    // plain negation.
    const std::pair<Cents, const char*> amounts[] = {
        {0, "0.00"},          {5, "0.05"},        {-5, "-0.05"},     {100, "1.00"},
        {123450, "1234.50"},  {-123456, "-1234.56"},
        {std::numeric_limits<Cents>::min(), "-92233720368547758.08"},
    };
    for (const auto& [cents, shown] : amounts)
        EXPECT_EQ(centsText(cents), QString::fromLatin1(shown)) << cents;

    // plainNumberText trims blanks and drops trailing zeros, and the point when nothing follows
    // it: "100.00" becomes "100" and "2.50" becomes "2.5". A negative zero is shown as "0".
    const std::pair<const char*, const char*> plain[] = {
        {"3.00", "3"},  {"2.50", "2.5"}, {"12", "12"},   {"100.00", "100"},
        {"0.00", "0"},  {"-0.00", "0"},  {"-1.20", "-1.2"}, {" 7.05 ", "7.05"},
    };
    for (const auto& [stored, shown] : plain)
        EXPECT_EQ(plainNumberText(QString::fromLatin1(stored)), QString::fromLatin1(shown)) << stored;
}

// The result is the bill minus cug and allowance together, held at zero from below, and zero
// whenever deduct is false. For example, 50000 - 20000 - 10000 = 20000 cents, which is 500 - 200 -
// 100 in rupees.
TEST(SalaryDeduction, TheEmployeePaysWhatExceedsCugAndAllowanceTogether)
{
    struct Case {
        bool deduct;
        Cents bill, cug, allowance, expected;
    };
    // In the last case cug is the largest Cents and allowance adds 1. The expected 0 shows the sum
    // is held at a limit; a wrapped, negative sum would give a deduction larger than the bill.
    const Case cases[] = {
        {true, 50000, 20000, 10000, 20000},   // 500 - 200 - 100
        {true, 30000, 20000, 10000, 0},       // cug and allowance equal to the bill
        {true, 30001, 20000, 10000, 1},       // a cent above them
        {true, 10000, 20000, 0, 0},           // cug above the bill: never negative
        {true, 10000, 0, 10000, 0},           // allowance equal to the bill
        {true, 10000, 0, 0, 10000},           // nothing covered: the whole bill
        {true, 0, 0, 0, 0},                   // a zero bill
        {true, 0, 20000, 10000, 0},
        {true, -5000, 0, 0, 0},               // a negative amount deducts nothing
        {false, 50000, 20000, 10000, 0},      // not deducted from the salary
        {false, 50000, 0, 0, 0},
        {true, kMaxCellCents, std::numeric_limits<Cents>::max(), 1, 0},  // cug + allowance held, not wrapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(salaryDeduction(c.deduct, c.bill, c.cug, c.allowance), c.expected)
            << c.deduct << ' ' << c.bill << ' ' << c.cug << ' ' << c.allowance;
}

// applyDeduction reads amount, cug and allowance by their leading numbers, as cellCents does. It
// writes the result into trans_deduct_amt as two-place text, and lineDeduction must give the same
// value in cents.
TEST(SalaryDeduction, ALineIsReadFromItsCellsAndGetsItsSalDedCell)
{
    struct Case {
        const char* deduct;
        const char* amount;
        const char* cug;
        const char* allowance;
        const char* expected;
    };
    // For example, "1.15" with cug "1" and an empty allowance gives 115 - 100 - 0 = 15 cents,
    // "0.15". "1,500" reads as 1.00 because the number stops at the comma. The deduct cell must be
    // exactly "Yes" to deduct.
    const Case cases[] = {
        {"Yes", "500", "200.00", "100.00", "200.00"},
        {"Yes", "300", "200.00", "100.00", "0.00"},
        {"Yes", "150", "200.00", "0.00", "0.00"},
        {"No", "500", "200.00", "100.00", "0.00"},
        {"Yes", ".", "0.00", "0.00", "0.00"},         // a zero amount is accepted: nothing deducted
        {"Yes", "", "0.00", "0.00", "0.00"},
        {"Yes", "1,500", "0.00", "0.00", "1.00"},
        {"Yes", "0.30", "0.10", "0.20", "0.00"},      // exactly covered, no binary remainder
        {"Yes", "1.15", "1", "", "0.15"},
        {"Yes", "1234.56", "", "", "1234.56"},        // empty cug and allowance count 0
        {"yes", "500", "0.00", "0.00", "0.00"},       // only the grid's own "Yes" deducts
        {"", "500", "0.00", "0.00", "0.00"},          // no number chosen
    };
    for (const Case& c : cases) {
        BillLine l = line(QStringLiteral("9447000001"), QString::fromLatin1(c.amount));
        l.trans_sal_cut = QString::fromLatin1(c.deduct);
        l.trans_cug = QString::fromLatin1(c.cug);
        l.trans_allowance = QString::fromLatin1(c.allowance);
        // The stale text shows that applyDeduction overwrites the cell in every case, also when
        // nothing is deducted.
        l.trans_deduct_amt = QStringLiteral("stale");
        applyDeduction(l);
        EXPECT_EQ(l.trans_deduct_amt, QString::fromLatin1(c.expected)) << c.deduct << ' ' << c.amount;
        // Together with the check above, this requires the written cell and the recomputed cents
        // to agree.
        EXPECT_EQ(centsText(lineDeduction(l)), QString::fromLatin1(c.expected));
    }
}

// Only a flag whose trimmed text is exactly "0" gives "Yes". "00", an empty flag, other numbers
// and the word "Yes" itself all give "No".
TEST(SalaryDeduction, TheNumbersDeductFlagGivesTheDeductChoice)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0", "Yes"}, {" 0 ", "Yes"}, {"1", "No"}, {"-1", "No"}, {"", "No"}, {"00", "No"}, {"Yes", "No"},
    };
    for (const auto& [flag, choice] : cases)
        EXPECT_EQ(deductChoice(QString::fromLatin1(flag)), QString::fromLatin1(choice)) << flag;
}

// Amounts are summed as whole cents, so a thousand "0.01" lines make exactly "10.00" and ten "0.1"
// lines exactly "1.00". A row counts only if its number is not blank, and rows below a row without
// a number still count.
TEST(GrandTotal, TheSumOfTheLinesBillAmountsExactToTheCent)
{
    struct Case {
        const char* name;
        QVector<BillLine> rows;
        const char* expected;
    };
    QVector<BillLine> cents;
    for (int i = 0; i < 1000; ++i)
        cents.push_back(line(QStringLiteral("N%1").arg(i), QStringLiteral("0.01")));
    QVector<BillLine> tenths;
    for (int i = 0; i < 10; ++i)
        tenths.push_back(line(QStringLiteral("N%1").arg(i), QStringLiteral("0.1")));
    // "empty grid" has 20 default lines whose numbers are all empty, so none of them counts and
    // the total is "0.00".
    const Case cases[] = {
        {"no rows", {}, "0.00"},
        {"empty grid", QVector<BillLine>(20), "0.00"},
        {"three lines", {line("A", "100.10"), line("B", "200.20"), line("C", "0.30")}, "300.60"},
        {"a thousand cents", cents, "10.00"},
        {"ten tenths", tenths, "1.00"},
        {"amounts read by their leading number", {line("A", "12abc"), line("B", ""), line("C", ".")}, "12.00"},
        {"a row without a number counts nothing, lines below a gap do",
         {line("A", "10"), line("", "50"), line("C", "5.55")}, "15.55"},
        {"a blank number is no number", {line("  ", "70"), line("B", "1")}, "1.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grandTotalText(c.rows), QString::fromLatin1(c.expected)) << c.name;
}

// linesToSave keeps, in grid order, the rows whose number is not blank after trimming. Rows with
// an empty or all-blank number are dropped even when they carry an amount, so here only rows 0, 2
// and 4 remain.
TEST(BillRows, LinesToSaveAreEveryRowWithANumberInGridOrder)
{
    const QVector<BillLine> rows{line("A", "1"), line("", "2"), line("C", "3"), line(" ", "4"), line("E", "5"),
                                 BillLine{}};
    const QVector<BillLine> lines = linesToSave(rows);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], rows[0]);
    EXPECT_EQ(lines[1], rows[2]);
    EXPECT_EQ(lines[2], rows[4]);
    EXPECT_TRUE(linesToSave(QVector<BillLine>(20)).isEmpty());
}

// duplicateRow compares trimmed numbers regardless of letter case and returns a one-based row, or
// 0 for no match. currentRow is also one-based and that row is skipped. An empty or blank number
// never matches, so empty rows are not duplicates of each other.
TEST(BillRows, ANumberStandingInAnotherRowIsFoundWhereverItStands)
{
    const QVector<BillLine> rows{line("9447A"), line("B22"), line(""), line("C33"), line("")};
    struct Case {
        const char* number;
        int currentRow;
        int expected;
    };
    const Case cases[] = {
        {"b22", 4, 2},      // letter case aside
        {" C33 ", 1, 4},    // blanks aside, and past an empty row
        {"9447a", 5, 1},
        {"B22", 2, 0},      // its own row is no duplicate
        {"Z99", 3, 0},
        {"", 3, 0},         // nothing typed
        {"  ", 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(duplicateRow(rows, QString::fromLatin1(c.number), c.currentRow), c.expected) << c.number;
    // The row number is placed into a fixed message, and the trailing blanks are part of the
    // expected text.
    EXPECT_EQ(duplicateNumberText(3), QStringLiteral("Same Contractor exists in row no: 3, Duplication not allowed.   "));
}

// firstLineFault scans from the top and returns the first fault: its kind, the one-based row, the
// column, and for a duplicate the earlier row. A wholly empty row is passed over, but a row with
// any cell and no number is a fault.
TEST(BillRows, OnlyWholeLinesMayBeSaved)
{
    // A whole line: chosen number (subscriber), bill code, amount, sort, the
    // deduction its cells give.
    const auto whole = [](const char* number, const char* amount, const char* deduct, const char* salDed) {
        BillLine l = line(QString::fromLatin1(number), QString::fromLatin1(amount));
        l.trans_sub_code = QStringLiteral("501");
        l.trans_bill_code = QStringLiteral("880004");
        l.trans_slno = QStringLiteral("1");
        l.trans_sal_cut = QString::fromLatin1(deduct);
        l.trans_cug = QStringLiteral("200.00");
        l.trans_allowance = QStringLiteral("100.00");
        l.trans_deduct_amt = QString::fromLatin1(salDed);
        return l;
    };
    // For a, 500 - 200 - 100 gives a deduction of 200.00, which matches its cell. For b, deduct
    // "No" gives 0.00. Both are whole, consistent lines.
    const BillLine a = whole("9400011111", "500", "Yes", "200.00");
    const BillLine b = whole("9400022222", "80.5", "No", "0.00");
    // After dropNumberDetails, firstLineFault reports this line as DetailsMissing at the number
    // column.
    BillLine typed = b;  // a number typed, not chosen
    dropNumberDetails(typed);
    BillLine codeOnly;  // its number gone (a pick list closed without a choice)
    codeOnly.trans_bill_code = QStringLiteral("880004");
    BillLine sortOnly;
    sortOnly.trans_slno = QStringLiteral("3");
    BillLine noAmount = b;
    noAmount.trans_bill_amt = QStringLiteral("  ");
    BillLine zero = whole("9400033333", "0", "Yes", "0.00");  // a zero bill is a bill
    // The flag is now No but the deduction cell still says 200.00. Recomputing gives 0.00, so the
    // line is reported DeductionStale at the amount column.
    BillLine stale = a;  // another number's deduct flag, the amount not entered again
    stale.trans_sal_cut = kDeductNo;
    // Here 250 - 200 - 100 is held at zero, so "0.00" is the correct deduction and the line is not
    // stale.
    BillLine legacyOk = whole("9400044444", "250.00", "Yes", "0.00");
    // A bill code or sort left blank would be stored as 0; values their
    // columns cannot hold as they stand would be rounded or refused by the server.
    const auto with = [&b](BillColumn column, const char* text, const char* number = "9400022222") {
        // Each variant copies b, so every other cell stays whole. Only the number, given uniquely
        // to avoid a Duplicate fault, and the one column under test change.
        BillLine l = b;
        l.trans_tel_no = QString::fromLatin1(number);
        setBillCellText(l, column, QString::fromLatin1(text));
        return l;
    };
    // 20 digits before the point and 2 after are the Bill No limit that notStorableText states.
    // Leading zeros in paddedCode do not count toward it.
    const BillLine widest = with(BillColumn::BillNo, "12345678901234567890.12", "9400077771");
    const BillLine paddedCode = with(BillColumn::BillNo, "000000012.50", "9400077772");  // zeros that change nothing
    const BillLine loadedSort = with(BillColumn::Sort, "0", "9400077773");  // an old line stored without a sort
    // The most a bill holds, then a cent more.
    BillLine big = whole("9400055555", "999999999.99", "No", "0.00");
    QVector<BillLine> fullBill;
    for (int i = 0; i < 1000; ++i) {
        // Numbers are zero-padded to five digits after the prefix, so all 1000 are distinct and no
        // Duplicate fault hides the total check.
        big.trans_tel_no = QStringLiteral("94100%1").arg(i, 5, 10, QLatin1Char('0'));
        fullBill.push_back(big);
    }
    fullBill.push_back(with(BillColumn::BillAmt, "9.99"));
    QVector<BillLine> overFull = fullBill;
    overFull.push_back(whole("9400066666", "0.01", "No", "0.00"));

    using K = LineFault::Kind;
    struct Case {
        const char* name;
        QVector<BillLine> rows;
        LineFault expected;
    };
    // "the first fault from the top" shows that row order wins over the kind of fault. "blank code
    // before a missing amount" shows that within one row the bill code is checked before the
    // amount.
    const Case cases[] = {
        {"no rows", {}, {}},
        {"whole lines, gaps and empty rows", {a, BillLine{}, b, zero, legacyOk, BillLine{}}, {}},
        {"code without number", {a, codeOnly, b}, {K::DetailsMissing, 2, BillColumn::PhoneNo}},
        {"sort without number", {a, BillLine{}, sortOnly}, {K::DetailsMissing, 3, BillColumn::PhoneNo}},
        {"typed number", {a, typed}, {K::DetailsMissing, 2, BillColumn::PhoneNo}},
        {"same number later", {a, b, whole(" 9400011111 ", "10", "No", "0.00")},
         {K::Duplicate, 3, BillColumn::PhoneNo, 1}},
        {"no amount", {a, noAmount}, {K::AmountMissing, 2, BillColumn::BillAmt}},
        {"stale deduction", {b, stale}, {K::DeductionStale, 2, BillColumn::BillAmt}},
        {"the first fault from the top", {stale, codeOnly}, {K::DeductionStale, 1, BillColumn::BillAmt}},
        {"blank bill code", {a, with(BillColumn::BillNo, " ")}, {K::DetailsMissing, 2, BillColumn::BillNo}},
        {"blank sort", {a, with(BillColumn::Sort, "")}, {K::DetailsMissing, 2, BillColumn::Sort}},
        {"bill code and sort at their columns' limits", {a, widest, paddedCode, loadedSort,
                                                         with(BillColumn::Sort, "9999999999.99", "9400077774")}, {}},
        {"bill code with three decimals", {with(BillColumn::BillNo, "12.345")},
         {K::NotStorable, 1, BillColumn::BillNo}},
        {"bill code of 21 digits", {with(BillColumn::BillNo, "123456789012345678901")},
         {K::NotStorable, 1, BillColumn::BillNo}},
        {"bill code that is no number", {a, with(BillColumn::BillNo, "B12")}, {K::NotStorable, 2, BillColumn::BillNo}},
        {"sort of 11 digits", {with(BillColumn::Sort, "12345678901")}, {K::NotStorable, 1, BillColumn::Sort}},
        {"sort that is no number", {with(BillColumn::Sort, "12ab34")}, {K::NotStorable, 1, BillColumn::Sort}},
        {"amount of 11 digits", {whole("9400011111", "12345678901", "No", "0.00")},
         {K::NotStorable, 1, BillColumn::BillAmt}},
        {"blank code before a missing amount", {[&] {
             BillLine l = with(BillColumn::BillNo, "");
             l.trans_bill_amt.clear();
             return l;
         }()},
         {K::DetailsMissing, 1, BillColumn::BillNo}},
        {"a grand total a bill holds", fullBill, {}},
        {"a grand total a cent more", overFull, {K::TotalTooLarge, 1002, BillColumn::BillAmt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLineFault(c.rows), c.expected) << c.name;
}

// A Bill No must be a non-negative plain number with at most 20 digits before the point, leading
// zeros aside, and at most 2 after, trailing zeros aside, as "12.340" passes. Signs, exponents and
// a lone point fail. The amount allows 10 digits before the point, and a text column such as Name
// takes anything.
TEST(BillRows, WhatTheStoredColumnsHold)
{
    const struct {
        BillColumn column;
        const char* text;
        bool fits;
    } cases[] = {
        {BillColumn::BillNo, "880004", true},
        {BillColumn::BillNo, " 12.5 ", true},
        {BillColumn::BillNo, "12.340", true},
        {BillColumn::BillNo, "12.345", false},
        {BillColumn::BillNo, "12345678901234567890", true},
        {BillColumn::BillNo, "123456789012345678901", false},
        {BillColumn::BillNo, "0123456789012345678901", false},
        {BillColumn::BillNo, "-5", false},
        {BillColumn::BillNo, "1e3", false},
        {BillColumn::BillNo, ".", false},
        {BillColumn::BillNo, "", false},
        {BillColumn::BillAmt, ".00", true},
        {BillColumn::BillAmt, "9999999999.99", true},
        {BillColumn::BillAmt, "10000000000", false},
        {BillColumn::Sort, "7", true},
        {BillColumn::Sort, "1,500", false},
        {BillColumn::Name, "anything", true},  // no number column
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitsColumn(QString::fromLatin1(c.text), c.column), c.fits)
            << c.text << " in column " << static_cast<int>(c.column);
    // The messages name the column and its limits, and the trailing blanks belong to the expected
    // text.
    EXPECT_EQ(notStorableText(BillColumn::BillNo),
              QStringLiteral("The Bill No takes a number of at most 20 digits before the point and 2 after it.   "));
    EXPECT_EQ(notStorableText(BillColumn::Sort),
              QStringLiteral("The Sort takes a number of at most 10 digits before the point and 2 after it.   "));
}

// Rows are one-based and columns are given as plain grid indices. A click below the lines goes to
// the first row whose number is empty, or the row after the last line when there is none; that is
// row 3 in both grids holding two lines.
TEST(BillRows, AClickPutsTheEditorOnAnEditableCellOfALineOrOnTheFirstEmptyLine)
{
    const QVector<BillLine> twoLines{line("A"), line("B"), line(""), line("")};
    const QVector<BillLine> full{line("A"), line("B")};
    const QVector<BillLine> firstEmpty{line(""), line("B")};
    struct Case {
        const char* name;
        const QVector<BillLine>* rows;
        int row, column;
        GridCell expected;
    };
    const Case cases[] = {
        {"bill amount stays", &twoLines, 1, 4, {1, BillColumn::BillAmt}},
        {"row number", &twoLines, 2, 0, {2, BillColumn::PhoneNo}},
        {"phone no", &twoLines, 2, 1, {2, BillColumn::PhoneNo}},
        {"name", &twoLines, 2, 2, {2, BillColumn::PhoneNo}},
        {"bill no goes to the number", &twoLines, 2, 3, {2, BillColumn::PhoneNo}},
        {"deduct", &twoLines, 1, 5, {1, BillColumn::BillNo}},
        {"hidden column", &twoLines, 1, 9, {1, BillColumn::BillNo}},
        {"sort", &twoLines, 2, 14, {2, BillColumn::BillNo}},
        {"below the lines", &twoLines, 4, 4, {3, BillColumn::PhoneNo}},
        {"a full grid: the row after the last", &full, 9, 4, {3, BillColumn::PhoneNo}},
        {"no first line", &firstEmpty, 2, 4, {1, BillColumn::PhoneNo}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorCellForClick(*c.rows, c.row, c.column), c.expected) << c.name;
}

// Enter walks number, bill code, amount and sort within a line, then goes to the number of the
// next row.
TEST(BillRows, EnterMovesNumberBillNoAmountSortThenTheNextLine)
{
    const std::pair<GridCell, GridCell> cases[] = {
        {{3, BillColumn::PhoneNo}, {3, BillColumn::BillNo}},
        {{3, BillColumn::BillNo}, {3, BillColumn::BillAmt}},
        {{3, BillColumn::BillAmt}, {3, BillColumn::Sort}},
        {{3, BillColumn::Sort}, {4, BillColumn::PhoneNo}},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(cellAfterEnter(from), to) << static_cast<int>(from.column);
}

// Columns 1 to kBillColumnCount - 1 each reach their own field. SlNo is read-only: setting it is
// ignored and reading it gives an empty text.
TEST(BillRows, EveryGridColumnReachesItsCell)
{
    BillLine l;
    for (int c = 1; c < kBillColumnCount; ++c)
        setBillCellText(l, static_cast<BillColumn>(c), QStringLiteral("v%1").arg(c));
    setBillCellText(l, BillColumn::SlNo, QStringLiteral("ignored"));
    EXPECT_EQ(billCellText(l, BillColumn::SlNo), QString());
    // This array lists the fields in column order, so fields[c - 1] is the field that column c
    // must reach.
    const QString fields[] = {l.trans_tel_no,     l.emp_name,        l.trans_bill_code, l.trans_bill_amt,
                              l.trans_sal_cut,    l.trans_cug,       l.trans_allowance, l.trans_deduct_amt,
                              l.trans_sub_code,   l.trans_unit_code, l.trans_comp_code, l.trans_dept_code,
                              l.trans_desig_code, l.trans_slno};
    for (int c = 1; c < kBillColumnCount; ++c) {
        EXPECT_EQ(fields[c - 1], QStringLiteral("v%1").arg(c)) << c;
        EXPECT_EQ(billCellText(l, static_cast<BillColumn>(c)), QStringLiteral("v%1").arg(c)) << c;
    }
}
