// What the program's passwordless local account (root@127.0.0.1) may do on
// the server db-server sets up: its own databases, nothing on the server as a
// whole, and no file of the machine through SQL.
#include "core/session_context.h"
#include "fixtures.h"
#include "test_server.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Fixture for the rights checks. Each test starts with the standard data loaded and the program's
// own connection open. In this file, db() speaks as the program's account, while the fx:: calls
// act as the tests' administrator.
class ServerRightsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // Order matters: the base setup runs first, then the standard data, then the program's
        // connection to that data.
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
    }

    // Returns true only when execute throws DbError. A statement that runs returns false, and any
    // other exception escapes and fails the test.
    static bool programRefuses(const QString& sql)
    {
        try {
            db().execute(sql);
        } catch (const DbError&) {
            return true;
        }
        return false;
    }

    // Runs a query as the program and returns column 0 of the first row as std::string, which
    // gtest prints readably on failure. An empty result gives "<no row>", so it cannot be mistaken
    // for an empty value.
    static std::string programScalar(const QString& sql)
    {
        Recordset rs = db().query(sql);
        return rs.eof() ? "<no row>" : rs.text(0).toStdString();
    }
};

TEST_F(ServerRightsTest, TheProgramIsRootFromThisMachine)
{
    EXPECT_EQ(programScalar(QStringLiteral("SELECT CURRENT_USER()")), "root@127.0.0.1");
    // Its normal work: reading and writing the program's databases.
    db().execute(QStringLiteral("UPDATE corvina.unitmaster SET unit_priority=5 WHERE unit_code='KCH'"));
    // The value is read back through the administrator's helper, so the program's update is seen
    // from another connection.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT unit_priority FROM corvina.unitmaster WHERE unit_code='KCH'")), 5);
}

TEST_F(ServerRightsTest, NoFileIsWrittenThroughSql)
{
    // A fresh temporary folder gives a path where nothing exists yet, so a file appearing there
    // can only come from the statement.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString byProgram = dir.filePath(QStringLiteral("by_program.txt"));
    // The program's account must be refused, and the existence check after it shows that no file
    // was left behind either.
    EXPECT_TRUE(programRefuses(QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(byProgram)));
    EXPECT_FALSE(QFileInfo::exists(byProgram));

    // Not even an account with the FILE right: the server itself writes no file.
    const QString byAdmin = dir.filePath(QStringLiteral("by_admin.txt"));
    // The same statement run by the administrator must fail too: file output is off for the server
    // itself, not only for this account.
    EXPECT_THROW(fx::exec(QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(byAdmin)), DbError);
    EXPECT_FALSE(QFileInfo::exists(byAdmin));
}

TEST_F(ServerRightsTest, NoFileIsReadThroughSql)
{
    // Guards the test: if the file were unreadable anyway, a NULL from LOAD_FILE below would prove
    // nothing.
    ASSERT_TRUE(QFileInfo(QStringLiteral("/etc/passwd")).isReadable());
    // LOAD_FILE gives NULL instead of an error when the read is not allowed. So the check is on IS
    // NULL giving "1", first for the program and then for the administrator as a count of 1.
    EXPECT_EQ(programScalar(QStringLiteral("SELECT LOAD_FILE('/etc/passwd') IS NULL")), "1");
    EXPECT_EQ(fx::count(QStringLiteral("SELECT LOAD_FILE('/etc/passwd') IS NULL")), 1);
    // The bulk import of the same file must be refused. The usergroups table staying empty shows
    // no row got in before the refusal.
    EXPECT_TRUE(programRefuses(
        QStringLiteral("LOAD DATA INFILE '/etc/passwd' INTO TABLE corvina.usergroups FIELDS TERMINATED BY ':'")));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.usergroups")), 0);
}

// Collects the account's SHOW GRANTS lines. Each line may give only USAGE on the whole server, no
// GRANT OPTION, and rights only on the program's databases.
TEST_F(ServerRightsTest, GrantsCoverTheProgramsDatabasesOnly)
{
    QStringList grants;
    for (Recordset rs = db().query(QStringLiteral("SHOW GRANTS")); !rs.eof(); rs.next())
        grants << rs.text(0);
    ASSERT_FALSE(grants.isEmpty());
    // Names as SHOW GRANTS prints them, with backquotes. `acc%` is a pattern; the escaped
    // underscore in fy\_current matches only a literal underscore.
    const QStringList ownDatabases{QStringLiteral("`corvina`"),       QStringLiteral("`za0910`"),
                                   QStringLiteral("`acc%`"),          QStringLiteral("`fy\\_current`"),
                                   QStringLiteral("`fy\\_previous`")};
    bool corvina = false;
    for (const QString& grant : grants) {
        SCOPED_TRACE(grant.toStdString());
        EXPECT_FALSE(grant.contains(QStringLiteral("GRANT OPTION")));
        // A grant on *.* reaches every database, so there it may only be USAGE, which gives no
        // right at all.
        if (grant.contains(QStringLiteral(" ON *.* "))) {
            EXPECT_TRUE(grant.startsWith(QStringLiteral("GRANT USAGE ON *.* ")));
            continue;
        }
        for (const char* right : {"FILE", "SUPER", "SHUTDOWN", "CREATE USER", "PROCESS", "RELOAD"})
            EXPECT_FALSE(grant.contains(QLatin1String(right)));
        // Takes the text after " ON " up to the first '.'. For example, "GRANT SELECT ON `acc%`.*
        // TO ..." gives "`acc%`".
        const QString database = grant.section(QStringLiteral(" ON "), 1).section('.', 0, 0);
        EXPECT_TRUE(ownDatabases.contains(database)) << database.toStdString();
        // At least one grant must be on the main database; otherwise an empty or unrelated grant
        // list would pass the loop.
        corvina = corvina || database == QStringLiteral("`corvina`");
    }
    EXPECT_TRUE(corvina);
}

TEST_F(ServerRightsTest, NothingOutsideTheProgramsDatabases)
{
    // "_" in a grant matches any letter: fy_current must not open fyXcurrent.
    for (const char* name : {"outside_probe", "fyXcurrent"}) {
        SCOPED_TRACE(name);
        // After each refused CREATE, the administrator drops the name anyway, so a database made
        // by mistake cannot remain for later tests.
        EXPECT_TRUE(programRefuses(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name))));
        fx::exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(name)));
    }
    // mysql.global_priv holds the accounts and their rights, so even reading it must be refused.
    EXPECT_TRUE(programRefuses(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv")));
    // The refused user creation is checked again from the administrator's side, and any leftover
    // account is removed.
    EXPECT_TRUE(programRefuses(QStringLiteral("CREATE USER 'probe'@'%'")));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User='probe'")), 0);
    fx::exec(QStringLiteral("DROP USER IF EXISTS 'probe'@'%'"));
    // Passing a right on to another account must fail, since the program's grants carry no GRANT
    // OPTION.
    EXPECT_TRUE(programRefuses(QStringLiteral("GRANT SELECT ON corvina.* TO 'quillbase'@'%'")));
    // The global variable is set to its own current value, so nothing would change even if the
    // statement ran; only the right is tested.
    EXPECT_TRUE(programRefuses(QStringLiteral("SET GLOBAL max_connections=@@global.max_connections")));
}

TEST_F(ServerRightsTest, OnlyTheTestsEndOtherConnections)
{
    // A second connection, made as the tests' administrator, to be the target of the program's
    // KILL.
    Connection other;
    other.setLoginTimeout(10);
    other.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;%2;OPTION=3")
                   .arg(QString::number(fx::serverPort()), testAdminCredentials()));
    const QString otherId = other.query(QStringLiteral("SELECT CONNECTION_ID()")).text(0);
    // The refused KILL leaves the other connection alive: it still answers with the same id.
    EXPECT_TRUE(programRefuses(QStringLiteral("KILL %1").arg(otherId)));
    EXPECT_EQ(other.query(QStringLiteral("SELECT CONNECTION_ID()")).text(0).toStdString(), otherId.toStdString());

    // The tests' administrator ends the program's connection (as reconnection tests need).
    const std::string programId = programScalar(QStringLiteral("SELECT CONNECTION_ID()"));
    // After the administrator kills the program's connection, the next query must report a new id.
    // A reopenCount of 1 shows db() reconnected exactly once by itself.
    fx::exec(QStringLiteral("KILL %1").arg(QString::fromStdString(programId)));
    EXPECT_NE(programScalar(QStringLiteral("SELECT CONNECTION_ID()")), programId);
    EXPECT_EQ(db().reopenCount(), 1);
}

}  // namespace
