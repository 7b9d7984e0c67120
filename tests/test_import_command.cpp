// corvina import-bill run as an office's monthly script would run it: the
// preview printed, the exit code telling whether all is well, and --save
// storing the bill through the same store as the screen.
#include "core/session_context.h"
#include "fixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Two lines on invoice 8812: 500.00 + 80.50 makes 580.50.
const QByteArray kCleanFile = "Mobile No,Net Amount,Invoice No\n9447000001,500.00,8812\n9447000002,80.50,8812\n";
// Adds a number with no match for 45.00, so the file totals 625.50 but only 580.50 can be billed.
const QByteArray kUnmatchedFile = kCleanFile + "9447000009,45.00,8812\n";

// exitCode stays -1 when the process hangs or does not exit normally.
struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};
}  // namespace

class ImportCommandTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addBillingSetup();
        fx::exec(QStringLiteral("DELETE FROM corvina.acc_bill_import_map"));
        fx::addUser({});  // clerk / secret, of unit TVM
        // writeFile puts every test file in this temporary directory, so it must exist.
        ASSERT_TRUE(dir_.isValid());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) { return fx::writeFile(dir_.path(), name, bytes); }

    // Provider, month, user and company are fixed; each test adds the file and options. The
    // password goes through the environment and not the command line.
    CommandRun run(const QStringList& more, const QString& password = QStringLiteral("secret"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CORVINA_PROGRAM),
                QStringList{QStringLiteral("import-bill"), QStringLiteral("--provider"), QStringLiteral("PSP1"),
                            QStringLiteral("--month"), QStringLiteral("2026-05"), QStringLiteral("--user"),
                            QStringLiteral("clerk"), QStringLiteral("--company"), QStringLiteral("QZ")}
                    + more);
        // Closes the child's input, so a read from standard input ends at once instead of waiting.
        p.closeWriteChannel();
        CommandRun r;
        // A run that does not finish within 60 seconds is killed and reported as a failure with
        // exit code -1.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "import-bill did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QTemporaryDir dir_;
};

TEST_F(ImportCommandTest, TheExitCodeSaysWhetherEveryLineMatchedAndTheTotalReconciles)
{
    const QString clean = writeFile(QStringLiteral("clean.csv"), kCleanFile);
    const QString unmatched = writeFile(QStringLiteral("unmatched.csv"), kUnmatchedFile);
    // A file named as a spreadsheet whose content the program cannot import.
    const QString damaged = writeFile(QStringLiteral("damaged.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(30, 'z'));
    const struct {
        const char* name;
        QStringList arguments;
        QString password;
        int exitCode;
        // Each case runs the command once; the output and the errors are searched together, since
        // a message may go to either.
        QString printed;  // in the output or the errors
    } cases[] = {
        {"clean", {QStringLiteral("--file"), clean}, QStringLiteral("secret"), 0, QStringLiteral("Matched lines: 2")},
        {"reconciles", {QStringLiteral("--file"), clean, QStringLiteral("--invoice-total"), QStringLiteral("580.50")},
         QStringLiteral("secret"), 0, QStringLiteral("The file reconciles with the invoice total.")},
        {"does not reconcile", {QStringLiteral("--file"), clean, QStringLiteral("--invoice-total"), QStringLiteral("600")},
         QStringLiteral("secret"), 1, QStringLiteral("The file total is 19.50 less than the invoice total.")},
        {"a line not matched", {QStringLiteral("--file"), unmatched}, QStringLiteral("secret"), 1,
         QStringLiteral("Unknown number")},
        {"wrong password", {QStringLiteral("--file"), clean}, QStringLiteral("wrong"), 4, QStringLiteral("Login denied")},
        {"damaged file", {QStringLiteral("--file"), damaged}, QStringLiteral("secret"), 5,
         QStringLiteral("The file \"damaged.xlsx\" cannot be imported: ")},
        {"no file", {}, QStringLiteral("secret"), 2, QStringLiteral("usage: corvina import-bill")},
    };
    // Exit codes by case: 0 clean or reconciled, 1 unmatched or not reconciled, 2 no file, 4 bad
    // login, 5 unreadable file.
    for (const auto& c : cases) {
        const CommandRun r = run(c.arguments, c.password);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(c.printed)) << c.name << "\n" << r.out.toStdString() << r.err.toStdString();
    }
    // Nothing was stored without --save.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);
}

TEST_F(ImportCommandTest, SaveStoresTheBillOnceAndNotAFileImportedBefore)
{
    const QString path = writeFile(QStringLiteral("may.csv"), kUnmatchedFile);
    CommandRun r = run({QStringLiteral("--file"), path, QStringLiteral("--save")});
    // Saved, though a line was not matched: it is noted in the remarks.
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Saved as bill TLE0001 with 2 lines."))) << r.out.toStdString();
    // The bill amount is 580.50, the matched lines only; the unmatched 45.00 goes into the
    // remarks.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT CONCAT_WS('|', tel_prov_code, tel_bill_month, tel_bill_amt, tel_remarks, "
                                        "created_by, unit_code) FROM %1.acc_tel_exp WHERE tel_bill_no='TLE0001'")
                             .arg(fx::kYearDb)),
              QStringLiteral("PSP1|2026-05-01|580.50|1 line of the file not billed: total 45.00|18|TVM"));
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', trans_tel_no, trans_bill_amt, trans_deduct_amt, "
                                        "trans_slno) ORDER BY trans_slno) FROM %1.acc_tel_exp_trans")
                             .arg(fx::kYearDb)),
              QStringLiteral("9447000001:500.00:200.00:10.00,9447000002:80.50:0.00:20.00"));
    // The stored hash is the SHA-256 of the file's bytes, which is how the second import of the
    // same file is recognised.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_file_sha256 FROM %1.acc_tel_exp").arg(fx::kYearDb)),
              QString::fromLatin1(QCryptographicHash::hash(kUnmatchedFile, QCryptographicHash::Sha256).toHex()));

    // The same file again: not stored twice.
    r = run({QStringLiteral("--file"), path, QStringLiteral("--save")});
    // Exit code 6 means the save was refused, and the message names the bill that holds the
    // earlier import.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Not saved: this file was imported before, into bill TLE0001 of May-2026.")))
        << r.err.toStdString();
    // A total that does not reconcile is not stored either.
    r = run({QStringLiteral("--file"), writeFile(QStringLiteral("june.csv"), kCleanFile + "\n"),
             QStringLiteral("--invoice-total"), QStringLiteral("1"), QStringLiteral("--save")});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 1);
}

TEST_F(ImportCommandTest, TheCsvOutputHasOneRowPerLineAndTheTotals)
{
    const CommandRun r = run({QStringLiteral("--file"), writeFile(QStringLiteral("may.csv"), kUnmatchedFile), QStringLiteral("--csv")});
    EXPECT_EQ(r.exitCode, 1);
    // Empty lines are dropped; at least the header, the three file lines and a totals row are
    // expected.
    const QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 4) << r.out.toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("kind,row,number,name,bill_no,amount,deduction,reason,detail"));
    // Row numbers count the file's header as row 1, so the first data line is row 2.
    EXPECT_EQ(rows[1], QStringLiteral("matched,2,9447000001,Meera Nair,8812,500.00,200.00,,"));
    EXPECT_EQ(rows[3], QStringLiteral("not_billed,4,9447000009,,,45.00,,Unknown number,"));
    // The totals row sums every line of the file, unmatched ones included: 580.50 + 45.00 makes
    // 625.50.
    EXPECT_TRUE(rows.contains(QStringLiteral("total,,,,,625.50,,file,"))) << r.out.toStdString();
}
