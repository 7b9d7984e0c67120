/*
 * Test fixtures that tie the gtest tests to a database server and to the program's global state.
 * The exec, scalar and count helpers all run over one static admin connection that opens on first
 * use. The reset functions empty a fixed set of tables and rewrite the stored settings, and the
 * add functions insert just the rows a test needs. ProgramTest::SetUp and TearDown bracket every
 * test by clearing screens, background queries, the session and the scripted platform. stopServer
 * must run before startServerAgain, because stopServer stores the data folder that the restart
 * reuses.
 */
#include "fixtures.h"

#include "core/background_query.h"

#include <QTcpServer>

#include "core/dates.h"
#include "core/passwords.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "widgets/pick_list.h"
#include "widgets/sliced_fill.h"
#include "test_server.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QPointer>
#include <QTimer>
#include <QTest>

namespace fx {
namespace {
// Port of the test server, shared by admin's connection string, resetSettings and
// startServerAgain; it stays 0 until setServerPort is called.
int port_ = 0;

// Registry of the timers made by onPickList. QPointer lets dropPickListActions skip a timer that
// already fired and deleted itself, because such a pointer reads as null.
std::vector<QPointer<QTimer>>& pickWaiters()
{
    static std::vector<QPointer<QTimer>> waiters;
    return waiters;
}

// Tables of the corvina database that resetDatabase empties, deleted in this order.
const char* const kCorvinaTables[] = {"versionmaster", "ac_fin_year",  "numbersetup",     "unitmaster",
                                      "unitaccess",    "compaccess",   "acc_companymaster", "usergroups",
                                      "userdetails",   "acc_ph_ser_prov", "acc_ph_ser_type", "acc_telnomaster"};
const char* const kHrTables[] = {"hr_employee", "hr_department", "hr_designation"};
// Tables emptied in each database of yearDatabases; numbersetup and acc_companymaster also appear
// in the corvina list, so every copy of them is cleared.
const char* const kYearTables[] = {"acc_tel_exp_trans", "acc_tel_exp", "numbersetup",
                                   "acc_lockmaster",    "acc_companymaster", "acc_eventexp"};
}  // namespace

QStringList yearDatabases() { return {kYearDb, kOldYearDb}; }

void setServerPort(int port) { port_ = port; }
int serverPort() { return port_; }

// Listening on port 0 makes the system pick a free port, which serverPort then reports; if listen
// fails, Qt's serverPort returns 0.
int unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();  // free again once the probe is gone
}

namespace {
// Function-local static, built on first use and shared by admin and closeAdmin.
Connection& adminConnection()
{
    static Connection connection;
    return connection;
}
}  // namespace

Connection& admin()
{
    Connection& connection = adminConnection();
    // Opens only when closed, so after closeAdmin or startServerAgain the next call reconnects
    // with the current port_.
    if (!connection.isOpen()) {
        connection.setLoginTimeout(10);
        connection.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;%2;OPTION=3")
                            .arg(QString::number(port_), testAdminCredentials()));
    }
    return connection;
}

void closeAdmin() { adminConnection().close(); }

void exec(const QString& sql, const Params& params) { admin().execute(sql, params); }

// Returns the first column of the first row, or an empty string when the query yields no rows.
QString scalar(const QString& sql, const Params& params)
{
    Recordset rs = admin().query(sql, params);
    return rs.eof() ? QString() : rs.text(0);
}

// toInt turns an empty or non-numeric result into 0, so a query with no rows counts as 0.
int count(const QString& sql, const Params& params) { return scalar(sql, params).toInt(); }

// Uses DELETE, not DROP, so the schemas stay and only the rows go.
void resetDatabase()
{
    for (const char* t : kCorvinaTables)
        exec(QStringLiteral("DELETE FROM corvina.%1").arg(QLatin1String(t)));
    for (const char* t : kHrTables)
        exec(QStringLiteral("DELETE FROM za0910.%1").arg(QLatin1String(t)));
    for (const QString& y : yearDatabases())
        for (const char* t : kYearTables)
            exec(QStringLiteral("DELETE FROM %1.%2").arg(y, QLatin1String(t)));
}

// Clears everything stored under this organization and application, and sync writes the cleared
// state out before the server address, port and network password are stored again.
void resetSettings()
{
    QSettings all(QStringLiteral("Corvina"), QStringLiteral("Corvina"));
    all.clear();
    all.sync();
    settings::setValue(QStringLiteral("ServerIp"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(port_));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"), testNetworkPassword());
}

void setVersion(const QString& version)
{
    exec(QStringLiteral("REPLACE INTO corvina.versionmaster VALUES ('tel', ?)"), {version});
}

// The company row goes into corvina and into every year database, so lookups in either place find
// it.
void addCompany(const QString& code, const QString& name, int priority)
{
    exec(QStringLiteral("INSERT INTO corvina.acc_companymaster VALUES (?,?,?)"), {code, name, priority});
    for (const QString& y : yearDatabases())
        exec(QStringLiteral("INSERT INTO %1.acc_companymaster VALUES (?,?,?)").arg(y), {code, name, priority});
}

void addUnit(const QString& code, const QString& name, int priority)
{
    exec(QStringLiteral("INSERT INTO corvina.unitmaster VALUES (?,?,?)"), {code, name, priority});
}

// isDefault is stored as 1 or 0; the unit defaults to TVM in the header.
void addFinYear(const QDate& from, const QDate& to, const QString& period, const QString& database, bool isDefault,
                const QString& unit)
{
    exec(QStringLiteral("INSERT INTO corvina.ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, "
                        "ac_default) VALUES (?,?,?,?,?,?)"),
         {unit, from, to, period, database, isDefault ? 1 : 0});
}

// hashed picks between storing passwords::hash of the password and storing the password as typed.
void addUser(const User& u)
{
    exec(QStringLiteral("INSERT INTO corvina.userdetails (unit_code, user_id, user_name, user_password, user_group_code, "
                        "user_admin, user_login_tel, user_type) VALUES (?,?,?,?,?,?,?,?)"),
         {u.unit, u.id, u.name, u.hashed ? passwords::hash(u.password) : u.password, u.group, u.admin, u.loginTel,
          u.type});
}

void addUnitAccess(int userId, const QString& unit, int appAccess)
{
    exec(QStringLiteral("INSERT INTO corvina.unitaccess VALUES (?,?,?)"), {userId, unit, appAccess});
}

void addCompanyBar(int userId, const QString& company)
{
    exec(QStringLiteral("INSERT INTO corvina.compaccess VALUES (?,?)"), {userId, company});
}

void addSeries(const QString& database, const QString& id, const QString& value)
{
    exec(QStringLiteral("INSERT INTO %1.numbersetup VALUES (?,?)").arg(database), {id, value});
}

// The default year row names kYearDb, the same database that connectProgram opens.
void standardSetup()
{
    setVersion(QStringLiteral("V1.0"));
    addCompany(QStringLiteral("QZ"), QStringLiteral("Quillzeta Industries"), 1);
    addUnit(QStringLiteral("TVM"), QStringLiteral("Thiruvananthapuram"), 1);
    addUnit(QStringLiteral("KCH"), QStringLiteral("Kochi"), 2);
    addFinYear(QDate(2026, 4, 1), QDate(2027, 3, 31), QStringLiteral("2026-2027"), kYearDb, true);
}

void addBillingSetup()
{
    addSeries(kYearDb, QStringLiteral("TLE_QZ_TVM"), QStringLiteral("TLE0001"));
    addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
    addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
    addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
    addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
    addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
    addEmployee({.slno = QStringLiteral("501"), .name = QStringLiteral("Meera Nair"), .code = 1501});
    addEmployee({.slno = QStringLiteral("502"), .name = QStringLiteral("Anil Kumar"), .code = 1502});
    addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"), .subscriber = QStringLiteral("501"),
               .deduct = 0});
    addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("9447000002"), .subscriber = QStringLiteral("502"),
               .deduct = 1});
    // The UPDATE has no WHERE clause, so it sets CUG and allowance on every row of
    // acc_telnomaster, including rows added before this call.
    exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_cug=200, tel_allowance=100"));
}

// EXPECT_TRUE records a failed open without stopping the test, and the path is still returned.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// The action is registered before F1 is pressed because the list is modal: keyClick blocks inside
// the list's event loop, where the waiting timer then runs.
void pickWithF1(QLineEdit* codeBox, const QString& search, QWidget* back)
{
    onPickList([search](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, search);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    QTest::keyClick(codeBox, Qt::Key_F1);
    activate(back);
}

// Fills the session fields as start-up would, applies the short date format, and opens db() on
// kYearDb using the stored settings.
void connectProgram()
{
    auto& s = session();
    s.appVersion = QStringLiteral("V1.0");
    s.serverAddress = QStringLiteral("127.0.0.1");
    s.finYearFrom = QDate(2026, 4, 1);
    s.finYearTo = QDate(2027, 3, 31);
    s.finYearPeriod = QStringLiteral("2026-2027");
    s.finYearDbName = kYearDb;
    s.finYearIsDefault = true;
    s.unitCode = QStringLiteral("TVM");
    s.unitName = QStringLiteral("Thiruvananthapuram");
    dates::applyShortDateFormat();
    db().setLoginTimeout(10);
    db().open(settings::connectionString(s.serverAddress, kYearDb));
}

// Builds on connectProgram, then sets the user and company QZ as a finished login would.
void enterSession(int userId, const QString& userName)
{
    connectProgram();
    auto& s = session();
    s.userId = QString::number(userId);
    s.userName = userName;
    s.compCode = QStringLiteral("QZ");
    s.compName = QStringLiteral("Quillzeta Industries");
}

namespace {
QString& serverDataDir()
{
    static QString folder;
    return folder;
}

// Merges stdout and stderr and waits up to 180 s. It returns an empty string only for a normal
// exit with code 0; a timeout, crash or nonzero code returns the script's output with a marker
// added.
QString runDbServer(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CORVINA_SOURCE_DIR "/scripts/db-server"), args);
    const bool finished = p.waitForFinished(180000);
    const QByteArray output = p.readAll();
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        ? QString()
        : QString::fromLocal8Bit(output) + QStringLiteral(" (db-server failed)");
}
}  // namespace

// Asks the running server for its data folder over the admin connection and trims trailing
// slashes, so "/srv/db//" becomes "/srv/db". When that folder is missing on this machine, it
// returns a message without stopping anything.
QString stopServer()
{
    QString dataDir = scalar(QStringLiteral("SELECT @@datadir"));
    while (dataDir.endsWith(QLatin1Char('/')))
        dataDir.chop(1);
    if (!QDir(dataDir).exists())
        return dataDir + QStringLiteral(" is no folder");
    serverDataDir() = dataDir;
    return runDbServer({QStringLiteral("stop"), QStringLiteral("--datadir"), dataDir});
}

// Restarts on the folder stopServer saved and on the same port, passing each year database as its
// own --year-db argument.
QString startServerAgain()
{
    QStringList start{QStringLiteral("start"), QStringLiteral("--datadir"), serverDataDir(), QStringLiteral("--port"),
                      QString::number(serverPort()), QStringLiteral("--schema-only")};
    for (const QString& year : yearDatabases())
        start << QStringLiteral("--year-db") << year;
    const QString started = runDbServer(start);
    // The tests' own connection met the restart too.
    admin().close();
    return started;
}

void asOtherWorkstation(const std::function<void()>& action, int userId, const QString& userName)
{
    // Adds the other user only when no row with that id exists, so repeated calls do not insert
    // duplicates.
    if (count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails WHERE user_id=?"), {userId}) == 0)
        addUser({.id = userId, .name = userName});
    auto& s = session();
    auto other = std::make_unique<Connection>();
    other->setLoginTimeout(10);
    other->open(settings::connectionString(s.serverAddress, s.finYearDbName));
    // After the swap, the session uses the fresh connection and other holds the session's own.
    std::swap(s.connection, other);
    const QString ownId = std::exchange(s.userId, QString::number(userId));
    const QString ownName = std::exchange(s.userName, userName);
    // Restore is declared after other, so it is destroyed first. Its destructor runs even if
    // action throws, swapping the session's connection back and restoring the id and name; other
    // then closes the spare connection when it goes out of scope.
    struct Restore {
        std::unique_ptr<Connection>& own;  // the session's, while the other one works
        QString id, name;
        ~Restore()
        {
            std::swap(session().connection, own);
            session().userId = id;
            session().userName = name;
        }
    } restore{other, ownId, ownName};
    action();
}

// Provider rows are always written for unit TVM; cancelled fills cancel_flag.
void addProvider(const QString& code, const QString& name, const QString& company, int cancelled)
{
    exec(QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name, cancel_flag) "
                        "VALUES ('TVM',?,?,?,?)"),
         {company, code, name, cancelled});
}

void addServiceType(const QString& code, const QString& name, const QString& company, int cancelled)
{
    exec(QStringLiteral("INSERT INTO corvina.acc_ph_ser_type (unit_code, comp_code, ser_code, ser_name, cancel_flag) "
                        "VALUES ('TVM',?,?,?,?)"),
         {company, code, name, cancelled});
}

void addDepartment(const QString& company, const QString& code, const QString& name)
{
    exec(QStringLiteral("INSERT INTO za0910.hr_department VALUES (?,?,?)"), {company, code, name});
}

void addDesignation(const QString& company, const QString& code, const QString& name)
{
    exec(QStringLiteral("INSERT INTO za0910.hr_designation VALUES (?,?,?)"), {company, code, name});
}

void addEmployee(const Employee& e)
{
    exec(QStringLiteral("INSERT INTO za0910.hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, "
                        "emp_desig_code, emp_unit_code, comp_code, emp_disable) VALUES (?,?,?,?,?,?,?,?,?)"),
         {e.slno, e.codeChar, e.code, e.name, e.dept, e.desig, e.unit, e.company, e.disabled});
}

void addNumber(const Number& n)
{
    exec(QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, tel_provider_code, "
                        "tel_service_code, tel_sub_code, tel_status, tel_flag, tel_deduct_sal, tel_issue_date, "
                        "tel_cancel_date) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
         {n.unit, n.company, n.slno, n.telNo, n.provider, n.service, n.subscriber, n.status, n.flag, n.deduct,
          n.issueDate, n.cancelDate});
}

// month is used for both the entry date and the bill month. database is spliced into the SQL only
// after passing through checkedName.
void addBillHeader(const QString& billNo, const QString& provider, const QDate& month, const QString& database)
{
    exec(QStringLiteral("INSERT INTO %1.acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, tel_entry_date, "
                        "tel_bill_month) VALUES ('TVM','QZ',?,?,?,?)")
             .arg(checkedName(database)),
         {billNo, provider, month, month});
}

void addBillLine(const QString& billNo, const QString& telNo, double amount, const QString& database)
{
    exec(QStringLiteral("INSERT INTO %1.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_tel_no, "
                        "trans_bill_amt) VALUES ('TVM','QZ',?,?,?)")
             .arg(checkedName(database)),
         {billNo, telNo, amount});
}

void onPickList(std::function<void(frmListView*)> action)
{
    // The list opens with its first rows and loads the rest while it is
    // shown, so the action waits until it is shown with all its rows; when no
    // list opens, the action lapses at the next test.
    auto* waiter = new QTimer;
    // Interval 0 fires on every turn of any running event loop, including the modal list's own
    // loop.
    waiter->setInterval(0);
    QObject::connect(waiter, &QTimer::timeout, [waiter, action = std::move(action)] {
        frmListView* popup = frmListView::current();
        if (!popup || !popup->isVisible() || popup->isLoading())
            return;
        // The timer is stopped before the action runs, so it cannot fire again while the action
        // processes events.
        waiter->stop();
        waiter->deleteLater();
        action(popup);
        // A list still shown after the action would block the test inside its modal loop, so it is
        // recorded as a failure and closed.
        if (frmListView::current() == popup && popup->isVisible()) {
            ADD_FAILURE() << "the pick list was left open";
            popup->close();
        }
    });
    waiter->start();
    // Recorded so TearDown can discard a waiter whose list never opened.
    pickWaiters().push_back(waiter);
}

void dropPickListActions()
{
    // Only timers still alive are deleted; ones that already ran are null here.
    for (QPointer<QTimer>& waiter : pickWaiters())
        if (waiter)
            waiter->deleteLater();
    pickWaiters().clear();
}

Announcements::Announcements()
{
    // The lambda captures this, so the destructor must disconnect before the object goes away.
    connection_ = QObject::connect(&screenNews(), &ScreenNews::announced, [this](const QString& text) { texts << text; });
}

Announcements::~Announcements() { QObject::disconnect(connection_); }

bool waitForFill(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // A refill that a keystroke asked for starts at a later turn of the
    // events: the list counts as loaded once a few turns went by without one.
    int quietTurns = 0;
    // Worked case: fills are running on turns 1 and 2 and none on turns 3, 4 and 5, so the
    // function returns true after turn 5. Each turn processes events for at most 20 ms.
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (SlicedFill::fillsRunning() > 0)
            quietTurns = 0;
        else if (++quietTurns >= 3)
            return true;
    }
    return false;
}

// Shows the window, makes it active and waits up to 2 s; the result says whether it became active.
bool activate(QWidget* widget)
{
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, 2000);
}

}  // namespace fx

void ProgramTest::SetUp()
{
    // Screens are destroyed and background queries finished first, so nothing left from an earlier
    // test touches the session or database while they are reset.
    screens::destroyAll();
    BackgroundQuery::finishAll();
    resetSession();
    scripted().reset();
    fx::resetSettings();
    fx::resetDatabase();
}

void ProgramTest::TearDown()
{
    // Pending pick-list waiters are dropped before the screens go, so none fires during the
    // teardown.
    fx::dropPickListActions();
    screens::destroyAll();
    // Nothing of this test reads on: its lists' threads have ended.
    BackgroundQuery::finishAll();
    resetSession();
    // Any scripted answer, file name or choice left unused fails the test, with the number of
    // leftover answers reported.
    EXPECT_TRUE(scripted().answers.empty()) << "answers left unused: " << scripted().answers.size();
    EXPECT_TRUE(scripted().saveFileNames.empty()) << "file names left unused";
    EXPECT_TRUE(scripted().openFileNames.empty()) << "files to open left unused";
    EXPECT_TRUE(scripted().choices.empty()) << "choices left unused";
}
