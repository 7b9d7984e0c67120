/*
 * Tests the program's startup routine against a database fixture: each case changes settings,
 * grants, tables or rows, calls runStartup and checks the StartupResult, the session it filled,
 * the messages the ui() double recorded and whether the splash or login screen exists. Every test
 * starts from the standard fixture that StartupTest::SetUp builds, so its changes are made on top
 * of that known state. Three parameterised suites (StartupFailure, NoDefaultYear, VersionMismatch)
 * run one body over several set-ups. TableHidden and a scope guard put renamed tables and revoked
 * grants back, since the database outlives each test.
 */
#include "access/login.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/splash.h"
#include "core/startup.h"
#include "fixtures.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>

namespace {
// Both texts are compared exactly, trailing dots and spaces included, so they must match character
// for character what startup shows.
const QString kNotConnected = QStringLiteral("Connecting to the server failed.. Please Try again.. ");
const QString kInvalid = QStringLiteral("Invalid Configuration.    ");

// Writes the address into the ServerIp section under the key ServerIP, the pair startup reads; the
// failure cases rely on it.
void setServer(const QString& address)
{
    settings::setValue(QStringLiteral("ServerIp"), QStringLiteral("ServerIP"), address);
}

// Renames a table for the length of a test.
class TableHidden {
public:
    // The rename happens here and is reversed in the destructor, so a TableHidden on the test's
    // stack restores the table even when an ASSERT returns early from the test.
    explicit TableHidden(const QString& table) : table_(table)
    {
        fx::exec(QStringLiteral("RENAME TABLE %1 TO %1_hidden").arg(table_));
    }
    ~TableHidden() { fx::exec(QStringLiteral("RENAME TABLE %1_hidden TO %1").arg(table_)); }

private:
    QString table_;
};
}  // namespace

// Running the standard fixture after the base SetUp gives every test the same default year,
// settings and version row before it changes anything.
class StartupTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
    }
};

// The success path: the session holds the default year row's period and database name, and the
// connection itself has switched to the year database.
TEST_F(StartupTest, ReachesTheYearDatabaseAndShowsTheSplash)
{
    ASSERT_EQ(runStartup(), StartupResult::Ready);
    const auto& s = session();
    EXPECT_EQ(s.appVersion, QStringLiteral("V1.0"));
    EXPECT_EQ(s.serverAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.finYearFrom, QDate(2026, 4, 1));
    EXPECT_EQ(s.finYearTo, QDate(2027, 3, 31));
    EXPECT_EQ(s.finYearPeriod, QStringLiteral("2026-2027"));
    EXPECT_EQ(s.finYearDbName, fx::kYearDb);
    EXPECT_TRUE(s.finYearIsDefault);
    // Asking the server for database() proves the live connection was moved, not only the session
    // field.
    Recordset current = db().query(QStringLiteral("Select database()"));
    EXPECT_EQ(current.text(0), fx::kYearDb);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmSplash>(), nullptr);
}

// The unit comes from the default year row when no Workstation/UnitCode setting exists, and from
// that setting once it is written.
TEST_F(StartupTest, WorkstationUnitFromTheSettingOrTheDefaultYear)
{
    ASSERT_EQ(runStartup(false), StartupResult::Ready);
    EXPECT_EQ(session().unitCode, QStringLiteral("TVM"));  // the default year's unit
    EXPECT_EQ(session().unitName, QStringLiteral("Thiruvananthapuram"));

    // The first run's session is cleared so that the second run's unit cannot be a value left over
    // from the first.
    resetSession();
    settings::setValue(QStringLiteral("Workstation"), QStringLiteral("UnitCode"), QStringLiteral("KCH"));
    ASSERT_EQ(runStartup(false), StartupResult::Ready);
    EXPECT_EQ(session().unitCode, QStringLiteral("KCH"));
    EXPECT_EQ(session().unitName, QStringLiteral("Kochi"));
    EXPECT_TRUE(ui().messages.empty());
}

// One way startup can fail, with the exact message expected; name becomes the gtest case name, and
// wrongPort points the connection at a port with nothing listening.
struct FailureCase {
    const char* name;
    const char* server;  // nullptr: setting missing
    bool wrongPort;
    const char* message;
};

class StartupFailure : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailure, ShowsTheMessageOfWhereItStopped)
{
    const FailureCase& c = GetParam();
    // Removing the key makes the address absent altogether, a different case from the empty and
    // blank strings that are written as values.
    if (!c.server)
        QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")).remove(QStringLiteral("ServerIp"));
    else
        setServer(QString::fromLatin1(c.server));
    // A year database the network account was not granted.
    const bool revoke = c.server && QString::fromLatin1(c.server) == QStringLiteral("localhost");
    // Only the named-host case revokes: such an address logs in with the network account, so
    // taking that account's rights on the year database lets the connection succeed and the year
    // step fail, which gives the configuration message instead of the connection one.
    if (revoke)
        fx::exec(QStringLiteral("REVOKE ALL PRIVILEGES ON `fy\\_current`.* FROM 'quillbase'@'%'"));
    // The guard grants the rights back when the test body leaves, even after a failed assertion,
    // so later tests still reach the year database; for the other cases revoke is false and it
    // does nothing.
    const auto regrant = qScopeGuard([revoke] {
        if (revoke)
            fx::exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `fy\\_current`.* TO 'quillbase'@'%'"));
    });
    if (c.wrongPort) {
        // Port 1 is used unless the fixture's server is on port 1, in which case 2; the chosen
        // port is thus never the server's own.
        const int closed = fx::serverPort() == 1 ? 2 : 1;
        settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(closed));
    }
    // Whatever step failed, startup reports Failed, shows exactly one Information message with the
    // program's caption, ends, and leaves no splash.
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui().messages[0].caption, QStringLiteral("Corvina"));
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmSplash>(), nullptr);
}

// The lambda names each case after its name field, so names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Server, StartupFailure,
    ::testing::Values(FailureCase{"EmptyAddress", "", false, "Connecting to the server failed.. Please Try again.. "},
                      FailureCase{"MissingSetting", nullptr, false, "Connecting to the server failed.. Please Try again.. "},
                      FailureCase{"BlankAddress", "   ", false, "Connecting to the server failed.. Please Try again.. "},
                      FailureCase{"NothingListening", "127.0.0.1", true,
                                  "Connecting to the server failed.. Please Try again.. "},
                      FailureCase{"NetworkAccountWithoutRights", "localhost", false,
                                  "Invalid Configuration.    "}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// current_user() reports the account the server accepted, so its prefix shows that the network
// account, not the local one, was used.
TEST_F(StartupTest, AnyOtherAddressUsesTheNetworkAccount)
{
    // The server's set-up grants the network account every year database, whatever its name.
    setServer(QStringLiteral("localhost"));
    EXPECT_EQ(runStartup(false), StartupResult::Ready);
    EXPECT_TRUE(ui().messages.empty());
    Recordset who = db().query(QStringLiteral("Select current_user()"));
    EXPECT_TRUE(who.text(0).startsWith(QStringLiteral("quillbase@"))) << who.text(0).toStdString();
}

// A wrong local password fails at the connection step, so the connection message appears, not the
// configuration one.
TEST_F(StartupTest, WrongLocalPasswordCannotConnect)
{
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("LocalPassword"), QStringLiteral("not-it"));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kNotConnected);
}

// A missing version table is not treated like an empty one (see EmptyVersionTableSkipsTheCheck):
// it stops startup with the configuration message.
TEST_F(StartupTest, MissingVersionTableIsInvalidConfiguration)
{
    TableHidden hidden(QStringLiteral("corvina.versionmaster"));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kInvalid);
    EXPECT_TRUE(ui().ended);
}

TEST_F(StartupTest, MissingYearTableIsInvalidConfiguration)
{
    TableHidden hidden(QStringLiteral("corvina.ac_fin_year"));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kInvalid);
}

TEST_F(StartupTest, YearDatabaseThatDoesNotExistIsInvalidConfiguration)
{
    fx::exec(QStringLiteral("UPDATE corvina.ac_fin_year SET ac_db_name='fy_nowhere'"));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kInvalid);
}

// A stored name carrying a semicolon and connection options is not passed on: startup stops with
// the configuration message as for an unknown database.
TEST_F(StartupTest, YearDatabaseNameThatIsNoPlainNameIsRefused)
{
    fx::exec(QStringLiteral("UPDATE corvina.ac_fin_year SET ac_db_name='fy_current;PORT=1'"));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kInvalid);
}

struct YearCase {
    const char* name;
    const char* change;  // SQL that leaves no usable default year
};

class NoDefaultYear : public StartupTest, public ::testing::WithParamInterface<YearCase> {};

// Besides the single message, neither the splash nor the login screen may exist after this
// failure.
TEST_P(NoDefaultYear, IsInvalidConfiguration)
{
    fx::exec(QString::fromLatin1(GetParam().change));
    EXPECT_EQ(runStartup(), StartupResult::Failed);
    EXPECT_EQ(ui().onlyMessage(), kInvalid);
    EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmSplash>(), nullptr);
    EXPECT_EQ(screens::find<frmLogin>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Years, NoDefaultYear,
    ::testing::Values(YearCase{"NoRowMarkedDefault", "UPDATE corvina.ac_fin_year SET ac_default=0"},
                      YearCase{"NoYearAtAll", "DELETE FROM corvina.ac_fin_year"},
                      YearCase{"EmptyDatabaseName", "UPDATE corvina.ac_fin_year SET ac_db_name=''"},
                      YearCase{"BlankDatabaseName", "UPDATE corvina.ac_fin_year SET ac_db_name='   '"}),
    [](const ::testing::TestParamInfo<YearCase>& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    const char* stored;
};

class VersionMismatch : public StartupTest, public ::testing::WithParamInterface<VersionCase> {};

// Any difference from the running version, even letter case or a trailing blank, ends startup with
// Ended rather than Failed, after one notice and one opened web page.
TEST_P(VersionMismatch, NoticeUpdatePageAndEnd)
{
    fx::setVersion(QString::fromLatin1(GetParam().stored));
    EXPECT_EQ(runStartup(), StartupResult::Ended);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("Ledgerwise Software Updated \r\nYou are running Version [V1.0].\r\n"
                                                    "Latest Update is available at 'www.quillbase.example'."));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    // This machine's server: the site's own update page.
    EXPECT_EQ(ui().webPages, QStringList{QStringLiteral("http://192.168.1.10/updates")});
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmSplash>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionMismatch,
                         ::testing::Values(VersionCase{"Newer", "V1.1"}, VersionCase{"LetterCase", "v1.0"},
                                           VersionCase{"TrailingBlank", "V1.0 "}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// With no version row at all the comparison is skipped and startup reaches Ready without a
// message.
TEST_F(StartupTest, EmptyVersionTableSkipsTheCheck)
{
    fx::exec(QStringLiteral("DELETE FROM corvina.versionmaster"));
    EXPECT_EQ(runStartup(false), StartupResult::Ready);
    EXPECT_TRUE(ui().messages.empty());
}

// A second row marked default is added; the session takes this added year's database, period and
// start, not the fixture's.
TEST_F(StartupTest, LastOfTwoDefaultYearsWins)
{
    fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-2026"), fx::kOldYearDb, true);
    ASSERT_EQ(runStartup(false), StartupResult::Ready);
    EXPECT_EQ(session().finYearDbName, fx::kOldYearDb);
    EXPECT_EQ(session().finYearPeriod, QStringLiteral("2025-2026"));
    EXPECT_EQ(session().finYearFrom, QDate(2025, 4, 1));
}

// At the 100 ms interval the splash hands over after 20 ticks, about 2 seconds; stopping the timer
// lets the test count ticks exactly.
TEST_F(StartupTest, SplashHandsOverToLoginAfterTwentyTicks)
{
    ASSERT_EQ(runStartup(), StartupResult::Ready);
    frmSplash* splash = screens::find<frmSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Timer1->interval(), 100);
    splash->Timer1->stop();  // the test ticks by hand
    QPointer<frmSplash> watched(splash);
    for (int tick = 1; tick <= 19; ++tick) {
        splash->tick();
        ASSERT_EQ(screens::find<frmLogin>(), nullptr) << "after tick " << tick;
    }
    EXPECT_EQ(splash->level(), 5);
    splash->tick();
    EXPECT_NE(screens::find<frmLogin>(), nullptr);
    // The splash is released with a deferred delete, so its QPointer goes null only once those
    // posted events are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}
