/*
 * Tests the two telephone-bill statements, the salary statement and the bank summary, both
 * StatementScreen, and the SummedRows class that adds bill lines into rows. StatementsTest::SetUp
 * builds two companies, two providers, two service types, three employees, five numbers and bill
 * lines for three bills, then enters a session; choose<S> opens a screen, sets its month and picks
 * provider and service type through the F1 pick list. A test then presses Show or its key, waits
 * for the background fill with fx::waitForFill, and reads the sheet FBook by row and column, the
 * messages ui() recorded, the print file rpt.prn or the exported workbook.
 * StatementsOfANumberBilledTwice reruns both statements with the server's strict grouping mode off
 * and on.
 */
#include "core/background_query.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"
#include "reports/bank_summary.h"
#include "widgets/report_sheet.h"
#include "reports/salary_statement.h"
#include "reports/statement_rows.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>

namespace {

// The pick-list handler is set before F1 is pressed so it is in place when the list opens; it
// types the given text into the list's search box and takes the result with Return, so callers
// pass only enough of a name to find one entry.
void pick(QLineEdit* code, const QString& name)
{
    fx::onPickList([name](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, name);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    QTest::keyClick(code, Qt::Key_F1);
}

// One bill line: bill and bill code are text, amount, cug and deduct are the line's bill amount,
// allowance and cut, and slno orders the lines within a bill.
struct Line {
    const char* bill;
    const char* telNo;
    const char* subscriber;
    const char* billCode;
    double amount, cug, deduct;
    int slno;
};

// Every line goes to unit TVM and company QZ in the year database named by fx::kYearDb; the values
// are bound as parameters, so text with quotes or backslashes is stored as given.
void addLine(const Line& l)
{
    fx::exec(QStringLiteral("INSERT INTO %1.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_tel_no, "
                            "trans_sub_code, trans_bill_code, trans_bill_amt, trans_cug, trans_deduct_amt, trans_slno) "
                            "VALUES ('TVM','QZ',?,?,?,?,?,?,?,?)")
                 .arg(fx::kYearDb),
             {QString::fromLatin1(l.bill), QString::fromLatin1(l.telNo), QString::fromLatin1(l.subscriber),
              QString::fromLatin1(l.billCode), l.amount, l.cug, l.deduct, l.slno});
}

// Every data row of a statement (marker "n" with a number in column 2), its cells joined by '|'.
QStringList dataRows(const StatementScreen* screen, int columns, int marker)
{
    QStringList rows;
    // Rows after the heading up to lastRow are scanned; the separator row has marker n but an
    // empty column 2 and the total row has marker b, so both are skipped, and the marker column is
    // left out of the joined string.
    for (int row = StatementScreen::kHeadingRow + 1; row <= screen->lastRow; ++row) {
        if (screen->FBook->text(row, marker) != QStringLiteral("n") || screen->FBook->text(row, 2).isEmpty())
            continue;
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            if (c != marker)
                cells << screen->FBook->text(row, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

class StatementsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // Company AB shares department code D1 with the default company but names it differently,
        // so a statement that joins departments on the code alone would show the wrong name.
        fx::addCompany(QStringLiteral("AB"), QStringLiteral("Abacus Traders"), 2);
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addServiceType(QStringLiteral("PSR2"), QStringLiteral("Landline"));
        // The same department code in both companies.
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDepartment(QStringLiteral("AB"), QStringLiteral("D1"), QStringLiteral("Stores"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair"), .code = 12});
        fx::addEmployee({.slno = QStringLiteral("2"), .name = QStringLiteral("Anil Kumar"), .codeChar = QStringLiteral("AB"),
                         .code = 7, .unit = QStringLiteral("KCH"), .company = QStringLiteral("AB")});
        // A quote and a backslash in a name test that search, sheet, print and export all carry
        // such characters unchanged.
        fx::addEmployee({.slno = QStringLiteral("3"), .name = QStringLiteral("Rose O'Brien\\Roy"), .code = 30});
        const struct {
            const char *slno, *telNo, *service, *subscriber, *account;
        } numbers[] = {
            {"TL01", "1001", "PSR1", "1", "AC-1001"}, {"TL02", "1002", "PSR1", "2", "AC-1002"},
            {"TL03", "1003", "PSR1", "1", "AC-1003"}, {"TL04", "1004", "PSR2", "1", "AC-1004"},
            {"TL05", "1005", "PSR1", "3", "AC-1005"},
        };
        // Each number is added, then given its account code by a separate update, since the
        // addNumber call here sets no account.
        for (const auto& n : numbers) {
            fx::addNumber({.slno = QString::fromLatin1(n.slno), .telNo = QString::fromLatin1(n.telNo),
                           .service = QString::fromLatin1(n.service), .subscriber = QString::fromLatin1(n.subscriber)});
            fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_ac_code=? WHERE tel_no=?"),
                     {QString::fromLatin1(n.account), QString::fromLatin1(n.telNo)});
        }
        // May 2026 on AIRLINK's bill. 1003's line is of employee 2, while the
        // number master lists it for employee 1 now; 1004 is a landline.
        fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
        // This line's company share worked by hand: 1250.40 - 199 - 551.40 = 500.00.
        addLine({"TB01", "1001", "1", "880004", 1250.40, 199, 551.40, 1});
        addLine({"TB01", "1002", "2", "880005", 300, 199, 150, 2});
        addLine({"TB01", "1003", "2", "880006", 90, 0, 90, 3});
        addLine({"TB01", "1004", "1", "880007", 75, 0, 0, 4});
        // A third decimal is stored to two places, so 49.995 shows as 50.00 in every statement
        // below.
        addLine({"TB01", "1005", "3", "880008", 49.995, 0, 0, 5});
        // The other provider's bill of the month, and AIRLINK's of June.
        fx::addBillHeader(QStringLiteral("TB02"), QStringLiteral("PSP2"), QDate(2026, 5, 3));
        addLine({"TB02", "1001", "1", "990001", 500, 0, 0, 1});
        fx::addBillHeader(QStringLiteral("TB03"), QStringLiteral("PSP1"), QDate(2026, 6, 1));
        // The second provider's bill and this later bill must stay out of the first provider's
        // statement for the earlier month.
        addLine({"TB03", "1001", "1", "880100", 610, 199, 0, 1});
        fx::enterSession(1, QStringLiteral("admin"));
    }

    // Month first, then provider and service type, the two fields Show checks; each pick fills the
    // name next to the code field.
    template <typename S>
    S* choose(const QString& provider, const QString& service, const QDate& month)
    {
        S* screen = screens::show<S>();
        screen->DtFrom->setDate(month);
        pick(screen->TxProviderCode, provider);
        pick(screen->TxServiceTypeCode, service);
        return screen;
    }
};

TEST_F(StatementsTest, TheSalaryStatementShowsEachNumberWithTheCompanysShare)
{
    // Any day of the month selects the whole month: the 20th gives the same rows as the 1st in the
    // other tests.
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 20));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(ui().onlyMessage(), QString());
    // Worked by hand: 1250.40 - 199 - 551.40 = 500; Anil's 300 - 199 - 150 is
    // below nothing, so 0. 1003 left out (listed for another employee now),
    // 1004 (a landline) too. Anil's department D1 is his company's "Stores".
    // Rose's 49.995 is stored as 50.00.
    EXPECT_EQ(dataRows(screen, 13, 12),
              (QStringList{"1|1002|Anil Kumar|AB7|AC-1002|300.00|199.00|150.00|0.00|Stores|AB|KCH",
                           "2|1001|Meera Nair|QZ12|AC-1001|1250.40|199.00|551.40|500.00|Accounts|QZ|TVM",
                           "3|1005|Rose O'Brien\\Roy|QZ30|AC-1005|50.00|0.00|0.00|50.00|Accounts|QZ|TVM"}));
    // Rows 1 to 4 are titles and headings, 5 to 7 the three numbers, 8 the separator and 9 the
    // total.
    ASSERT_EQ(screen->lastRow, 9);
    EXPECT_EQ(screen->FBook->text(8, 12), QStringLiteral("n"));
    EXPECT_TRUE(screen->FBook->text(8, 2).isEmpty());
    EXPECT_EQ(screen->FBook->text(9, 2), QStringLiteral("Total"));
    EXPECT_EQ(screen->FBook->text(9, 12), QStringLiteral("b"));
    const QStringList totals{screen->FBook->text(9, 6), screen->FBook->text(9, 7), screen->FBook->text(9, 8),
                             screen->FBook->text(9, 9)};
    // Totals worked by hand: bills 1250.40 + 300 + 50 = 1600.40, allowances 199 + 199 = 398.00,
    // cuts 551.40 + 150 = 701.40, shares 500 + 0 + 50 = 550.00.
    EXPECT_EQ(totals, (QStringList{"1600.40", "398.00", "701.40", "550.00"}));
    // The cell holds a number, not only text, so 49.995 was rounded to 50 before it reached the
    // sheet.
    EXPECT_EQ(screen->FBook->value(7, 6).toDouble(), 50.0);
    EXPECT_EQ(screen->FBook->style(9, 6).fontSize, 10);
    EXPECT_TRUE(screen->FBook->style(9, 6).bold);
    EXPECT_TRUE(screen->FBook->style(9, 6).borders);
    EXPECT_EQ(screen->FBook->style(6, 6).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(screen->FBook->text(3, 1), QStringLiteral("Telephone Bills - [AIRLINK] Salary Statement For May-2026"));
}

// company is text for the pick list, empty meaning no company chosen; numbers lists column 2 of
// the expected data rows, comma-joined, empty when none should show.
struct FilterCase {
    const char* name;
    const char* company;
    const char* search;
    const char* numbers;  // column 2 of the data rows
};

class SalaryStatementFilters : public StatementsTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SalaryStatementFilters, CompanyAndSearchNarrowTheStatement)
{
    const FilterCase& c = GetParam();
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    // Dereferencing the pointer tests for an empty string without building a QString.
    if (*c.company)
        pick(screen->TxCompCode, QString::fromLatin1(c.company));
    const auto shownNumbers = [screen] {
        QStringList numbers;
        for (const QString& row : dataRows(screen, 13, 12))
            numbers << row.section(QLatin1Char('|'), 1, 1);
        return numbers;
    };
    screen->TxSearch->setText(QString::fromLatin1(c.search));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    QCoreApplication::processEvents();
    const QStringList numbers = shownNumbers();
    EXPECT_EQ(numbers.join(QLatin1Char(',')), QString::fromLatin1(c.numbers));
    // Once shown, the statement follows the search as it is typed, as the other lists do.
    if (*c.search) {
        screen->TxSearch->clear();
        EXPECT_TRUE(fx::waitForFill());
        EXPECT_GE(shownNumbers().size(), numbers.size());
        QTest::keyClicks(screen->TxSearch, QString::fromLatin1(c.search));
        EXPECT_TRUE(fx::waitForFill());
        EXPECT_EQ(shownNumbers().join(QLatin1Char(',')), QString::fromLatin1(c.numbers));
    }
    // Nothing found still gives the separator and a total row of zeros.
    if (numbers.isEmpty()) {
        EXPECT_EQ(screen->lastRow, 6);
        EXPECT_EQ(screen->FBook->text(6, 6), QStringLiteral("0.00"));
    }
}

// The percent case shows the search is matched literally, not as a wildcard; the last case shows
// company and search both apply, so a name from the other company finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalaryStatementFilters,
    ::testing::Values(FilterCase{"Everyone", "", "", "1002,1001,1005"},
                      FilterCase{"OneCompany", "Quill", "", "1001,1005"},
                      FilterCase{"OtherCompany", "Abacus", "", "1002"},
                      FilterCase{"PartOfAName", "", "eera", "1001"},
                      FilterCase{"PartOfANumber", "", "02", "1002"},
                      FilterCase{"AQuote", "", "O'Br", "1005"},
                      FilterCase{"ABackslash", "", "n\\R", "1005"},
                      FilterCase{"APercentIsNoWildcard", "", "%", ""},
                      FilterCase{"NothingFound", "", "zzz", ""},
                      FilterCase{"CompanyAndSearch", "Abacus", "Meera", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Show with nothing chosen stops at the provider check and leaves the sheet at the heading row 4;
// with a provider chosen it stops at the service type.
TEST_F(StatementsTest, ShowChecksTheProviderThenTheServiceType)
{
    auto* screen = screens::show<frmrptTelSalStatementfrm>();
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select a Service Provider.   "));
    EXPECT_EQ(screen->lastRow, 4);
    ui().reset();
    pick(screen->TxProviderCode, QStringLiteral("AIR"));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select a Service.   "));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(screen->lastRow, 4);

    // Another provider's code typed over the chosen one: the name no longer
    // fits it, so the statement is not shown under it.
    auto* statement = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    // Selecting all and typing replaces the chosen code, which empties the provider name; Show
    // checks that name, so a code without a matching name is refused as no provider.
    statement->TxProviderCode->setFocus();
    statement->TxProviderCode->selectAll();
    QTest::keyClicks(statement->TxProviderCode, QStringLiteral("PSP9"));
    EXPECT_EQ(statement->TxProviderName->text(), QString());
    ui().reset();
    QTest::mouseClick(statement->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select a Service Provider.   "));
    EXPECT_EQ(statement->lastRow, 4);
}

// Changing the month empties the sheet back to the heading row and retitles it, so Export finds no
// rows instead of writing the earlier month's statement.
TEST_F(StatementsTest, ANewMonthClearsTheStatementSoExportFindsNothing)
{
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    ASSERT_EQ(screen->lastRow, 9);
    screen->DtFrom->setDate(QDate(2026, 6, 1));
    EXPECT_EQ(screen->lastRow, 4);
    EXPECT_EQ(screen->FBook->usedRows(), 4);
    EXPECT_EQ(screen->FBook->text(3, 1), QStringLiteral("Telephone Bills - [AIRLINK] Salary Statement For June-2026"));
    QTest::mouseClick(screen->CmExport, Qt::LeftButton);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("No details found.   "));
}

TEST_F(StatementsTest, TheSalaryStatementSheetIsLaidOutForPrintingAndExport)
{
    auto* screen = screens::show<frmrptTelSalStatementfrm>();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Telephone - Salary Statement"));
    // The month of five days ago, month and year only.
    const QDate before = QDate::currentDate().addDays(-5);
    EXPECT_EQ(screen->DtFrom->date(), QDate(before.year(), before.month(), 1));
    EXPECT_EQ(screen->DtFrom->displayFormat(), QStringLiteral("MMMM-yyyy"));
    EXPECT_FALSE(screen->DtFrom->calendarPopup());
    ReportSheet* sheet = screen->FBook;
    EXPECT_EQ(sheet->lastColumn(), 13);
    // Column 12 is the marker column, hidden by a width of 0.
    const int widths[] = {1500, 3000, 6000, 2500, 2500, 3000, 2500, 2500, 2500, 5000, 5000, 0, 2500};
    const char* headings[] = {"Sl No",    "Phone No", "Name",     "Emp Code",   "A/C No",  "Bill Amt", "Allowance",
                              "Cut Sal",  "Comp Pay", "Department", "Company", "",         "Unit"};
    for (int c = 1; c <= 13; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet->sheetColumnWidth(c), widths[c - 1]);
        EXPECT_EQ(sheet->text(4, c), QString::fromLatin1(headings[c - 1]));
        EXPECT_TRUE(sheet->style(4, c).bold);
        EXPECT_EQ(sheet->style(4, c).fill, QColor(0xC0, 0xC0, 0xC0));
    }
    const struct {
        int row;
        QString text;
        int size;
    } titles[] = {{1, QStringLiteral("Quillzeta Industries"), 14}, {2, QStringLiteral("Thiruvananthapuram"), 10}};
    for (const auto& t : titles) {
        EXPECT_EQ(sheet->text(t.row, 1), t.text);
        EXPECT_EQ(sheet->style(t.row, 1).fontName, QStringLiteral("Book Antiqua"));
        EXPECT_EQ(sheet->style(t.row, 1).fontSize, t.size);
        EXPECT_TRUE(sheet->style(t.row, 1).bold);
        EXPECT_EQ(sheet->style(t.row, 1).colour, QColor(0, 0, 128));
    }
    EXPECT_EQ(sheet->sheetRowHeight(1), 500);
    EXPECT_EQ(screen->CmShow->text(), QStringLiteral("Show - F5"));
    EXPECT_EQ(screen->CmPrint->text(), QStringLiteral("Print- F6"));
    EXPECT_EQ(screen->CmExport->text(), QStringLiteral("Export- F11"));
    EXPECT_EQ(screen->CmClose->text(), QStringLiteral("Close- F9"));
}

// Each Enter moves focus one field on, from the month through provider, service type and company
// to Show.
TEST_F(StatementsTest, TheKeysOfTheSalaryStatement)
{
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    ASSERT_TRUE(fx::activate(screen));
    const struct {
        QWidget* from;
        QWidget* to;
    } steps[] = {{screen->DtFrom, screen->TxProviderCode},
                 {screen->TxProviderCode, screen->TxServiceTypeCode},
                 {screen->TxServiceTypeCode, screen->TxCompCode},
                 {screen->TxCompCode, screen->CmShow}};
    for (const auto& s : steps) {
        s.from->setFocus();
        // The key goes to whichever widget holds focus, which need not be s.from itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), s.to) << s.from->objectName().toStdString();
    }
    // Enter on the focused Show button shows the statement.
    QTest::keyClick(screen->CmShow, Qt::Key_Return);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(screen->lastRow, 9);
    // A changed company code empties its name.
    pick(screen->TxCompCode, QStringLiteral("Quill"));
    EXPECT_EQ(screen->TxCompName->text(), QStringLiteral("Quillzeta Industries"));
    // setText alone empties the name, so the screen reacts to any change of the code, not only to
    // typing.
    screen->TxCompCode->setText(QStringLiteral("Q"));
    EXPECT_TRUE(screen->TxCompName->text().isEmpty());
}

TEST_F(StatementsTest, TheBankSummaryListsOneLinePerNumberInSerialOrder)
{
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 31));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_TRUE(ui().messages.empty());
    // 1003 is in: the number master is joined on the number alone. The bill
    // numbers come back as typed, not "880004.00".
    EXPECT_EQ(dataRows(screen, 8, 8),
              (QStringList{"1|1001|Meera Nair|Thiruvananthapuram|AC-1001|880004|1250.40",
                           "2|1002|Anil Kumar|Kochi|AC-1002|880005|300.00",
                           "3|1003|Anil Kumar|Kochi|AC-1003|880006|90.00",
                           "4|1005|Rose O'Brien\\Roy|Thiruvananthapuram|AC-1005|880008|50.00"}));
    // Rows 5 to 8 hold the four numbers, 9 the separator and 10 the total; 1250.40 + 300 + 90 + 50
    // = 1690.40.
    ASSERT_EQ(screen->lastRow, 10);
    EXPECT_EQ(screen->FBook->text(10, 2), QStringLiteral("Total"));
    EXPECT_EQ(screen->FBook->text(10, 7), QStringLiteral("1690.40"));
    EXPECT_EQ(screen->FBook->text(10, 8), QStringLiteral("b"));
    EXPECT_EQ(screen->FBook->sheetRows(), 15);
    EXPECT_EQ(screen->FBook->text(3, 1), QStringLiteral("Telephone Bills - [AIRLINK] Bank Statement For May-2026"));
    // Column 8 is this sheet's marker column, hidden by a width of 0.
    EXPECT_EQ(screen->FBook->sheetColumnWidth(8), 0);

    // A month without bills: separator and a zero total, and Export still writes.
    screen->DtFrom->setDate(QDate(2026, 7, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_EQ(screen->lastRow, 6);
    EXPECT_EQ(screen->FBook->text(6, 7), QStringLiteral("0.00"));
    QTemporaryDir dir;
    // The export asks for a file name through the ui() double, which answers with the queued path
    // and records the default name it offered.
    ui().appFolder = dir.path();
    ui().saveFileNames.push_back(dir.filePath(QStringLiteral("bank.xlsx")));
    QTest::mouseClick(screen->CmExport, Qt::LeftButton);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bank.xlsx"))));
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    // The default name is made of the statement's title, the unit code and the month.
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("Telephone - Bank Statement TVM Jul-2026.xlsx"));
}

TEST_F(StatementsTest, TheBankSummaryGoesFromTheProviderToTheServiceTypeToShow)
{
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    ASSERT_TRUE(fx::activate(screen));
    screen->DtFrom->setFocus();
    QTest::keyClick(screen->DtFrom, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxProviderCode);
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxServiceTypeCode);
    screen->TxServiceTypeCode->setFocus();
    QTest::keyClick(screen->TxServiceTypeCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->CmShow);
}

// The keys the buttons name work as the buttons do, in both statements.
TEST_F(StatementsTest, TheFunctionKeysOnTheButtonsWork)
{
    QTemporaryDir dir;
    ui().appFolder = dir.path();
    // Both screens go through the same keys; the static_cast lets one initializer list hold the
    // two screen types.
    for (StatementScreen* screen :
         {static_cast<StatementScreen*>(choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"),
                                                                        QDate(2026, 5, 1))),
          static_cast<StatementScreen*>(choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"),
                                                                    QDate(2026, 5, 1)))}) {
        SCOPED_TRACE(screen->objectName().toStdString());
        ui().reset();
        ui().appFolder = dir.path();
        const QString name = screen->objectName();
        QTest::keyClick(screen->DtFrom, Qt::Key_F5);
        EXPECT_TRUE(fx::waitForFill());
        EXPECT_GT(screen->lastRow, StatementScreen::kHeadingRow);
        QTest::keyClick(screen->DtFrom, Qt::Key_F6);
        EXPECT_EQ(ui().started.size(), 1u);
        ui().saveFileNames.push_back(dir.filePath(name + QStringLiteral(".xlsx")));
        QTest::keyClick(screen->DtFrom, Qt::Key_F11);
        EXPECT_TRUE(QFile::exists(dir.filePath(name + QStringLiteral(".xlsx"))));
        // gtest evaluates the streamed text only when the check fails, so front() is called only
        // when messages is not empty.
        EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
        // F9 closes the screen with a deferred delete, which the posted events then carry out
        // before the lookup by name.
        QTest::keyClick(screen->DtFrom, Qt::Key_F9);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(screens::find(name), nullptr);
    }
}

TEST_F(StatementsTest, PrintWritesThePrintFileOfTheShownStatementAndStartsTheSpooler)
{
    QTemporaryDir dir;
    ui().appFolder = dir.path();
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    QTest::mouseClick(screen->CmPrint, Qt::LeftButton);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(screen->lastRow, 5);
    QFile file(dir.filePath(QStringLiteral("rpt.prn")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 72 lines each ended by CR LF leave 73 pieces after the split on LF, the last one empty.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // One page of 72 lines, each ended by CR LF (the split leaves an empty last piece).
    ASSERT_EQ(lines.size(), 73);
    EXPECT_EQ(lines[6], QByteArray("\\D1   1001        Meera Nair      Thiruvanan AC-1001            880004  1250.40\\d\r"));
    // An 80-dash rule separates the data lines from the total.
    EXPECT_EQ(lines[11], QByteArray(80, '-') + "\r");
    // The total is bold as the lines are.
    EXPECT_EQ(lines[12], QByteArray("\\D    Total                                                             1690.40\\d\r"));
    ASSERT_EQ(ui().started.size(), 1u);
    // The spooler is started with the print file's full path as its only argument.
    EXPECT_EQ(ui().started[0].arguments, QStringList{file.fileName()});
}

// The status bar tells when the print went to the print program, and only then.
TEST_F(StatementsTest, APrintHandedToThePrintProgramIsAnnounced)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        bool startFails;
    } cases[] = {{"started", false}, {"the print program missing", true}};
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    ASSERT_TRUE(fx::waitForFill());
    // Both cases share one shown statement; the ui() double is reset per case and told whether
    // starting the print program fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        ui().appFolder = dir.path();
        ui().startFails = c.startFails;
        QSignalSpy announced(&screenNews(), &ScreenNews::announced);
        QTest::keyClick(screen->DtFrom, Qt::Key_F6);
        ASSERT_EQ(ui().started.size(), 1u);
        if (c.startFails) {
            // When the start fails an error message is shown and nothing is announced in the
            // status bar.
            EXPECT_TRUE(ui().onlyMessage().startsWith(QStringLiteral("File Cannot be Printed.")));
            EXPECT_EQ(announced.count(), 0);
            continue;
        }
        EXPECT_TRUE(ui().messages.empty());
        ASSERT_EQ(announced.count(), 1);
        const QString text = announced.at(0).at(0).toString();
        // The expected text depends on the machine's default printer, so the test holds wherever
        // it runs.
        const QString printer = QPrinterInfo::defaultPrinterName();
        EXPECT_EQ(text, printer.isEmpty() ? QStringLiteral("Sent to the default printer")
                                          : QStringLiteral("Sent to the printer ") + printer);
    }
}

TEST_F(StatementsTest, TheSalaryStatementWorkbookReadsBackWithItsFiguresAndLook)
{
    // A missing python3 or openpyxl fails the test rather than skipping it.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is needed to read the workbook back";
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    QTemporaryDir dir;
    ui().appFolder = dir.path();
    const QString path = dir.filePath(QStringLiteral("salary.xlsx"));
    ui().saveFileNames.push_back(path);
    QTest::mouseClick(screen->CmExport, Qt::LeftButton);
    ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("Telephone - Salary Statement TVM May-2026.xlsx"));

    // The script prints one line per group of cells: title font, a heading's fill, the first data
    // row's values and number format, the total row, and the column layout.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(ws['A1'].value, ws['A1'].font.name, int(ws['A1'].font.size), ws['A1'].font.b)\n"
                                 "print(ws['F4'].value, ws['F4'].font.b, ws['F4'].fill.fgColor.rgb)\n"
                                 "print(ws['B6'].value, ws['F6'].value, ws['I6'].value, ws['F6'].number_format)\n"
                                 "print(ws['B9'].value, ws['I9'].value, int(ws['I9'].font.size), ws['I9'].border.top.style)\n"
                                 "print(ws.max_column, ws['L4'].value, ws.column_dimensions['L'].hidden, round(ws.column_dimensions['C'].width))\n"),
                  path});
    // Up to 30 seconds are allowed for the interpreter to load the workbook.
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // Name's 6000 units are 23.4 characters, stored with the cell padding as 24.1.
    EXPECT_EQ(out, (QStringList{"Quillzeta Industries Book Antiqua 14 True", "Bill Amt True FFC0C0C0",
                                "1001 1250.4 500 0.00", "Total 550 10 thin", "12 Unit False 24"}))
        << reader.readAllStandardError().toStdString();
}

TEST_F(StatementsTest, ALongStatementShowsItsEnd)
{
    // 30 more lines of 10 each make 34 data rows, so lastRow is 4 + 34 + 2 = 40, too many to fit
    // the view.
    for (int i = 0; i < 30; ++i) {
        const QString telNo = QString::number(2000 + i);
        fx::addNumber({.slno = QStringLiteral("TM%1").arg(i), .telNo = telNo, .subscriber = QStringLiteral("1")});
        const QByteArray number = telNo.toLatin1();
        addLine({"TB01", number.constData(), "1", "1", 10, 0, 0, 10 + i});
    }
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    ASSERT_EQ(screen->lastRow, 40);
    // The 27th row is the first in sight: the total row and the thirteen above it show.
    ReportSheet* sheet = screen->FBook;
    // rowAt counts from 0, so adding 1 gives the sheet's row number of the first visible row.
    EXPECT_EQ(sheet->rowAt(0) + 1, 27);
    // The total row, row 40, is index 39; its top and bottom must both lie inside the viewport.
    const int totalTop = sheet->rowViewportPosition(40 - 1);
    EXPECT_GE(totalTop, 0);
    EXPECT_LE(totalTop + sheet->rowHeight(40 - 1), sheet->viewport()->height());
}

TEST_F(StatementsTest, TabGoesThroughTheFieldsAndButtonsIntoTheStatement)
{
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    ASSERT_TRUE(fx::activate(screen));
    // (Tab in the month goes from the month to the year first.)
    screen->TxProviderCode->setFocus();
    // After the fields come the four buttons, then the sheet, and Tab from the sheet wraps round
    // to the month.
    const QWidget* expected[] = {screen->TxServiceTypeCode, screen->TxCompCode,
                                 screen->TxSearch,       screen->CmShow,            screen->CmPrint,
                                 screen->CmExport,       screen->CmClose,           screen->FBook,
                                 screen->DtFrom};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // In the statement the keys move over its cells: Ctrl+End reaches the total row.
    QTest::keyClick(screen->CmShow, Qt::Key_Return);
    EXPECT_TRUE(fx::waitForFill());
    screen->FBook->setFocus();
    QTest::keyClick(screen->FBook, Qt::Key_End, Qt::ControlModifier);
    // currentIndex counts from 0, so the row plus 1 is compared with lastRow.
    EXPECT_GE(screen->FBook->currentIndex().row() + 1, screen->lastRow);
}

TEST_F(StatementsTest, AFailedShowLeavesNoHalfStatementAndTheNextShowWorks)
{
    // The salary statement shows 3 numbers, so 40 more give 43 data rows once the number table is
    // back.
    for (int i = 0; i < 40; ++i) {
        const QString telNo = QString::number(3000 + i);
        fx::addNumber({.slno = QStringLiteral("TF%1").arg(i), .telNo = telNo, .subscriber = QStringLiteral("1")});
        const QByteArray number = telNo.toLatin1();
        addLine({"TB01", number.constData(), "1", "1", 10, 0, 0, 10 + i});
    }
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    // Renaming the number master makes the fill's query fail partway through the screen's work.
    fx::exec(QStringLiteral("RENAME TABLE corvina.acc_telnomaster TO corvina.acc_telnomaster_away"));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    // The table is renamed back before any ASSERT, so a failed check cannot leave it missing for
    // later tests.
    fx::exec(QStringLiteral("RENAME TABLE corvina.acc_telnomaster_away TO corvina.acc_telnomaster"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("acc_telnomaster"))) << ui().messages[0].text.toStdString();
    // After the failure the sheet holds only titles and headings: no partial rows remain.
    EXPECT_EQ(screen->lastRow, 4);
    EXPECT_EQ(screen->FBook->usedRows(), 4);

    // The sheet takes in the next statement: 43 lines, the separator and the total.
    ui().reset();
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    EXPECT_TRUE(ui().messages.empty());
    // 4 heading rows + 43 data rows + separator + total = 49.
    ASSERT_EQ(screen->lastRow, 4 + 43 + 2);
    EXPECT_GE(screen->FBook->model()->rowCount(), screen->lastRow);
}

// ------------------------------------------------- A number billed twice in a month

struct SqlModeCase {
    const char* name;
    bool fullGroupBy;  // the server refuses a grouping that leaves a column's value to chance
};

// May's AIRLINK bills as above, and a second AIRLINK bill of May with a
// second line of 1001. The number master keeps an old, disconnected row of
// 1001 for the same employee besides the row in use.
class StatementsOfANumberBilledTwice : public StatementsTest, public ::testing::WithParamInterface<SqlModeCase> {
protected:
    void SetUp() override
    {
        StatementsTest::SetUp();
        fx::addBillHeader(QStringLiteral("TB04"), QStringLiteral("PSP1"), QDate(2026, 5, 20));
        addLine({"TB04", "1001", "1", "880104", 600, 199, 51, 6});
        fx::addNumber({.slno = QStringLiteral("TL01OLD"), .telNo = QStringLiteral("1001"),
                       .subscriber = QStringLiteral("1"), .status = 1});
        fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_ac_code='AC-OLD' WHERE tel_slno='TL01OLD'"));
        if (GetParam().fullGroupBy) {
            // The test's own connection gets the mode for its session, and the global mode covers
            // connections opened later.
            db().execute(QStringLiteral("SET SESSION sql_mode=CONCAT(@@SESSION.sql_mode, ',ONLY_FULL_GROUP_BY')"));
            // A long statement reads on a connection of its own: the server is
            // set up so for every connection opened from now on, and those kept
            // from before go.
            serverMode_ = fx::scalar(QStringLiteral("SELECT @@GLOBAL.sql_mode"));
            fx::exec(QStringLiteral("SET GLOBAL sql_mode=CONCAT(@@GLOBAL.sql_mode, ',ONLY_FULL_GROUP_BY')"));
            // Connections opened before the global change keep the old mode, so they are dropped
            // and the next background read opens a new one.
            BackgroundQuery::finishAll();
        }
        ui().appFolder = folder_.path();
    }

    void TearDown() override
    {
        // The saved mode is bound as a parameter and restored before the base TearDown runs.
        if (GetParam().fullGroupBy)
            fx::exec(QStringLiteral("SET GLOBAL sql_mode=?"), {serverMode_});
        StatementsTest::TearDown();
    }
    QString serverMode_;

    // The print file of the shown statement, cut into its lines.
    QStringList printed(StatementScreen* screen)
    {
        QTest::mouseClick(screen->CmPrint, Qt::LeftButton);
        QFile file(folder_.filePath(QStringLiteral("rpt.prn")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    }

    QTemporaryDir folder_;
};

TEST_P(StatementsOfANumberBilledTwice, TheSalaryStatementAddsUpEveryLineOfTheNumber)
{
    auto* screen = choose<frmrptTelSalStatementfrm>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    // 1001: bills 1250.40 + 600 = 1850.40, CUG 199 + 199, cuts 551.40 + 51;
    // the company's shares 1250.40 - 199 - 551.40 = 500 and 600 - 199 - 51 =
    // 350. Its account is the one of the row in use, and the old row does not
    // count the lines twice.
    EXPECT_EQ(dataRows(screen, 13, 12),
              (QStringList{"1|1002|Anil Kumar|AB7|AC-1002|300.00|199.00|150.00|0.00|Stores|AB|KCH",
                           "2|1001|Meera Nair|QZ12|AC-1001|1850.40|398.00|602.40|850.00|Accounts|QZ|TVM",
                           "3|1005|Rose O'Brien\\Roy|QZ30|AC-1005|50.00|0.00|0.00|50.00|Accounts|QZ|TVM"}));
    ASSERT_EQ(screen->lastRow, 9);
    const QStringList totals{screen->FBook->text(9, 6), screen->FBook->text(9, 7), screen->FBook->text(9, 8),
                             screen->FBook->text(9, 9)};
    // Totals worked by hand: 1850.40 + 300 + 50 = 2200.40; 398 + 199 = 597.00; 602.40 + 150 =
    // 752.40; 850 + 0 + 50 = 900.00.
    EXPECT_EQ(totals, (QStringList{"2200.40", "597.00", "752.40", "900.00"}));

    const QStringList lines = printed(screen);
    ASSERT_GE(lines.size(), 12);
    // Columns 1 to 11 at their print widths (4, 15, 20, 10, 12, four amounts of 10, 17, 8), a blank between.
    EXPECT_EQ(lines[7], QStringLiteral("\\C2    1001            Meera Nair           QZ12       AC-1001         1850.40     "
                                       "398.00     602.40     850.00 Accounts          QZ      \\c"));
    EXPECT_EQ(lines[11], QStringLiteral("\\D\\C     Total                                                           2200.40 "
                                        "    597.00     752.40     900.00                           \\d\\c"));
}

TEST_P(StatementsOfANumberBilledTwice, TheBankSummaryAddsUpEveryLineOfTheNumber)
{
    auto* screen = choose<frmrptTelBankSummary>(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    // 1001 where its first line stands, with that line's bill number; 1250.40 + 600.
    EXPECT_EQ(dataRows(screen, 8, 8),
              (QStringList{"1|1001|Meera Nair|Thiruvananthapuram|AC-1001|880004|1850.40",
                           "2|1002|Anil Kumar|Kochi|AC-1002|880005|300.00",
                           "3|1003|Anil Kumar|Kochi|AC-1003|880006|90.00",
                           "4|1005|Rose O'Brien\\Roy|Thiruvananthapuram|AC-1005|880008|50.00"}));
    ASSERT_EQ(screen->lastRow, 10);
    // 1850.40 + 300 + 90 + 50 = 2290.40.
    EXPECT_EQ(screen->FBook->text(10, 7), QStringLiteral("2290.40"));

    const QStringList lines = printed(screen);
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[6], QStringLiteral("\\D1   1001        Meera Nair      Thiruvanan AC-1001            880004  1850.40\\d"));
    EXPECT_EQ(lines[12], QStringLiteral("\\D    Total                                                             2290.40\\d"));
}

INSTANTIATE_TEST_SUITE_P(SqlModes, StatementsOfANumberBilledTwice,
                         ::testing::Values(SqlModeCase{"ServerDefault", false}, SqlModeCase{"OnlyFullGroupBy", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// SummedRows groups lines by key in the order keys first appear; each row adds its lines' bill,
// allowance and cut, and its company pay is the sum of each line's bill - allowance - cut, taken
// as 0 when below 0; a line whose key and id were already added is not counted again.
TEST(StatementRows, LinesAddUpPerRowAndALineCountsOnce)
{
    struct Line {
        const char* key;
        const char* id;
        Cents bill, cug, cut;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<std::array<Cents, 4>> rows;  // bill, cug, cut, company pay
    };
    // Amounts are in cents: 125040 is 1250.40. In the second case row A's pay is 50000 + 35000 =
    // 85000, and row B's 30000 - 19900 - 15000 falls below 0, so 0.
    const Case cases[] = {
        {"one line", {{"A", "1", 50000, 19900, 10000}}, {{50000, 19900, 10000, 20100}}},
        {"two lines of a number",
         {{"A", "1", 125040, 19900, 55140}, {"B", "2", 30000, 19900, 15000}, {"A", "3", 60000, 19900, 5100}},
         {{185040, 39800, 60240, 85000}, {30000, 19900, 15000, 0}}},
        // Each line's share on its own: a small line covered by its CUG
        // takes nothing from the other's share.
        {"a share is never below nothing", {{"A", "1", 10000, 19900, 0}, {"A", "2", 60000, 19900, 0}},
         {{70000, 39800, 0, 40100}}},
        {"a line brought twice", {{"A", "1", 60000, 0, 0}, {"A", "1", 60000, 0, 0}}, {{60000, 0, 0, 60000}}},
        {"no lines", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummedRows rows;
        std::array<Cents, 4> total{};
        for (const Line& l : c.lines)
            rows.add(QString::fromLatin1(l.key), QString::fromLatin1(l.id), l.bill, l.cug, l.cut);
        ASSERT_EQ(rows.rows().size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const SummedRow& r = rows.rows()[i];
            EXPECT_EQ((std::array<Cents, 4>{r.bill, r.cug, r.cut, r.companyPay}), c.rows[i]) << i;
            for (size_t k = 0; k < 4; ++k)
                total[k] += c.rows[i][k];
        }
        // The total must equal the column sums of the expected rows; with no lines it is all
        // zeros.
        const SummedRow t = rows.total();
        EXPECT_EQ((std::array<Cents, 4>{t.bill, t.cug, t.cut, t.companyPay}), total);
    }
}
