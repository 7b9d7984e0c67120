// Timings of the trend charts over 24 months of 20,000 numbers: each month
// (Jan-2025 to Dec-2026 but Aug-2025, which has no bill) four bills of 5,000
// lines of three providers, 480,000 lines in the three financial years'
// databases those months lie in. Each timing is the median of the runs, from
// F5 on the chart screen to the chart drawn into a picture of the window's
// size, beside the time the mariadb command-line client takes for the same
// sums of one year's database.
// Usage: corvina_bench_chart [runs]
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "core/application.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/startup.h"
#include "reports/trend_charts.h"
#include "tests/test_server.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using namespace bench;

// Set from the started server's port in main before generate runs; generate, the line count and
// the client timing all connect through it.
int serverPort = 0;
// Replaced by the first argument when given; a non-numeric argument makes atoi return 0, which
// main raises to 1.
int runs = 5;

constexpr int kNumbers = 20000;
constexpr int kBillsPerMonth = 4;  // PSP1 twice, PSP2, PSP3
// 20000 / 4 = 5000 lines per bill, so the four bills of a month together cover every number once.
constexpr int kLinesPerBill = kNumbers / kBillsPerMonth;
const QDate kFirst(2025, 1, 1);
const QDate kLast(2026, 12, 1);
// generate leaves this month without bills, but it stays inside the charted range; the check after
// each chart expects it listed among the 24 months as the only month without a bill.
const QDate kGap(2025, 8, 1);

// One financial-year database and its April-to-March span, used both to register the year in
// ac_fin_year and to decide which of the charted months its bills go into.
struct Year {
    QString database;
    QDate from, to;
};
// Only acc2627 is registered with ac_default 1; the other two get 0.
const Year kYears[] = {
    {QStringLiteral("acc2425"), QDate(2024, 4, 1), QDate(2025, 3, 31)},
    {QStringLiteral("acc2526"), QDate(2025, 4, 1), QDate(2026, 3, 31)},
    {QStringLiteral("acc2627"), QDate(2026, 4, 1), QDate(2027, 3, 31)},
};

// Builds all statements first, then runs them in order: each year's trans insert selects from that
// year's acc_tel_exp, so the bill insert must come before it.
void generate()
{
    Connection c;
    c.open(connectionString(serverPort));
    // Numbers 1-5000 and 5001-10000 go to PSP1, 10001-15000 to PSP2 and 15001-20000 to PSP3. ELT
    // picks by 1 + (seq-1) DIV 5000; for seq 10001 that is 1 + 2 = 3, giving PSP2. The seq_1_to_N
    // tables are the MariaDB sequence engine's row generators.
    QStringList statements = {
        QStringLiteral("INSERT INTO corvina.versionmaster VALUES ('tel','V1.0')"),
        QStringLiteral("INSERT INTO corvina.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO corvina.unitmaster VALUES ('TVM','Thiruvananthapuram',1)"),
        QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) VALUES "
                       "('TVM','QZ','PSP1','AIRLINK'),('TVM','QZ','PSP2','STATE TELECOM'),('TVM','QZ','PSP3','SKYNET')"),
        QStringLiteral("INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, "
                       "emp_desig_code, emp_unit_code, comp_code) SELECT seq, 'QZ', seq, CONCAT('Employee ', seq), "
                       "'D1', 'G1', 'TVM', 'QZ' FROM "
                       "corvina.seq_1_to_%1")
            .arg(kNumbers),
        QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, "
                       "tel_service_code, tel_sub_code, tel_deduct_sal, tel_cug, tel_allowance, tel_issue_date) "
                       "SELECT 'TVM', 'QZ', CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', LPAD(seq, 8, '0')), "
                       "ELT(1 + (seq - 1) DIV %2, 'PSP1', 'PSP1', 'PSP2', 'PSP3'), 'ST1', seq, seq % 2, 200, 100, "
                       "'2024-01-01' FROM corvina.seq_1_to_%1")
            .arg(kNumbers)
            .arg(kLinesPerBill),
    };
    // Each year gets its company row and its ac_fin_year entry before its bills.
    for (const Year& y : kYears) {
        statements << QStringLiteral("INSERT INTO %1.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)").arg(y.database)
                   << QStringLiteral("INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, "
                                     "ac_db_name, ac_default) VALUES ('TVM','%1','%2','%3','%4',%5)")
                          .arg(y.from.toString(Qt::ISODate), y.to.toString(Qt::ISODate),
                               QStringLiteral("%1-%2").arg(y.from.year()).arg(y.to.year()), y.database,
                               y.database == QLatin1String("acc2627") ? QStringLiteral("1") : QStringLiteral("0"));
        // The year's months of the 24, the gap aside: bill b of month m.
        const QDate first = std::max(y.from, kFirst);
        // Clamps the year to the charted range. acc2425 gets Jan-Mar 2025 (3 months), acc2526
        // Apr-2025 to Mar-2026 (12, of which 11 have bills because of the gap), and acc2627
        // Apr-Dec 2026 (9).
        const QDate last = std::min(QDate(y.to.year(), y.to.month(), 1), kLast);
        // The count becomes months - 1 as the top of seq_0_to_N, so m.seq runs over offsets 0 to
        // months-1 from first.
        int months = 0;
        for (QDate m = first; m <= last; m = m.addMonths(1))
            ++months;
        // Four bills per month from the cross join of months and bill numbers 1-4. A bill number
        // ends in its single digit b, which the trans insert reads back with RIGHT(tel_bill_no,
        // 1). Bills 1 and 2 go to PSP1, 3 to PSP2 and 4 to PSP3, matching the number blocks above.
        // The header amount is 0; the sums come from the lines.
        statements << QStringLiteral(
                          "INSERT INTO %1.acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, tel_entry_date, "
                          "tel_bill_month, tel_bill_amt, created_by, created_date, created_time) SELECT 'TVM', 'QZ', "
                          "CONCAT('TB', DATE_FORMAT('%2' + INTERVAL m.seq MONTH, '%Y%m'), b.seq), ELT(b.seq, 'PSP1', "
                          "'PSP1', 'PSP2', 'PSP3'), '%2' + INTERVAL m.seq MONTH + INTERVAL 9 DAY, '%2' + INTERVAL "
                          "m.seq MONTH, 0, 1, '2026-12-01', '10:00:00' FROM corvina.seq_0_to_%3 m, corvina.seq_1_to_%4 "
                          "b WHERE '%2' + INTERVAL m.seq MONTH <> '%5'")
                          .arg(y.database, first.toString(Qt::ISODate))
                          .arg(months - 1)
                          .arg(kBillsPerMonth)
                          .arg(kGap.toString(Qt::ISODate))
                   << QStringLiteral(
                          "INSERT INTO %1.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_slno, "
                          "trans_tel_no, trans_sub_code, trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, "
                          "trans_allowance, trans_deduct_amt, trans_unit_code, trans_comp_code, trans_dept_code, "
                          "trans_desig_code) SELECT 'TVM', 'QZ', tel_bill_no, k.seq, CONCAT('94', LPAD(n, 8, '0')), n, "
                          "0, 150 + (n * 7 + MONTH(tel_bill_month) * 13) % 900, n % 2, 200, 100, IF(n % 2, 0, "
                          "(n * 7) % 500), 'TVM', 'QZ', 'D1', 'G1' FROM (SELECT tel_bill_no, tel_bill_month, k.seq, "
                          "(RIGHT(tel_bill_no, 1) - 1) * %2 + k.seq AS n FROM %1.acc_tel_exp, corvina.seq_1_to_%2 k) "
                          "k")
                          .arg(y.database)
                          .arg(kLinesPerBill)
                   << QStringLiteral("ANALYZE TABLE %1.acc_tel_exp, %1.acc_tel_exp_trans").arg(y.database);
    }
    for (const QString& sql : std::as_const(statements))
        c.execute(sql);
}

// F5 on the screen and the chart drawn, the median of the runs.
double drawnMs(frmTrendCharts* screen)
{
    // Each run presses F5 and then grabs the chart view, so the time includes painting the chart,
    // not just the query.
    return timedMedian(runs, [screen] {
        QTest::keyClick(screen, Qt::Key_F5);
        const QPixmap drawn = screen->ChView->grab();
        if (drawn.isNull())
            std::printf("the chart was not drawn\n");
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    BenchProgram program(argc, argv, {QStringLiteral("acc2425"), QStringLiteral("acc2526"), QStringLiteral("acc2627")});
    if (!program.started())
        return 1;
    serverPort = program.port();
    // The printed time covers both generation and the line count.
    QElapsedTimer timer;
    timer.start();
    generate();
    const long long lines = [] {
        Connection c;
        c.open(connectionString(serverPort));
        long long total = 0;
        for (const Year& y : kYears)
            total += c.query(QStringLiteral("Select count(*) from %1.acc_tel_exp_trans").arg(y.database)).integer(0);
        return total;
    }();
    std::printf("data: %d numbers, 24 months (one without a bill), %lld lines in 3 years' databases, made in %.1f s; "
                "median of %d runs\n",
                kNumbers, lines, timer.elapsed() / 1000.0, runs);
    // Needs the generated ac_fin_year and company rows, so it comes after generate.
    if (!startAsAdministrator())
        return 1;
    auto& s = session();
    // TVM is the only unit the generated rows use.
    if (s.unitCode.isEmpty())
        s.unitCode = QStringLiteral("TVM");

    auto* screen = screens::show<frmTrendCharts>();
    // Sets the size the chart is grabbed at.
    screen->resize(1000, 640);
    screen->DtTo->setDate(kLast);
    const char* names[] = {"bills by provider, stacked bars", "bills, company total",
                           "salary deduction and company's share", "one number's bills"};
    double times[4] = {};
    // Uses each chart kind's value as the combo index, the times slot and the names slot, so the
    // kinds must be 0-3 in the same order as names.
    for (int kind = frmTrendCharts::ProviderBars; kind <= frmTrendCharts::NumberLines; ++kind) {
        if (kind == frmTrendCharts::NumberLines)
            screen->TxTelNo->setText(QStringLiteral("9400012345"));
        screen->CbChart->setCurrentIndex(kind);
        times[kind] = drawnMs(screen);
        // Checks the chart's months against the generated data: 24 months, with only the gap
        // lacking a bill.
        if (screen->table.months.size() != 24 || screen->table.monthsWithout() != QVector<QDate>{kGap})
            std::printf("%s: the chart's months are not those generated\n", names[kind]);
    }
    // The chart's statement for the year of most months, as the client runs it.
    const double clientMs = clientRunMs(
        serverPort, {QStringLiteral("-e"),
                     QStringLiteral("Select min(tel_bill_month),min(tel_prov_code),sum(trans_bill_amt),"
                                    "sum(trans_deduct_amt),sum(greatest(trans_bill_amt-trans_cug-trans_deduct_amt,0)) "
                                    "from acc2526.acc_tel_exp Inner Join acc2526.acc_tel_exp_trans on "
                                    "trans_bill_no=tel_bill_no Where tel_bill_month>='2025-01-01' and "
                                    "tel_bill_month<'2027-01-01' and acc_tel_exp.unit_code='TVM' and "
                                    "acc_tel_exp.comp_code='QZ' group by tel_bill_no")});
    std::printf("\n");
    report("bills by provider (F5 to the chart drawn)", times[0], 0, "< 1000 ms");
    report("bills, company total", times[1], 0, "< 1000 ms");
    report("salary deduction and company's share", times[2], 0, "< 1000 ms");
    report("one number's bills", times[3], 0, "< 1000 ms");
    // The client time covers one year's database, while the charts read all three.
    report("client: the sums of one year (11 of the months)", clientMs);

    return 0;
}
