// Workstations on a Galera cluster of scripts/db-server with the demo data,
// saving through the bill entry screen. They run when tests/db_cluster.sh
// gives the cluster's servers (CORVINA_CLUSTER_SERVERS, "127.0.0.1:p1,...")
// and its folder (CORVINA_CLUSTER_DIR); elsewhere they are skipped.
//
// A workstation of its own is this program started again for the one case
// ClusterClerk.SavesItsBills, told what to do by CORVINA_CLUSTER_CLERK
// ("servers|bills|tag|try again after a message"); it prints a line for each
// bill saved and "clerk saved S messages M notices N retries R", and fails on
// any message but the notice of a bill saved under another number, unless
// told to save again after one.
#include "bills/bill_entry.h"
#include "bills/bill_lines_grid.h"
#include "bills/bill_list.h"
#include "bills/bill_store.h"
#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"
#include "scripted_platform.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

const QString kYear = QStringLiteral("acc2627");
const QString kProvider = QStringLiteral("PSPTVM0000001");
const QString kProviderName = QStringLiteral("AIRLINK MOBILE");
const QString kTemplateBill = QStringLiteral("TLETVM000015");  // November's, open

QStringList clusterServers()
{
    return qEnvironmentVariable("CORVINA_CLUSTER_SERVERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The servers with node k (0-based) first, then the others in turn.
QString serversFrom(int k)
{
    const QStringList nodes = clusterServers();
    QStringList list;
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes[(k + i) % nodes.size()];
    return list.join(QLatin1Char(','));
}

// The demo's administrator in Quillzeta's Thiruvananthapuram unit, 2026-2027,
// on the servers given.
void enterDemoSession(const QString& servers)
{
    auto& s = session();
    s.appVersion = QStringLiteral("V1.0");
    s.serverAddress = servers;
    s.finYearFrom = QDate(2026, 4, 1);
    s.finYearTo = QDate(2027, 3, 31);
    s.finYearPeriod = QStringLiteral("2026-2027");
    s.finYearDbName = kYear;
    s.finYearIsDefault = true;
    s.unitCode = QStringLiteral("TVM");
    s.unitName = QStringLiteral("Thiruvananthapuram");
    s.compCode = QStringLiteral("QZ");
    s.compName = QStringLiteral("Quillzeta Industries");
    s.userId = QStringLiteral("1");
    s.userName = QStringLiteral("admin");
    dates::applyShortDateFormat();
    if (!s.connection)
        s.connection = std::make_unique<Connection>();
    db().setLoginTimeout(10);
    db().open(settings::serverChoices(servers, kYear));
}

// A connection of the test's own to one node, reading only after the node
// has applied what the cluster committed before.
std::unique_ptr<Connection> checker(int node)
{
    auto c = std::make_unique<Connection>();
    c->setLoginTimeout(10);
    c->open(settings::serverChoices(clusterServers().value(node), kYear));
    c->execute(QStringLiteral("SET SESSION wsrep_sync_wait=1"));
    return c;
}

long long number(Connection& c, const QString& sql, const Params& params = {})
{
    Recordset rs = c.query(sql, params);
    return rs.eof() ? -1 : rs.integer(0);
}

// Bills of a tag: how many, how many distinct numbers, how many lack lines.
struct Tagged {
    long long bills = 0, numbers = 0, short_ = 0;
};
Tagged tagged(Connection& c, const QString& tag, int linesEach)
{
    Recordset rs = c.query(
        QStringLiteral("Select count(*), count(distinct tel_bill_no), coalesce(sum((Select count(*) from "
                       "acc2627.acc_tel_exp_trans where trans_bill_no=tel_bill_no) <> ?), 0) from "
                       "acc2627.acc_tel_exp where tel_remarks like ?"),
        {linesEach, tag + QStringLiteral(" %")});
    return {rs.integer(0), rs.integer(1), rs.integer(2)};
}

// The bills of a tag an earlier run left.
void forget(const QString& tag)
{
    checker(0)->execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_remarks like ?"),
                        {tag + QStringLiteral(" %")});
}

int templateLineCount()
{
    auto c = checker(0);
    return static_cast<int>(number(*c, QStringLiteral("Select count(*) from acc2627.acc_tel_exp_trans where "
                                                      "trans_bill_no=?"),
                                   {kTemplateBill}));
}

// A workstation: this program again, running ClusterClerk.SavesItsBills.
std::unique_ptr<QProcess> startClerk(const QString& servers, int bills, const QString& tag, bool retryAfterMessage)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_CLUSTER_CLERK"),
               QStringLiteral("%1|%2|%3|%4").arg(servers).arg(bills).arg(tag).arg(retryAfterMessage ? 1 : 0));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=ClusterClerk.SavesItsBills")});
    return p;
}

struct ClerkResult {
    bool passed = false;
    int saved = -1;
    int messages = -1;
    int retries = -1;
    QString output;
};
ClerkResult finish(QProcess& p)
{
    ClerkResult r;
    p.waitForFinished(600000);
    r.output = QString::fromUtf8(p.readAll());
    if (const QByteArray keep = qgetenv("CORVINA_CLUSTER_CLERK_LOGS"); !keep.isEmpty()) {
        // Where the cluster script keeps each workstation's account of its saves.
        static int finished = 0;
        QFile log(QString::fromLocal8Bit(keep) + QStringLiteral("/clerk-%1.log").arg(++finished));
        if (log.open(QIODevice::WriteOnly))
            log.write(r.output.toUtf8());
    }
    r.passed = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const qsizetype at = r.output.indexOf(QStringLiteral("clerk saved "));
    if (at >= 0) {
        const QStringList words = r.output.mid(at).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        r.saved = words.value(2).toInt();
        r.messages = words.value(4).toInt();
        r.retries = words.value(8).toInt();
    }
    return r;
}

// What a workstation's account says went wrong: its messages and its end,
// without the line of every bill saved.
std::string faults(const QString& output)
{
    QStringList kept;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("saved ")))
            kept << line;
    return kept.join(QLatin1Char('\n')).right(4000).toStdString();
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (clusterServers().size() < 3 || qEnvironmentVariableIsSet("CORVINA_CLUSTER_CLERK"))
            GTEST_SKIP() << "no cluster (tests/db_cluster.sh runs these on one)";
        scripted().reset();
    }
    void TearDown() override
    {
        screens::destroyAll();
        scripted().reset();
    }
};

}  // namespace

// ---------------------------------------------------------------- a workstation

TEST(ClusterClerk, SavesItsBills)
{
    const QStringList job = qEnvironmentVariable("CORVINA_CLUSTER_CLERK").split(QLatin1Char('|'));
    if (job.size() < 4)
        GTEST_SKIP() << "started only as a workstation of the cluster tests";
    const QString servers = job[0];
    const int bills = job[1].toInt();
    const QString tag = job[2];
    const bool retryAfterMessage = job[3] == QLatin1String("1");
    ScriptedPlatform& ui = scripted();
    ui.reset();
    enterDemoSession(servers);
    const std::optional<StoredBill> model = bill_store::loadBill(kTemplateBill);
    ASSERT_TRUE(model.has_value());
    ASSERT_FALSE(model->lines.isEmpty());

    auto* list = screens::show<frmTelephoneExpenseList>();
    int saved = 0, messages = 0, notices = 0;
    for (int b = 1; b <= bills; ++b) {
        QTest::keyClick(list, Qt::Key_F2);
        frmTelephoneExp* s = screens::find<frmTelephoneExp>();
        ASSERT_NE(s, nullptr);
        if (!s->isEntering())
            QTest::keyClick(s, Qt::Key_F2);
        ASSERT_TRUE(s->isEntering()) << "bill " << b;
        s->TxProviderCode->setText(kProvider);
        s->TxProviderName->setText(kProviderName);
        s->DtMonth->setDate(QDate(2027, 1, 1));
        s->TxRemarks->setText(QStringLiteral("%1 %2").arg(tag).arg(b));
        QVector<BillLine> lines = model->lines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            lines[i].trans_bill_amt = QStringLiteral("%1.%2").arg(100 + (b * 7 + i) % 900).arg(b % 100, 2, 10,
                                                                                                  QLatin1Char('0'));
            applyDeduction(lines[i]);  // as Enter in the amount works it out
        }
        s->Lines->loadLines(lines);
        // The earlier bills of the month hold the same numbers: the clerk says
        // yes to billing each again. A bill saved under another number than
        // the one shown is told as a notice; any other message is a fault.
        for (int tries = 0; tries < (retryAfterMessage ? 3 : 1); ++tries) {
            const size_t shown = ui.messages.size();
            ui.answers.assign(static_cast<size_t>(lines.size()) + 1, true);
            QTest::keyClick(s, Qt::Key_F5);
            ui.answers.clear();
            bool fault = false;
            for (size_t m = shown; m < ui.messages.size(); ++m) {
                if (ui.messages[m].icon == MessageIcon::Information && s->hasStoredBill()) {
                    ++notices;
                    continue;
                }
                fault = true;
                ++messages;
                std::printf("message at bill %d: %s [%s]\n", b, qPrintable(ui.messages[m].text.simplified()),
                            qPrintable(ui.messages[m].details.simplified()));
            }
            if (!fault)
                break;
        }
        if (!s->isEntering() && s->hasStoredBill()) {
            ++saved;
            std::printf("saved %s %d as %s\n", qPrintable(tag), b, qPrintable(s->LbSerialNo->text()));
        } else {
            s->setMode(EntryMode::Viewing);
        }
    }
    std::printf("clerk saved %d messages %d notices %d retries %d\n", saved, messages, notices, db().retryCount());
    std::fflush(stdout);
    EXPECT_EQ(saved, bills);
    if (!retryAfterMessage)
        EXPECT_EQ(messages, 0);
    screens::destroyAll();
    db().close();
}

// ---------------------------------------------------------------- the cases

// Two workstations on different nodes take numbers from one series at once:
// Galera refuses one of two commits that met, and the program runs that save
// again without a word to the clerk.
TEST_F(ClusterTest, TwoWorkstationsOnTwoNodesSaveUnderOneSeriesWithoutAWord)
{
    const int lines = templateLineCount();
    ASSERT_GT(lines, 0);
    forget(QStringLiteral("two-%"));
    auto first = startClerk(serversFrom(0), 200, QStringLiteral("two-a"), false);
    auto second = startClerk(serversFrom(1), 200, QStringLiteral("two-b"), false);
    const ClerkResult a = finish(*first);
    const ClerkResult b = finish(*second);
    EXPECT_TRUE(a.passed) << faults(a.output);
    EXPECT_TRUE(b.passed) << faults(b.output);
    EXPECT_EQ(a.saved, 200);
    EXPECT_EQ(b.saved, 200);
    EXPECT_EQ(a.messages + b.messages, 0);
    // The two met: some saves ran again.
    EXPECT_GT(a.retries + b.retries, 0);

    auto c = checker(2);
    const Tagged both = tagged(*c, QStringLiteral("two-%"), lines);
    EXPECT_EQ(both.bills, 400);
    EXPECT_EQ(both.numbers, 400);
    EXPECT_EQ(both.short_, 0);
    // The series stands past every number given.
    const QString next = c->query(QStringLiteral("Select no_value from acc2627.numbersetup where no_id='TLE_QZ_TVM'"))
                             .text(0);
    EXPECT_EQ(number(*c, QStringLiteral("Select count(*) from acc2627.acc_tel_exp where tel_bill_no >= ? and "
                                        "tel_bill_no like 'TLETVM%'"),
                     {next}),
              0);
}

// Two clerks on different nodes edit one bill: the second to save is told,
// and nothing of the first is overwritten.
TEST_F(ClusterTest, TheVersionRuleHoldsBetweenTwoNodes)
{
    const QString billNo = QStringLiteral("TLETVM000016");  // November's STATE TELECOM bill, open
    enterDemoSession(serversFrom(0));
    auto* s = screens::show<frmTelephoneExp>();
    ASSERT_TRUE(s->LoadBill(billNo));
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    s->TxRemarks->setText(QStringLiteral("edited on node 1"));

    // The other clerk, on node 2, saves first.
    {
        auto other = std::make_unique<Connection>();
        other->setLoginTimeout(10);
        other->open(settings::serverChoices(serversFrom(1), kYear));
        std::swap(session().connection, other);
        std::optional<StoredBill> bill = bill_store::loadBill(billNo);
        bill->header.tel_remarks = QStringLiteral("edited on node 2");
        const bill_store::UpdateResult result = bill_store::updateBill(bill->header, bill->lines);
        std::swap(session().connection, other);
        ASSERT_EQ(result, bill_store::UpdateResult::Saved);
    }
    auto c = checker(0);
    const QString remarks = QStringLiteral("Select tel_remarks from acc2627.acc_tel_exp where tel_bill_no=?");
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(scripted().messages.size(), 1u);
    EXPECT_TRUE(scripted().messages[0].text.contains(QStringLiteral("changed"), Qt::CaseInsensitive))
        << scripted().messages[0].text.toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Editing);  // what the clerk typed stays on the screen
    EXPECT_EQ(c->query(remarks, {billNo}).text(0), QStringLiteral("edited on node 2"));

    // Taken up again from the stored bill, the edit is saved.
    scripted().reset();
    scripted().answers.assign(2, true);  // the typed edit is given up
    s->cancel();
    ASSERT_EQ(s->mode(), EntryMode::Viewing);
    scripted().reset();
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    s->TxRemarks->setText(QStringLiteral("edited on node 1 after node 2"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(scripted().messages.empty()) << scripted().onlyMessage().toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(checker(2)->query(remarks, {billNo}).text(0), QStringLiteral("edited on node 1 after node 2"));
    db().close();
}

// The node a workstation uses dies while the clerk saves bill after bill:
// the next save goes to another node, and every bill stored has all its
// lines. (Runs last: the node stays down.)
TEST_F(ClusterTest, ZANodeKilledWhileAClerkSavesLeavesNothingHalfSaved)
{
    const int lines = templateLineCount();
    ASSERT_GT(lines, 0);
    forget(QStringLiteral("kill"));
    const QString pidFile = qEnvironmentVariable("CORVINA_CLUSTER_DIR") + QStringLiteral("/node2/mysqld.pid");
    ASSERT_TRUE(QFile::exists(pidFile)) << pidFile.toStdString();
    auto clerk = startClerk(serversFrom(1), 60, QStringLiteral("kill"), true);

    auto c = checker(0);
    QElapsedTimer waited;
    waited.start();
    while (tagged(*c, QStringLiteral("kill"), lines).bills < 10 && waited.elapsed() < 120000
           && clerk->state() == QProcess::Running)
        QThread::msleep(20);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(QString::fromLatin1(file.readAll()).trimmed().toInt());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);

    const ClerkResult r = finish(*clerk);
    EXPECT_TRUE(r.passed) << faults(r.output);
    EXPECT_EQ(r.saved, 60);
    EXPECT_LE(r.messages, 1) << faults(r.output);
    const Tagged stored = tagged(*c, QStringLiteral("kill"), lines);
    // A save whose commit was sent as the node died may have been stored
    // while the clerk was told it was not; saved again, it is a bill of its own.
    EXPECT_GE(stored.bills, 60);
    EXPECT_LE(stored.bills, 60 + r.messages);
    EXPECT_EQ(stored.numbers, stored.bills);
    EXPECT_EQ(stored.short_, 0);
}
