/*
 * Checks the telephone expense list screen against bill headers written straight into the year
 * database. Each test starts from the fixture's standard setup with two providers and a clerk's
 * session, opens the screen, and reads its ReportSheet: headings, widths and styles, which bills
 * are listed and in what order, and how dates, amounts and remarks are shown. Later tests drive F5
 * refill and F11 export, and check how Enter, F3, Ctrl+End, F2, the New button and double-clicks
 * reach the bill entry through the two callbacks given to setBillEntry.
 */
#include "access/main_window.h"
#include "bills/bill_list.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/report_sheet.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {
// Writes a header row without going through the bill store, so a test can pick the unit, the
// company and even a provider code that has no provider row. The default unit TVM and company QZ
// are the ones the list shows, as the first test checks.
void addBill(const QString& number, const QString& provider, const QString& month, double amount,
             const QString& remarks = {}, const QString& unit = QStringLiteral("TVM"),
             const QString& company = QStringLiteral("QZ"))
{
    // Only the database name is spliced in with arg; the values are bound, so quotes, backslashes
    // and emoji in the remarks reach the column unchanged.
    fx::exec(QStringLiteral("INSERT INTO %1.acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, "
                            "tel_bill_month, tel_bill_amt, tel_remarks) VALUES (?,?,?,?,?,?,?)")
                 .arg(fx::kYearDb),
             {unit, company, number, provider, month, amount, remarks});
}
}  // namespace

class BillListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        fx::enterSession(18, QStringLiteral("clerk"));
    }
    void TearDown() override
    {
        // Tests replace the bill entry with lambdas that capture their own locals by reference, so
        // the program's wiring must be restored before those locals are gone.
        registerScreenOpeners();  // the bill entry as the program wires it
        ProgramTest::TearDown();
    }

    // Returns the shown screen, so a test can reach its sheet, its lastRow and its buttons.
    frmTelephoneExpenseList* open() { return screens::show<frmTelephoneExpenseList>(); }
};

// Of the five bills, only two belong to unit TVM, company QZ and a known provider; the list shows
// them by number, so TLE02 comes before TLE10.
TEST_F(BillListTest, ListsTheBillsOfTheUnitAndCompanyInNumberOrder)
{
    addBill(QStringLiteral("TLE10"), QStringLiteral("PSP2"), QStringLiteral("2026-05-01"), 1200, QStringLiteral("May's"));
    addBill(QStringLiteral("TLE02"), QStringLiteral("PSP1"), QStringLiteral("2026-09-01"), 99.5, QStringLiteral("O'Neil \\ 📞"));
    addBill(QStringLiteral("TLE05"), QStringLiteral("PSP9"), QStringLiteral("2026-06-01"), 10);  // provider gone
    addBill(QStringLiteral("TLE03"), QStringLiteral("PSP1"), QStringLiteral("2026-06-01"), 10, {}, QStringLiteral("KCH"));
    addBill(QStringLiteral("TLE04"), QStringLiteral("PSP1"), QStringLiteral("2026-06-01"), 10, {}, QStringLiteral("TVM"),
            QStringLiteral("NV"));
    frmTelephoneExpenseList* screen = open();
    ReportSheet* sheet = screen->FbTelephone;
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Telephone Expense List"));
    // Row 1 of the sheet is the heading row, and sheet rows and columns count from 1.
    const char* const headings[] = {"Serial No", "Provider", "Month", "Grand Total", "Remarks"};
    // Column widths are in the sheet's own units. The wide fifth column is for remarks.
    const int widths[] = {4000, 4000, 4250, 2700, 14050};
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(sheet->text(1, c), QString::fromLatin1(headings[c - 1]));
        EXPECT_EQ(sheet->sheetColumnWidth(c), widths[c - 1]);
        EXPECT_TRUE(sheet->style(1, c).bold);
        EXPECT_EQ(sheet->style(1, c).fill, QColor(0xC0, 0xC0, 0xC0));
    }
    EXPECT_EQ(sheet->lastColumn(), 5);
    // lastRow 3 is the heading plus TLE02 and TLE10. TLE05 (provider PSP9 has no row), TLE03 (unit
    // KCH) and TLE04 (company NV) are all left out.
    ASSERT_EQ(screen->lastRow, 3);
    EXPECT_EQ(sheet->text(2, 1), QStringLiteral("TLE02"));
    EXPECT_EQ(sheet->text(2, 2), QStringLiteral("AIRLINK"));
    // The bill's month: month and year, kept as a date.
    EXPECT_EQ(sheet->text(2, 3), QStringLiteral("Sep-2026"));
    // The cell keeps the first of the month as a QDate and only shows it as month and year.
    EXPECT_EQ(sheet->value(2, 3), QVariant(QDate(2026, 9, 1)));
    // The amount 99.5 is shown with two decimals, as "99.50".
    EXPECT_EQ(sheet->text(2, 4), QStringLiteral("99.50"));
    // The quote, the backslash and the emoji in the remarks come back as they were stored.
    EXPECT_EQ(sheet->text(2, 5), QStringLiteral("O'Neil \\ 📞"));
    EXPECT_EQ(sheet->text(3, 1), QStringLiteral("TLE10"));
    EXPECT_EQ(sheet->value(3, 4).toDouble(), 1200.0);
    EXPECT_EQ(sheet->text(3, 4), QStringLiteral("1200.00"));
    EXPECT_EQ(sheet->style(3, 1).fontName, QStringLiteral("Arial"));
    // The row after the last bill is blank.
    EXPECT_TRUE(sheet->text(4, 1).isEmpty());
}

TEST_F(BillListTest, F5RefillsAndAnEmptyListExportsNothing)
{
    frmTelephoneExpenseList* screen = open();
    // With no bills, lastRow stays at 1, the heading row.
    EXPECT_EQ(screen->lastRow, 1);
    // F11 on an empty list shows a message and opens no save dialog.
    QTest::keyClick(screen, Qt::Key_F11);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("No details found.   "));
    EXPECT_TRUE(ui().saveDialogs.empty());

    addBill(QStringLiteral("TLE01"), QStringLiteral("PSP1"), QStringLiteral("2026-04-01"), 5);
    // Adding a bill does not reload the screen; only F5 does.
    EXPECT_EQ(screen->lastRow, 1);  // not refreshed by itself
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_EQ(screen->lastRow, 2);
    ui().reset();
    // Queues one answer for the next save dialog, an empty name. The test then checks only the
    // dialog's default name.
    ui().saveFileNames = {QString()};
    QTest::keyClick(screen, Qt::Key_F11);
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("Telephone Expense List.xlsx"));
}

// At the keyboard: Enter or F3 on a selected bill opens it, as a
// double-click does.
TEST_F(BillListTest, EnterOrF3OnASelectedBillOpensIt)
{
    addBill(QStringLiteral("TLE01"), QStringLiteral("PSP1"), QStringLiteral("2026-04-01"), 5);
    addBill(QStringLiteral("TLE02"), QStringLiteral("PSP2"), QStringLiteral("2026-05-01"), 7);
    QStringList shown;
    // The first callback is the start of a new bill, the second opens a bill by its number; here
    // only the numbers opened are recorded.
    frmTelephoneExpenseList::setBillEntry([] {}, [&](const QString& key) { shown << key; });
    frmTelephoneExpenseList* screen = open();
    screen->FbTelephone->setFocus();
    // Model rows count from 0, so model row 2 is sheet row 3, which holds TLE02. Model row 1 holds
    // TLE01, and model row 0 is the heading.
    screen->FbTelephone->setCurrentIndex(screen->FbTelephone->model()->index(2, 0));
    QTest::keyClick(screen->FbTelephone, Qt::Key_Return);
    screen->FbTelephone->setCurrentIndex(screen->FbTelephone->model()->index(1, 0));
    QTest::keyClick(screen->FbTelephone, Qt::Key_F3);
    // The heading row opens nothing.
    screen->FbTelephone->setCurrentIndex(screen->FbTelephone->model()->index(0, 0));
    // Keypad Enter is a different key from Return, and it opens a bill the same way.
    QTest::keyClick(screen->FbTelephone, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TLE02"), QStringLiteral("TLE01")}));
}

// Ctrl+End goes to the last bill, which Enter then opens; not to an empty row
// under the list.
TEST_F(BillListTest, CtrlEndGoesToTheLastBill)
{
    for (int n = 1; n <= 3; ++n)
        addBill(QStringLiteral("TLE0%1").arg(n), QStringLiteral("PSP1"), QStringLiteral("2026-04-01"), n);
    QStringList shown;
    frmTelephoneExpenseList::setBillEntry([] {}, [&](const QString& key) { shown << key; });
    frmTelephoneExpenseList* screen = open();
    ReportSheet* sheet = screen->FbTelephone;
    // The sheet has more rows than the heading and three bills, so Ctrl+End has to stop at lastRow
    // instead of the model's last row.
    ASSERT_GT(sheet->model()->rowCount(), 4);  // empty rows below the list
    sheet->setFocus();
    sheet->setCurrentIndex(sheet->model()->index(1, 1));
    QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
    // The current model row counts from 0, so adding 1 gives the sheet row, here 4, which holds
    // TLE03.
    EXPECT_EQ(sheet->currentIndex().row() + 1, screen->lastRow);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(shown, QStringList{QStringLiteral("TLE03")});
    QTest::keyClick(sheet, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(sheet->currentIndex().row(), 0);
}

TEST_F(BillListTest, NewAndDoubleClickGoToTheBillEntry)
{
    addBill(QStringLiteral("TLE01"), QStringLiteral("PSP1"), QStringLiteral("2026-04-01"), 5);
    int started = 0;
    QStringList shown;
    frmTelephoneExpenseList::setBillEntry([&] { ++started; }, [&](const QString& key) { shown << key; });
    frmTelephoneExpenseList* screen = open();
    // F2 and the New button both start a new bill, so started reaches 2.
    QTest::keyClick(screen, Qt::Key_F2);
    QTest::mouseClick(screen->CmNew, Qt::LeftButton);
    EXPECT_EQ(started, 2);
    // rowDoubleClicked carries the sheet row: row 2 is TLE01. Row 6 lies past lastRow 2, so
    // nothing is opened.
    emit screen->FbTelephone->rowDoubleClicked(2);
    emit screen->FbTelephone->rowDoubleClicked(6);  // below the list: nothing
    EXPECT_EQ(shown, QStringList{QStringLiteral("TLE01")});
    // Opening a bill also puts its number in the session's openRecordKey.
    EXPECT_EQ(session().openRecordKey, QStringLiteral("TLE01"));

    // Outside the open year New only says why.
    session().finYearIsDefault = false;
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ui().onlyMessage(), kNotThisYear);
}
