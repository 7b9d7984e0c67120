// A connection the server dropped is opened again for the next statement.
#include "core/database.h"
#include "core/guard.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

QString connectionId() { return db().query(QStringLiteral("Select connection_id()")).text(0); }

// Ends the program's session from the tests' own connection, as a server
// administrator or a restart would.
void killProgramConnection()
{
    const QString id = connectionId();
    fx::exec(QStringLiteral("KILL CONNECTION ?"), {id.toLongLong()});
}

int units(const QString& code)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code=?"), {code});
}

void addUnitThroughProgram(const QString& code)
{
    db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values (?, 'unit')"), {code});
}

}  // namespace

class ReconnectTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
        fx::exec(QStringLiteral("INSERT INTO fy_current.acc_eventexp (event_slno) VALUES ('EV1')"));
    }

    // The statement after a loss runs on a new session of the same database.
    void expectWorkingAgain(const QString& oldId)
    {
        EXPECT_TRUE(db().query(QStringLiteral("Select 1")).integer(0) == 1);
        EXPECT_TRUE(db().isOpen());
        EXPECT_NE(connectionId(), oldId);
        EXPECT_EQ(db().query(QStringLiteral("Select database()")).text(0), fx::kYearDb);
        EXPECT_EQ(db().query(QStringLiteral("Select event_slno from acc_eventexp")).text(0), QStringLiteral("EV1"));
    }
};

TEST_F(ReconnectTest, KilledConnectionFailsOneStatementThenWorksInTheSameDatabase)
{
    const QString before = connectionId();
    killProgramConnection();
    // The statement that meets the loss reports the server's text and is not run again.
    try {
        addUnitThroughProgram(QStringLiteral("K1"));
        FAIL() << "the statement on the lost connection worked";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(QStringLiteral("no open connection"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db().isOpen());
    EXPECT_EQ(units(QStringLiteral("K1")), 0);

    addUnitThroughProgram(QStringLiteral("K2"));
    EXPECT_EQ(units(QStringLiteral("K2")), 1);  // seen from another session: committed
    EXPECT_EQ(db().reopenCount(), 1);
    expectWorkingAgain(before);
}

TEST_F(ReconnectTest, LossInsideATransactionRollsItBackAndIsReportedOnce)
{
    const QString before = connectionId();
    const bool saved = saveInTransaction(db(), [&] {
        addUnitThroughProgram(QStringLiteral("T1"));
        killProgramConnection();
        addUnitThroughProgram(QStringLiteral("T2"));
        addUnitThroughProgram(QStringLiteral("T3"));
    });
    EXPECT_FALSE(saved);
    const QString message = ui().onlyMessage();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(units(QStringLiteral("T1")), 0);
    EXPECT_EQ(units(QStringLiteral("T2")), 0);
    EXPECT_EQ(units(QStringLiteral("T3")), 0);

    // The next action works, one statement at a time again.
    addUnitThroughProgram(QStringLiteral("T4"));
    EXPECT_EQ(units(QStringLiteral("T4")), 1);
    expectWorkingAgain(before);
    {
        Transaction t(db());
        addUnitThroughProgram(QStringLiteral("T5"));
        t.commit();
    }
    EXPECT_EQ(units(QStringLiteral("T5")), 1);
}

TEST_F(ReconnectTest, TransactionGuardOfALostTransactionNeitherCommitsNorTouchesTheNextOne)
{
    {
        Transaction lost(db());
        addUnitThroughProgram(QStringLiteral("G1"));
        killProgramConnection();
        EXPECT_THROW(addUnitThroughProgram(QStringLiteral("G2")), DbError);
        EXPECT_FALSE(db().inTransaction());
        // Committing what the server has rolled back says so.
        EXPECT_THROW(lost.commit(), DbError);
    }
    auto lost = std::make_unique<Transaction>(db());
    addUnitThroughProgram(QStringLiteral("G3"));
    killProgramConnection();
    EXPECT_THROW(addUnitThroughProgram(QStringLiteral("G4")), DbError);

    auto next = std::make_unique<Transaction>(db());  // on the reopened connection
    addUnitThroughProgram(QStringLiteral("G5"));
    lost.reset();  // never committed, but its transaction is over: the new one stays open
    EXPECT_TRUE(db().inTransaction());
    next->commit();
    for (const char* gone : {"G1", "G2", "G3", "G4"})
        EXPECT_EQ(units(QString::fromLatin1(gone)), 0) << gone;
    EXPECT_EQ(units(QStringLiteral("G5")), 1);
}

TEST_F(ReconnectTest, IdleTimeOutOfTheServerIsSurvived)
{
    const QString before = connectionId();
    db().execute(QStringLiteral("Set session wait_timeout=1"));
    QTest::qSleep(2500);
    // The read that meets the closed connection runs again at once on a new one.
    EXPECT_EQ(db().query(QStringLiteral("Select 1")).integer(0), 1);
    EXPECT_EQ(db().reopenCount(), 1);
    expectWorkingAgain(before);
}

TEST_F(ReconnectTest, AReadThatMeetsALostConnectionIsRunOnceMoreOnANewOne)
{
    const QString before = connectionId();
    killProgramConnection();
    EXPECT_EQ(db().query(QStringLiteral("Select event_slno from acc_eventexp")).text(0), QStringLiteral("EV1"));
    EXPECT_EQ(db().reopenCount(), 1);
    expectWorkingAgain(before);
}

// A transaction whose first statement found the connection dead sent nothing
// of its own: it runs again whole, and the clerk sees nothing of the loss.
TEST_F(ReconnectTest, ATransactionThatMetADeadConnectionFirstRunsAgainWhole)
{
    killProgramConnection();
    int runs = 0;
    const bool saved = saveInTransaction(db(), [&] {
        ++runs;
        addUnitThroughProgram(QStringLiteral("R1"));
        addUnitThroughProgram(QStringLiteral("R2"));
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    // The start of the transaction met the dead connection; the statements ran once, on the new one.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(db().reopenCount(), 1);
    EXPECT_EQ(units(QStringLiteral("R1")), 1);
    EXPECT_EQ(units(QStringLiteral("R2")), 1);

    // A loss after the transaction's first statement is not run again: the
    // clerk is told, in the program's words, and nothing is stored.
    runs = 0;
    const bool second = saveInTransaction(db(), [&] {
        ++runs;
        addUnitThroughProgram(QStringLiteral("R3"));
        killProgramConnection();
        addUnitThroughProgram(QStringLiteral("R4"));
    });
    EXPECT_FALSE(second);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("The connection to the database server was lost. Nothing was saved; try again."));
    EXPECT_EQ(units(QStringLiteral("R3")), 0);
}

TEST_F(ReconnectTest, ClosedConnectionStaysClosed)
{
    db().close();
    try {
        db().query(QStringLiteral("Select 1"));
        FAIL() << "a closed connection opened again";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no open connection"))) << e.message().toStdString();
    }
    EXPECT_EQ(db().reopenCount(), 0);
}

TEST_F(ReconnectTest, ServerRestartIsSurvived)
{
    const QString before = connectionId();
    ASSERT_EQ(fx::stopServer(), QString());
    // While the server is down every statement fails, and each tries to open again.
    EXPECT_THROW(db().query(QStringLiteral("Select 1")), DbError);
    EXPECT_THROW(db().query(QStringLiteral("Select 1")), DbError);
    EXPECT_FALSE(db().isOpen());

    ASSERT_EQ(fx::startServerAgain(), QString());
    expectWorkingAgain(before);
}

// ---------------------------------------------------------------- Several servers

TEST(ServerSetting, NamesOneOrSeveralServersWithTheirPorts)
{
    const QString port = settings::value(QStringLiteral("Connection"), QStringLiteral("Port"));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QStringLiteral("3310"));
    struct Restore {
        QString port;
        ~Restore() { settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), port); }
    } restore{port};
    struct Case {
        const char* setting;
        std::vector<std::pair<const char*, int>> servers;
    };
    const Case cases[] = {
        {"10.0.0.5", {{"10.0.0.5", 3310}}},
        {"10.0.0.5,10.0.1.5", {{"10.0.0.5", 3310}, {"10.0.1.5", 3310}}},
        {" 127.0.0.1:4401 , 127.0.0.1:4402,,", {{"127.0.0.1", 4401}, {"127.0.0.1", 4402}}},
        {"db1:4401,db2", {{"db1", 4401}, {"db2", 3310}}},
        // Not a port: the text is the host, as typed.
        {"db1:x", {{"db1:x", 3310}}},
        {"db1:70000", {{"db1:70000", 3310}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::vector<settings::ServerAddress> got = settings::serverAddresses(QString::fromLatin1(c.setting));
        ASSERT_EQ(got.size(), c.servers.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].host, QString::fromLatin1(c.servers[i].first));
            EXPECT_EQ(got[i].port, c.servers[i].second);
        }
    }
    const std::vector<ServerChoice> choices =
        settings::serverChoices(QStringLiteral("127.0.0.1:4401,10.0.0.5"), QStringLiteral("fy"));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].label, QStringLiteral("127.0.0.1:4401"));
    EXPECT_TRUE(choices[0].connectionString.contains(QStringLiteral("PORT=4401")));
    EXPECT_EQ(choices[1].label, QStringLiteral("10.0.0.5:3310"));
    EXPECT_TRUE(choices[1].connectionString.contains(QStringLiteral("USER=quillbase")));
}

// Of a cluster's servers the first that answers is used; a connection lost
// later goes to the next that answers, and the clerk is told which.
TEST_F(ReconnectTest, TheFirstServerThatAnswersIsUsedAndALostConnectionGoesToTheNext)
{
    const int live = fx::serverPort();
    const int dead = fx::unusedPort();
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(live));
    const QString setting = QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(dead).arg(live);
    QStringList told;
    db().setServerNotice([&](const QString& server) { told << server; });
    db().open(settings::serverChoices(setting, fx::kYearDb));
    EXPECT_EQ(db().serverInUse(), QStringLiteral("127.0.0.1:%1").arg(live));
    EXPECT_EQ(told, QStringList{QStringLiteral("127.0.0.1:%1").arg(live)});

    // Lost: the next server (the dead one) is tried first, then round to the live one.
    const QString before = connectionId();
    killProgramConnection();
    EXPECT_THROW(db().execute(QStringLiteral("Insert into acc_eventexp (event_slno) values ('EV2')")), DbError);
    expectWorkingAgain(before);
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(db().serverInUse(), QStringLiteral("127.0.0.1:%1").arg(live));

    // None answers: the error is the program's "cannot reach" kind, and a later statement tries again.
    db().close();
    EXPECT_THROW(db().open(settings::serverChoices(QStringLiteral("127.0.0.1:%1").arg(dead), fx::kYearDb)), DbError);
    try {
        db().open(settings::serverChoices(QStringLiteral("127.0.0.1:%1").arg(dead), fx::kYearDb));
    } catch (const DbError& e) {
        EXPECT_TRUE(e.connectionLost());
    }
    db().setServerNotice({});
    fx::connectProgram();
}
