/*
 * Tests of the bill-lines grid, driven at the keyboard and mouse through its one line editor
 * (TxMove), which floats over the cell being edited. Each test builds a fresh grid for provider
 * PSP1 with two issued numbers. It then types, picks with F1, clicks, tabs or pastes, and checks
 * the results: cells through grid->cell(row, column) with rows counted from 1, where the editor
 * stands, the messages ui() records, and the grandTotalChanged, linesFinished and leftBackwards
 * signals. The tests expect the salary deduction to be the amount less CUG and allowance, never
 * below zero, and only for numbers whose deduct flag is 0.
 */
#include "bills/bill_lines_grid.h"
#include "bills/salary_deduction.h"
#include "core/session_context.h"
#include "core/screens.h"
#include "fixtures.h"
#include "widgets/pick_list.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Model columns of the grid. Column 0 shows each line's number (Sl No). Columns kEmp to kDesig are
// hidden, as LayoutOfAnEmptyGrid checks with widths of 0.
constexpr int kPhone = 1, kName = 2, kBillNo = 3, kAmount = 4, kDeduct = 5, kCug = 6, kAllowance = 7,
              kSalDed = 8, kEmp = 9, kUnit = 10, kCompany = 11, kDept = 12, kDesig = 13, kSort = 14;

// A number of provider PSP1 issued to a new employee, with its CUG amount and allowance.
void addIssuedNumber(const QString& telNo, const QString& employee, const QString& name, int deduct,
                     const QString& cug = QStringLiteral("0"), const QString& allowance = QStringLiteral("0"),
                     int status = 0, const QString& provider = QStringLiteral("PSP1"))
{
    // The employee's slno is also the number's subscriber, so this employee is the holder whose
    // name, unit, department and designation a pick fills in.
    fx::addEmployee({.slno = employee, .name = name, .dept = QStringLiteral("D7"), .desig = QStringLiteral("G3"),
                     .unit = QStringLiteral("KCH")});
    fx::addNumber({.slno = employee, .telNo = telNo, .provider = provider, .subscriber = employee, .status = status,
                   .deduct = deduct});
    // addNumber is not given CUG and allowance here, so they are set afterwards by telephone
    // number.
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_cug=?, tel_allowance=? WHERE tel_no=?"),
             {cug, allowance, telNo});
}

// Line n as loadLines takes it, built without the editor. None of its numbers is in the master;
// the lines only have to come back unchanged from lines().
BillLine storedLine(int n)
{
    BillLine line;
    // n padded to five digits: n = 3 gives 9400000003.
    line.trans_tel_no = QStringLiteral("94000%1").arg(n, 5, 10, QLatin1Char('0'));
    line.emp_name = QStringLiteral("Employee %1").arg(n);
    line.trans_bill_code = QString::number(700 + n);
    line.trans_bill_amt = QStringLiteral("%1.50").arg(100 + n);
    // Odd lines are deducted. For n = 3 the deduct amount is 28.50 (25 + 3) and the bill amount
    // 103.50; even lines carry 0.00.
    line.trans_sal_cut = n % 2 ? kDeductYes : kDeductNo;
    line.trans_cug = QStringLiteral("50.00");
    line.trans_allowance = QStringLiteral("25.00");
    line.trans_deduct_amt = n % 2 ? QStringLiteral("%1.50").arg(25 + n) : QStringLiteral("0.00");
    line.trans_sub_code = QString::number(500 + n);
    line.trans_unit_code = QStringLiteral("TVM");
    line.trans_comp_code = QStringLiteral("QZ");
    line.trans_dept_code = QStringLiteral("D1");
    line.trans_desig_code = QStringLiteral("G1");
    line.trans_slno = QString::number(n);
    return line;
}

QVector<BillLine> storedLines(int count)
{
    QVector<BillLine> lines;
    for (int n = 1; n <= count; ++n)
        lines.push_back(storedLine(n));
    return lines;
}

}  // namespace

// The fixture for every test: Anna Joseph's 9400011111 is deducted (flag 0) with CUG 200 and
// allowance 100. Biju Thomas's 9400022222 is not deducted (flag 1) and has CUG 150 and allowance
// 50.
class BillLinesGridTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::enterSession();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("Airlink"));
        addIssuedNumber(QStringLiteral("9400011111"), QStringLiteral("501"), QStringLiteral("Anna Joseph"), 0,
                        QStringLiteral("200"), QStringLiteral("100"));
        addIssuedNumber(QStringLiteral("9400022222"), QStringLiteral("502"), QStringLiteral("Biju Thomas"), 1,
                        QStringLiteral("150"), QStringLiteral("50"));
        grid = new BillLinesGrid;
        grid->resize(1100, 400);
        // The code is given with spaces around it, yet the F1 tests below still find PSP1's
        // numbers with it.
        grid->setProviderCode(QStringLiteral(" PSP1 "));
        // The grid ignores clicks unless it is entering (see AClickPutsTheEditorOnTheMappedCell).
        grid->setEntering(true);
        // The window must be active, or the focus checks on the editor would fail.
        ASSERT_TRUE(fx::activate(grid));
        // The one editor reused for every cell; all keys below are sent to it.
        editor = grid->TxMove;
    }
    void TearDown() override
    {
        // The grid was created without a parent, so the test deletes it.
        delete grid;
        ProgramTest::TearDown();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor, k, modifiers); }
    void type(const QString& text)
    {
        // Select all first so the typed text replaces the value instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    void enter(const QString& text)
    {
        type(text);
        key(Qt::Key_Return);
    }
    // F1 in the number cell with `typed` in the editor, choosing the first number offered.
    void pick(const QString& typed)
    {
        type(typed);
        // The handler is set before F1 so that it runs when the list appears. Return in the list's
        // search box takes the first number offered.
        fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
        key(Qt::Key_F1);
        // The focus comes back once the window is active again.
        EXPECT_TRUE(QTest::qWaitForWindowActive(grid->window(), 2000));
    }
    // An empty grid whose first line has its number chosen, the editor on its bill code.
    void startLineWithNumber()
    {
        // Clear first so that each case starts on row 1. After the pick, Return commits the number
        // and moves the editor to the bill code.
        grid->clear();
        grid->startLines();
        pick(QStringLiteral("11111"));
        key(Qt::Key_Return);
    }
    // A whole line typed as a clerk does: number, bill code, amount, sort.
    void typeLine(const QString& number, const QString& billCode, const QString& amount, const QString& sort)
    {
        // After the pick, Return commits the number. Each enter then moves one cell on: bill code
        // to amount, amount to sort, and sort to the next row's number.
        pick(number);
        key(Qt::Key_Return);
        enter(billCode);
        enter(amount);
        enter(sort);
    }
    void clickCell(int row, int column)
    {
        QTableView* g = grid->GrTelephone;
        // Rows are counted from 1, as in grid->cell, so the model row is row - 1. The click goes
        // to the cell's centre in the viewport.
        const QRect rect = g->visualRect(g->model()->index(row - 1, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // curRow and curCol are the cell under the editor, with rows counted from 1 as in grid->cell.
    std::pair<int, int> editorCell() const { return {grid->curRow, grid->curCol}; }
    // The editor stands exactly over the cell it edits.
    void expectEditorOver(int row, int column)
    {
        QTableView* g = grid->GrTelephone;
        const QRect cell = g->visualRect(g->model()->index(row - 1, column));
        EXPECT_TRUE(editor->isVisible());
        // The editor is a child of the viewport, so its geometry can be compared directly with
        // visualRect.
        EXPECT_EQ(editor->parentWidget(), g->viewport());
        const QRect placed = editor->geometry();
        EXPECT_EQ(placed.topLeft(), cell.topLeft()) << placed.x() << "," << placed.y() << " " << cell.x() << "," << cell.y();
        EXPECT_EQ(placed.width(), cell.width());
        // The height is fixed, not the cell's: 220 / 15 is 14 in integer division.
        EXPECT_EQ(placed.height(), 220 / 15);
        EXPECT_EQ(editorCell(), std::make_pair(row, column));
        // The editor shows the cell's own value.
        EXPECT_EQ(editor->text(), grid->cell(row, column));
        EXPECT_EQ(QApplication::focusWidget(), editor);
    }

    BillLinesGrid* grid = nullptr;
    QLineEdit* editor = nullptr;
};

TEST_F(BillLinesGridTest, LayoutOfAnEmptyGrid)
{
    QTableView* g = grid->GrTelephone;
    const QStringList headings{"Sl No", "Phone No", "Name", "Bill No", "Bill Amt", "Deduct", "Cug", "Allowance",
                               "Sal Ded.", "", "Unit", "Company.", "Department", "Designation", "Sort"};
    // Figures that the test divides by 15 to get pixels: Bill No must be 1200 / 15 = 80. A 0 means
    // the column is hidden.
    const int widths[] = {500, 1200, 1900, 1200, 1100, 1000, 1200, 1200, 1200, 0, 0, 0, 0, 0, 500};
    ASSERT_EQ(g->model()->columnCount(), 15);
    for (int c = 0; c < 15; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
        EXPECT_EQ(g->isColumnHidden(c), widths[c] == 0);
        // Row number, number and name are widened to what they must show;
        // the last column takes the rest of the width.
        const bool widened = c == 0 || c == 1 || c == 2;
        // Columns 0 to 2 need only be at least their width. Sort (column 14) takes the remaining
        // width and is not checked.
        if (widths[c] > 0 && c < 14 && !widened) {
            EXPECT_EQ(g->columnWidth(c), widths[c] / 15);
        } else if (widened) {
            EXPECT_GE(g->columnWidth(c), widths[c] / 15);
        }
    }
    // The number column must show a whole ten-digit number in the grid's font.
    EXPECT_GE(g->columnWidth(1), g->fontMetrics().horizontalAdvance(QStringLiteral("9447000001")));
    // An empty grid reports 21 rows, with rows 1 to 20 numbered.
    EXPECT_EQ(grid->rowCount(), 21);
    EXPECT_EQ(grid->cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid->cell(20, 0), QStringLiteral("20"));
    EXPECT_TRUE(grid->lines().isEmpty());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(grid->grandTotalText(), QStringLiteral("0.00"));
}

TEST_F(BillLinesGridTest, ALineIsTypedNumberBillCodeAmountSortThenTheNextRow)
{
    QSignalSpy totals(grid, &BillLinesGrid::grandTotalChanged);
    QSignalSpy finished(grid, &BillLinesGrid::linesFinished);
    grid->startLines();
    expectEditorOver(1, kPhone);

    // An empty number on the first line neither ends the lines nor moves the editor.
    key(Qt::Key_Return);  // an empty number on the first line: nothing happens
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(editorCell(), std::make_pair(1, kPhone));

    pick(QStringLiteral("11111"));
    EXPECT_EQ(editor->text(), QStringLiteral("9400011111"));
    // Expected cells kPhone to kDesig. Deduct is Yes because Anna's flag is 0. CUG and allowance
    // are shown with two decimals. Sal Ded stays empty until an amount is entered. The employee is
    // 501.
    const QStringList picked{"9400011111", "Anna Joseph", "", "", "Yes", "200.00", "100.00", "",
                             "501",        "KCH",         "QZ", "D7", "G3"};
    for (int c = kPhone; c <= kDesig; ++c)
        EXPECT_EQ(grid->cell(1, c), picked[c - 1]) << c;
    // After the grid has taken the choice, the session's first pick value is empty.
    EXPECT_EQ(session().pickValue(1), QString());

    key(Qt::Key_Return);
    expectEditorOver(1, kBillNo);
    EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    enter(QStringLiteral("880004"));
    EXPECT_EQ(grid->cell(1, kBillNo), QStringLiteral("880004"));
    expectEditorOver(1, kAmount);
    EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The box drops the x. Its text may carry decimals of its own, so the cell is compared with
    // whatever the editor shows.
    type(QStringLiteral("5x00"));  // the amount box drops what is no digit
    const QString typedAmount = editor->text();
    EXPECT_EQ(typedAmount.left(3), QStringLiteral("500"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, kAmount), typedAmount);
    // 500 less CUG 200 and allowance 100 gives 200.00.
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("200.00"));
    EXPECT_EQ(grid->grandTotalText(), QStringLiteral("500.00"));
    ASSERT_FALSE(totals.isEmpty());
    // The signal carries the same text as grandTotalText.
    EXPECT_EQ(totals.last().at(0).toString(), QStringLiteral("500.00"));
    expectEditorOver(1, kSort);
    enter(QStringLiteral("7"));
    EXPECT_EQ(grid->cell(1, kSort), QStringLiteral("7"));
    expectEditorOver(2, kPhone);

    // This time the number is found by the holder's name. Biju is not deducted, so Sal Ded is 0.00
    // and the total becomes 500 + 40.50 = 540.50.
    typeLine(QStringLiteral("Biju"), QStringLiteral("880002"), QStringLiteral("40.5"), QStringLiteral("8"));
    EXPECT_EQ(grid->cell(2, kDeduct), QStringLiteral("No"));
    EXPECT_EQ(grid->cell(2, kSalDed), QStringLiteral("0.00"));
    EXPECT_EQ(grid->grandTotalText(), QStringLiteral("540.50"));
    expectEditorOver(3, kPhone);

    // Unlike row 1, an empty number here emits linesFinished once and shows no message.
    key(Qt::Key_Return);  // an empty number below the first line ends the lines
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(ui().messages.empty());
    ASSERT_EQ(grid->lines().size(), 2);
    EXPECT_EQ(grid->lines()[1].trans_tel_no, QStringLiteral("9400022222"));
}

TEST_F(BillLinesGridTest, SalaryDeductionOfALine)
{
    struct Case {
        int deduct;
        const char* cug;
        const char* allowance;
        const char* amount;
        const char* expected;
    } cases[] = {
        {0, "200", "100", "500", "200.00"},  // what exceeds CUG and allowance together
        {0, "200", "100", "300", "0.00"},    // covered exactly
        {0, "400", "300", "500", "0.00"},    // covered, never negative
        {1, "0", "0", "500", "0.00"},        // not deducted
        {5, "0", "0", "500", "0.00"},        // any flag but 0 is "No"
        {0, "0", "0", "0", "0.00"},          // a zero amount is still an amount
    };
    // Case n gets number 95000000nn and employee 6n: the first case uses 9500000001 and employee
    // 61.
    int n = 0;
    for (const Case& c : cases) {
        const QString telNo = QStringLiteral("95000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(telNo.toStdString());
        addIssuedNumber(telNo, QStringLiteral("6%1").arg(n), QStringLiteral("Case %1").arg(n), c.deduct,
                        QString::fromLatin1(c.cug), QString::fromLatin1(c.allowance));
        // Each case works on row 1 of an emptied grid.
        grid->clear();
        grid->startLines();
        pick(telNo);
        // Flag 0 shows Yes; any other flag shows No.
        EXPECT_EQ(grid->cell(1, kDeduct), c.deduct == 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        key(Qt::Key_Return);
        enter(QStringLiteral("1"));
        enter(QString::fromLatin1(c.amount));
        EXPECT_TRUE(ui().messages.empty());
        // The deduction is max(0, amount - CUG - allowance). For example, 500 - 400 - 300 is below
        // zero, so the expected value is 0.00.
        EXPECT_EQ(grid->cell(1, kSalDed), QString::fromLatin1(c.expected));
        // After the amount the editor moves to Sort, as if no message had been shown.
        EXPECT_EQ(editorCell(), std::make_pair(1, kSort));
    }
}

TEST_F(BillLinesGridTest, MessagesOfTheEditor)
{
    struct Case {
        const char* what;
        // prepare leaves the editor on the cell under test, and check runs after the message.
        // stays is where the editor must remain.
        std::function<void()> prepare;  // leaves the editor on the cell
        QString typed;
        MessageIcon icon;
        QString message;
        std::pair<int, int> stays;
        std::function<void()> check;
    };
    // Builds a prepare that picks Anna on row 1 and enters cells until the editor reaches column.
    // The loop reads curCol after each enter. Its inputs are the number as it stands, 880001 as
    // bill code and 9 as amount, so toColumn(kSort) passes through all three.
    const auto toColumn = [this](int column) {
        return [this, column] {
            grid->startLines();
            pick(QStringLiteral("11111"));
            for (int c = kPhone; c < column; c = grid->curCol)
                enter(c == kPhone ? grid->cell(1, kPhone) : c == kBillNo ? QStringLiteral("880001") : QStringLiteral("9"));
        };
    };
    const Case cases[] = {
        {"unknown number", [this] { grid->startLines(); }, QStringLiteral("12345"), MessageIcon::Critical,
         QStringLiteral("Phone Number Does Not Exists.    "), {1, kPhone},
         [this] {
             EXPECT_EQ(grid->cell(1, kPhone), QString());
             EXPECT_EQ(editor->text(), QString());  // the cell's text again
         }},
        {"number typed, not chosen", [this] { grid->startLines(); }, QStringLiteral("9400011111"),
         MessageIcon::Critical, QStringLiteral("Please Enter the Details Properly.  "), {1, kPhone},
         [this] {
             EXPECT_EQ(grid->cell(1, kPhone), QStringLiteral("9400011111"));
             EXPECT_EQ(grid->cell(1, kBillNo), QStringLiteral("0.00"));
         }},
        {"empty bill code", toColumn(kBillNo), QString(), MessageIcon::Critical,
         QStringLiteral("Please Enter the Details Properly.  "), {1, kBillNo}, [] {}},
        {"bill code that is no number", toColumn(kBillNo), QStringLiteral("B12"), MessageIcon::Critical,
         QStringLiteral("Please Enter the Details Properly.  "), {1, kBillNo},
         [this] {
             // Nothing typed is lost: the code stays in the editor, the cell is untouched.
             EXPECT_EQ(editor->text(), QStringLiteral("B12"));
             EXPECT_EQ(grid->cell(1, kBillNo), QString());
         }},
        {"empty bill amount", toColumn(kAmount), QString(), MessageIcon::Critical,
         QStringLiteral("Please Enter the Bill Amount.  "), {1, kAmount},
         [this] { EXPECT_EQ(grid->cell(1, kSalDed), QString()); }},
        {"empty sort", toColumn(kSort), QString(), MessageIcon::Critical,
         QStringLiteral("Please Enter the Details Properly.  "), {1, kSort}, [] {}},
        {"same number twice",
         [this] {
             // Two whole lines, then Anna picked again on row 3. Return on row 3 names row 1 with
             // an Information icon, and row 3 is cleared.
             grid->startLines();
             typeLine(QStringLiteral("11111"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1"));
             typeLine(QStringLiteral("22222"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("2"));
             pick(QStringLiteral("11111"));
         },
         QStringLiteral("9400011111"), MessageIcon::Information,
         QStringLiteral("Same Contractor exists in row no: 1, Duplication not allowed.   "), {3, kPhone},
         [this] {
             EXPECT_EQ(grid->cell(3, kPhone), QString());
             EXPECT_EQ(grid->cell(3, kName), QString());
             EXPECT_EQ(grid->lines().size(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->clear();
        c.prepare();
        // No message may exist before Return, so the one counted after it comes from Return.
        ASSERT_TRUE(ui().messages.empty());
        // An empty case clears the editor, because type("") would only select the text and leave
        // it there.
        if (c.typed.isEmpty())
            editor->clear();
        else
            type(c.typed);
        key(Qt::Key_Return);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].icon, c.icon);
        EXPECT_EQ(ui().messages[0].text, c.message);
        EXPECT_EQ(editorCell(), c.stays);
        EXPECT_TRUE(editor->isVisible());
        c.check();
        // Cleared so that the next case starts with no messages.
        ui().messages.clear();
    }
}

TEST_F(BillLinesGridTest, F1OffersTheProvidersNumbersInUse)
{
    // Status 1: this number must not be offered.
    addIssuedNumber(QStringLiteral("9400033333"), QStringLiteral("503"), QStringLiteral("Cancelled Number"), 0,
                    QStringLiteral("0"), QStringLiteral("0"), 1);
    fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("Other"));
    // A number of PSP2: not offered on a PSP1 grid.
    addIssuedNumber(QStringLiteral("9400044444"), QStringLiteral("504"), QStringLiteral("Other Provider"), 0,
                    QStringLiteral("0"), QStringLiteral("0"), 0, QStringLiteral("PSP2"));
    grid->startLines();
    // Types the search, presses F1 and collects the names in column 2 of the list. It reads rows
    // from 1 until the number cell is empty, then closes the list without choosing.
    const auto offered = [this](const QString& typed) {
        QStringList names;
        type(typed);
        fx::onPickList([&](frmListView* popup) {
            EXPECT_EQ(popup->windowTitle(), QStringLiteral("Expense"));
            // 7000 / 15 = 466 pixels wide.
            EXPECT_EQ(popup->width(), 7000 / 15);
            // The number shows whole in its column.
            EXPECT_GE(popup->GrHelp->columnWidth(1),
                      popup->GrHelp->fontMetrics().horizontalAdvance(QStringLiteral("9400011111")));
            for (int row = 1; !popup->cell(row, 1).isEmpty(); ++row)
                names << popup->cell(row, 2);
            popup->close();
        });
        key(Qt::Key_F1);
        return names;
    };
    // An empty search offers both in-use numbers. A part of a name matches regardless of case, and
    // so does a part of a number.
    EXPECT_EQ(offered(QString()), (QStringList{"Anna Joseph", "Biju Thomas"}));
    EXPECT_EQ(offered(QStringLiteral("thom")), QStringList{"Biju Thomas"});
    EXPECT_EQ(offered(QStringLiteral("22222")), QStringList{"Biju Thomas"});

    // Nothing found: no list, and the line's details go.
    pick(QStringLiteral("11111"));
    ASSERT_EQ(grid->cell(1, kName), QStringLiteral("Anna Joseph"));
    type(QStringLiteral("no such"));
    // No list appears for this search; the line loses its number and holder details, and Deduct
    // turns to No.
    key(Qt::Key_F1);
    for (int c : {kPhone, kName, kCug, kAllowance, kEmp, kUnit, kCompany, kDept, kDesig})
        EXPECT_EQ(grid->cell(1, c), QString()) << c;
    EXPECT_EQ(grid->cell(1, kDeduct), QStringLiteral("No"));
}

TEST_F(BillLinesGridTest, AClickPutsTheEditorOnTheMappedCell)
{
    grid->loadLines(storedLines(2));
    // While viewing, clicks are ignored.
    grid->setEntering(false);
    clickCell(1, kAmount);
    EXPECT_FALSE(editor->isVisible());  // viewing: clicks are ignored

    grid->setEntering(true);
    const struct {
        int row, column;
        std::pair<int, int> lands;
    } cases[] = {
        {1, 0, {1, kPhone}},       {1, kName, {1, kPhone}},   {2, kBillNo, {2, kPhone}},
        {2, kAmount, {2, kAmount}}, {1, kDeduct, {1, kBillNo}}, {2, kSort, {2, kBillNo}},
        {6, kAmount, {3, kPhone}},  // below the lines: the first empty line's number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        clickCell(c.row, c.column);
        expectEditorOver(c.lands.first, c.lands.second);
    }

    grid->clear();
    grid->setEntering(true);
    // With no lines, any row goes to row 1.
    clickCell(4, kAmount);  // no line yet: the first line's number
    expectEditorOver(1, kPhone);
}

TEST_F(BillLinesGridTest, TheEditorHidesOnScrollAndWhenTheFocusLeaves)
{
    // A second line edit that takes the focus away from the editor.
    QLineEdit other(grid);
    other.move(0, 380);
    other.show();
    grid->startLines();
    ASSERT_TRUE(editor->isVisible());
    other.setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(editor->isVisible());

    grid->loadLines(storedLines(40));
    grid->startLines();
    ASSERT_TRUE(editor->isVisible());
    // Once the grid scrolls, the editor would no longer sit over its cell, so it hides.
    grid->GrTelephone->verticalScrollBar()->setValue(5);
    EXPECT_FALSE(editor->isVisible());

    // Moving on past the rows in sight scrolls the cell into view, then the editor is put over it.
    clickCell(1, kPhone);
    // Thirty Downs from row 1 reach row 31. The grid scrolls, and the editor lands inside the
    // viewport.
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Down);
    expectEditorOver(31, kPhone);
    EXPECT_GT(grid->GrTelephone->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(grid->GrTelephone->viewport()->rect().contains(editor->geometry()));
    // Down commits each number unchanged, so the 40 lines still equal what was loaded.
    EXPECT_EQ(grid->lines(), storedLines(40));  // Down commits each number unchanged

    grid->setEntering(false);
    // Leaving entering mode hides the editor.
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(BillLinesGridTest, LoadingGrowsTheGridTenRowsAtATimeAndKeepsTheShownTotal)
{
    QSignalSpy totals(grid, &BillLinesGrid::grandTotalChanged);
    const struct {
        int lines, rows;
    } cases[] = {{0, 21}, {3, 21}, {20, 21}, {21, 31}, {30, 31}, {31, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const QVector<BillLine> stored = storedLines(c.lines);
        grid->loadLines(stored);
        EXPECT_EQ(grid->rowCount(), c.rows);
        EXPECT_EQ(grid->lines(), stored);
        if (c.lines > 0) {
            EXPECT_EQ(grid->cell(c.lines, kAmount), stored.last().trans_bill_amt);
            // Column 0 numbers each line.
            EXPECT_EQ(grid->cell(c.lines, 0), QString::number(c.lines));
        }
    }
    // loadLines never emits grandTotalChanged; clear emits it once, with 0.00.
    EXPECT_EQ(totals.count(), 0);

    grid->clear();
    EXPECT_EQ(grid->rowCount(), 21);
    EXPECT_TRUE(grid->lines().isEmpty());
    ASSERT_EQ(totals.count(), 1);
    EXPECT_EQ(totals.last().at(0).toString(), QStringLiteral("0.00"));
}

TEST_F(BillLinesGridTest, ChoosingAnotherNumberKeepsTheDeductionUntilEnterInTheAmount)
{
    grid->startLines();
    typeLine(QStringLiteral("11111"), QStringLiteral("1"), QStringLiteral("500"), QStringLiteral("1"));
    ASSERT_EQ(grid->cell(1, kSalDed), QStringLiteral("200.00"));
    clickCell(1, kPhone);
    // Biju chosen over Anna's line: his CUG 150.00 and Deduct No come in at once. Sal Ded keeps
    // Anna's 200.00 until Enter in the amount.
    pick(QStringLiteral("22222"));
    EXPECT_EQ(grid->cell(1, kDeduct), QStringLiteral("No"));
    EXPECT_EQ(grid->cell(1, kCug), QStringLiteral("150.00"));
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("200.00"));
    key(Qt::Key_Return);
    clickCell(1, kAmount);
    // Enter in the amount works the deduction out again: Biju is not deducted, so it becomes 0.00.
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("0.00"));
}

TEST_F(BillLinesGridTest, ANumberTypedOverAChosenOneTakesNoneOfItsDetails)
{
    const QString detailsMissing = QStringLiteral("Please Enter the Details Properly.  ");
    // Return and Down both close the number. Each gives the same outcome.
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Down}) {
        grid->clear();
        grid->startLines();
        typeLine(QStringLiteral("11111"), QStringLiteral("1"), QStringLiteral("500"), QStringLiteral("1"));
        ASSERT_EQ(grid->cell(1, kName), QStringLiteral("Anna Joseph"));
        clickCell(1, kPhone);
        // Biju's number typed over Anna's line: nothing of Anna's may go with it.
        type(QStringLiteral("9400022222"));
        // Any message from the closing key is not checked; only the one from CheckLinesComplete
        // is.
        ui().reset();
        key(closing);
        EXPECT_EQ(grid->cell(1, kPhone), QStringLiteral("9400022222"));
        for (int c : {kName, kCug, kAllowance, kSalDed, kEmp, kUnit, kCompany, kDept, kDesig})
            EXPECT_EQ(grid->cell(1, c), QString()) << c;
        EXPECT_EQ(grid->cell(1, kDeduct), QStringLiteral("No"));
        // What the clerk typed for the line stays.
        EXPECT_EQ(grid->cell(1, kBillNo), QStringLiteral("1"));
        EXPECT_EQ(grid->cell(1, kAmount), QStringLiteral("500.00"));
        ui().reset();
        // The line has a number but none of its holder's details, so the check refuses it and puts
        // the editor on the number.
        EXPECT_FALSE(grid->CheckLinesComplete());
        EXPECT_EQ(ui().onlyMessage(), detailsMissing);
        expectEditorOver(1, kPhone);
    }
    // The line's own number typed again keeps its details.
    grid->clear();
    grid->startLines();
    typeLine(QStringLiteral("11111"), QStringLiteral("1"), QStringLiteral("500"), QStringLiteral("1"));
    clickCell(1, kPhone);
    type(QStringLiteral("9400011111"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, kName), QStringLiteral("Anna Joseph"));
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("200.00"));
}

TEST_F(BillLinesGridTest, BeforeASaveTypingIsEnteredAndOnlyWholeLinesPass)
{
    // An amount typed and not closed by Enter is entered, with its deduction.
    grid->startLines();
    pick(QStringLiteral("11111"));
    key(Qt::Key_Return);
    enter(QStringLiteral("880004"));
    // Typed, without Enter.
    type(QStringLiteral("512.50"));
    ui().reset();
    // The line has no sort value yet: it would be stored as 0.
    EXPECT_FALSE(grid->CheckLinesComplete());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
    EXPECT_EQ(grid->cell(1, kAmount), QStringLiteral("512.50"));
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("212.50"));
    expectEditorOver(1, kSort);
    // A sort value typed without Enter is also taken by the check, and the line passes.
    type(QStringLiteral("3"));
    ui().reset();
    EXPECT_TRUE(grid->CheckLinesComplete());
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(grid->cell(1, kSort), QStringLiteral("3"));
    EXPECT_EQ(grid->lines().size(), 1);

    // A bill code Enter would refuse is kept in the editor, and nothing passes.
    clickCell(1, kDeduct);  // a click right of the amount goes to the Bill No
    // ABC stays in the editor and never reaches the cell, which keeps 880004.
    type(QStringLiteral("ABC"));
    EXPECT_FALSE(grid->CheckLinesComplete());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
    EXPECT_EQ(editor->text(), QStringLiteral("ABC"));
    EXPECT_EQ(grid->cell(1, kBillNo), QStringLiteral("880004"));
    type(QStringLiteral("880004"));
    key(Qt::Key_Return);

    // Another number chosen after the amount: its deduction is not worked
    // out until Enter in the amount, so the line cannot go as it stands.
    clickCell(1, kPhone);
    pick(QStringLiteral("22222"));
    ui().reset();
    EXPECT_FALSE(grid->CheckLinesComplete());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text,
              QStringLiteral("The salary deduction of line 1 is not yet worked out for its number: press Enter in "
                             "its Bill Amt.   "));
    expectEditorOver(1, kAmount);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("0.00"));
    ui().reset();
    EXPECT_TRUE(grid->CheckLinesComplete());

    // The same number chosen in a second line and left without Enter.
    grid->startLines();
    // Moves the editor to row 2's number without typing; Biju is then picked there a second time.
    grid->curRow = 2;
    grid->PlaceEditor();
    pick(QStringLiteral("22222"));
    // The click leaves row 2's number uncommitted, so only the check finds the duplicate. It
    // reports row 1 and takes the editor back to row 2.
    clickCell(1, kAmount);
    ui().reset();
    EXPECT_FALSE(grid->CheckLinesComplete());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Same Contractor exists in row no: 1, Duplication not allowed.   "));
    expectEditorOver(2, kPhone);
    // Removes row 2 before the next part.
    key(Qt::Key_Delete, Qt::ShiftModifier);

    // A search that finds no number takes the line's number away, but not its
    // code and amount: the line is not dropped without a word.
    clickCell(1, kPhone);
    // A search that finds nothing clears the number but keeps the amount, so the check refuses the
    // line instead of dropping it.
    pick(QStringLiteral("no such number"));
    EXPECT_EQ(grid->cell(1, kPhone), QString());
    EXPECT_EQ(grid->cell(1, kAmount), QStringLiteral("512.50"));
    ui().reset();
    EXPECT_FALSE(grid->CheckLinesComplete());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
    expectEditorOver(1, kPhone);
}

TEST_F(BillLinesGridTest, UpAndDownInTheNumber)
{
    grid->startLines();
    // After typeLine the editor is on row 2's number, and Up takes it to row 1.
    typeLine(QStringLiteral("11111"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1"));
    key(Qt::Key_Up);
    EXPECT_EQ(editorCell(), std::make_pair(1, kPhone));
    key(Qt::Key_Up);  // Up on the first line stays
    EXPECT_EQ(editorCell(), std::make_pair(1, kPhone));
    // Down from a number that is unchanged shows no message.
    key(Qt::Key_Down);
    expectEditorOver(2, kPhone);
    EXPECT_TRUE(ui().messages.empty());

    type(QStringLiteral("9400011111"));
    // A duplicate typed and left by Up: the message appears, the editor stays on row 2, and the
    // row stays empty.
    key(Qt::Key_Up);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("Same Contractor exists in row no: 1, Duplication not allowed.   "));
    EXPECT_EQ(editorCell(), std::make_pair(2, kPhone));
    EXPECT_EQ(grid->cell(2, kPhone), QString());

    // In the amount, Up and Down drop what was typed.
    clickCell(1, kAmount);
    type(QStringLiteral("99"));
    // Down in the amount keeps the editor on row 1's amount, shows the cell's value again and
    // selects it.
    key(Qt::Key_Down);
    EXPECT_EQ(editorCell(), std::make_pair(1, kAmount));
    EXPECT_EQ(grid->cell(1, kAmount), editor->text());
    EXPECT_EQ(editor->selectedText(), editor->text());
}

TEST_F(BillLinesGridTest, ShiftDeleteRemovesOneLineAndKeepsEveryOther)
{
    QVector<BillLine> stored = storedLines(24);
    grid->loadLines(stored);
    grid->startLines();
    QSignalSpy totals(grid, &BillLinesGrid::grandTotalChanged);
    clickCell(5, kAmount);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    stored.removeAt(4);
    EXPECT_EQ(grid->lines(), stored);
    expectEditorOver(5, kPhone);
    // Rows are numbered again: row 23 shows 23 after the removal.
    EXPECT_EQ(grid->cell(23, 0), QStringLiteral("23"));
    ASSERT_FALSE(totals.isEmpty());
    // The free function grandTotalText gives the expected total of what is left.
    EXPECT_EQ(totals.last().at(0).toString(), grandTotalText(stored));

    grid->loadLines(storedLines(2));
    clickCell(1, kPhone);
    // Two removals empty the grid. The row count drops back to 21, and the total becomes 0.00.
    key(Qt::Key_Delete, Qt::ShiftModifier);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(grid->lines().isEmpty());
    EXPECT_EQ(grid->rowCount(), 21);
    EXPECT_EQ(grid->grandTotalText(), QStringLiteral("0.00"));
}


TEST_F(BillLinesGridTest, TheSortCellTakesANumberAsTheAmountDoes)
{
    const struct {
        const char* typed;
        // The cell after Enter; refused means the message is shown and the editor stays on Sort.
        const char* cell;     // after Enter
        bool refused;         // "Please Enter the Details Properly." and the editor stays
    } cases[] = {
        {"", "", true},
        {"7", "7", false},
        {"12ab34", "1234", false},          // letters are no keys of an amount
        {"abc", "0", false},                // no key taken: the box shows its mask, zero
        {"2.5", "2.5", false},
        {"12345678901", "123456789", false},  // the box holds nine digits before the point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts on a fresh line with Anna picked, the editor on the bill code.
        startLineWithNumber();
        enter(QStringLiteral("880004"));
        enter(QStringLiteral("500"));
        ASSERT_EQ(editorCell(), std::make_pair(1, kSort));
        ui().reset();
        // Cleared rather than selected, so the case's keys go into an empty box.
        editor->clear();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(grid->cell(1, kSort), QString::fromLatin1(c.cell));
        if (c.refused) {
            EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
            EXPECT_EQ(editorCell(), std::make_pair(1, kSort));
        } else {
            EXPECT_TRUE(ui().messages.empty());
            EXPECT_EQ(editorCell(), std::make_pair(2, kPhone));
        }
    }
}

TEST_F(BillLinesGridTest, ABillCodeIsRefusedAtEnterWhenItsColumnCannotHoldIt)
{
    // The message when the Bill No column cannot hold the code: at most 20 digits before the point
    // and 2 after it.
    const QString tooLong =
        QStringLiteral("The Bill No takes a number of at most 20 digits before the point and 2 after it.   ");
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"12.345", false},                  // the column keeps two decimals
        {"123456789012345678901", false},   // and twenty digits before the point
        {"12345678901234567890.12", true},
        {"12.340", true},
        {"00000000000000000000012", true},  // zeros that change nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        startLineWithNumber();
        ui().reset();
        enter(QString::fromLatin1(c.typed));
        if (c.taken) {
            EXPECT_TRUE(ui().messages.empty());
            EXPECT_EQ(grid->cell(1, kBillNo), QString::fromLatin1(c.typed));
            EXPECT_EQ(editorCell(), std::make_pair(1, kAmount));
        } else {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].text, tooLong);
            EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
            EXPECT_EQ(grid->cell(1, kBillNo), QString());
            // A refused code stays in the editor; the cell stays empty and the editor keeps its
            // place.
            EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));  // kept to be put right
            EXPECT_EQ(editorCell(), std::make_pair(1, kBillNo));
        }
    }
}

TEST_F(BillLinesGridTest, APasteIntoTheAmountOrSortIsTakenOnlyAsAnAmount)
{
    grid->startLines();
    pick(QStringLiteral("11111"));
    key(Qt::Key_Return);
    enter(QStringLiteral("880004"));
    const struct {
        int column;
        const char* shown;   // the editor's text before the paste
        const char* pasted;
        // When a paste is refused, the editor keeps what it showed before.
        const char* after;   // the editor's text after it
        const char* message;  // "" when the paste is taken
        const char* cell;     // the cell after Enter, when taken
    } cases[] = {
        {kAmount, "", "1,500.00", "1500.00", "", "1500.00"},
        {kAmount, "500.00", "12ab34", "500.00", "The pasted text is not an amount: 12ab34   ", ""},
        {kAmount, "500.00", "1e308", "500.00", "The pasted text is not an amount: 1e308   ", ""},
        {kSort, "", "12ab34", "", "The pasted text is not an amount: 12ab34   ", ""},
        {kSort, "", "-42", "", "The pasted text is not an amount: -42   ", ""},
        {kSort, "", "7", "7.00", "", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pasted) + " in column " + std::to_string(c.column));
        // Each case starts from the amount. For Sort, Return commits the amount first to reach it.
        clickCell(1, kAmount);
        if (c.column == kSort) {
            key(Qt::Key_Return);  // the amount entered, on to the sort
            ASSERT_EQ(editorCell(), std::make_pair(1, kSort));
        }
        editor->clear();
        // The box adds the decimals itself, so 500 is typed and the assert expects 500.00.
        if (*c.shown)
            QTest::keyClicks(editor, QString::fromLatin1(c.shown).remove(QStringLiteral(".00")));
        ASSERT_EQ(editor->text(), QString::fromLatin1(c.shown));
        // Selected so that the paste replaces the whole text.
        editor->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        ui().reset();
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.after));
        // Neither a taken nor a refused paste closes the editor.
        EXPECT_TRUE(editor->isVisible());
        if (*c.message) {
            EXPECT_EQ(ui().onlyMessage(), QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(ui().messages.empty());
            key(Qt::Key_Return);
            EXPECT_EQ(grid->cell(1, c.column), QString::fromLatin1(c.cell));
        }
    }
}

// The editor opens on a cell with its value selected: digits typed replace it
// (the amount box would refuse them after the decimals).
TEST_F(BillLinesGridTest, TypingOverAValueReplacesIt)
{
    grid->startLines();
    typeLine(QStringLiteral("11111"), QStringLiteral("701"), QStringLiteral("500"), QStringLiteral("10"));
    for (int column : {kBillNo, kAmount, kSort}) {
        SCOPED_TRACE(column);
        clickCell(1, column);
        ASSERT_EQ(editorCell().first, 1);
        EXPECT_FALSE(editor->text().isEmpty());
        // Every typing cell opens with its whole value selected.
        EXPECT_EQ(editor->selectedText(), editor->text());
    }
    clickCell(1, kAmount);
    // The editor opened with 500.00 selected, so 650 replaces it. Without the selection, the box
    // would refuse digits after the decimals.
    QTest::keyClicks(editor, QStringLiteral("650"));  // no select-all by the test
    key(Qt::Key_Return);
    EXPECT_EQ(grid->cell(1, kAmount), QStringLiteral("650.00"));
    EXPECT_EQ(grid->grandTotalText(), QStringLiteral("650.00"));
}

// Tab and Shift+Tab move the editor through the cells that take typing, the
// grid's selection with it; what was typed goes into its cell as Enter puts it.
TEST_F(BillLinesGridTest, TabAndShiftTabMoveTheEditorWithTheSelection)
{
    QSignalSpy finished(grid, &BillLinesGrid::linesFinished);
    QSignalSpy back(grid, &BillLinesGrid::leftBackwards);
    grid->startLines();
    typeLine(QStringLiteral("11111"), QStringLiteral("701"), QStringLiteral("500"), QStringLiteral("10"));
    typeLine(QStringLiteral("Biju"), QStringLiteral("702"), QStringLiteral("40"), QStringLiteral("20"));
    clickCell(1, kPhone);
    struct Step {
        bool forward;
        int row, column;
    };
    // Tab moves through Phone, Bill No, Amount and Sort, then to the next row's Phone. Shift+Tab
    // walks the same cells back.
    const Step steps[] = {
        {true, 1, kBillNo}, {true, 1, kAmount}, {true, 1, kSort},  {true, 2, kPhone},  {true, 2, kBillNo},
        {false, 2, kPhone}, {false, 1, kSort},  {false, 1, kAmount}, {false, 1, kBillNo}, {false, 1, kPhone},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.forward ? "Tab to " : "Shift+Tab to ") << step.row << "," << step.column);
        if (step.forward)
            key(Qt::Key_Tab);
        else
            key(Qt::Key_Backtab, Qt::ShiftModifier);
        expectEditorOver(step.row, step.column);
        // The grid's current index follows the editor.
        EXPECT_EQ(grid->GrTelephone->currentIndex(), grid->GrTelephone->model()->index(step.row - 1, step.column));
    }
    EXPECT_EQ(finished.count(), 0);
    // Shift+Tab on row 1's number leaves the grid: leftBackwards, with no linesFinished.
    key(Qt::Key_Backtab, Qt::ShiftModifier);  // before the first cell: out of the grid backwards
    EXPECT_EQ(back.count(), 1);

    // Typed and Tab: the amount is taken, its deduction worked out, the editor on Sort.
    clickCell(1, kAmount);
    QTest::keyClicks(editor, QStringLiteral("650"));
    // Tab takes the amount as Enter does: 650 - 200 - 100 = 350.00 deducted.
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->cell(1, kAmount), QStringLiteral("650.00"));
    EXPECT_EQ(grid->cell(1, kSalDed), QStringLiteral("350.00"));
    expectEditorOver(1, kSort);
    // Typed and Shift+Tab: the sort value is taken and the editor goes back to the amount.
    QTest::keyClicks(editor, QStringLiteral("15"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->cell(1, kSort), QStringLiteral("15"));
    expectEditorOver(1, kAmount);

    // An amount the cell refuses keeps the editor where it is.
    editor->clear();
    // Tab on an empty amount is refused with a message, and the editor stays.
    key(Qt::Key_Tab);
    EXPECT_FALSE(ui().messages.empty());
    EXPECT_EQ(editorCell(), std::make_pair(1, kAmount));
    ui().messages.clear();
    QTest::keyClicks(editor, QStringLiteral("650"));
    key(Qt::Key_Return);

    // From the last line's Sort the grid is left for what follows it.
    clickCell(2, kAmount);
    key(Qt::Key_Tab);
    expectEditorOver(2, kSort);
    key(Qt::Key_Tab);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(editor->isVisible());
    // And so from the empty row under the lines.
    clickCell(3, kPhone);
    expectEditorOver(3, kPhone);
    // Tab on the empty row under the lines also finishes them, without adding a line.
    key(Qt::Key_Tab);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(grid->lines().size(), 2);
}
