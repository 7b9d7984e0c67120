// Timings of the data layer at the sizes of a large site, each beside the time
// the mariadb command-line client takes for the same query where there is one:
//   - a keystroke refilling the numbers list over 100,000 numbers and over
//     10,000: the first rows, the longest the window took no event, the last row;
//   - the subscriber pick list over 200,000 employees: shown, all rows in,
//     the longest the window took no event, and closing it;
//   - 2,000 rows through the multi-row insert in one transaction, with the
//     statements the server counted for them;
//   - the 100,000-row list written to a workbook, with the memory it took.
// Usage: corvina_bench_data [runs] [insert] [list] [pick]
// (each timing is the median of the runs; without any named, all of them)
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "core/application.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/startup.h"
#include "masters/employee_query.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"
#include "reports/telephone_numbers_list.h"
#include "widgets/sliced_fill.h"
#include "tests/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

// Set in main from the started server's port; generate and clientMs both read it, so neither may
// run before main assigns it.
int serverPort = 0;
// Replaced by the first argument, clamped to at least 1 (a non-number reads as 0 and so gives 1).
// This keeps every timing vector non-empty, so the medians and the max_element calls in reportFill
// and pickList always have an element.
int runs = 5;

constexpr int kEmployees = 200000;
constexpr int kNumbers = 100000;
// The rest, 90,000 numbers, get PSP1.
constexpr int kOtherProviderEvery = 10;  // every tenth number is PSP2: 10,000 of them

// The numbers list's query as Fill() builds it for the search text "9" (every
// number matches) and, with the provider PSP2, for 10,000 numbers.
QString numbersQuery(bool providerFilter)
{
    // Without the filter an empty QString goes in, so the same query covers all 100,000 numbers.
    return numbersListQuery(providerFilter ? QStringLiteral(" and tel_provider_code='PSP2'") : QString());
}

QString employeeQueryForClient()
{
    // The same text as the request pickList shows, put through withCompany for the client run; the
    // pick list itself binds its two "QZ" values through request.params instead.
    return withCompany(kEmployeePickQuery + QStringLiteral(" where emp_disable=0 order by emp_name"));
}

// Fills the tables through a Connection of its own on serverPort, before startAsAdministrator. The
// seq_1_to_N tables are MariaDB sequence tables, one row per number. For seq 7, say: the employee
// is "Hari " plus MD5(7), in D8, G8 and unit TVM (7 is odd). The number is TL000007 / 9400000007
// under PSP1, with sub code 14 and issued 2025-01-08. Sub codes run 2, 4 … 200,000, all within the
// employees' serials 1 to 200,000.
void generate()
{
    Connection c;
    c.open(connectionString(serverPort));
    // Run in this order: departments and designations D1–D20 and G1–G20 exist before employees
    // refer to them (1 + seq % 20 is always 1..20). bench_lines, which multiRowInsert fills, is
    // created here. ANALYZE comes last so that it sees the full tables.
    const QString statements[] = {
        QStringLiteral("INSERT INTO corvina.versionmaster VALUES ('tel','V1.0')"),
        QStringLiteral("INSERT INTO corvina.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO acc2627.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO corvina.unitmaster VALUES ('TVM','Thiruvananthapuram',1),('KCH','Kochi',2)"),
        QStringLiteral("INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, "
                       "ac_default) VALUES ('TVM','2026-04-01','2027-03-31','2026-2027','acc2627',1)"),
        QStringLiteral("INSERT INTO corvina.numbersetup VALUES ('TL_QZ_TVM','TL000001')"),
        QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) VALUES "
                       "('TVM','QZ','PSP1','AIRLINK'),('TVM','QZ','PSP2','STATE TELECOM')"),
        QStringLiteral("INSERT INTO za0910.hr_department SELECT 'QZ', CONCAT('D', seq), CONCAT('Department ', seq) "
                       "FROM corvina.seq_1_to_20"),
        QStringLiteral("INSERT INTO za0910.hr_designation SELECT 'QZ', CONCAT('G', seq), CONCAT('Designation ', seq) "
                       "FROM corvina.seq_1_to_20"),
        QStringLiteral("INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, "
                       "emp_desig_code, emp_unit_code, comp_code) SELECT seq, 'QZ', seq, CONCAT(ELT(1 + seq % 10, "
                       "'Anil','Beena','Chandran','Deepa','Eapen','Fathima','Gopal','Hari','Indu','Jacob'), ' ', "
                       "MD5(seq)), CONCAT('D', 1 + seq % 20), CONCAT('G', 1 + seq % 20), IF(seq % 2, 'TVM', 'KCH'), "
                       "'QZ' FROM corvina.seq_1_to_%1")
            .arg(kEmployees),
        QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, "
                       "tel_sub_code, tel_issue_date) SELECT 'TVM', 'QZ', CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', "
                       "LPAD(seq, 8, '0')), IF(seq % %2 = 0, 'PSP2', 'PSP1'), seq * 2, '2025-01-01' + INTERVAL seq % "
                       "700 DAY FROM corvina.seq_1_to_%1")
            .arg(kNumbers)
            .arg(kOtherProviderEvery),
        QStringLiteral("CREATE TABLE acc2627.bench_lines (line_no INT, tel_no VARCHAR(20), bill_month DATE, "
                       "amount DECIMAL(12,2), deduct DECIMAL(12,2), remarks VARCHAR(200), emp_slno VARCHAR(20), "
                       "unit_code VARCHAR(10)) DEFAULT CHARSET utf8mb4"),
        QStringLiteral("ANALYZE TABLE za0910.hr_employee, corvina.acc_telnomaster"),
    };
    // Each statement goes through execute in turn; nothing here checks its result.
    for (const QString& sql : statements)
        c.execute(sql);
}

// Milliseconds of an action, the median of the runs.
double timed(const std::function<void()>& action) { return timedMedian(runs, action); }

// Milliseconds the command-line client needs for a query, output thrown away.
double clientMs(const QString& sql)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(clientRunMs(serverPort, {QStringLiteral("-e"), sql}));
    // A median of runs client calls, to match the median that timed gives for the same query.
    return median(times);
}

// Reads a "Field:   51200 kB" line of Linux's /proc/self/status and returns 51200, in kB. It
// returns -1 if the file can't be opened or has no such field.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the key, so a field is matched whole and not by a longer field name
    // that starts with it.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Writing 5 to clear_refs makes the kernel reset VmHWM to the current resident size, so a later
// VmHWM is the peak since this call. If the file can't be opened, the reset is silently skipped.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The parameter runs hides the global and holds one FillTimes per keystroke. The full fill is set
// against the client, and the first rows and longest event are each given as median and worst.
void reportFill(const char* what, const std::vector<FillTimes>& runs, double clientMs)
{
    std::vector<double> first, longest, full;
    for (const FillTimes& t : runs) {
        first.push_back(t.firstRowsMs);
        longest.push_back(t.longestBlockMs);
        full.push_back(t.fullMs);
    }
    report(what, median(full), clientMs, "<= 1.2x");
    std::printf("  first rows %.1f ms (worst %.1f), longest event %.1f ms (worst %.1f)   goal <= 100 ms each\n",
                median(first), *std::max_element(first.begin(), first.end()), median(longest),
                *std::max_element(longest.begin(), longest.end()));
}

void numbersList()
{
    frmTelephoneNumbersList* list = screens::show<frmTelephoneNumbersList>();
    SlicedFill& fill = *list->loading();
    // Text "9" matches every number; this first fill is untimed and only sets up the list the
    // keystrokes refill.
    list->TxSearch->setText(QStringLiteral("9"));
    timeFill(fill, [list] { list->Fill(); });
    // lastRow less one is the count of rows listed.
    const int all = list->lastRow - 1;
    // A keystroke each time (both texts match every number), as the clerk types.
    bool flip = false;
    // flip is taken by reference and carries over between the two calls. With runs 5, the first
    // call types 4, Backspace, 4, Backspace, 4 and leaves "94", so the second call starts with
    // Backspace. The text is always "9" or "94", so each keystroke refills the same rows.
    auto keystrokes = [&] {
        std::vector<FillTimes> times;
        for (int i = 0; i < runs; ++i) {
            // flip is copied into the inner lambda when it is made, so the key chosen is the one
            // for this run.
            times.push_back(timeFill(fill, [list, flip] {
                QTest::keyClick(list->TxSearch, flip ? Qt::Key_Backspace : Qt::Key_4);
            }));
            flip = !flip;
        }
        return times;
    };
    const std::vector<FillTimes> allTimes = keystrokes();
    const double allClient = clientMs(numbersQuery(false));
    // Set and refilled untimed, so the timed keystrokes that follow start from the 10,000-row PSP2
    // list.
    list->TxProviderCode->setText(QStringLiteral("PSP2"));
    timeFill(fill, [list] { list->Fill(); });
    const int some = list->lastRow - 1;
    const std::vector<FillTimes> someTimes = keystrokes();
    const double someClient = clientMs(numbersQuery(true));
    // The same queries read to the end through the data layer alone.
    auto readAll = [](const QString& sql) {
        // Only db().query and the Recordset walk are timed, with no window filled, so that the
        // data layer's share of a keystroke can be set apart.
        return timed([&sql] {
            for (Recordset rs = db().query(sql); !rs.eof(); rs.next()) {
            }
        });
    };
    std::printf("numbers listed: %d and %d\n", all, some);
    reportFill("numbers list keystroke, 100,000 numbers", allTimes, allClient);
    report("  its query alone, read through Recordset", readAll(numbersQuery(false)), allClient);
    reportFill("numbers list keystroke, 10,000 numbers", someTimes, someClient);
    report("  its query alone, read through Recordset", readAll(numbersQuery(true)), someClient);

    // Export of the full list: time, and the memory it takes above the filled list.
    list->TxProviderCode->clear();
    // Refilled with no provider, so that the export works on all 100,000 rows.
    timeFill(fill, [list] { list->Fill(); });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("numbers.xlsx"));
    // Taken after the fill, so the figure left is what the export adds. For example, before
    // 204,800 kB and peak 215,040 kB gives 10.0 MB.
    const long before = statusKb("VmRSS");
    // Reset after reading VmRSS, so that VmHWM read at 196 is the peak of the export alone.
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const QString error = list->FbEvent->saveWorkbook(file);
    const double exportMs = timer.nsecsElapsed() / 1e6;
    const long peak = statusKb("VmHWM");
    // The error is checked after the timing, so a failed export still has its time reported.
    if (!error.isEmpty())
        std::printf("export failed: %s\n", qPrintable(error));
    report("export of the 100,000-row list", exportMs);
    std::printf("%-46s %9.1f MB   (list filled: %.1f MB, peak while writing: %.1f MB)   goal <= 10 MB\n",
                "  memory above the filled list", (peak - before) / 1024.0, before / 1024.0, peak / 1024.0);
    list->closeScreen();
    // Leaves no screens open for pickList, which runs next.
    screens::destroyAll();
}

void pickList()
{
    PickListRequest request;
    request.query = kEmployeePickQuery + QStringLiteral(" where emp_disable=0 order by emp_name");
    request.params = {QStringLiteral("QZ"), QStringLiteral("QZ")};
    request.displayFields = 7;
    request.caption = QStringLiteral("Provider");
    request.formWidth = 14000;
    request.widths = {1000, 3000, 2000, 3000, 3000, 2000, 0, 0, 0, 0, 0};
    std::vector<double> shown, loaded, longest, closing;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        // shownAt stays negative until the probe first sees the popup visible.
        double shownAt = -1, loadedAt = 0, closedAt = 0, longestGap = 0;
        qint64 lastTurn = 0;
        // Every millisecond: the gaps between are the times the window took no event.
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = timer.nsecsElapsed();
            longestGap = std::max(longestGap, (now - lastTurn) / 1e6);
            lastTurn = now;
            frmListView* popup = frmListView::current();
            if (!popup || !popup->isVisible())
                return;
            if (shownAt < 0)
                shownAt = now / 1e6;
            // Once loading ends, the probe stops so that no more ticks land after the popup
            // closes.
            if (!popup->isLoading()) {
                probe.stop();
                loadedAt = now / 1e6;
                rows = popup->rowsLoaded();
                // Read just before close(). Closing is counted from here to ShowForm's return at
                // 248, since ShowForm returns only once the probe has closed the popup.
                closedAt = timer.nsecsElapsed() / 1e6;
                popup->close();
            }
        });
        timer.start();
        probe.start();
        frmListView::ShowForm(request);
        shown.push_back(shownAt);
        loaded.push_back(loadedAt);
        longest.push_back(longestGap);
        closing.push_back(timer.nsecsElapsed() / 1e6 - closedAt);
    }
    const double client = clientMs(employeeQueryForClient());
    std::printf("pick list rows: %d\n", rows);
    // A client time of 0 leaves this figure with no client to compare against.
    report("subscriber pick list, 200,000 employees, shown", median(shown), 0, "<= 100 ms");
    report("  all rows in", median(loaded), client, "<= 1.2x");
    std::printf("  longest event %.1f ms (worst %.1f)   goal <= 100 ms\n", median(longest),
                *std::max_element(longest.begin(), longest.end()));
    report("  closing it", median(closing), 0, "< 20 ms");
}

void multiRowInsert()
{
    Connection& c = db();
    std::vector<double> times;
    Counters sent;
    for (int run = 0; run < runs; ++run) {
        // Emptied each run, so the count read at 287 is of the last run's rows alone: 2,000.
        c.execute(QStringLiteral("Delete from acc2627.bench_lines"));
        QVector<Params> rows;
        for (int n = 0; n < 2000; ++n)
            rows.push_back({n, QStringLiteral("94%1").arg(n, 8, 10, QLatin1Char('0')), QDate(2026, 4, 1), 1234.5 + n,
                            n % 3 * 10.25, QStringLiteral("Line %1: O'Brien's \\ bill 😀").arg(n),
                            QString::number(n * 2), QStringLiteral("TVM")});
        // Read before the timer starts, so reading the counters is not timed.
        const Counters before = sessionCounters(c);
        QElapsedTimer timer;
        timer.start();
        {
            // The commit is inside the block, and the transaction object goes out of scope before
            // the time is taken.
            Transaction t(c);
            c.insertRows(QStringLiteral("Insert into acc2627.bench_lines (line_no, tel_no, bill_month, amount, deduct, "
                                        "remarks, emp_slno, unit_code) Values"),
                         8, rows);
            t.commit();
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        const Counters after = sessionCounters(c);
        // Less the statement that read the counters after.
        sent.executes = after.executes - before.executes - 1;
        sent.questions = after.questions - before.questions - 1;
    }
    const long long stored = c.query(QStringLiteral("Select count(*) from acc2627.bench_lines")).integer(0);
    report("2,000 rows by multi-row insert, one transaction", median(times), 0, "< 150 ms");
    std::printf("  rows stored %lld; statements sent: Com_stmt_execute %lld, Questions %lld   goal <= 30\n", stored,
                sent.executes, sent.questions);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    QStringList chosen;
    for (int i = 2; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    // With no names given, every part runs; a name other than insert, list or pick matches
    // nothing.
    auto wanted = [&chosen](const char* name) { return chosen.isEmpty() || chosen.contains(QLatin1String(name)); };
    BenchProgram program(argc, argv, {QStringLiteral("acc2627")});
    if (!program.started())
        return 1;
    serverPort = program.port();
    QElapsedTimer timer;
    timer.start();
    // Timed and run before startAsAdministrator, which then finds the generated company, unit and
    // year.
    generate();
    std::printf("data: %d employees, %d numbers, made in %.1f s; median of %d runs\n", kEmployees, kNumbers,
                timer.elapsed() / 1000.0, runs);
    if (!startAsAdministrator())
        return 1;

    // The parts run in this order, whichever of them are chosen.
    if (wanted("insert"))
        multiRowInsert();
    if (wanted("list"))
        numbersList();
    if (wanted("pick"))
        pickList();

    return 0;
}
