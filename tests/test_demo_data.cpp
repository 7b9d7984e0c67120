// The demo data, loaded into the test server as db-server loads it: its bills
// agree with what the bill screen would have stored.
#include "bills/salary_deduction.h"
#include "fixtures.h"
#include "test_server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The two year databases the demo data fills. SetUp creates each one and TearDown drops each one,
// so a year added here gets both steps.
const QStringList kDemoYears{QStringLiteral("acc2627"), QStringLiteral("acc2526")};

// Runs an SQL file with the mariadb client as the tests' administrator; the
// password goes through an option file, never the command line.
bool runSqlFile(const QString& file, const QString& database = {})
{
    // QTemporaryDir removes its directory when it goes out of scope at return, so the option file
    // holding the credentials exists only while the client runs.
    QTemporaryDir dir;
    QFile options(dir.filePath(QStringLiteral("client.cnf")));
    if (!options.open(QIODevice::WriteOnly))
        return false;
    options.write("[client]\n");
    // The credentials are read as "key=value" parts separated by ';'. Each key is lowercased, and
    // section(…, 1) keeps everything after the first '=', so a value that itself holds '=' stays
    // whole.
    for (const QString& part : testAdminCredentials().split(QLatin1Char(';'))) {
        const QString key = part.section(QLatin1Char('='), 0, 0).toLower();
        options.write((key + QLatin1Char('=') + part.section(QLatin1Char('='), 1) + QLatin1Char('\n')).toUtf8());
    }
    options.close();
    QStringList args{QStringLiteral("--defaults-file=") + options.fileName(), QStringLiteral("--protocol=tcp"),
                     QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(fx::serverPort())};
    // With no database named, the client starts with none selected, so the SQL file has to qualify
    // or select its databases itself.
    if (!database.isEmpty())
        args << database;
    QProcess client;
    // Merging stderr into stdout lets the failure message below carry the client's error text.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.setStandardInputFile(file);
    client.start(QStringLiteral("mariadb"), args);
    // The wait is 120000 ms, two minutes. A timeout, a crash and a non-zero exit code all count as
    // failure and report the file with the client's output.
    if (!client.waitForFinished(120000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        ADD_FAILURE() << file.toStdString() << ": " << client.readAll().toStdString();
        return false;
    }
    return true;
}

class DemoDataTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (const QString& y : kDemoYears) {
            // Each year gets its schema before demo.sql runs, so the demo file can fill every
            // year. ASSERT_TRUE in SetUp ends SetUp on failure, and gtest then skips the test
            // body.
            fx::exec(QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(y));
            ASSERT_TRUE(runSqlFile(QStringLiteral(CORVINA_SOURCE_DIR "/db/schema_year.sql"), y));
        }
        ASSERT_TRUE(runSqlFile(QStringLiteral(CORVINA_SOURCE_DIR "/db/demo.sql")));
    }
    void TearDown() override
    {
        for (const QString& y : kDemoYears)
            fx::exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(y));
        fx::resetDatabase();
        ProgramTest::TearDown();
    }
};

TEST_F(DemoDataTest, EveryLineDeductsByTheRuleAndEveryBillAddsUpItsLines)
{
    for (const QString& y : kDemoYears) {
        SCOPED_TRACE(y.toStdString());
        int lines = 0;
        int deductedPastCug = 0;
        Recordset rs = fx::admin().query(
            QStringLiteral("Select trans_bill_no, trans_tel_no, trans_sal_cut, trans_bill_amt, trans_cug, "
                           "trans_allowance, trans_deduct_amt from %1.acc_tel_exp_trans")
                .arg(y));
        // The loop's increment counts one line per row read, which the check of more than 100
        // lines uses afterwards.
        for (; !rs.eof(); rs.next(), ++lines) {
            const Cents cug = cellCents(rs.text(4));
            // The arguments are taken from the selected columns: trans_sal_cut as a flag that is
            // set only when it equals 1, then bill amount, CUG amount and allowance.
            const Cents expected =
                salaryDeduction(rs.integer(2) == 1, cellCents(rs.text(3)), cug, cellCents(rs.text(5)));
            // The stored text must equal centsText of the recomputed deduction exactly, so both
            // the amount and its formatting are checked. The bill and phone number name the
            // failing line.
            EXPECT_EQ(rs.text(6), centsText(expected)) << rs.text(0).toStdString() << ' ' << rs.text(1).toStdString();
            // Counts the lines where a positive CUG amount still leaves something to deduct, so
            // the rule's CUG branch is exercised by the data.
            if (cug > 0 && expected > 0)
                ++deductedPastCug;
        }
        EXPECT_GT(lines, 100);
        // Only the open year is required to hold such a line.
        if (y == QLatin1String("acc2627")) {
            EXPECT_GT(deductedPastCug, 0) << "no line where the CUG amount shapes the deduction";
        }

        int bills = 0;
        // The correlated subquery sums each bill's lines. COALESCE makes a bill with no lines
        // compare against 0 rather than NULL.
        Recordset totals = fx::admin().query(
            QStringLiteral("Select tel_bill_no, tel_bill_amt, (Select COALESCE(SUM(trans_bill_amt), 0) from "
                           "%1.acc_tel_exp_trans where trans_bill_no=tel_bill_no) from %1.acc_tel_exp")
                .arg(y));
        for (; !totals.eof(); totals.next(), ++bills)
            EXPECT_EQ(cellAmountText(totals.text(1)), cellAmountText(totals.text(2))) << totals.text(0).toStdString();
        EXPECT_GT(bills, 0);
    }
}

TEST_F(DemoDataTest, TheOpenYearHasFinalisedAndOpenBillsAndOneWithADisconnectedNumber)
{
    const int bills = fx::count(QStringLiteral("Select count(*) from acc2627.acc_tel_exp"));
    const int finalised = fx::count(QStringLiteral("Select count(*) from acc2627.acc_tel_exp where tel_finalise=1"));
    // Requiring finalised to be greater than 0 and less than bills means the year holds at least
    // one finalised bill and at least one open bill.
    EXPECT_GT(finalised, 0);
    EXPECT_LT(finalised, bills);

    // Numbers disconnected are still on the bills of the months before.
    EXPECT_GT(fx::count(QStringLiteral("Select count(distinct trans_bill_no) from acc2627.acc_tel_exp_trans "
                                       "join corvina.acc_telnomaster on tel_no=trans_tel_no where tel_status=1")),
              0);
    // ... and none after it.
    EXPECT_EQ(fx::count(QStringLiteral(
                  "Select count(*) from acc2627.acc_tel_exp_trans join acc2627.acc_tel_exp on tel_bill_no=trans_bill_no "
                  "join corvina.acc_telnomaster t on t.tel_no=trans_tel_no where t.tel_status=1 and "
                  "t.tel_cancel_date < tel_bill_month and not exists (Select 1 from corvina.acc_telnomaster u "
                  "where u.tel_no=t.tel_no and u.tel_status=0)")),
              0);
}

}  // namespace
