// Large-list timings over a generated data set of 20,000 employees and
// 100,000 numbers (10,000 of them of the provider PSP1), each beside the time
// the mariadb command-line client takes for the same query:
//   - the subscriber pick list over all employees: until it is shown;
//   - one keystroke in the numbers list search refilling the 10,000 numbers
//     of PSP1, to the last row;
//   - one keystroke refilling all 100,000 numbers as the window sees it: when
//     the first rows show, the longest the window went without taking an
//     event, and when the last row is in (goals: 100 ms, 100 ms, 1.2 times the
//     client);
//   - exporting the 10,000-row sheet to a workbook.
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "core/application.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/startup.h"
#include "masters/employee_query.h"
#include "widgets/pick_list.h"
#include "masters/telephone_master.h"
#include "widgets/report_sheet.h"
#include "reports/telephone_numbers_list.h"
#include "widgets/sliced_fill.h"
#include "tests/scripted_platform.h"
#include "tests/test_server.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {
using namespace bench;

int serverPort = 0;

QString employeeQuery() { return withCompany(kEmployeePickQuery + QStringLiteral(" where emp_disable=0 order by emp_name")); }

// The list's query for the search "9" (every number), of PSP1 or of all providers.
QString numbersQuery(bool onlyPsp1 = true)
{
    return numbersListQuery(onlyPsp1 ? QStringLiteral(" and tel_provider_code='PSP1'") : QString());
}

void generate()
{
    Connection c;
    c.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;USER=root;PASSWORD=;OPTION=3")
               .arg(serverPort));
    const char* const statements[] = {
        "INSERT INTO corvina.versionmaster VALUES ('tel','V1.0')",
        "INSERT INTO corvina.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)",
        "INSERT INTO acc2627.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)",
        "INSERT INTO corvina.unitmaster VALUES ('TVM','Thiruvananthapuram',1),('KCH','Kochi',2)",
        "INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, ac_default) "
        "VALUES ('TVM','2026-04-01','2027-03-31','2026-2027','acc2627',1)",
        "INSERT INTO corvina.numbersetup VALUES ('TL_QZ_TVM','TL000001')",
        "INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) VALUES "
        "('TVM','QZ','PSP1','AIRLINK'),('TVM','QZ','PSP2','STATE TELECOM')",
        "INSERT INTO za0910.hr_department SELECT 'QZ', CONCAT('D', seq), CONCAT('Department ', seq) FROM "
        "corvina.seq_1_to_20",
        "INSERT INTO za0910.hr_designation SELECT 'QZ', CONCAT('G', seq), CONCAT('Designation ', seq) FROM "
        "corvina.seq_1_to_20",
        "INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, emp_desig_code, "
        "emp_unit_code, comp_code) SELECT seq, 'QZ', seq, CONCAT(ELT(1 + seq % 10, 'Anil','Beena','Chandran','Deepa',"
        "'Eapen','Fathima','Gopal','Hari','Indu','Jacob'), ' ', MD5(seq)), CONCAT('D', 1 + seq % 20), "
        "CONCAT('G', 1 + seq % 20), IF(seq % 2, 'TVM', 'KCH'), 'QZ' FROM corvina.seq_1_to_20000",
        "INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, tel_sub_code, "
        "tel_issue_date) SELECT 'TVM', 'QZ', CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', LPAD(seq, 8, '0')), "
        "IF(seq % 10 = 0, 'PSP1', 'PSP2'), seq % 20000 * 2, '2025-01-01' FROM corvina.seq_1_to_100000",
        "ANALYZE TABLE za0910.hr_employee, corvina.acc_telnomaster",
    };
    for (const char* sql : statements)
        c.execute(QString::fromLatin1(sql));
}

// Seconds the command-line client needs for a query, output thrown away.
double clientSeconds(const QString& sql)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, clientRunMs(serverPort, {QStringLiteral("-e"), sql}) / 1000.0);
    return best;
}

void reportAgainstClient(benchmark::State& state, const QString& sql)
{
    static std::map<QString, double> cache;
    if (!cache.count(sql))
        cache[sql] = clientSeconds(sql);
    state.counters["client_ms"] = cache[sql] * 1000.0;
}

void SubscriberPickListAllEmployees(benchmark::State& state)
{
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    master->newOrSave();
    int shownRows = 0;
    for (auto _ : state) {
        master->TxSubCode->clear();
        // The list processes events while it loads: wait until it is open.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&shownRows] {
            if (frmListView* popup = frmListView::current(); popup && popup->isVisible()) {
                shownRows = popup->gridRowCount();
                popup->close();
            }
        });
        closer.start(0);
        QTest::keyClick(master->TxSubCode, Qt::Key_F1);
    }
    state.counters["grid_rows"] = shownRows;
    reportAgainstClient(state, employeeQuery());
    master->cancel();
}
BENCHMARK(SubscriberPickListAllEmployees)->Unit(benchmark::kMillisecond)->Iterations(5);

void NumbersListSearchKeystroke(benchmark::State& state)
{
    frmTelephoneNumbersList* list = screens::show<frmTelephoneNumbersList>();
    list->TxProviderCode->setText(QStringLiteral("PSP1"));
    list->TxSearch->setText(QStringLiteral("9"));
    timeFill(*list->loading(), [list] { list->Fill(); });
    bool flip = false;
    for (auto _ : state) {
        // Both texts match all 10,000 numbers of PSP1; the time runs to the last row.
        timeFill(*list->loading(), [list, flip] { QTest::keyClick(list->TxSearch, flip ? Qt::Key_Backspace : Qt::Key_4); });
        flip = !flip;
    }
    state.counters["rows"] = list->lastRow - 1;
    reportAgainstClient(state, numbersQuery());
}
BENCHMARK(NumbersListSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);

// A keystroke that refills all 100,000 numbers, as the window sees it. The
// iteration time is the fill to its last row; first_rows_ms and
// longest_block_ms are the worst of the iterations.
void NumbersListKeystrokeAllNumbers(benchmark::State& state)
{
    frmTelephoneNumbersList* list = screens::show<frmTelephoneNumbersList>();
    list->TxProviderCode->clear();
    list->TxSearch->setText(QStringLiteral("9"));
    timeFill(*list->loading(), [list] { list->Fill(); });
    bool flip = false;
    double firstRows = 0, longestBlock = 0;
    std::vector<double> full, client;
    for (auto _ : state) {
        const FillTimes t = timeFill(
            *list->loading(), [list, flip] { QTest::keyClick(list->TxSearch, flip ? Qt::Key_Backspace : Qt::Key_4); });
        flip = !flip;
        state.SetIterationTime(t.fullMs / 1000.0);
        firstRows = std::max(firstRows, t.firstRowsMs);
        longestBlock = std::max(longestBlock, t.longestBlockMs);
        full.push_back(t.fullMs);
        // The client right after, for the same query: the machine is as busy for both.
        client.push_back(clientRunMs(serverPort, {QStringLiteral("-e"), numbersQuery(false)}));
    }
    state.counters["rows"] = list->lastRow - 1;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["full_median_ms"] = median(full);
    state.counters["client_ms"] = median(client);
    state.counters["full_vs_client"] = median(full) / median(client);
    list->closeScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(NumbersListKeystrokeAllNumbers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void ExportTenThousandRows(benchmark::State& state)
{
    frmTelephoneNumbersList* list = screens::show<frmTelephoneNumbersList>();
    list->TxProviderCode->setText(QStringLiteral("PSP1"));
    list->TxSearch->clear();
    timeFill(*list->loading(), [list] { list->Fill(); });
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString error = list->FbEvent->saveWorkbook(dir.filePath(QStringLiteral("numbers.xlsx")));
        if (!error.isEmpty())
            state.SkipWithError(error.toLocal8Bit().constData());
    }
    state.counters["rows"] = list->lastRow - 1;
}
BENCHMARK(ExportTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useOffscreenHome(home.path());
    CorvinaApplication app(argc, argv);
    registerScreenOpeners();
    benchmark::Initialize(&argc, argv);
    TestServer server;
    if (!server.startForTools({QStringLiteral("acc2627")}, false))
        return 1;
    serverPort = server.port();
    generate();
    if (!startAsAdministrator())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    screens::destroyAll();
    resetSession();
    server.stop();
    return 0;
}
