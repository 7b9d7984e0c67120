// The trend charts: the months and their figures as numbers (gaps where no
// bill was), read across the years' databases; the chart drawn from them;
// the number's chart opened from the number master and the numbers list;
// the picture and the figures saved.
#include "fixtures.h"
#include "workbook_reader.h"

#include "core/session_context.h"
#include "masters/telephone_master.h"
#include "reports/telephone_numbers_list.h"
#include "reports/trend_charts.h"
#include "reports/trend_data.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

using trends::Series;
using Values = QVector<std::optional<Cents>>;

// monthsEnding moves the given day to the first of its month and counts back 24 months by default.
// So 17 Feb 2026 gives Mar-2024 to Feb-2026, with Jan-2025 ten steps in. An invalid date gives no
// months.
TEST(TrendData, TheMonthsEndWithTheChosenOneOldestFirst)
{
    const QVector<QDate> months = trends::monthsEnding(QDate(2026, 2, 17));
    ASSERT_EQ(months.size(), 24);
    EXPECT_EQ(months.first(), QDate(2024, 3, 1));
    EXPECT_EQ(months[10], QDate(2025, 1, 1));
    EXPECT_EQ(months.last(), QDate(2026, 2, 1));
    // The second argument sets the count, so three months ending Feb-2026 cross back to Dec-2025.
    EXPECT_EQ(trends::monthsEnding(QDate(2026, 2, 1), 3),
              (QVector<QDate>{QDate(2025, 12, 1), QDate(2026, 1, 1), QDate(2026, 2, 1)}));
    EXPECT_TRUE(trends::monthsEnding(QDate()).isEmpty());
}

TEST(TrendData, FiguresGoIntoTheirSeriesAndMonthsAndMissingMonthsStayEmpty)
{
    const QVector<QDate> months = trends::monthsEnding(QDate(2026, 4, 1), 4);  // Jan to Apr
    // Each figure is a date, a series name and cents. Any day of a month lands in that month's
    // slot, and bills of one month add, so AIRLINK's January is 500 + 250 = 750. Figures outside
    // the months are dropped, but their series still appears, as OTHER does, with every slot
    // empty.
    const trends::Table table = trends::tabulate(
        months,
        {{QDate(2026, 1, 20), QStringLiteral("STATE"), 1000},
         {QDate(2026, 1, 1), QStringLiteral("AIRLINK"), 500},
         {QDate(2026, 1, 31), QStringLiteral("AIRLINK"), 250},  // a second bill of the month
         {QDate(2026, 3, 1), QStringLiteral("AIRLINK"), 0},     // a bill of nothing is a figure
         {QDate(2025, 12, 1), QStringLiteral("AIRLINK"), 999},  // before the months
         {QDate(2026, 5, 1), QStringLiteral("OTHER"), 999}},    // after them
        {QStringLiteral("KEPT")});
    // KEPT comes first because the third argument asks for it, though no figure names it; AIRLINK,
    // OTHER and STATE follow in name order.
    ASSERT_EQ(table.series.size(), 4);
    // The series asked for first, the others by name.
    EXPECT_EQ(table.series[0], (Series{QStringLiteral("KEPT"), Values(4)}));
    EXPECT_EQ(table.series[1], (Series{QStringLiteral("AIRLINK"), Values{750, std::nullopt, 0, std::nullopt}}));
    EXPECT_EQ(table.series[2], (Series{QStringLiteral("OTHER"), Values(4)}));
    EXPECT_EQ(table.series[3], (Series{QStringLiteral("STATE"), Values{1000, std::nullopt, std::nullopt, std::nullopt}}));
    // total adds a month's figures across the series, so January is 1000 + 750 = 1750. A month
    // where no series has a figure stays empty rather than zero, while March's zero bill makes its
    // total 0.
    EXPECT_EQ(table.total(0), 1750);
    EXPECT_EQ(table.total(1), std::nullopt);
    EXPECT_EQ(table.total(2), 0);
    // Only February and April lack any figure; March is not listed because a zero is a figure.
    EXPECT_EQ(table.monthsWithout(), (QVector<QDate>{QDate(2026, 2, 1), QDate(2026, 4, 1)}));

    // totalOnly keeps one series under the given name, holding the monthly totals with their gaps.
    const trends::Table total = trends::totalOnly(table, QStringLiteral("Quillzeta"));
    ASSERT_EQ(total.series.size(), 1);
    EXPECT_EQ(total.series[0], (Series{QStringLiteral("Quillzeta"), Values{1750, std::nullopt, 0, std::nullopt}}));
}

// runs gives the first and last slot of each stretch with a figure, the pieces a line is drawn in.
// A zero counts, so {none, 0, 5, none, none, 7, 8} yields (1,2) and (5,6); empty or all-empty
// values yield no run.
TEST(TrendData, ALineIsBrokenWhereTheSeriesHasNoFigure)
{
    const std::optional<Cents> none;
    const struct {
        Values values;
        QVector<std::pair<int, int>> runs;
    } cases[] = {
        {{}, {}},
        {{none, none}, {}},
        {{1, 2, 3}, {{0, 2}}},
        {{1, none, 3}, {{0, 0}, {2, 2}}},
        {{none, 0, 5, none, none, 7, 8}, {{1, 2}, {5, 6}}},
        {{none, none, 4}, {{2, 2}}},
    };
    // The streamed size tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(trends::runs({QStringLiteral("s"), c.values}), c.runs) << c.values.size();
}

// Two financial years of bills across two databases, two providers and two numbers of one
// employee, so the 24 months ending Dec-2026 draw on both years.
class TrendChartsTest : public ProgramTest {
protected:
    // Last month of the charts: Jan-2025 to Dec-2026.
    const QDate kLast{2026, 12, 1};
    // Slot of a month in the window that starts Jan-2025: Apr-2026 is 12 + 3 = 15, and kLast is
    // 23.
    static int at(const QDate& month) { return (month.year() - 2025) * 12 + month.month() - 1; }

    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // Bills up to Mar-2026 are put in kOldYearDb and later ones in kYearDb, as the bill table
        // below assigns them.
        fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-2026"), fx::kOldYearDb, false);
        // A year listed whose database is not there.
        fx::addFinYear(QDate(2024, 4, 1), QDate(2025, 3, 31), QStringLiteral("2024-2025"), QStringLiteral("fy_gone"),
                       false);
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addEmployee({.slno = QStringLiteral("501"), .name = QStringLiteral("Meera Nair"), .code = 1501});
        // Both numbers belong to the same employee, so they differ only in their bills.
        fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                       .subscriber = QStringLiteral("501")});
        fx::addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("9447000002"),
                       .subscriber = QStringLiteral("501")});
        addBills();
        fx::enterSession(18, QStringLiteral("clerk"));
        // Readers are expected to keep to company QZ, which N1 is moved out of below.
        session().compCode = QStringLiteral("QZ");
    }

    // line: bill, its provider and month (a bill's month may be any day of
    // it), number, amount, CUG, deduction; the bill's database. A bill
    // without a number has no lines. May-2026 has no bill.
    void addBills()
    {
        // Amounts are whole units, and the readers return cents, so 400 becomes 40000.
        const struct {
            const char* bill;
            const char* provider;
            QDate month;
            const char* number;
            double amount, cug, deduct;
            QString database;
        } lines[] = {
            {"J1", "PSP1", QDate(2026, 1, 1), "9447000001", 400, 200, 50, fx::kOldYearDb},
            // Each line's share on its own: the first leaves nothing, not less.
            {"J2", "PSP2", QDate(2026, 1, 15), "9447000002", 100, 200, 0, fx::kOldYearDb},
            {"J2", "PSP2", QDate(2026, 1, 15), "9447000003", 300, 0, 0, fx::kOldYearDb},
            {"F1", "PSP2", QDate(2026, 2, 1), "9447000002", 300, 0, 0, fx::kOldYearDb},
            {"E1", "PSP2", QDate(2026, 3, 1), nullptr, 0, 0, 0, fx::kOldYearDb},  // a bill of nothing
            {"X1", "PSP1", QDate(2024, 12, 1), "9447000001", 777, 0, 0, fx::kOldYearDb},  // before the months
            {"A1", "PSP1", QDate(2026, 4, 1), "9447000001", 100, 0, 0, fx::kYearDb},
            {"A2", "PSP1", QDate(2026, 4, 1), "9447000002", 250, 0, 0, fx::kYearDb},
            {"A3", "PSP2", QDate(2026, 4, 1), "9447000002", 500, 0, 0, fx::kYearDb},
            {"U1", "PSP1", QDate(2026, 6, 1), "9447000001", 200, 200, 100, fx::kYearDb},  // nothing left to the company
            {"K1", "PSP1", QDate(2026, 4, 1), "9447000001", 9000, 0, 0, fx::kYearDb},   // of the other unit
            {"N1", "PSP1", QDate(2026, 4, 1), "9447000001", 8000, 0, 0, fx::kYearDb},   // of another company
        };
        // Lines that share a bill number get one header, built from the first such line's
        // provider, month and database.
        QSet<QString> bills;
        for (const auto& l : lines) {
            const QString bill = QString::fromLatin1(l.bill);
            if (!bills.contains(bill)) {
                fx::addBillHeader(bill, QString::fromLatin1(l.provider), l.month, l.database);
                bills.insert(bill);
            }
            // A line without a number, like E1's, leaves a header with no lines. The readers
            // report that bill as a zero in March, not a gap.
            if (!l.number)
                continue;
            fx::addBillLine(bill, QString::fromLatin1(l.number), l.amount, l.database);
            // addBillLine is given no CUG or deduction, so they are set on the line just inserted,
            // found by LAST_INSERT_ID.
            fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_cug=?,trans_deduct_amt=? WHERE "
                                    "trans_id=LAST_INSERT_ID()")
                         .arg(l.database),
                     {l.cug, l.deduct});
        }
        // K1 stays in company QZ under another unit, so provider totals leave it out but the
        // number's history keeps it. N1's change of company takes it out of every table.
        fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET unit_code='KCH' WHERE tel_bill_no='K1'").arg(fx::kYearDb));
        fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET comp_code='NV' WHERE tel_bill_no='N1'").arg(fx::kYearDb));
    }

    // Builds 24 empty slots, matching the fixture's window, and fills only the given (slot, cents)
    // pairs.
    static Values only(std::initializer_list<std::pair<int, Cents>> figures)
    {
        Values values(24);
        for (const auto& [month, cents] : figures)
            values[month] = cents;
        return values;
    }

    // Shows the charts screen with kLast as the last month and the given kind chosen, then presses
    // F5 to draw.
    frmTrendCharts* openChart(int kind)
    {
        frmTrendCharts* screen = screens::show<frmTrendCharts>();
        screen->DtTo->setDate(kLast);
        screen->CbChart->setCurrentIndex(kind);
        QTest::keyClick(screen, Qt::Key_F5);
        return screen;
    }

    // The chart's line series of a name: the months (x) each one draws.
    static QVector<QVector<int>> linesOf(QChart* chart, const QString& name)
    {
        // A line is split into one QLineSeries per run, so every series with the name is
        // collected, each as the rounded x slots of its points.
        QVector<QVector<int>> lines;
        for (QAbstractSeries* s : chart->series())
            if (auto* line = qobject_cast<QLineSeries*>(s); line && line->name() == name) {
                QVector<int> xs;
                for (const QPointF& p : line->points())
                    xs << qRound(p.x());
                lines << xs;
            }
        return lines;
    }
};

TEST_F(TrendChartsTest, TheBillsPerProviderComeFromEveryYearOfTheMonths)
{
    // AIRLINK gets J1's 400 in January, A1 and A2's 100 + 250 in April and U1's 200 in June. K1 of
    // the other unit, N1 of the other company and X1, before the window, are left out.
    const trends::Table table = trend_store::providerTotals(trends::monthsEnding(kLast));
    ASSERT_EQ(table.months.size(), 24);
    ASSERT_EQ(table.series.size(), 2);
    EXPECT_EQ(table.series[0], (Series{QStringLiteral("AIRLINK"),
                                       only({{at(QDate(2026, 1, 1)), 40000}, {at(QDate(2026, 4, 1)), 35000},
                                             {at(QDate(2026, 6, 1)), 20000}})}));
    // STATE TELECOM gets J2's two lines (100 + 300) in January, F1 in February, E1's empty bill as
    // 0 in March and A3 in April.
    EXPECT_EQ(table.series[1], (Series{QStringLiteral("STATE TELECOM"),
                                       only({{at(QDate(2026, 1, 1)), 40000}, {at(QDate(2026, 2, 1)), 30000},
                                             {at(QDate(2026, 3, 1)), 0}, {at(QDate(2026, 4, 1)), 50000}})}));

    const trends::Table money = trend_store::deductionAndShare(trends::monthsEnding(kLast));
    // The share is floored at zero line by line. January is J1's 400 - 200 - 50 = 150, plus 0 from
    // J2's first line (not -100), plus 300, making 450. June's 200 - 200 - 100 is floored to 0.
    ASSERT_EQ(money.series.size(), 2);
    EXPECT_EQ(money.series[0], (Series{QStringLiteral("Salary deduction"),
                                       only({{at(QDate(2026, 1, 1)), 5000}, {at(QDate(2026, 2, 1)), 0},
                                             {at(QDate(2026, 3, 1)), 0}, {at(QDate(2026, 4, 1)), 0},
                                             {at(QDate(2026, 6, 1)), 10000}})}));
    // The share is what the CUG amount and the deduction leave, never below nothing.
    EXPECT_EQ(money.series[1], (Series{QStringLiteral("Company's share"),
                                       only({{at(QDate(2026, 1, 1)), 45000}, {at(QDate(2026, 2, 1)), 30000},
                                             {at(QDate(2026, 3, 1)), 0}, {at(QDate(2026, 4, 1)), 85000},
                                             {at(QDate(2026, 6, 1)), 0}})}));

    // A number's bills are the company's, of every unit.
    const trends::Table number = trend_store::numberHistory(trends::monthsEnding(kLast), QStringLiteral(" 9447000001 "));
    // The padded number is matched after trimming. Its April is A1's 100 plus K1's 9000, giving
    // 910000 cents, with N1 of the other company not counted.
    ASSERT_EQ(number.series.size(), 2);
    EXPECT_EQ(number.series[0], (Series{QStringLiteral("Bill amount"),
                                        only({{at(QDate(2026, 1, 1)), 40000}, {at(QDate(2026, 4, 1)), 910000},
                                              {at(QDate(2026, 6, 1)), 20000}})}));
    // The June figure of 10000 equals U1's deduction of 100.
    EXPECT_EQ(number.series[1].values[at(QDate(2026, 6, 1))], 10000);
    // A number with no bills leaves all 24 months without a figure.
    EXPECT_EQ(trend_store::numberHistory(trends::monthsEnding(kLast), QStringLiteral("9999")).monthsWithout().size(), 24);
}

TEST_F(TrendChartsTest, TheChartsDrawTheFiguresWithGapsWhereNoBillWas)
{
    // Provider bars are one stacked series with a set per provider, in the table's order, and
    // values in whole units (cents / 100).
    frmTrendCharts* screen = openChart(frmTrendCharts::ProviderBars);
    QChart* chart = screen->ChView->chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* stack = qobject_cast<QStackedBarSeries*>(chart->series().first());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->barSets().size(), 2);
    QBarSet* airlink = stack->barSets()[0];
    EXPECT_EQ(airlink->label(), QStringLiteral("AIRLINK"));
    ASSERT_EQ(airlink->count(), 24);
    // In April, AIRLINK has A1 + A2 = 350 and the second set has A3's 500.
    EXPECT_DOUBLE_EQ(airlink->at(at(QDate(2026, 4, 1))), 350.0);
    EXPECT_DOUBLE_EQ(stack->barSets()[1]->at(at(QDate(2026, 4, 1))), 500.0);
    // Both sets hold zero for May; the gap is reported through LbGaps instead.
    EXPECT_DOUBLE_EQ(airlink->at(at(QDate(2026, 5, 1))) + stack->barSets()[1]->at(at(QDate(2026, 5, 1))), 0.0);
    EXPECT_TRUE(chart->title().startsWith(QStringLiteral("Bills by provider, ")));
    EXPECT_TRUE(chart->title().endsWith(QStringLiteral(", Jan-2025 to Dec-2026")));
    // LbGaps names the months without a bill in short form; April has bills.
    EXPECT_TRUE(screen->LbGaps->text().contains(QStringLiteral("May-26"))) << screen->LbGaps->text().toStdString();
    EXPECT_FALSE(screen->LbGaps->text().contains(QStringLiteral("Apr-26")));
    EXPECT_FALSE(screen->LbGaps->text().contains(QStringLiteral("Mar-26")));  // a bill of nothing is a bill

    // The figures beside it: a row per month, empty where no bill was.
    ReportSheet* sheet = screen->FBook;
    // Figure rows start right under kHeadingRow, one per month in window order, so April is
    // kHeadingRow + 1 + 15.
    const int april = frmTrendCharts::kHeadingRow + 1 + at(QDate(2026, 4, 1));
    const int may = april + 1;
    // Column 1 holds the month, columns 2 and 3 the providers and column 4 the total, so April's
    // total is 350 + 500 = 850.
    EXPECT_EQ(sheet->text(frmTrendCharts::kHeadingRow, 4), QStringLiteral("Total"));
    EXPECT_EQ(sheet->value(april, 1).toDate(), QDate(2026, 4, 1));
    EXPECT_DOUBLE_EQ(sheet->value(april, 2).toDouble(), 350.0);
    EXPECT_DOUBLE_EQ(sheet->value(april, 4).toDouble(), 850.0);
    // May's cells hold no value at all rather than 0.
    EXPECT_FALSE(sheet->value(may, 2).isValid());
    EXPECT_FALSE(sheet->value(may, 4).isValid());

    // The company's total: one set; the chart it replaces is freed.
    const QPointer<QChart> before = screen->ChView->chart();
    screen->CbChart->setCurrentIndex(frmTrendCharts::CompanyBars);
    EXPECT_TRUE(before.isNull());
    stack = qobject_cast<QStackedBarSeries*>(screen->ChView->chart()->series().value(0));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->barSets().size(), 1);
    // CompanyBars draws totalOnly under the session's company name: 300 in February from F1 alone,
    // 850 in April.
    EXPECT_EQ(stack->barSets()[0]->label(), session().compName);
    EXPECT_DOUBLE_EQ(stack->barSets()[0]->at(at(QDate(2026, 2, 1))), 300.0);
    EXPECT_DOUBLE_EQ(stack->barSets()[0]->at(at(QDate(2026, 4, 1))), 850.0);

    // The deduction beside the share: each line broken at the months without a bill.
    screen->CbChart->setCurrentIndex(frmTrendCharts::DeductionLines);
    chart = screen->ChView->chart();
    const int jan = at(QDate(2026, 1, 1));
    // Both lines break at May, giving one piece for Jan-Apr 2026 (slots 12 to 15) and one for June
    // (slot 17).
    EXPECT_EQ(linesOf(chart, QStringLiteral("Salary deduction")),
              (QVector<QVector<int>>{{jan, jan + 1, jan + 2, jan + 3}, {jan + 5}}));
    EXPECT_EQ(linesOf(chart, QStringLiteral("Company's share")),
              (QVector<QVector<int>>{{jan, jan + 1, jan + 2, jan + 3}, {jan + 5}}));
    // The series come by line and then by piece, so index 2 is the share's first piece after the
    // deduction's two. Its points are 450, 300, 0 and 850.
    auto* share = qobject_cast<QLineSeries*>(chart->series().value(2));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->name(), QStringLiteral("Company's share"));
    EXPECT_EQ(share->points(), (QList<QPointF>{{double(jan), 450.0}, {double(jan + 1), 300.0}, {double(jan + 2), 0.0},
                                               {double(jan + 3), 850.0}}));
    // One legend entry a series, whatever number of pieces it is drawn in.
    int legendEntries = 0;
    // Four line pieces are drawn but only two markers are visible.
    for (QLegendMarker* marker : chart->legend()->markers())
        legendEntries += marker->isVisible() ? 1 : 0;
    EXPECT_EQ(legendEntries, 2);

    // Another last month: the chart follows it once the box stays still.
    screen->DtTo->setDate(QDate(2026, 3, 1));
    // Right after two quick changes the table still ends in Dec-2026. It is rebuilt within three
    // seconds to follow the later date.
    screen->DtTo->setDate(QDate(2026, 4, 1));
    EXPECT_EQ(screen->table.months.last(), QDate(2026, 12, 1));
    EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->table.months.last() == QDate(2026, 4, 1); }, 3000));
    // The window ending Apr-2026 starts at May-2024, so Jan-Apr 2026 sit in slots 20 to 23. The
    // deduction's last piece now ends at April.
    EXPECT_EQ(linesOf(screen->ChView->chart(), QStringLiteral("Salary deduction")).last(),
              (QVector<int>{20, 21, 22, 23}));
    // None of these steps raised a message.
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
}

TEST_F(TrendChartsTest, TheNumbersChartOpensFromTheMasterAndTheList)
{
    // The user and series records are set up before the master is shown, and openRecordKey makes
    // the master show TL01.
    fx::addUser({});
    fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TLTVM000007"));
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    ASSERT_EQ(master->TxTelNo->text(), QStringLiteral("9447000001"));
    // F7 in the master opens the charts screen on the number-lines chart for the shown number,
    // already drawn.
    QTest::keyClick(master, Qt::Key_F7);
    frmTrendCharts* chart = screens::find<frmTrendCharts>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->CbChart->currentIndex(), frmTrendCharts::NumberLines);
    EXPECT_EQ(chart->TxTelNo->text(), QStringLiteral("9447000001"));
    ASSERT_EQ(chart->table.series.size(), 2);
    // 9447000001 had J1's 400 in January and no bill in February.
    EXPECT_EQ(chart->table.series[0].values[at(QDate(2026, 1, 1))], 40000);
    EXPECT_EQ(chart->table.series[0].values[at(QDate(2026, 2, 1))], std::nullopt);
    EXPECT_TRUE(chart->ChView->chart()->title().startsWith(QStringLiteral("Bills of 9447000001")));

    // A number being entered has no bills to chart yet: Trend is off.
    QTest::keyClick(master, Qt::Key_F2);
    // F2 starts a new entry, and with CmTrend off, F7 leaves the open chart on the earlier number.
    ASSERT_TRUE(master->isEntering()) << ui().onlyMessage().toStdString();
    EXPECT_FALSE(master->CmTrend->isEnabled());
    master->TxTelNo->setText(QStringLiteral("9447000002"));
    QTest::keyClick(master, Qt::Key_F7);
    EXPECT_EQ(chart->TxTelNo->text(), QStringLiteral("9447000001"));
    master->closeDiscarding();

    // From the list: the chosen row's number.
    frmTelephoneNumbersList* list = screens::show<frmTelephoneNumbersList>();
    // The rows are read only after the list has filled.
    ASSERT_TRUE(fx::waitForFill());
    // Rows from 2 are scanned for the phone. The model index used below is one less than the row
    // the text was read from.
    int row = 0;
    for (int r = 2; r <= list->lastRow; ++r)
        if (list->FbEvent->text(r, frmTelephoneNumbersList::PhoneColumn) == QStringLiteral("9447000002"))
            row = r;
    ASSERT_GT(row, 0);
    list->FbEvent->setCurrentIndex(list->FbEvent->model()->index(row - 1, 1));
    // F7 in the list redraws the already open chart for the selected number.
    QTest::keyClick(list, Qt::Key_F7);
    EXPECT_EQ(chart->TxTelNo->text(), QStringLiteral("9447000002"));
    // 9447000002 has A2's 250 plus A3's 500 in April and J2's first line of 100 in January. March
    // is empty because E1 has no line.
    EXPECT_EQ(chart->table.series[0].values[at(QDate(2026, 4, 1))], 75000);
    EXPECT_EQ(chart->table.series[0].values[at(QDate(2026, 1, 1))], 10000);
    EXPECT_EQ(chart->table.series[0].values[at(QDate(2026, 3, 1))], std::nullopt);
    // The title is of the number drawn, whatever the box holds meanwhile.
    chart->TxTelNo->setText(QStringLiteral("9447000001"));
    // The title keeps the number that was drawn, so editing the box afterwards does not change it.
    EXPECT_TRUE(chart->chartTitle().startsWith(QStringLiteral("Bills of 9447000002, ")));

    // A number without bills: said under an empty chart whose scale still reads in whole amounts.
    chart->TxTelNo->setText(QStringLiteral("12345"));
    // F5 reads the number from the box and draws it.
    QTest::keyClick(chart, Qt::Key_F5);
    EXPECT_EQ(chart->LbGaps->text(), QStringLiteral("12345 has no bill in these months."));
    const auto vertical = chart->ChView->chart()->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 1);
    auto* scale = qobject_cast<QValueAxis*>(vertical.first());
    ASSERT_NE(scale, nullptr);
    // Even with no figures, the vertical axis is given a range of at least 10.
    EXPECT_GE(scale->max(), 10.0);

    // Typed in the chart itself: an empty number is asked for.
    chart->TxTelNo->clear();
    // Earlier messages are cleared so that onlyMessage sees only the one F5 raises.
    ui().reset();
    QTest::keyClick(chart, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please enter a number"));
}

TEST_F(TrendChartsTest, TheChartIsSavedAsPictureAndItsFiguresAsAWorkbook)
{
    // The temporary folder and the files saved in it are removed when the test ends.
    QTemporaryDir folder;
    frmTrendCharts* screen = openChart(frmTrendCharts::ProviderBars);
    const QString png = folder.filePath(QStringLiteral("bills.png"));
    const QString svg = folder.filePath(QStringLiteral("bills"));  // the extension is added
    const QString xlsx = folder.filePath(QStringLiteral("bills.xlsx"));
    // The names answer the save prompts in order: F6 for the picture, F7 for the drawing and F11
    // for the workbook.
    ui().saveFileNames = {png, svg, xlsx};
    QTest::keyClick(screen, Qt::Key_F6);
    QTest::keyClick(screen, Qt::Key_F7);
    QTest::keyClick(screen, Qt::Key_F11);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();

    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    // The picture must be at least 800 by 500 pixels.
    EXPECT_GE(picture.width(), 800);
    EXPECT_GE(picture.height(), 500);
    // The drawing is found under the given name with .svg added, and its text carries the chart
    // title.
    QFile drawing(svg + QStringLiteral(".svg"));
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    const QByteArray svgText = drawing.readAll();
    EXPECT_TRUE(svgText.contains("<svg"));
    EXPECT_TRUE(svgText.contains("Bills by provider"));

    // The workbook keeps the screen's layout: headings on kHeadingRow, and April's row with a date
    // cell in A, 350 in B and the 850 total in D.
    const std::optional<WorkbookSheet> book = readWorkbookSheet(xlsx);
    ASSERT_TRUE(book);
    const int april = frmTrendCharts::kHeadingRow + 1 + at(QDate(2026, 4, 1));
    EXPECT_EQ(book->cell(QStringLiteral("B%1").arg(frmTrendCharts::kHeadingRow)).value, QStringLiteral("AIRLINK"));
    EXPECT_EQ(book->cell(QStringLiteral("A%1").arg(april)).type, QStringLiteral("d"));
    EXPECT_EQ(book->cell(QStringLiteral("B%1").arg(april)).value, QStringLiteral("350"));
    EXPECT_EQ(book->cell(QStringLiteral("D%1").arg(april)).value, QStringLiteral("850"));
    // May's B cell has no type at all, so no cell was written rather than a zero.
    EXPECT_EQ(book->cell(QStringLiteral("B%1").arg(april + 1)).type, QString());  // May: no bill, no zero

    // A folder that is not there: said, and nothing announced as saved.
    ui().reset();
    // Announcements collects what the screen announces, so a failed save can be checked to
    // announce nothing.
    fx::Announcements said;
    ui().saveFileNames = {folder.filePath(QStringLiteral("missing/bills.png"))};
    QTest::keyClick(screen, Qt::Key_F6);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.startsWith(QStringLiteral("The chart could not be saved as ")));
    EXPECT_TRUE(said.texts.isEmpty());
    // The picture keeps the chart's proportions: no blank band.
    const QSize view = screen->ChView->size();
    // The picture's width-to-height ratio stays within 0.02 of the chart view's.
    EXPECT_NEAR(double(picture.width()) / picture.height(), double(view.width()) / view.height(), 0.02);
}

TEST_F(TrendChartsTest, F1PicksTheNumberByItsDigitsAndDrawsItsChart)
{
    frmTrendCharts* screen = screens::show<frmTrendCharts>();
    screen->DtTo->setDate(kLast);
    // Only the number-lines kind enables the number box.
    screen->CbChart->setCurrentIndex(frmTrendCharts::NumberLines);
    ASSERT_TRUE(screen->TxTelNo->isEnabled());

    // Digits that no number holds: the whole list, searched by number.
    screen->TxTelNo->setText(QStringLiteral("55555"));
    int offered = 0;
    // The callback records the offered rows less one, types the full number into the search and
    // presses Return to pick it.
    fx::onPickList([&offered](frmListView* popup) {
        offered = popup->gridRowCount() - 1;
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("9447000002"));
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    // No number holds 55555, so F1 offers the whole list; activate returns focus to the screen
    // afterwards.
    QTest::keyClick(screen->TxTelNo, Qt::Key_F1);
    fx::activate(screen);
    EXPECT_GE(offered, 2);
    EXPECT_EQ(screen->TxTelNo->text(), QStringLiteral("9447000002"));
    // Picking draws the chart at once, with shown set and April holding A2 + A3.
    ASSERT_TRUE(screen->shown);
    EXPECT_EQ(screen->table.series[0].values[at(QDate(2026, 4, 1))], 75000);

    // A search that finds nothing hands nothing back: what was typed stays.
    screen->TxTelNo->setText(QStringLiteral("94470"));
    // None of the fixture's numbers contains an 8, so the search returns nothing and the typed
    // text stays, with no message.
    fx::pickWithF1(screen->TxTelNo, QStringLiteral("8"), screen);
    EXPECT_EQ(screen->TxTelNo->text(), QStringLiteral("94470"));
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
}
