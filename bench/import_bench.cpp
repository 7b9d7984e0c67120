// How long a provider's bill file takes to reach its preview, and the memory
// it takes, at the sizes of a large provider: the master holds 100,000
// numbers, 90,000 of them the provider's.
//   - a 5,000-row xlsx and a 50,000-row CSV through the import screen, from
//     the path's Enter to the preview shown (the file read, the master's
//     numbers read, every row matched, the three lists filled);
//   - the parts of it: reading the file, reading the master, matching;
//   - the memory the screen holds with the preview, for the CSV at 25,000
//     and 50,000 rows, so that its growth can be seen to be linear.
// Usage: corvina_bench_import [runs]   (each timing is the median of the runs)
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "bills/bill_entry.h"
#include "bills/bill_file.h"
#include "bills/bill_import.h"
#include "bills/bill_import_screen.h"
#include "bills/bill_import_store.h"
#include "core/application.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/startup.h"
#include "tests/test_server.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

int serverPort = 0;
int runs = 5;

constexpr int kNumbers = 100000;
constexpr int kOtherProviderEvery = 10;  // every tenth number is PSP2's

// The n-th number of the file: the provider's numbers in turn, every
// hundredth row one the master does not know.
QString fileNumber(int n)
{
    if (n % 100 == 99)
        return QStringLiteral("+91 80%1").arg(n, 8, 10, QLatin1Char('0'));
    // The provider's numbers are those whose serial is no multiple of ten.
    const int seq = (n / 9) * 10 + n % 9 + 1;
    return QStringLiteral("94%1").arg(seq, 8, 10, QLatin1Char('0'));
}

double fileAmount(int n) { return 100 + (n * 37 % 90000) / 100.0; }

void generate()
{
    Connection c;
    c.open(connectionString(serverPort));
    const QString statements[] = {
        QStringLiteral("INSERT INTO corvina.versionmaster VALUES ('tel','V1.0')"),
        QStringLiteral("INSERT INTO corvina.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO acc2627.acc_companymaster VALUES ('QZ','Quillzeta Industries',1)"),
        QStringLiteral("INSERT INTO corvina.unitmaster VALUES ('TVM','Thiruvananthapuram',1)"),
        QStringLiteral("INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, "
                       "ac_default) VALUES ('TVM','2026-04-01','2027-03-31','2026-2027','acc2627',1)"),
        QStringLiteral("INSERT INTO acc2627.numbersetup VALUES ('TLE_QZ_TVM','TLE0001')"),
        QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) VALUES "
                       "('TVM','QZ','PSP1','AIRLINK'),('TVM','QZ','PSP2','STATE TELECOM')"),
        QStringLiteral("INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, "
                       "emp_desig_code, emp_unit_code, comp_code) SELECT seq, 'QZ', seq, CONCAT('Employee ', MD5(seq)), "
                       "'D1', 'G1', 'TVM', 'QZ' FROM corvina.seq_1_to_%1")
            .arg(kNumbers),
        QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, "
                       "tel_sub_code, tel_deduct_sal, tel_cug, tel_allowance, tel_issue_date) SELECT 'TVM', 'QZ', "
                       "CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', LPAD(seq, 8, '0')), IF(seq % %2 = 0, 'PSP2', "
                       "'PSP1'), seq, seq % 2, 199, 300, '2025-01-01' FROM corvina.seq_1_to_%1")
            .arg(kNumbers)
            .arg(kOtherProviderEvery),
    };
    for (const QString& sql : statements)
        c.execute(sql);
}

void writeCsv(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray text = "AIRLINK invoice\r\n\r\nSl No,Mobile No,Plan,Rental,Usage,Net Amount,Invoice No\r\n";
    for (int n = 0; n < rows; ++n)
        text += QStringLiteral("%1,%2,Postpaid 499,499.00,%3,\"%4\",INV-2026-11\r\n")
                    .arg(n + 1)
                    .arg(fileNumber(n))
                    .arg(fileAmount(n) - 99, 0, 'f', 2)
                    .arg(QLocale(QLocale::English).toString(fileAmount(n), 'f', 2))
                    .toLatin1();
    text += "Total,,,,,,\r\n";
    file.write(text);
}

void writeXlsx(const QString& path, int rows)
{
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Invoice");
    worksheet_write_string(sheet, 0, 0, "AIRLINK invoice", nullptr);
    const char* headings[] = {"Sl No", "Mobile No", "Plan", "Rental", "Usage", "Net Amount", "Invoice No"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 2, c, headings[c], nullptr);
    for (int n = 0; n < rows; ++n) {
        const int r = n + 3;
        worksheet_write_number(sheet, r, 0, n + 1, nullptr);
        worksheet_write_string(sheet, r, 1, fileNumber(n).toLatin1().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, "Postpaid 499", nullptr);
        worksheet_write_number(sheet, r, 3, 499, nullptr);
        worksheet_write_number(sheet, r, 4, fileAmount(n) - 99, nullptr);
        worksheet_write_number(sheet, r, 5, fileAmount(n), nullptr);
        worksheet_write_number(sheet, r, 6, 4411, nullptr);
    }
    workbook_close(book);
}

// A memory figure of the process ("VmRSS:", "VmHWM:"), in MB.
double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double timed(const std::function<void()>& action) { return timedMedian(runs, action); }

// The bill being entered that the import screen is opened for.
frmTelephoneExp* billOfProvider()
{
    auto* entry = screens::get<frmTelephoneExp>();
    entry->setMode(EntryMode::Adding);
    entry->TxProviderCode->setText(QStringLiteral("PSP1"));
    entry->TxProviderName->setText(QStringLiteral("AIRLINK"));
    entry->DtMonth->setDate(QDate(2026, 11, 1));
    return entry;
}

// The preview of the file on a new import screen: the time from the path's
// Enter to the preview shown, and the memory the screen then holds more than
// before (its file, the master's numbers and the preview).
void previewTimes(const char* what, const QString& path, int rows, const char* goal)
{
    frmTelephoneExp* entry = billOfProvider();
    int matched = 0, unmatched = 0;
    bool right = true;
    const double screenMs = timed([&] {
        frmBillImport import;
        import.startFor(entry);
        right = right && import.readFile(path)
            && import.preview()->matched.size() + import.preview()->unmatched.size() == rows;
        matched = right ? static_cast<int>(import.preview()->matched.size()) : 0;
        unmatched = right ? static_cast<int>(import.preview()->unmatched.size()) : 0;
    });
    if (!right) {
        std::printf("%s: the preview is not what the file holds\n", what);
        return;
    }
    malloc_trim(0);
    const double before = memoryMb("VmRSS:");
    double held = 0;
    {
        frmBillImport import;
        import.startFor(entry);
        import.readFile(path);
        held = memoryMb("VmRSS:") - before;
    }
    std::printf("%s (%d matched, %d not billed)\n", what, matched, unmatched);
    report("  path's Enter to the preview shown", screenMs, 0, goal);
    std::printf("  %-44s %9.0f MB\n", "memory the screen holds with the preview", held);

    bill_file::Table table;
    report("  reading the file", timed([&] { table = bill_file::read(path); }));
    std::optional<bill_import::NumberDirectory> numbers;
    report("  reading the master's 100,000 numbers",
           timed([&] { numbers.emplace(bill_import_store::numberDirectory(QStringLiteral("PSP1"))); }),
           clientRunMs(serverPort, {QStringLiteral("-e"), QStringLiteral("Select tel_no,tel_provider_code,tel_status "
                                                                         "from corvina.acc_telnomaster")}));
    report("  holders read, mapping and matching", timed([&] {
               bill_import::NumberDirectory fresh = *numbers;
               bill_import::makePreview(table.rows, bill_import::guessMapping(table.rows), fresh);
           }));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    BenchProgram program(argc, argv, {QStringLiteral("acc2627")});
    if (!program.started())
        return 1;
    serverPort = program.port();
    QElapsedTimer timer;
    timer.start();
    generate();
    std::printf("data: %d numbers, made in %.1f s; median of %d runs\n", kNumbers, timer.elapsed() / 1000.0, runs);
    if (!startAsAdministrator())
        return 1;

    QTemporaryDir files;
    const QString xlsx = files.filePath(QStringLiteral("bill-5000.xlsx"));
    const QString half = files.filePath(QStringLiteral("bill-25000.csv"));
    const QString csv = files.filePath(QStringLiteral("bill-50000.csv"));
    writeXlsx(xlsx, 5000);
    writeCsv(half, 25000);
    writeCsv(csv, 50000);
    std::printf("files: %.1f MB xlsx, %.1f MB and %.1f MB csv\n", QFile(xlsx).size() / 1048576.0,
                QFile(half).size() / 1048576.0, QFile(csv).size() / 1048576.0);

    previewTimes("5,000-row xlsx", xlsx, 5000, "< 1000 ms");
    previewTimes("25,000-row csv", half, 25000, nullptr);
    previewTimes("50,000-row csv", csv, 50000, "< 2000 ms; memory < 100 MB");

    return 0;
}
