#pragma once
// Test fixtures: a connection of the tests' own to the throwaway server, row
// builders for the few rows each test needs, and a base class that gives
// every test a clean program state.
#include "core/database.h"
#include "scripted_platform.h"

#include <QDate>
#include <functional>
#include <QWidget>
#include <gtest/gtest.h>

class frmListView;
class QLineEdit;

namespace fx {

inline const QString kYearDb = QStringLiteral("fy_current");
inline const QString kOldYearDb = QStringLiteral("fy_previous");
QStringList yearDatabases();

void setServerPort(int port);
int serverPort();
// A port on this machine where nothing listens (for a server that does not answer).
int unusedPort();

// The tests' own connection (root, no default database).
Connection& admin();
// Closes the fixtures' connection if it was opened.
void closeAdmin();
void exec(const QString& sql, const Params& params = {});
QString scalar(const QString& sql, const Params& params = {});
int count(const QString& sql, const Params& params = {});

// Stops the test server (its data stays) and starts it again on the same
// port: "" when it worked, else what the script said. The tests' own
// connection is opened again as needed.
QString stopServer();
QString startServerAgain();

// Empties every table of every database.
void resetDatabase();
// Settings as the installation leaves them, pointing at the test server.
void resetSettings();

void setVersion(const QString& version);
void addCompany(const QString& code, const QString& name, int priority);
void addUnit(const QString& code, const QString& name, int priority = 0);
void addFinYear(const QDate& from, const QDate& to, const QString& period, const QString& database, bool isDefault,
                const QString& unit = QStringLiteral("TVM"));

struct User {
    int id = 18;
    QString name = QStringLiteral("clerk");
    QString password = QStringLiteral("secret");
    bool hashed = true;      // store a hash, or the password as typed
    int loginTel = 1;
    int type = 0;
    int admin = 0;
    int group = 2;
    QString unit = QStringLiteral("TVM");
};
void addUser(const User& user);
void addUnitAccess(int userId, const QString& unit, int appAccess = 0);
void addCompanyBar(int userId, const QString& company);
void addSeries(const QString& database, const QString& id, const QString& value);

// A company QZ, units TVM and KCH, the default year in fy_current and the
// version row: what start-up needs.
void standardSetup();
// What a bill of QZ/TVM needs: its series at TLE0001, the providers PSP1
// AIRLINK and PSP2 STATE TELECOM, a service type, department and
// designation, the employees 501 Meera Nair and 502 Anil Kumar, and
// AIRLINK's numbers 9447000001 (501's, deducted from the salary) and
// 9447000002 (502's, not deducted), each with CUG 200 and allowance 100.
void addBillingSetup();
// Writes bytes into a new file of that folder; its path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

// The program connected as start-up leaves it (no screens).
void connectProgram();
// ... and logged in with a company chosen.
void enterSession(int userId = 1, const QString& userName = QStringLiteral("admin"));

void addProvider(const QString& code, const QString& name, const QString& company = QStringLiteral("QZ"),
                 int cancelled = 0);
void addServiceType(const QString& code, const QString& name, const QString& company = QStringLiteral("QZ"),
                    int cancelled = 0);
void addDepartment(const QString& company, const QString& code, const QString& name);
void addDesignation(const QString& company, const QString& code, const QString& name);

struct Employee {
    QString slno{};
    QString name{};
    QString codeChar = QStringLiteral("QZ");
    int code = 0;
    QString dept = QStringLiteral("D1");
    QString desig = QStringLiteral("G1");
    QString unit = QStringLiteral("TVM");
    QString company = QStringLiteral("QZ");
    int disabled = 0;
};
void addEmployee(const Employee& employee);

struct Number {
    QString slno{};
    QString telNo{};
    QString provider = QStringLiteral("PSP1");
    QString service = QStringLiteral("PSR1");
    QString subscriber{};
    int status = 0;
    int flag = 0;
    int deduct = 0;
    QString unit = QStringLiteral("TVM");
    QString company = QStringLiteral("QZ");
    QVariant issueDate = QDate(2025, 1, 15);
    QVariant cancelDate{};
};
void addNumber(const Number& number);

// A bill header of a financial-year database, and one line of it.
void addBillHeader(const QString& billNo, const QString& provider, const QDate& month,
                   const QString& database = kYearDb);
void addBillLine(const QString& billNo, const QString& telNo, double amount = 0,
                 const QString& database = kYearDb);

// Runs action as another workstation would: on a connection of its own to the
// server, logged in as another user (the user's row is added when missing),
// with the session's unit, company and year. The session's own connection
// and user are back afterwards.
void asOtherWorkstation(const std::function<void()>& action, int userId = 7,
                        const QString& userName = QStringLiteral("ravi"));

// Acts on the pick list once it is open (the list is modal: the action runs
// inside its event loop). A list still open after the action is closed, and
// the test fails.
void onPickList(std::function<void(frmListView*)> action);
void dropPickListActions();
// F1 in a code box, `search` typed into its pick list and Enter; then the
// window `back` is active again.
void pickWithF1(QLineEdit* codeBox, const QString& search, QWidget* back);

// Lets the lists that are loading (the numbers list, a statement) take all
// their rows, as a clerk who waits sees them; false when one still loads
// after timeoutMs.
bool waitForFill(int timeoutMs = 30000);

// Makes the window of a widget the active one, so that focus moves as for a person.
bool activate(QWidget* widget);

// What the screens tell the status bar (announce) while this lives.
class Announcements {
public:
    Announcements();
    ~Announcements();
    QStringList texts;

private:
    QMetaObject::Connection connection_;
};

}  // namespace fx

// Base of tests that use the program: a clean session, database, settings
// and message record for every test.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedPlatform& ui() { return scripted(); }
};

// Readable texts in the failures of the tests.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
