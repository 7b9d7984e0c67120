// A bill line against its number's earlier months: the median, the rule,
// and the months read across the financial years' databases.
#include "bills/unusual_lines.h"
#include "bills/unusual_store.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "access/unusual_thresholds.h"
#include "bills/bill_list.h"
#include "bills/missing_bills.h"
#include "reports/month_overview.h"
#include "reports/salary_statement.h"
#include "reports/unusual_bills.h"
#include "widgets/report_sheet.h"
#include "workbook_reader.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace unusual;

namespace {
// Every month in these tests is its first day, so months compare as plain dates and addMonths
// stays on the first.
QDate month(int year, int m) { return QDate(year, m, 1); }
}  // namespace

// An empty list has no median; an odd count takes the middle of the sorted amounts (300, 100, 200
// sorts to 100, 200, 300, giving 200); an even count averages the middle two (100 and 400 give
// 250). The negative pair averages to -100.50 and expects -101, so a half goes away from zero. The
// four-amount case sorts to 0, 0, 0, 900, whose middle two are both 0.
TEST(UnusualLines, TheMedianOfTheEarlierMonths)
{
    // Each row pairs a list of amounts in cents with the median expected, or nullopt where there
    // is none.
    const struct {
        QVector<Cents> amounts;
        std::optional<Cents> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{500}, 500},
        {{300, 100, 200}, 200},
        {{100, 400}, 250},
        {{100, 101}, 101},   // 100.50 cents: half a cent rounds up
        {{-100, -101}, -101},
        {{0, 0, 900, 0}, 0},
    };
    // The stream adds the list's size to a failure message, which tells lists of different lengths
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(median(c.amounts), c.expected) << c.amounts.size();
}

// With the usual thresholds, a line must pass both 1.5 × median and median + 20000 cents. Against
// a median of 40000 both bounds are 60000, and both are strict: 60000 itself is usual and 60001 is
// unusual.
TEST(UnusualLines, ALineIsUnusualWhenItIsBothAFactorAndAnAmountAboveTheMedian)
{
    const Thresholds usual;  // 1.5 times and 200.00 over
    // Three earlier months whose median is 40000 cents, the base most rows below are judged
    // against.
    const QVector<MonthAmount> steady = {{month(2026, 4), 40000}, {month(2026, 3), 42000}, {month(2026, 2), 38000}};
    // One row per judgement: the line's amount, its earlier months, the thresholds, and whether it
    // should count as unusual.
    const struct {
        const char* name;
        Cents amount;
        QVector<MonthAmount> earlier;
        Thresholds thresholds;
        bool unusual;
    } cases[] = {
        {"treble", 120000, steady, usual, true},
        {"just over both", 60001, steady, usual, true},
        {"1.5 times exactly", 60000, steady, usual, false},
        {"over the factor, not 200 more", 9000, {{month(2026, 4), 5000}}, usual, false},
        {"200 more, not over the factor", 70000, {{month(2026, 4), 60000}}, usual, false},
        {"a first bill", 999999, {}, usual, false},
        {"nothing billed before, now 300", 30000, {{month(2026, 4), 0}, {month(2026, 3), 0}}, usual, true},
        {"a company's own thresholds", 50000, steady, Thresholds{1.2, 5000}, true},
        // Months of the bill itself and after it do not count.
        {"later months left out", 120000, {{month(2026, 5), 120000}, {month(2026, 6), 130000}}, usual, false},
    };
    // Every line is judged as a bill of May 2026. A history of 5000 with a line of 9000 fails the
    // amount bound, being only 4000 over. The thresholds 1.2 and 5000 make 50000 pass both 48000
    // and 45000. A history of zeros makes 30000 unusual, since 0 × 1.5 and 0 + 20000 are both
    // passed.
    for (const auto& c : cases)
        EXPECT_EQ(judge(c.amount, month(2026, 5), c.earlier, c.thresholds).unusual, c.unusual) << c.name;
}

// The twelve months run back from April 2026 to May 2025. Only the six newest, April 2026 down to
// November 2025 and newest first in f.months, make the median, so it is 100000 and 120000 is just
// 1.2 times that. Had all twelve counted, the median would be (10000 + 100000) / 2 = 55000 and the
// line would be unusual.
TEST(UnusualLines, OnlyTheLatestSixMonthsCountAndTheTextNamesThem)
{
    QVector<MonthAmount> earlier;
    // Twelve months back: 100.00 each in the older six, 1,000.00 in the latest six.
    for (int back = 1; back <= 12; ++back)
        earlier.push_back({month(2026, 5).addMonths(-back), back <= 6 ? 100000 : 10000});
    const Finding f = judge(120000, month(2026, 5), earlier, Thresholds{});
    EXPECT_EQ(f.median, 100000);
    EXPECT_FALSE(f.unusual);
    ASSERT_EQ(f.months.size(), kMonths);
    EXPECT_EQ(f.months.first(), month(2026, 4));
    EXPECT_EQ(f.months.last(), month(2025, 11));

    // Two months of 30000 and 20000 give a median of 25000, and 90000 is 3.6 times that and 65000
    // over. The text gives amounts with two decimals and names the months newest first, whatever
    // order they were passed in.
    const Finding two = judge(90000, month(2026, 5), {{month(2026, 3), 30000}, {month(2026, 4), 20000}}, Thresholds{});
    EXPECT_TRUE(two.unusual);
    EXPECT_EQ(findingText(two, 90000),
              QStringLiteral("Usual for this number: 250.00, the median of Apr-2026 and Mar-2026; this line is 3.60 "
                             "times that."));
    // A line with no earlier months gets the first-bill text instead of a median and a factor.
    EXPECT_EQ(findingText(judge(100, month(2026, 5), {}, Thresholds{}), 100),
              QStringLiteral("The first bill of this number: nothing to compare with."));
}

// Fixture for the parts that read and write the databases: two financial years, a clerk's session
// in company QZ, and no stored thresholds.
class UnusualStoreTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // Adds the year before the session's as a database of its own, April 2025 to March 2026,
        // so earlier months can lie in a database other than the current year's.
        fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-2026"), fx::kOldYearDb, false);
        // The session is user 18, the clerk; the test about administrators relies on starting from
        // a user who is not one.
        fx::enterSession(18, QStringLiteral("clerk"));
        // Company QZ; bills and thresholds stored under any other company code must be left out.
        session().compCode = QStringLiteral("QZ");
        // Emptied so every test starts from the default thresholds, 1.50 times and 200.00 over.
        fx::exec(QStringLiteral("DELETE FROM corvina.acc_unusual_settings"));
    }

    // April's bills, the usual, and May's: 9447000001 trebled, 9447000002 as
    // usual, 9447000003 (another provider) doubled and more than 200 over.
    void addMayBills()
    {
        // Two providers, so that the report can be narrowed to one of them.
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        // Employee 501, to whom every line is tied below.
        fx::addEmployee({.slno = QStringLiteral("501"), .name = QStringLiteral("Meera Nair"), .code = 1501});
        // One row per bill line; rows of the same bill share one header.
        const struct {
            const char* bill;
            const char* provider;
            QDate month;
            const char* number;
            double amount;
        } lines[] = {
            {"A1", "PSP1", QDate(2026, 4, 1), "9447000001", 400}, {"A1", "PSP1", QDate(2026, 4, 1), "9447000002", 300},
            {"A2", "PSP2", QDate(2026, 4, 1), "9447000003", 250}, {"M1", "PSP1", QDate(2026, 5, 1), "9447000001", 1200},
            {"M1", "PSP1", QDate(2026, 5, 1), "9447000002", 310}, {"M2", "PSP2", QDate(2026, 5, 1), "9447000003", 600},
        };
        // Remembers the bills already given a header, so each header is added once, before its
        // first line, and later rows of the same bill only add lines.
        QSet<QString> bills;
        for (const auto& l : lines) {
            if (!bills.contains(QString::fromLatin1(l.bill))) {
                fx::addBillHeader(QString::fromLatin1(l.bill), QString::fromLatin1(l.provider), l.month);
                bills.insert(QString::fromLatin1(l.bill));
            }
            fx::addBillLine(QString::fromLatin1(l.bill), QString::fromLatin1(l.number), l.amount);
        }
        // Ties every line in the current year's database to employee 501, which is how the
        // report's name column is filled.
        fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_sub_code='501'").arg(fx::kYearDb));
    }
};

TEST_F(UnusualStoreTest, TheEarlierMonthsComeFromEveryYearTheyLieIn)
{
    // February and March in last year's database, April in this year's, two
    // bills in April; May is the bill's own month; a bill of another company.
    fx::addBillHeader(QStringLiteral("OLD1"), QStringLiteral("PSP1"), QDate(2026, 2, 1), fx::kOldYearDb);
    fx::addBillLine(QStringLiteral("OLD1"), QStringLiteral("9447000001"), 300, fx::kOldYearDb);
    fx::addBillHeader(QStringLiteral("OLD2"), QStringLiteral("PSP1"), QDate(2026, 3, 1), fx::kOldYearDb);
    fx::addBillLine(QStringLiteral("OLD2"), QStringLiteral("9447000001"), 320, fx::kOldYearDb);
    fx::addBillHeader(QStringLiteral("NEW1"), QStringLiteral("PSP1"), QDate(2026, 4, 1));
    fx::addBillLine(QStringLiteral("NEW1"), QStringLiteral("9447000001"), 200);
    fx::addBillHeader(QStringLiteral("NEW2"), QStringLiteral("PSP2"), QDate(2026, 4, 1));
    fx::addBillLine(QStringLiteral("NEW2"), QStringLiteral("9447000001"), 150);
    fx::addBillHeader(QStringLiteral("NEW3"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
    fx::addBillLine(QStringLiteral("NEW3"), QStringLiteral("9447000001"), 999);
    fx::addBillHeader(QStringLiteral("NV1"), QStringLiteral("PSP1"), QDate(2026, 4, 1));
    fx::addBillLine(QStringLiteral("NV1"), QStringLiteral("9447000001"), 5000);
    // Moves NV1 to company NV, so its April line must not be added to QZ's April.
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET comp_code='NV' WHERE tel_bill_no='NV1'").arg(fx::kYearDb));

    // 9447000009 has no lines in either year, so it gets no entry at all and the map holds one
    // number.
    const auto months = unusual_store::earlierMonths({QStringLiteral("9447000001"), QStringLiteral("9447000009")},
                                                     QDate(2026, 5, 20));
    ASSERT_EQ(months.size(), 1);
    QVector<MonthAmount> got = months.value(QStringLiteral("9447000001"));
    // Sorted by month so the comparison holds whatever order the months come back in.
    std::sort(got.begin(), got.end(), [](const MonthAmount& a, const MonthAmount& b) { return a.month < b.month; });
    // Amounts come back in cents, so the 300 entered becomes 30000.
    EXPECT_EQ(got, (QVector<MonthAmount>{{QDate(2026, 2, 1), 30000}, {QDate(2026, 3, 1), 32000}, {QDate(2026, 4, 1), 35000}}));

    // The bill being edited is not its own history.
    const auto without = unusual_store::earlierMonths({QStringLiteral("9447000001")}, QDate(2026, 5, 1),
                                                      QStringLiteral("NEW1"));
    // With NEW1 left out, April holds only NEW2's 150.00. It still counts as a month, so three
    // months remain.
    const QVector<MonthAmount> edited = without.value(QStringLiteral("9447000001"));
    ASSERT_EQ(edited.size(), 3);
    const auto april = std::find_if(edited.begin(), edited.end(),
                                    [](const MonthAmount& m) { return m.month == QDate(2026, 4, 1); });
    ASSERT_NE(april, edited.end());
    EXPECT_EQ(april->amount, 15000);
}

// With no stored row for QZ the defaults apply.
TEST_F(UnusualStoreTest, ACompanyKeepsItsOwnThresholds)
{
    EXPECT_EQ(unusual_store::thresholds(), Thresholds{});
    // Two companies' rows. Only the session company's row must be read: QZ's factor 2.00, and its
    // 500.00 as 50000 cents.
    fx::exec(QStringLiteral("INSERT INTO corvina.acc_unusual_settings (comp_code, unusual_factor, unusual_above) "
                            "VALUES ('QZ', 2.00, 500.00), ('NV', 3.00, 50.00)"));
    EXPECT_EQ(unusual_store::thresholds(), (Thresholds{2.0, 50000}));
}

// The month's unusual lines of every provider, or of one: shown, exported and
// printed through the print file.
TEST_F(UnusualStoreTest, TheUnusualBillsReportListsTheMonthsUnusualLines)
{
    // After addMayBills, May's 1200.00 for 9447000001 is three times April's 400.00 and 800.00
    // over. 9447000003's 600.00 is 2.4 times 250.00 and 350.00 over. 9447000002's 310.00 against
    // 300.00 passes neither bound.
    addMayBills();

    // F5 fills the report for the month in DtFrom, for every provider while no provider is
    // entered.
    auto* report = screens::show<frmrptUnusualBills>();
    report->DtFrom->setDate(QDate(2026, 5, 1));
    QTest::keyClick(report, Qt::Key_F5);
    // Two rows below the heading, the two unusual lines, with PSP1's line first.
    ASSERT_EQ(report->lastRow, frmrptUnusualBills::kHeadingRow + 2);
    const int first = frmrptUnusualBills::kHeadingRow + 1;
    EXPECT_EQ(report->FBook->text(first, frmrptUnusualBills::ProviderColumn), QStringLiteral("AIRLINK"));
    EXPECT_EQ(report->FBook->text(first, frmrptUnusualBills::NumberColumn), QStringLiteral("9447000001"));
    EXPECT_EQ(report->FBook->text(first, frmrptUnusualBills::NameColumn), QStringLiteral("Meera Nair"));
    EXPECT_EQ(report->FBook->value(first, frmrptUnusualBills::AmountColumn).toDouble(), 1200);
    EXPECT_EQ(report->FBook->value(first, frmrptUnusualBills::MedianColumn).toDouble(), 400);
    // The times column is amount over median, 1200 / 400 = 3.00, shown as text with two decimals.
    EXPECT_EQ(report->FBook->text(first, frmrptUnusualBills::TimesColumn), QStringLiteral("3.00"));
    EXPECT_EQ(report->FBook->text(first + 1, frmrptUnusualBills::NumberColumn), QStringLiteral("9447000003"));

    // One provider's.
    report->TxProviderCode->setText(QStringLiteral("PSP2"));
    // Entering a provider's code and name narrows the next fill to that provider.
    report->TxProviderName->setText(QStringLiteral("STATE TELECOM"));
    {
        // Collects what the screen announces while in scope; the refill announces how many lines
        // it found.
        fx::Announcements said;
        QTest::keyClick(report, Qt::Key_F5);
        EXPECT_EQ(said.texts, QStringList{QStringLiteral("1 unusual line")});
    }
    ASSERT_EQ(report->lastRow, frmrptUnusualBills::kHeadingRow + 1);
    EXPECT_EQ(report->FBook->text(first, frmrptUnusualBills::NumberColumn), QStringLiteral("9447000003"));
    // The title names the provider, on the screen, the printout and the workbook.
    EXPECT_EQ(report->FBook->text(3, frmrptUnusualBills::ProviderColumn),
              QStringLiteral("Unusual Bills of STATE TELECOM for May-2026"));

    // Printed through the print file, and exported.
    QTemporaryDir folder;
    // The print file goes to the program folder, pointed here at the temporary folder.
    scripted().appFolder = folder.path();
    // F6 prints by writing rpt.prn and starting one outside process, which scripted() records.
    QTest::keyClick(report, Qt::Key_F6);
    QFile printed(folder.filePath(QStringLiteral("rpt.prn")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().contains("9447000003"));
    EXPECT_EQ(scripted().started.size(), 1u);
    const QString out = folder.filePath(QStringLiteral("unusual.xlsx"));
    // F11 asks for a file name, and the queued name answers that question.
    scripted().saveFileNames.push_back(out);
    QTest::keyClick(report, Qt::Key_F11);
    const auto sheet = readWorkbookSheet(out);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->cell(QStringLiteral("B5")).value, QStringLiteral("9447000003"));
    // Row 5 of the workbook holds the one line; column F carries its median, 250 for April's
    // 250.00.
    EXPECT_EQ(sheet->cell(QStringLiteral("F5")).value, QStringLiteral("250"));
    EXPECT_TRUE(sheet->hiddenColumns.isEmpty());
    // All seven columns are exported and none is hidden.
    EXPECT_EQ(sheet->columns, 7);

    // A month without any says so, naming the provider chosen.
    scripted().reset();
    // April has no unusual lines, since these bills have no earlier months to compare with; the
    // message names the provider still entered.
    report->DtFrom->setDate(QDate(2026, 4, 1));
    QTest::keyClick(report, Qt::Key_F5);
    EXPECT_EQ(scripted().onlyMessage(), QStringLiteral("No unusual lines in the bills of STATE TELECOM for Apr-2026."));
}

// An administrator keeps the company's thresholds; a save over another
// workstation's writes nothing and shows what is stored.
TEST_F(UnusualStoreTest, AnAdministratorKeepsTheThresholdsOfTheCompany)
{
    // Two users, the administrator in group 1 and the clerk in group 2; the session is still the
    // clerk's from SetUp.
    fx::addUser({.id = 1, .name = QStringLiteral("admin"), .group = 1});
    fx::addUser({.id = 18, .name = QStringLiteral("clerk"), .group = 2});
    // The clerk is refused: no screen opens, and exactly one message is shown.
    EXPECT_EQ(frmUnusualThresholds::openForAdministrator(), nullptr);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Only administrators may change the thresholds of unusual bills.   "));
    ui().reset();

    // Switching the session to user 1 makes it an administrator's.
    session().userId = QStringLiteral("1");
    frmUnusualThresholds* screen = frmUnusualThresholds::openForAdministrator();
    ASSERT_NE(screen, nullptr);
    // With no stored row, the boxes show the defaults with two decimals.
    EXPECT_EQ(screen->TxFactor->text(), QStringLiteral("1.50"));
    EXPECT_EQ(screen->TxAbove->text(), QStringLiteral("200.00"));
    screen->TxFactor->setText(QStringLiteral("2"));
    screen->TxAbove->setText(QStringLiteral("350"));
    // F5 saves, and 350 is kept as 35000 cents.
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    EXPECT_EQ(unusual_store::thresholds(), (Thresholds{2.0, 35000}));

    // Changed meanwhile on another workstation.
    fx::exec(QStringLiteral("UPDATE corvina.acc_unusual_settings SET unusual_factor=3, row_version=row_version+1"));
    // The bump of row_version above stands for another workstation's save after this screen read
    // the settings. The save of 2.5 is then refused, the screen reloads 3.00, and the stored
    // factor stays 3.
    screen->TxFactor->setText(QStringLiteral("2.5"));
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_TRUE(ui().onlyMessage().contains(QStringLiteral("Yours were not saved"))) << ui().onlyMessage().toStdString();
    EXPECT_EQ(screen->TxFactor->text(), QStringLiteral("3.00"));
    EXPECT_EQ(unusual_store::thresholds().factor, 3.0);

    ui().reset();
    // A factor under 1.00 is refused with its own message.
    screen->TxFactor->setText(QStringLiteral("0.5"));
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The factor must be 1.00 or more.   "));
    // Closes the screen without asking about the text left in its boxes.
    screen->closeDiscarding();
}

// The month at a glance: the bills per provider, the numbers without a bill,
// the unusual lines and the deduction, each opening the screen behind it.
TEST_F(UnusualStoreTest, TheMonthAtAGlanceCountsAndOpensWhatIsBehindEachFigure)
{
    // The May bills plus M3, a PSP1 header without lines, so PSP1 counts two bills for the month.
    addMayBills();
    fx::addBillHeader(QStringLiteral("M3"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
    // M1 is finalised with a bill amount of 1510.00, which gives one finalised bill and the
    // provider's total.
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET tel_finalise=1, tel_bill_amt=1510 WHERE tel_bill_no='M1'").arg(fx::kYearDb));
    // 900.00 deducted on 9447000001's line; this becomes the salary deduction figure.
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_deduct_amt=900 WHERE trans_bill_no='M1' AND "
                            "trans_tel_no='9447000001'").arg(fx::kYearDb));
    // Service type PSR1, Mobile, taken by the numbers below.
    fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
    // Three numbers of employee 501, each with the last four digits as slno. 9447000004 has no May
    // line, so it is the one number in use without a bill.
    for (const char* number : {"9447000001", "9447000002", "9447000004"})
        fx::addNumber({.slno = QString::fromLatin1(number).right(4), .telNo = QString::fromLatin1(number),
                       .subscriber = QStringLiteral("501")});
    // The same number held by the same employee before, and disconnected:
    // its line is counted once.
    fx::addNumber({.slno = QStringLiteral("OLD1"), .telNo = QStringLiteral("9447000001"),
                   .subscriber = QStringLiteral("501"), .status = 1});

    // F5 fills every figure for the month in DtMonth.
    auto* overview = screens::show<frmMonthOverview>();
    overview->DtMonth->setDate(QDate(2026, 5, 1));
    QTest::keyClick(overview, Qt::Key_F5);
    // One row per provider with bills in the month.
    ASSERT_EQ(overview->GrProviders->rowCount(), 2);
    // Reads the text of one cell of the providers grid.
    const auto cell = [overview](int row, int column) { return overview->GrProviders->item(row, column)->text(); };
    EXPECT_EQ(cell(0, frmMonthOverview::ProviderName), QStringLiteral("AIRLINK"));
    EXPECT_EQ(cell(0, frmMonthOverview::BillsColumn), QStringLiteral("2"));
    EXPECT_EQ(cell(0, frmMonthOverview::FinalisedColumn), QStringLiteral("1"));
    EXPECT_EQ(cell(0, frmMonthOverview::TotalColumn), QStringLiteral("1510.00"));
    EXPECT_EQ(cell(1, frmMonthOverview::ProviderName), QStringLiteral("STATE TELECOM"));
    EXPECT_EQ(overview->missingNumbers, 1);
    EXPECT_EQ(overview->CmMissing->text(), QStringLiteral("Numbers in use without a bill in May-2026: 1"));
    // The two unusual lines are the same two that the report lists.
    EXPECT_EQ(overview->CmUnusual->text(), QStringLiteral("Unusual lines: 2"));
    EXPECT_EQ(overview->CmDeduction->text(), QStringLiteral("Salary deduction: 900.00"));

    // Clicking the figure opens the report, already filled for the same month.
    QTest::mouseClick(overview->CmUnusual, Qt::LeftButton);
    auto* report = screens::find<frmrptUnusualBills>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->DtFrom->date().month(), 5);
    EXPECT_EQ(report->lastRow, frmrptUnusualBills::kHeadingRow + 2);

    // The numbers without a bill and the deduction, by provider and service
    // type; a line whose number and employee the master does not list has no
    // service type.
    const auto rows = [](const QTableWidget* list) {
        // Flattens a grid row by row, each row adding its cells in column order.
        QStringList texts;
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->item(r, c)->text();
        return texts;
    };
    // PSP1, Mobile, 1: the number 9447000004 under its provider and service type.
    EXPECT_EQ(rows(overview->GrMissing), QStringList({QStringLiteral("AIRLINK"), QStringLiteral("Mobile"),
                                                      QStringLiteral("1")}));
    // 9447000003 is not in the number master, so PSP2's row has no service type, and with nothing
    // deducted on it its figure is 0.00.
    EXPECT_EQ(rows(overview->GrDeduction),
              QStringList({QStringLiteral("AIRLINK"), QStringLiteral("Mobile"), QStringLiteral("900.00"),
                           QStringLiteral("STATE TELECOM"), QStringLiteral("(not in the number master)"),
                           QStringLiteral("0.00")}));

    // Enter on a row of the missing numbers shows Missing Bills for its
    // provider, service type and month.
    overview->GrMissing->setFocus();
    // The current row's provider, service type and month become the filter of the Missing Bills
    // screen.
    overview->GrMissing->setCurrentCell(0, frmMonthOverview::PairFigure);
    QTest::keyClick(overview->GrMissing, Qt::Key_Return);
    auto* missing = screens::find<frmrptMissingBills>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->DtFrom->date().month(), 5);
    EXPECT_EQ(missing->TxProviderCode->text(), QStringLiteral("PSP1"));
    EXPECT_EQ(missing->TxServiceTypeCode->text(), QStringLiteral("PSR1"));
    // One phone row after the heading rows, holding 9447000004.
    ASSERT_EQ(missing->lastRow, frmrptMissingBills::kHeadingRows + 1);
    EXPECT_EQ(missing->FBBrs->text(missing->lastRow, frmrptMissingBills::PhoneColumn), QStringLiteral("9447000004"));

    // The deduction figure shows the statement of its current row.
    overview->GrDeduction->setCurrentCell(0, frmMonthOverview::PairProvider);
    // The statement opens for the current deduction row; waitForFill waits until it has been
    // filled.
    QTest::mouseClick(overview->CmDeduction, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    auto* statement = screens::find<frmrptTelSalStatementfrm>();
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->TxProviderCode->text(), QStringLiteral("PSP1"));
    EXPECT_EQ(statement->TxServiceTypeCode->text(), QStringLiteral("PSR1"));
    ASSERT_GT(statement->lastRow, StatementScreen::kHeadingRow);
    EXPECT_EQ(statement->FBook->text(StatementScreen::kHeadingRow + 1, frmrptTelSalStatementfrm::PhoneColumn),
              QStringLiteral("9447000001"));
    // Lines no statement holds open it for the clerk to choose the type.
    ui().reset();
    // The row without a service type fills in the provider only, leaves the type for the clerk to
    // choose, and shows no message.
    overview->GrDeduction->setCurrentCell(1, frmMonthOverview::PairProvider);
    QTest::mouseClick(overview->CmDeduction, Qt::LeftButton);
    EXPECT_EQ(statement->TxProviderCode->text(), QStringLiteral("PSP2"));
    EXPECT_EQ(statement->TxServiceTypeCode->text(), QString());
    EXPECT_EQ(statement->TxServiceTypeName->text(), QString());
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();

    // Enter on a provider opens the bill list at its first bill of the month.
    overview->GrProviders->setFocus();
    // Row 1 is PSP2, whose one May bill is M2.
    overview->GrProviders->setCurrentCell(1, frmMonthOverview::ProviderName);
    QTest::keyClick(overview->GrProviders, Qt::Key_Return);
    auto* list = screens::find<frmTelephoneExpenseList>();
    ASSERT_NE(list, nullptr);
    // The grid's text rows count from one, so the view's zero-based current row is shifted by one.
    EXPECT_EQ(list->FbTelephone->text(list->FbTelephone->currentIndex().row() + 1, frmTelephoneExpenseList::BillNoColumn),
              QStringLiteral("M2"));
    // Figures the server could not give are not left from the month before.
    ui().reset();
    // With the lines table renamed, reading a month fails. Changing DtMonth refills the figures
    // without F5, and the table gets its name back before the checks.
    fx::exec(QStringLiteral("RENAME TABLE %1.acc_tel_exp_trans TO %1.lines_away").arg(fx::kYearDb));
    overview->DtMonth->setDate(QDate(2026, 4, 1));
    fx::exec(QStringLiteral("RENAME TABLE %1.lines_away TO %1.acc_tel_exp_trans").arg(fx::kYearDb));
    // One error message, and the figures that depend on the lines read "(not read)" rather than
    // keeping May's; the deduction grid is emptied.
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(overview->CmMissing->text(), QStringLiteral("Numbers in use without a bill in Apr-2026: (not read)"));
    EXPECT_EQ(overview->CmDeduction->text(), QStringLiteral("Salary deduction: (not read)"));
    EXPECT_EQ(overview->GrDeduction->rowCount(), 0);
}
