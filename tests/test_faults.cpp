// Faults around the clerk's work: the database's refusals said in the
// program's own words (the driver's text kept for the details and the log),
// lists that a fault left empty, and the first action after the server was
// restarted.
#include "access/main_window.h"
#include "access/user_details.h"
#include "bills/bill_entry.h"
#include "bills/bill_list.h"
#include "bills/missing_bills.h"
#include "core/database.h"
#include "core/error_log.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "masters/service_masters.h"
#include "masters/telephone_master.h"
#include "reports/bank_summary.h"
#include "widgets/report_sheet.h"
#include "reports/salary_statement.h"
#include "reports/telephone_numbers_list.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Each test starts from the standard data with user 1 signed in as admin, and with no error log
// left from an earlier test, so what a test reads from the log is only what it caused itself.
class FaultsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // Removing the log here keeps one test's lines out of the next test's checks; a test that
        // leaves a rotated copy behind removes that copy itself.
        QFile::remove(error_log::path());
        // This session is where the log's "user=1 unit=TVM" comes from.
        fx::enterSession(1, QStringLiteral("admin"));
    }
};

// One refusal the server gives: the action that meets it, the words the clerk must read, and the
// server's error number.
struct FaultCase {
    const char* name;
    std::function<void()> action;  // what the program runs
    QString message;               // what the clerk reads
    // Checked twice: as "error N" in the message's details and as "error=N" in the log; 1205 also
    // picks the case for which another session locks the row first.
    int code;                      // the server's error number, in the details
};

TEST_F(FaultsTest, EachFaultIsSaidInTheProgramsWordsWithTheDriversTextInTheDetailsAndTheLog)
{
    // Each action goes to the server through the program's own connection, db(), while the other
    // session below uses fx::admin().
    const std::vector<FaultCase> cases = {
        {"lock wait",
         [] {
             // A one-second lock wait lets the lock wait case be refused quickly while the other
             // session holds the row.
             db().execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1"));
             // The update runs inside the program's save transaction; after the loop, no unit
             // named 'x' shows it was not kept.
             saveInTransaction(db(), [] {
                 db().execute(QStringLiteral("Update corvina.unitmaster set unit_name='x' where unit_code='TVM'"));
             });
         },
         QStringLiteral("Another workstation is saving this record. Nothing was saved; try again in a moment."), 1205},
        {"out of range",
         [] {
             // For this sixteen-digit amount the test expects the server's out-of-range refusal,
             // 1264.
             db().execute(QStringLiteral("Insert into fy_current.acc_tel_exp (tel_bill_no, tel_bill_amt) values ('X1', ?)"),
                          {QStringLiteral("1000000000000000")});
         },
         QStringLiteral("A value is too large for the database. Nothing was saved; please check the amounts and texts."),
         1264},
        {"refused right", [] { db().query(QStringLiteral("Select * from mysql.user")); },
         QStringLiteral("The database server does not allow your account to do this. Nothing was saved; please contact "
                        "the system administrator."),
         1142},
        {"anything else", [] { db().query(QStringLiteral("Select * from fy_current.no_such_table")); },
         QStringLiteral("The database refused the action: Table 'fy_current.no_such_table' doesn't exist"), 1146},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so messages[0] is always this case's message.
        ui().reset();
        {
            // The row the lock wait waits for is locked by another session
            // while the action runs.
            Transaction other(fx::admin());
            if (c.code == 1205)
                fx::exec(QStringLiteral("SELECT * FROM corvina.unitmaster WHERE unit_code='TVM' FOR UPDATE"));
            // guarded runs the action and turns the refusal into the one message checked below
            // instead of letting it escape the test.
            guarded(c.action);
        }

        ASSERT_EQ(ui().messages.size(), 1u);
        const ShownMessage& shown = ui().messages[0];
        EXPECT_EQ(shown.text, c.message);
        // The driver's bracketed tag, seen in the deadlock text of the next test, must not reach
        // the words the clerk reads.
        EXPECT_FALSE(shown.text.contains(QLatin1String("[ma-")));
        EXPECT_TRUE(shown.details.contains(QStringLiteral("error %1").arg(c.code))) << shown.details.toStdString();
        EXPECT_TRUE(shown.details.contains(QLatin1String("MariaDB"))) << shown.details.toStdString();

        QFile log(error_log::path());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logged.contains(QStringLiteral("error=%1").arg(c.code))) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral("user=1 unit=TVM")));
        // Masking with the two read bits leaves an empty set only when neither the group nor
        // others may read the log.
        EXPECT_EQ(log.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});
    }
    // Run after every case: the lock wait case's update of the unit's name must have left nothing
    // behind.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_name='x'")), 0);
}

// A deadlock (or a cluster's refused commit) has no statement of its own to
// provoke it in one thread: the error the server sends is given as it comes.
TEST_F(FaultsTest, ADeadlockIsSaidAsAnotherWorkstationSavingAtTheSameMoment)
{
    // Built as the server sends it: the driver's text, SQL state 40001 and error 1213.
    const DbError deadlock(QStringLiteral("[ma-3.1.15][10.11.6-MariaDB]Deadlock found when trying to get lock; try "
                                          "restarting transaction"),
                           QStringLiteral("40001"), 1213);
    // Only the error number and state tell this fault apart; the driver's text is not shown to the
    // clerk.
    EXPECT_EQ(describeDbError(deadlock), QStringLiteral("Another workstation saved at the same moment and the database "
                                                        "server could not save both. Nothing was saved; try again."));
    // What the program says of its own is kept as it is.
    EXPECT_EQ(describeDbError(DbError(QStringLiteral("'a-b' is not a valid database name."))),
              QStringLiteral("'a-b' is not a valid database name."));
}

// One action that meets the same fault twice (the save, then what follows it
// while the message waits) says so once; the next action says it again.
TEST_F(FaultsTest, OneActionShowsTheSameFaultOnce)
{
    const DbError lost(QStringLiteral("[ma-3.1.15]Lost connection to server during query"), QStringLiteral("08S01"),
                       2013, true);
    // Within one guarded action the fault is shown directly, again in an inner guarded call, and
    // once more when thrown; all three give one message.
    guarded([&] {
        showDbError(lost);
        guarded([&] { showDbError(lost); });
        throw lost;
    });
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text,
              QStringLiteral("The connection to the database server was lost. Nothing was saved; try again."));
    // A new outer action counts as a new action, so the same fault is shown a second time.
    guarded([&] { throw lost; });
    EXPECT_EQ(ui().messages.size(), 2u);
}

TEST_F(FaultsTest, TheLogIsMovedAsideOnceItIsFull)
{
    {
        QFile full(error_log::path());
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        // Exactly kMostBytes, so the next entry would go past the limit and the log is moved aside
        // first.
        full.write(QByteArray(error_log::kMostBytes, 'o'));
    }
    guarded([] { db().query(QStringLiteral("Select * from fy_current.no_such_table")); });
    // The full log keeps its size under the ".1" name; the new log holds only the one new entry,
    // well under 1000 bytes.
    EXPECT_EQ(QFile(error_log::path() + QStringLiteral(".1")).size(), error_log::kMostBytes);
    EXPECT_LT(QFile(error_log::path()).size(), 1000);
    // SetUp removes only the log itself, so the rotated copy is removed here.
    QFile::remove(error_log::path() + QStringLiteral(".1"));
}

// A list that could not be filled (here: its table was away) is filled when
// the clerk opens the screen again from the menu, or presses F5.
TEST_F(FaultsTest, AListLeftEmptyByAFaultFillsWhenOpenedAgain)
{
    fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
    fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
    frmMain* main = screens::get<frmMain>();
    main->show();

    // The bill table is renamed away only while the menu opens the list, so that fill fails and
    // the next one can read again.
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_tel_exp TO fy_current.acc_tel_exp_away"));
    main->mnuTelephoneExp->trigger();
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_tel_exp_away TO fy_current.acc_tel_exp"));
    auto* list = screens::find<frmTelephoneExpenseList>();
    ASSERT_NE(list, nullptr);
    // One message for the failed fill, and lastRow 1: no bill row, since the one bill lands on row
    // 2 when the fill works.
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(list->lastRow, 1);

    main->mnuTelephoneExp->trigger();
    // The menu brings back the same screen rather than a second one, and this time it fills.
    EXPECT_EQ(screens::find<frmTelephoneExpenseList>(), list);
    EXPECT_EQ(list->lastRow, 2);
    EXPECT_EQ(list->FbTelephone->text(2, frmTelephoneExpenseList::BillNoColumn), QStringLiteral("TB01"));

    // Opened again after a fill that worked, the list is left as it is.
    fx::exec(QStringLiteral("DELETE FROM fy_current.acc_tel_exp"));
    // After a fill that worked, the menu only shows the list; F5 reads again and finds the emptied
    // table, without a message.
    main->mnuTelephoneExp->trigger();
    EXPECT_EQ(list->lastRow, 2);
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(list->lastRow, 1);
    EXPECT_EQ(ui().messages.size(), 1u);
}

// Adds data every first action needs: series whose next numbers are TLE0002 and PSPTVM0000002, two
// numbers of one employee, one bill with one line, and user 1 in an administrators' group.
class AfterRestartTest : public FaultsTest {
protected:
    void SetUp() override
    {
        FaultsTest::SetUp();
        // The bill series gives TLE0002 to the new bill saved, and the provider series gives
        // PSPTVM0000002 to the provider master's F2.
        fx::addSeries(fx::kYearDb, QStringLiteral("TLE_QZ_TVM"), QStringLiteral("TLE0002"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSP_QZ_TVM"), QStringLiteral("PSPTVM0000002"));
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("501"), .name = QStringLiteral("Meera Nair"), .code = 1501});
        fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                       .subscriber = QStringLiteral("501")});
        fx::addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("9447000002"),
                       .subscriber = QStringLiteral("501")});
        fx::addBillHeader(QStringLiteral("TLE0001"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
        fx::addBillLine(QStringLiteral("TLE0001"), QStringLiteral("9447000001"), 300);
        fx::exec(QStringLiteral("UPDATE fy_current.acc_tel_exp_trans SET trans_sub_code='501'"));
        fx::addUser({.id = 1, .name = QStringLiteral("admin"), .group = 1});
        fx::exec(QStringLiteral("INSERT INTO corvina.usergroups (user_group_code, user_group_name) VALUES (1, 'Administrators')"));
    }

    // Drops the connections as a restart would: the program's own first, then every other
    // connection of user root except the admin session doing the killing.
    static void killProgramConnection()
    {
        // The program's connection reports its own id, and the admin session kills it, so db()
        // finds out only at its next statement.
        fx::exec(QStringLiteral("KILL CONNECTION ?"), {db().query(QStringLiteral("Select connection_id()")).integer(0)});
        // A restart drops the connections that long lists read on as well.
        Recordset others = fx::admin().query(
            QStringLiteral("SELECT id FROM information_schema.processlist WHERE user='root' AND id<>connection_id()"));
        QList<long long> ids;
        for (; !others.eof(); others.next())
            ids << others.integer(0);
        // Each kill is tried on its own; a connection that ended between the listing and the kill
        // throws, and that is ignored.
        for (const long long id : ids) {
            try {
                fx::exec(QStringLiteral("KILL CONNECTION ?"), {id});
            } catch (const DbError&) {
                // it ended meanwhile
            }
        }
    }

    // Connections the server was asked for since it started.
    static long long serverConnections()
    {
        // The server's Connections count only grows, so a rise across an action shows the action
        // opened a new connection.
        return fx::admin()
            .query(QStringLiteral("SELECT variable_value FROM information_schema.global_status WHERE "
                                  "variable_name='Connections'"))
            .integer(0);
    }

    // Sets the month, provider and service type directly, code and name alike, without the pick
    // lists.
    template <class S>
    static void choose(S* screen, const QDate& month)
    {
        screen->DtFrom->setDate(month);
        screen->TxProviderCode->setText(QStringLiteral("PSP1"));
        screen->TxProviderName->setText(QStringLiteral("AIRLINK"));
        screen->TxServiceTypeCode->setText(QStringLiteral("PSR1"));
        screen->TxServiceTypeName->setText(QStringLiteral("Mobile"));
    }
};

struct FirstAction {
    const char* screen;
    std::function<bool()> act;  // true when the screen shows what it should
    // Chooses the evidence of a reconnect: a rise in the server's connections for these lists, the
    // program's reopen count for the others.
    bool readsOnItsOwn = false;  // a long list: it reads on a connection of its own
};

TEST_F(AfterRestartTest, EveryScreensFirstActionWorksWithoutAWord)
{
    frmMain* main = screens::get<frmMain>();
    main->show();
    const std::vector<FirstAction> actions = {
        {"bill list",
         [] {
             auto* list = screens::show<frmTelephoneExpenseList>();
             return list->lastRow == 2 && list->FbTelephone->text(2, frmTelephoneExpenseList::BillNoColumn) == QStringLiteral("TLE0001");
         }},
        {"bill entry",
         [] {
             auto* entry = screens::show<frmTelephoneExp>();
             return entry->LoadBill(QStringLiteral("TLE0001")) && entry->TxProviderName->text() == QStringLiteral("AIRLINK");
         }},
        {"a new bill saved",
         [] {
             auto* entry = screens::show<frmTelephoneExp>();
             QTest::keyClick(entry, Qt::Key_F2);
             entry->TxProviderCode->setText(QStringLiteral("PSP1"));
             entry->TxProviderName->setText(QStringLiteral("AIRLINK"));
             entry->DtMonth->setDate(QDate(2026, 6, 1));
             killProgramConnection();
             // The connection is dropped after the bill is filled and just before F5, so the save
             // itself is the first statement to meet it.
             QTest::keyClick(entry, Qt::Key_F5);
             return entry->mode() == EntryMode::Viewing
                 && fx::count(QStringLiteral("SELECT COUNT(*) FROM fy_current.acc_tel_exp WHERE tel_bill_no='TLE0002'")) == 1;
         }},
        {"numbers list",
         [] {
             auto* list = screens::show<frmTelephoneNumbersList>();
             QTest::keyClick(list, Qt::Key_F5);
             return fx::waitForFill() && list->lastRow == 3;
         },
         true},
        {"provider master",
         [] {
             auto* master = screens::show<frmPhoneServiceProvider>();
             QTest::keyClick(master, Qt::Key_F2);
             return master->mode() == EntryMode::Adding && master->TxCode->text() == QStringLiteral("PSPTVM0000002");
         }},
        {"telephone master",
         [] {
             // The master opens on this record key, so showing it is the read that meets the
             // dropped connection.
             session().openRecordKey = QStringLiteral("TL01");
             auto* master = screens::show<frmTelNoMaster>();
             return master->TxTelNo->text() == QStringLiteral("9447000001");
         }},
        {"missing bills",
         [] {
             auto* report = screens::show<frmrptMissingBills>();
             choose(report, QDate(2026, 5, 1));
             QTest::mouseClick(report->CmShow, Qt::LeftButton);
             // Exactly one row below the headings is expected for May.
             return report->lastRow == frmrptMissingBills::kHeadingRows + 1;
         }},
        {"salary statement",
         [] {
             auto* report = screens::show<frmrptTelSalStatementfrm>();
             choose(report, QDate(2026, 5, 1));
             QTest::mouseClick(report->CmShow, Qt::LeftButton);
             return fx::waitForFill() && report->lastRow > report->kHeadingRow;
         },
         true},
        {"bank summary",
         [] {
             auto* report = screens::show<frmrptTelBankSummary>();
             choose(report, QDate(2026, 5, 1));
             QTest::mouseClick(report->CmShow, Qt::LeftButton);
             return fx::waitForFill() && report->lastRow > report->kHeadingRow;
         },
         true},
        {"user administration",
         [] {
             frmUserDetails* users = frmUserDetails::openForAdministrator();
             return users && users->cell(1, frmUserDetails::NameColumn) == QStringLiteral("admin");
         }},
    };
    // The server is restarted once; before every later action the server
    // drops the program's connection again, as a restart does.
    ASSERT_EQ(fx::stopServer(), QString());
    // The first action meets the restarted server itself; the loop drops the connection again
    // before each later one.
    ASSERT_EQ(fx::startServerAgain(), QString());
    for (const FirstAction& a : actions) {
        SCOPED_TRACE(a.screen);
        // Skipped for the first action, whose connection the restart already dropped.
        if (&a != &actions.front())
            killProgramConnection();
        ui().reset();
        // Both counts are taken just before the action, so a rise can only come from it.
        const int reopened = db().reopenCount();
        const long long connections = serverConnections();
        EXPECT_TRUE(a.act());
        // Reconnecting must say nothing to the clerk: any message, the reconnect included, fails
        // the action.
        EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
        if (a.readsOnItsOwn)
            EXPECT_GT(serverConnections(), connections);
        else
            EXPECT_GT(db().reopenCount(), reopened);
    }
}

}  // namespace

namespace {
// True when the table has a row_version column, read from information_schema.
bool hasVersionColumn(const QString& database, const QString& table)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema=? AND "
                                    "table_name=? AND column_name='row_version'"),
                     {database, table})
        == 1;
}
}  // namespace

// A server made before records carried versions gets the columns at its next
// start, with every stored record at version 0.
TEST_F(FaultsTest, AServerMadeBeforeVersionsGetsTheColumnsAtItsNextStart)
{
    fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
    fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
    const std::vector<std::pair<QString, QString>> tables = {
        {QStringLiteral("corvina"), QStringLiteral("acc_ph_ser_prov")},
        {QStringLiteral("corvina"), QStringLiteral("acc_ph_ser_type")},
        {QStringLiteral("corvina"), QStringLiteral("acc_telnomaster")},
        {QStringLiteral("corvina"), QStringLiteral("userdetails")},
        {fx::kYearDb, QStringLiteral("acc_tel_exp")},
        {fx::kOldYearDb, QStringLiteral("acc_tel_exp")},
    };
    // Dropping row_version from every listed table makes the server look as one made before
    // records carried versions.
    for (const auto& [database, table] : tables)
        fx::exec(QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN row_version").arg(database, table));
    ASSERT_FALSE(hasVersionColumn(fx::kYearDb, QStringLiteral("acc_tel_exp")));

    // Only the stop and start put the columns back; nothing else runs between the drop and the
    // checks.
    ASSERT_EQ(fx::stopServer(), QString());
    ASSERT_EQ(fx::startServerAgain(), QString());
    for (const auto& [database, table] : tables)
        EXPECT_TRUE(hasVersionColumn(database, table)) << database.toStdString() << '.' << table.toStdString();
    // Records stored before the columns came back read version 0, for a year's bill as for a
    // master's provider.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT row_version FROM fy_current.acc_tel_exp WHERE tel_bill_no='TB01'")),
              QStringLiteral("0"));
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT row_version FROM corvina.acc_ph_ser_prov WHERE prov_code='PSP1'")),
              QStringLiteral("0"));
}
