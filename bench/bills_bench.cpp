// Timings of the bills over a generated year: 12 months of 5,000 bill lines
// (five bills of 1,000 lines a month) in the year's database, with the 6,000
// numbers and employees they refer to. Each timing is the median of the runs,
// beside the time the mariadb command-line client takes for the equivalent
// statements where there are some:
//   - a new bill of 2,000 lines saved through bill_store::insertBill, with the
//     statements the server counted on the program's connection;
//   - the same bill saved again after an edit through bill_store::updateBill;
//   - the bill loaded into the bill entry screen;
//   - one keystroke in the Bill Amt editor of the loaded bill (the grand total
//     worked out again over its 2,000 lines);
//   - the missing bills report for a month;
//   - the salary deduction statement and the bank statement summary of a
//     month (5,000 lines): Show (to its last row, with the longest the window
//     took no event meanwhile), the print file made and written, the
//     workbook export, and the spooler turning the print file into a PDF;
//   - the salary deduction statement of a month of 50,000 lines (fifty bills
//     of the second provider in July), the same way.
// Usage: corvina_bench_bills [runs]
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "bills/bill_entry.h"
#include "bills/bill_month.h"
#include "bills/bill_lines_grid.h"
#include "bills/bill_store.h"
#include "bills/missing_bills.h"
#include "bills/salary_deduction.h"
#include "reports/bank_summary.h"
#include "reports/print_file.h"
#include "widgets/report_sheet.h"
#include "reports/salary_statement.h"
#include "core/application.h"
#include "core/database.h"
#include "core/numbering.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/startup.h"
#include "tests/test_server.h"

#include <QCoreApplication>
#include <QLabel>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

// Set in main from the benchmark server's port, before generate or any client run reads it.
int serverPort = 0;
// Runs per timing, taken from the first argument and never below 1.
int runs = 3;

constexpr int kMonths = 12;
constexpr int kBillsPerMonth = 5;
constexpr int kLinesPerBill = 1000;  // 5,000 lines a month
// Each month's 5,000 lines use 5,000 different numbers out of these 6,000, so 1,000 numbers stay
// unbilled each month; those are the ones the missing bills report lists.
constexpr int kNumbers = 6000;       // each month leaves 1,000 of them unbilled
constexpr int kNewBillLines = 2000;
const QString kYearDb = QStringLiteral("acc2627");
const QString kSeries = QStringLiteral("TLE_QZ_TVM");
// March 2027 is the last month of the 2026-2027 year that generate records for acc2627. June 2026
// is the month the reports read.
const QDate kNewBillMonth(2027, 3, 1);
const QDate kReportMonth(2026, 6, 1);
const QDate kLongMonth(2026, 7, 1);  // the second provider's 50,000 lines
constexpr int kLongMonthBills = 50;

// Fills the server through one plain connection, in array order. Masters come first, then numbers
// and employees, the bills, their lines, and last the bill totals summed from the lines. ANALYZE
// closes the run so the planner has statistics of the filled tables.
void generate()
{
    Connection c;
    c.open(connectionString(serverPort));
    // Bill b (1 to 60) is of month (b - 1) / 5; its line k carries number n,
    // the months shifted by 500 numbers so that each misses another 1,000.
    const QString lineNumber =
        QStringLiteral("MOD(MOD(b.seq - 1, %1) * %2 + k.seq + ((b.seq - 1) DIV %1) * 500, %3) + 1")
            .arg(kBillsPerMonth)
            .arg(kLinesPerBill)
            .arg(kNumbers);
    const QString statements[] = {
        QStringLiteral("INSERT INTO corvina.versionmaster VALUES ('tel','V1.0')"),
        QStringLiteral("INSERT INTO corvina.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO acc2627.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO corvina.unitmaster VALUES ('TVM','Thiruvananthapuram',1),('KCH','Kochi',2)"),
        QStringLiteral("INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, "
                       "ac_default) VALUES ('TVM','2026-04-01','2027-03-31','2026-2027','acc2627',1)"),
        QStringLiteral("INSERT INTO corvina.numbersetup VALUES ('TL_QZ_TVM','TL%1')").arg(kNumbers + 1, 6, 10, QLatin1Char('0')),
        QStringLiteral("INSERT INTO acc2627.numbersetup VALUES ('TLE_QZ_TVM','TLETVM%1')")
            .arg(kMonths * kBillsPerMonth + 1, 6, 10, QLatin1Char('0')),
        QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) VALUES "
                       "('TVM','QZ','PSP1','AIRLINK'),('TVM','QZ','PSP2','STATE TELECOM')"),
        QStringLiteral("INSERT INTO corvina.acc_ph_ser_type (unit_code, comp_code, ser_code, ser_name) VALUES "
                       "('TVM','QZ','ST1','MOBILE')"),
        QStringLiteral("INSERT INTO za0910.hr_department SELECT 'QZ', CONCAT('D', seq), CONCAT('Department ', seq) "
                       "FROM corvina.seq_1_to_20"),
        QStringLiteral("INSERT INTO za0910.hr_designation SELECT 'QZ', CONCAT('G', seq), CONCAT('Designation ', seq) "
                       "FROM corvina.seq_1_to_20"),
        QStringLiteral("INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, "
                       "emp_desig_code, emp_unit_code, comp_code) SELECT seq, 'QZ', seq, CONCAT(ELT(1 + seq % 10, "
                       "'Anil','Beena','Chandran','Deepa','Eapen','Fathima','Gopal','Hari','Indu','Jacob'), ' ', "
                       "LEFT(MD5(seq), 8)), CONCAT('D', 1 + seq % 20), CONCAT('G', 1 + seq % 20), "
                       "IF(seq % 2, 'TVM', 'KCH'), 'QZ' FROM corvina.seq_1_to_%1")
            .arg(kNumbers),
        QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, "
                       "tel_service_code, tel_sub_code, tel_deduct_sal, tel_cug, tel_allowance, tel_issue_date) "
                       "SELECT 'TVM', 'QZ', CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', LPAD(seq, 8, '0')), 'PSP1', "
                       "'ST1', seq, seq % 2, 50, 25, '2025-01-01' FROM corvina.seq_1_to_%1")
            .arg(kNumbers),
        QStringLiteral("INSERT INTO acc2627.acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, "
                       "tel_entry_date, tel_bill_month, tel_remarks, tel_bill_amt, created_by, created_date, "
                       "created_time) SELECT 'TVM', 'QZ', CONCAT('TLETVM', LPAD(seq, 6, '0')), 'PSP1', "
                       "'2026-04-10' + INTERVAL (seq - 1) DIV %1 MONTH, '2026-04-01' + INTERVAL (seq - 1) DIV %1 MONTH, "
                       "CONCAT('Bill ', seq), 0, 1, '2026-04-10', '10:00:00' FROM corvina.seq_1_to_%2")
            .arg(kBillsPerMonth)
            .arg(kMonths * kBillsPerMonth),
        QStringLiteral("INSERT INTO acc2627.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_slno, "
                       "trans_tel_no, trans_sub_code, trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, "
                       "trans_allowance, trans_deduct_amt, trans_unit_code, trans_comp_code, trans_dept_code, "
                       "trans_desig_code) SELECT 'TVM', 'QZ', bill_no, slno, CONCAT('94', LPAD(n, 8, '0')), n, "
                       "880000 + n, 150 + n % 900, 1 - n % 2, 50, 25, IF(n % 2, 0, 125 + n % 900), "
                       "IF(n % 2, 'TVM', 'KCH'), 'QZ', CONCAT('D', 1 + n % 20), CONCAT('G', 1 + n % 20) FROM "
                       "(SELECT CONCAT('TLETVM', LPAD(b.seq, 6, '0')) AS bill_no, k.seq AS slno, ")
            + lineNumber
            + QStringLiteral(" AS n FROM corvina.seq_1_to_%1 b, corvina.seq_1_to_%2 k) generated")
                  .arg(kMonths * kBillsPerMonth)
                  .arg(kLinesPerBill),
        // July's fifty bills of the second provider, 1,000 lines each, over the same numbers.
        QStringLiteral("INSERT INTO acc2627.acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, "
                       "tel_entry_date, tel_bill_month, tel_remarks, tel_bill_amt, created_by, created_date, "
                       "created_time) SELECT 'TVM', 'QZ', CONCAT('TLEBIG', LPAD(seq, 4, '0')), 'PSP2', '2026-07-10', "
                       "'2026-07-01', CONCAT('Long month bill ', seq), 0, 1, '2026-07-10', '10:00:00' FROM "
                       "corvina.seq_1_to_%1")
            .arg(kLongMonthBills),
        QStringLiteral("INSERT INTO acc2627.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_slno, "
                       "trans_tel_no, trans_sub_code, trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, "
                       "trans_allowance, trans_deduct_amt, trans_unit_code, trans_comp_code, trans_dept_code, "
                       "trans_desig_code) SELECT 'TVM', 'QZ', CONCAT('TLEBIG', LPAD(b.seq, 4, '0')), k.seq, "
                       "CONCAT('94', LPAD(MOD((b.seq - 1) * %2 + k.seq - 1, %3) + 1, 8, '0')), "
                       "MOD((b.seq - 1) * %2 + k.seq - 1, %3) + 1, 880000 + k.seq, 150 + k.seq % 900, 1 - k.seq % 2, "
                       "50, 25, IF(k.seq % 2, 0, 125 + k.seq % 900), 'TVM', 'QZ', 'D1', 'G1' FROM "
                       "corvina.seq_1_to_%1 b, corvina.seq_1_to_%2 k")
            .arg(kLongMonthBills)
            .arg(kLinesPerBill)
            .arg(kNumbers),
        QStringLiteral("UPDATE acc2627.acc_tel_exp b SET tel_bill_amt = (SELECT SUM(trans_bill_amt) FROM "
                       "acc2627.acc_tel_exp_trans WHERE trans_bill_no = b.tel_bill_no)"),
        QStringLiteral("ANALYZE TABLE acc2627.acc_tel_exp, acc2627.acc_tel_exp_trans, corvina.acc_telnomaster, "
                       "za0910.hr_employee"),
    };
    // Later statements rely on rows made by earlier ones; the totals update, for one, sums the
    // inserted lines. In July's fifty bills, line k of bill b carries number MOD((b - 1) × 1,000 +
    // k - 1, 6,000) + 1. Bill 1 therefore covers 1 to 1,000, bill 7 starts over at 1, and the
    // 50,000 lines use every number eight or nine times. In both sets, even numbers deduct 125 + n
    // % 900 and odd ones deduct nothing.
    for (const QString& sql : statements)
        c.execute(sql);
}

// Milliseconds the command-line client needs for a script fed to it, output
// thrown away; `after` runs outside the timing (to undo what the script wrote).
double clientMs(const QString& script, const std::function<void()>& after = {})
{
    // The script is written once to a temporary file, which the client reads as its standard input
    // on each run.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statements.sql"));
    {
        QFile out(file);
        // A file that cannot be written gives 0, which report takes as no client time, so it
        // prints no ratio.
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(script.toUtf8());
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(clientRunMs(serverPort, {}, file));
        // after runs outside the timing, after each run, so every run starts from the same data.
        if (after)
            after();
    }
    return median(times);
}

// The session's statement counters of the program's connection.
Counters readCounters() { return sessionCounters(db()); }

// What reading the counters adds to them itself: two readings in a row.
Counters readingCost()
{
    // The first reading is thrown away. The difference between the next two is what one reading
    // adds to the counters itself, which the save timings then subtract.
    readCounters();
    const Counters first = readCounters();
    return readCounters() - first;
}

// The new bill's lines: numbers 1 to 2,000 of the provider, as the grid gives them.
QVector<BillLine> newBillLines() { return generatedBillLines(kNewBillLines); }

// The bill number is the series' current value, read again each time a header is built. The amount
// is the grand total of the given lines, as text.
BillHeader newBillHeader(const QVector<BillLine>& lines)
{
    BillHeader h;
    h.tel_bill_no = GetScalar(QStringLiteral("Select no_value from acc2627.numbersetup where no_id=?"), {kSeries});
    h.tel_prov_code = QStringLiteral("PSP1");
    h.tel_bill_month = kNewBillMonth;
    h.tel_entry_date = QDate(2027, 3, 10);
    h.tel_remarks = QStringLiteral("AIRLINK bill Mar 2027");
    h.tel_bill_amt = grandTotalText(lines);
    return h;
}

// sent holds the counters of the last run only, with the cost of reading them taken off.
struct SaveResult {
    double ms = 0;
    double clientMs = 0;
    Counters sent;
};

// Saves a new 2,000-line bill `runs` times; the last one stays for the rest.
SaveResult insertNewBill(QString& keptBillNo)
{
    // The lines are made once. Each run builds a new header, so it takes the series' value as it
    // stands at that moment.
    const QVector<BillLine> lines = newBillLines();
    const Counters cost = readingCost();
    SaveResult result;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const BillHeader header = newBillHeader(lines);
        const Counters before = readCounters();
        QElapsedTimer timer;
        timer.start();
        const bill_store::InsertResult saved = bill_store::insertBill(header, lines);
        times.push_back(timer.nsecsElapsed() / 1e6);
        // After minus before, less the cost of one reading: only what the save itself sent.
        result.sent = readCounters() - before - cost;
        keptBillNo = saved.billNo;
        // Every run but the last deletes its bill header, so only the last saved bill stays, for
        // updateBill and the bill entry screen.
        if (run + 1 < runs)
            db().execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_bill_no=?"), {saved.billNo});
    }
    result.ms = median(times);

    // The same statements by the client, under a number of its own removed after each run.
    const QString billNo = QStringLiteral("CLIENT000001");
    const QString series = GetScalar(QStringLiteral("Select no_value from acc2627.numbersetup where no_id=?"), {kSeries});
    const QString script =
        QStringLiteral("START TRANSACTION;\n"
                       "SELECT * FROM acc2627.acc_eventexp WHERE event_slno=%1;\n"
                       "SELECT no_value FROM acc2627.numbersetup WHERE no_id=%2 FOR UPDATE;\n"
                       "SELECT 1 FROM acc2627.acc_tel_exp WHERE tel_bill_no=%1;\n"
                       "SELECT * FROM acc2627.acc_eventexp WHERE event_slno=%1;\n"
                       "INSERT INTO acc2627.acc_tel_exp (unit_code, comp_code, tel_prov_code, tel_bill_no, "
                       "tel_entry_date, tel_bill_month, tel_remarks, tel_bill_amt, created_by, created_date, "
                       "created_time) VALUES ('TVM','QZ','PSP1',%1,'2027-03-10','2027-03-01','AIRLINK bill Mar 2027',"
                       "%3,1,'2027-03-10','10:00:00');\n"
                       "UPDATE acc2627.numbersetup SET no_value=%4 WHERE no_id=%2;\n")
            .arg(literal(billNo), literal(kSeries), grandTotalText(lines), literal(series))
        + clientLinesInsert(billNo, lines, 250) + QStringLiteral("COMMIT;\n");
    // Each client run's bill is deleted outside the timing, so the next run can save under the
    // same number again.
    result.clientMs = clientMs(script, [&billNo] {
        db().execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_bill_no=?"), {billNo});
    });
    return result;
}

SaveResult updateBill(const QString& billNo)
{
    // The same 2,000 lines as the kept bill, under the kept bill's number.
    QVector<BillLine> lines = newBillLines();
    BillHeader header = newBillHeader(lines);
    header.tel_bill_no = billNo;
    const Counters cost = readingCost();
    SaveResult result;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // The edit: one line's amount, and the total with it.
        lines[1000].trans_bill_amt = QStringLiteral("%1.25").arg(300 + run);
        header.tel_bill_amt = grandTotalText(lines);
        header.tel_remarks = QStringLiteral("AIRLINK bill Mar 2027, edit %1").arg(run + 1);
        const Counters before = readCounters();
        QElapsedTimer timer;
        timer.start();
        const bill_store::UpdateResult saved = bill_store::updateBill(header, lines);
        times.push_back(timer.nsecsElapsed() / 1e6);
        result.sent = readCounters() - before - cost;
        // A run that is not saved keeps the old version, so the next run is sent with that same
        // version.
        if (saved != bill_store::UpdateResult::Saved)
            std::printf("update not saved: %d\n", static_cast<int>(saved));
        else
            ++header.row_version;  // as the screen remembers the version it saved
    }
    result.ms = median(times);

    // The client rewrites the bill with the lines it had; the result is the same bill.
    const QString script =
        QStringLiteral("START TRANSACTION;\n"
                       "UPDATE acc2627.acc_tel_exp SET tel_prov_code='PSP1',tel_entry_date='2027-03-10',"
                       "tel_bill_month='2027-03-01',tel_remarks=%2,tel_bill_amt=%3,modified_by=1,"
                       "modified_date='2027-03-11',modified_time='10:00:00' WHERE tel_bill_no=%1 AND unit_code='TVM' "
                       "AND comp_code='QZ' AND tel_finalise<>1;\n"
                       "DELETE FROM acc2627.acc_tel_exp_trans WHERE trans_bill_no=%1 AND unit_code='TVM' AND "
                       "comp_code='QZ';\n")
            .arg(literal(billNo), literal(header.tel_remarks), header.tel_bill_amt)
        + clientLinesInsert(billNo, lines, 250) + QStringLiteral("COMMIT;\n");
    // The script, built with the last run's remarks and total, is run the same way each time: the
    // header update, then the lines deleted and inserted again in 8 statements of 250.
    result.clientMs = clientMs(script);
    return result;
}

// Prints the statements of the last save run, against a goal of at most 30.
void printSent(const Counters& sent)
{
    std::printf("  statements sent: Questions %lld, Com_insert %lld, Com_stmt_execute %lld   goal <= 30\n",
                sent.questions, sent.inserts, sent.executes);
}

// Each run loads the same bill into the same screen. processEvents lets what the load posted run
// inside the timing.
double loadBillMs(frmTelephoneExp* screen, const QString& billNo)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        screen->LoadBill(billNo);
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("bill %s loaded: %d grid rows, total %s\n", qPrintable(billNo), screen->Lines->rowCount() - 1,
                qPrintable(screen->TxGrandTotal->text()));
    return median(times);
}

QString loadClientScript(const QString& billNo)
{
    return QStringLiteral(
               "SELECT * FROM acc2627.acc_tel_exp INNER JOIN corvina.acc_ph_ser_prov ON "
               "acc_tel_exp.tel_prov_code=acc_ph_ser_prov.prov_code WHERE tel_bill_no=%1 AND "
               "acc_tel_exp.comp_code='QZ' AND acc_tel_exp.unit_code='TVM';\n"
               "SELECT acc_tel_exp.*,acc_tel_exp_trans.*,emp_name FROM acc2627.acc_tel_exp INNER JOIN "
               "acc2627.acc_tel_exp_trans ON tel_bill_no=trans_bill_no LEFT JOIN za0910.hr_employee ON "
               "emp_slno=trans_sub_code WHERE tel_bill_no=%1 AND acc_tel_exp.unit_code='TVM' AND "
               "acc_tel_exp.comp_code='QZ' ORDER BY trans_slno, trans_id;\n")
        .arg(literal(billNo));
}

// One keystroke in the Bill Amt editor over line 1,000 of the loaded bill: a
// digit and Backspace in turn, each changing the amount. Also the editor
// placed on that cell, which numbers the rows again.
double keystrokeMs(frmTelephoneExp* screen, double& placeMs)
{
    screen->edit();
    BillLinesGrid* grid = screen->Lines;
    if (!grid->isEntering())
        grid->setEntering(true);
    grid->curRow = 1000;
    grid->curCol = static_cast<int>(BillColumn::BillAmt);
    std::vector<double> placing;
    // Only placing the editor on that cell is timed here, with the events it posts.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        grid->PlaceEditor();
        QCoreApplication::processEvents();
        placing.push_back(timer.nsecsElapsed() / 1e6);
    }
    placeMs = median(placing);
    const QString start = grid->TxMove->text();
    std::vector<double> times;
    int changed = 0;
    QString afterFirst;
    // Ten keys per run, alternating: even i presses 7 and odd i presses Backspace, so each pair
    // brings the text back to where it began. With 3 runs this gives 30 timed keystrokes, whose
    // median is returned.
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 10; ++i) {
            const QString before = grid->TxMove->text();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(grid->TxMove, i % 2 ? Qt::Key_Backspace : Qt::Key_7);
            QCoreApplication::processEvents();
            times.push_back(timer.nsecsElapsed() / 1e6);
            // Counts the keystrokes that changed the text. The count is printed as a check that
            // the keys reached the editor.
            changed += grid->TxMove->text() != before;
            if (afterFirst.isEmpty())
                afterFirst = grid->TxMove->text();
        }
    }
    std::printf("keystrokes in Bill Amt of line %d (%d grid rows): \"%s\" -> \"%s\", %d of %zu changed the text; "
                "grand total %s\n",
                grid->curRow, grid->rowCount() - 1, qPrintable(start), qPrintable(afterFirst), changed, times.size(),
                qPrintable(screen->TxGrandTotal->text()));
    screen->cancel();
    return median(times);
}

// The check of every line that a save makes first, over the loaded bill.
double lineCheckMs(frmTelephoneExp* screen)
{
    // The rows are read once, outside the timing, and only firstLineFault is timed. The fault
    // printed is the last run's.
    const QVector<BillLine> rows = screen->Lines->rows();
    std::vector<double> times;
    LineFault fault;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        fault = firstLineFault(rows);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("lines checked before a save: %lld rows, %s\n", static_cast<long long>(rows.size()),
                fault.kind == LineFault::Kind::None ? "every line whole" : "a line refused");
    return median(times);
}

// The look through the provider's other bills of the month for every number
// of the loaded bill, as a save makes it: one statement for all lines.
double otherBillsMs(frmTelephoneExp* screen)
{
    // Every loaded line's number is looked for, in a single call.
    QStringList numbers;
    for (const BillLine& line : screen->Lines->lines())
        numbers << line.trans_tel_no;
    // As when the loaded bill is saved after an edit: its own lines are no other bill's.
    const BillMonth bill{screen->TxProviderCode->text(), screen->DtMonth->date(), screen->LbSerialNo->text()};
    std::vector<double> times;
    qsizetype found = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // found is the size of what otherBillsOfMonth returns for all the numbers together.
        found = otherBillsOfMonth(bill, numbers).size();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("numbers looked for in the month's other bills: %lld, %lld found\n",
                static_cast<long long>(numbers.size()), static_cast<long long>(found));
    return median(times);
}

// The client's copy of the missing bills query for June 2026. It lists the provider's numbers of
// the service type, with status 0, that no bill line of that month carries.
QString missingClientScript()
{
    return QStringLiteral(
               "SELECT tel_no,emp_name FROM corvina.acc_telnomaster LEFT OUTER JOIN za0910.hr_employee ON "
               "emp_slno=corvina.acc_telnomaster.tel_sub_code WHERE tel_status=0 AND tel_no NOT IN (SELECT "
               "trans_tel_no FROM acc2627.acc_tel_exp_trans INNER JOIN acc2627.acc_tel_exp ON "
               "trans_bill_no=tel_bill_no WHERE month(tel_bill_month)=%1 AND year(tel_bill_month)=%2 ) AND "
               "tel_provider_code='PSP1' AND tel_service_code='ST1';\n")
        .arg(kReportMonth.month())
        .arg(kReportMonth.year());
}

// The boxes are filled directly with the provider, the service type and the month. shown becomes
// the report's last row less its heading rows.
double missingBillsMs(int& shown)
{
    frmrptMissingBills* screen = screens::show<frmrptMissingBills>();
    screen->TxProviderCode->setText(QStringLiteral("PSP1"));
    screen->TxProviderName->setText(QStringLiteral("AIRLINK"));
    screen->TxServiceTypeCode->setText(QStringLiteral("ST1"));
    screen->TxServiceTypeName->setText(QStringLiteral("MOBILE"));
    screen->DtFrom->setDate(kReportMonth);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        screen->showReport();
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    shown = screen->lastRow - frmrptMissingBills::kHeadingRows;
    // The screen is closed before the statement screens are asked for.
    screen->closeScreen();
    return median(times);
}

// rows and pages come from the last run, and spooled from the last spooler run. longestEventMs is
// the largest gap over all runs, not a median.
struct StatementTimes {
    double showMs = 0, longestEventMs = 0, clientMs = 0, printMs = 0, exportMs = 0, spoolMs = 0;
    int rows = 0;
    int pages = 0;
    bool spooled = false;
};

// Show, print file and export of a statement screen over the report month;
// clientSql is the same query for the mariadb client.
StatementTimes timeStatement(StatementScreen* screen, const QString& clientSql, const PrintLayout& layout,
                             const QDate& month = kReportMonth, bool secondProvider = false)
{
    StatementTimes t;
    // PSP2 is the provider of July's fifty bills; PSP1 is the provider of the regular monthly
    // bills.
    screen->TxProviderCode->setText(secondProvider ? QStringLiteral("PSP2") : QStringLiteral("PSP1"));
    screen->TxProviderName->setText(secondProvider ? QStringLiteral("STATE TELECOM") : QStringLiteral("AIRLINK"));
    screen->TxServiceTypeCode->setText(QStringLiteral("ST1"));
    screen->TxServiceTypeName->setText(QStringLiteral("MOBILE"));
    screen->DtFrom->setDate(month);
    std::vector<double> shows, longest, prints, exports;
    QTemporaryDir dir;
    const QString prn = dir.filePath(QStringLiteral("rpt.prn"));
    // Each run uses a new probe timer. The gaps between its ticks, while the lines come in, are
    // the times the window took no event.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // Every millisecond: the gaps between are the times the window took no event.
        qint64 lastTurn = 0;
        double longestGap = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = timer.nsecsElapsed();
            longestGap = std::max(longestGap, (now - lastTurn) / 1e6);
            lastTurn = now;
        });
        timer.start();
        probe.start();
        screen->showStatement();
        // The lines come in slices while the window takes events.
        while (screen->statementLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Show is timed until statementLoading turns false, that is, until the last slice is in.
        shows.push_back(timer.nsecsElapsed() / 1e6);
        // The time since the probe's last tick counts as a gap too, so a block that ran to the
        // very end is not missed.
        longest.push_back(std::max(longestGap, (timer.nsecsElapsed() - lastTurn) / 1e6));
        probe.stop();

        // The print without the spooler: the file made and written.
        timer.restart();
        const QByteArray bytes = makePrintFile(*screen->FBook, layout);
        QFile file(prn);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        file.close();
        prints.push_back(timer.nsecsElapsed() / 1e6);
        // Pages are the file's line count divided by kPrintPageLines. The division drops the
        // remainder, so only whole pages count.
        t.pages = static_cast<int>(bytes.count('\n') / kPrintPageLines);

        timer.restart();
        screen->FBook->saveWorkbook(dir.filePath(QStringLiteral("statement.xlsx")));
        exports.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Derived from the screen's last row, its heading row and two more rows.
    t.rows = screen->lastRow - StatementScreen::kHeadingRow - 2;
    t.showMs = median(shows);
    t.longestEventMs = *std::max_element(longest.begin(), longest.end());
    t.printMs = median(prints);
    t.exportMs = median(exports);
    // The client's time is taken once every run of the screen is done.
    t.clientMs = clientMs(clientSql);

    // The spooler is run from the benchmark executable's own folder, on the print file the last
    // run wrote.
    const QString spooler = QCoreApplication::applicationDirPath() + QStringLiteral("/rozazuzeduz");
    std::vector<double> spools;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        p.start(spooler, {QStringLiteral("--pdf"), dir.filePath(QStringLiteral("rpt.pdf")), prn});
        // spooled is overwritten each run, so it holds the outcome of the last one only: finished
        // within 60 s, a normal exit and exit code 0.
        t.spooled = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        spools.push_back(timer.nsecsElapsed() / 1e6);
    }
    t.spoolMs = median(spools);
    // Closes the screen; the posted deletes are then sent so that it is gone before the next
    // timeStatement asks for a screen.
    screen->closeScreen();
    // Gone before the next statement screen is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t;
}

// The provider is swapped in by replacing the text tel_prov_code='PSP1' once the month is filled
// in. With the default provider the query stays as it is.
QString salaryClientScript(const QDate& month = kReportMonth, const QString& provider = QStringLiteral("PSP1"))
{
    return QStringLiteral(
               "Select acc_tel_exp_trans.*,emp_name,emp_code_char,emp_code,za0910.hr_employee.comp_code as "
               "emp_comp_code,emp_unit_code,tel_ac_code,dept_name,tel_status from acc2627.acc_tel_exp_trans Inner Join "
               "acc2627.acc_tel_exp on acc_tel_exp.tel_bill_no=acc_tel_exp_trans.trans_bill_no and "
               "(month(tel_bill_month)=%1 and year(tel_bill_month)=%2)  Left Outer  Join za0910.hr_employee on "
               "emp_slno=trans_sub_code  Left Outer Join corvina.acc_telnomaster on tel_no=trans_tel_no and "
               "tel_sub_code=trans_sub_code   Left Outer Join za0910.hr_department on "
               "za0910.hr_department.dept_code=emp_dept_code and "
               "za0910.hr_department.comp_code=za0910.hr_employee.comp_code  Where tel_prov_code='PSP1' and "
               "tel_service_code='ST1' order by emp_code_char,emp_code,trans_tel_no,trans_sub_code,tel_status,trans_id;\n")
        .arg(month.month())
        .arg(month.year())
        .replace(QStringLiteral("tel_prov_code='PSP1'"), QStringLiteral("tel_prov_code='") + provider + QLatin1Char('\''));
}

// The client's copy of the bank statement summary query for June 2026 and provider PSP1.
QString bankClientScript()
{
    return QStringLiteral(
               "Select acc_tel_exp.*,acc_tel_exp_trans.*,emp_name,unit_name,tel_ac_code from acc2627.acc_tel_exp "
               "Inner Join acc2627.acc_tel_exp_trans on acc_tel_exp.tel_bill_no=acc_tel_exp_trans.trans_bill_no Inner  "
               "Join za0910.hr_employee on emp_slno=trans_sub_code Inner Join corvina.acc_telnomaster on "
               "tel_no=trans_tel_no Left Join corvina.unitmaster on unitmaster.unit_code=emp_unit_code Where "
               "month(tel_bill_month)=%1 and year(tel_bill_month)=%2 and tel_prov_code='PSP1' and "
               "tel_service_code='ST1'  order by trans_slno,trans_id,tel_status;\n")
        .arg(kReportMonth.month())
        .arg(kReportMonth.year());
}

// A spooler failure shows in the heading line. Print, Export and spooler are reported against
// goals only, with no client time.
void reportStatement(const char* name, const StatementTimes& t)
{
    std::printf("%s: %d rows, %d pages printed%s\n", name, t.rows, t.pages,
                t.spooled ? "" : "; the spooler FAILED");
    report("  Show, to the last row", t.showMs, t.clientMs, "<= 1.3 x client");
    std::printf("  longest the window took no event meanwhile: %.1f ms   goal <= 100 ms\n", t.longestEventMs);
    report("  Print (print file made and written)", t.printMs, 0, "< 100 ms");
    report("  Export (workbook)", t.exportMs, 0, "< 300 ms");
    report("  spooler, print file into a PDF", t.spoolMs, 0, "< 2000 ms");
}

}  // namespace

// Steps run in order: server and data, the administrator's session, the bill saves, the bill entry
// screen on the kept bill, the missing bills report, then the three statements. Results of the
// first parts are printed only once all of them have been timed.
int main(int argc, char** argv)
{
    // atoi gives 0 for a non-number, which max raises to 1.
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    BenchProgram program(argc, argv, {kYearDb});
    if (!program.started())
        return 1;
    serverPort = program.port();
    QElapsedTimer timer;
    timer.start();
    // generate is timed as a whole and reported in seconds.
    generate();
    std::printf("data: %d months x %d bills x %d lines, %d numbers and employees, made in %.1f s; median of %d runs\n",
                kMonths, kBillsPerMonth, kLinesPerBill, kNumbers, timer.elapsed() / 1000.0, runs);
    if (!startAsAdministrator())
        return 1;
    auto& s = session();
    // Start-up may leave the unit and the year database empty. They are then set to TVM and
    // acc2627, which the bills and queries here use.
    if (s.unitCode.isEmpty())
        s.unitCode = QStringLiteral("TVM");
    if (s.finYearDbName.isEmpty())
        s.finYearDbName = kYearDb;

    QString billNo;
    // Inserting comes before updating, because updateBill edits the bill insertNewBill kept.
    const SaveResult inserted = insertNewBill(billNo);
    const SaveResult updated = updateBill(billNo);
    // Counts the kept bill's lines, printed as a check that all 2,000 were stored.
    const long long stored =
        db().query(QStringLiteral("Select count(*) from acc2627.acc_tel_exp_trans where trans_bill_no=?"), {billNo})
            .integer(0);
    std::printf("new bill %s: %lld lines stored\n", qPrintable(billNo), stored);

    // One entry screen serves the load, keystroke, line check and other-bills timings in turn. The
    // last three rely on the bill that loadBillMs left in it.
    auto* entry = screens::show<frmTelephoneExp>();
    const double loadMs = loadBillMs(entry, billNo);
    const double loadClient = clientMs(loadClientScript(billNo));
    double placeMs = 0;
    const double keyMs = keystrokeMs(entry, placeMs);
    const double checkMs = lineCheckMs(entry);
    const double othersMs = otherBillsMs(entry);
    entry->closeScreen();

    int missing = 0;
    const double missingMs = missingBillsMs(missing);
    const double missingClient = clientMs(missingClientScript());
    std::printf("missing bills for %s: %d numbers shown\n\n", qPrintable(kReportMonth.toString(QStringLiteral("MMM yyyy"))),
                missing);

    report("insertBill, new bill of 2,000 lines", inserted.ms, inserted.clientMs, "< 300 ms");
    printSent(inserted.sent);
    report("updateBill, the bill after an edit", updated.ms, updated.clientMs, "< 300 ms");
    printSent(updated.sent);
    report("LoadBill into the bill entry screen", loadMs, loadClient, "< 300 ms");
    report("keystroke in Bill Amt, 2,000-line bill", keyMs, 0, "< 10 ms");
    report("  editor placed on a line (rows numbered)", placeMs);
    report("lines checked before a save, 2,000-line bill", checkMs);
    report("  its numbers in the month's other bills", othersMs, 0, "< 100 ms");
    report("missing bills report, one month", missingMs, missingClient, "< 300 ms");

    // Each timeStatement closes its screen, so the third call gets a new salary statement screen
    // for July and provider PSP2.
    const StatementTimes salary =
        timeStatement(screens::show<frmrptTelSalStatementfrm>(), salaryClientScript(), kSalaryStatementPrint);
    const StatementTimes bank = timeStatement(screens::show<frmrptTelBankSummary>(), bankClientScript(), kBankSummaryPrint);
    const StatementTimes longSalary = timeStatement(screens::show<frmrptTelSalStatementfrm>(),
                                                    salaryClientScript(kLongMonth, QStringLiteral("PSP2")),
                                                    kSalaryStatementPrint, kLongMonth, true);
    reportStatement("salary deduction statement", salary);
    reportStatement("bank statement summary", bank);
    reportStatement("salary deduction statement, 50,000-line month", longSalary);

    return 0;
}
