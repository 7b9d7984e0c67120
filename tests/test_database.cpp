#include "core/database.h"
#include "core/session_context.h"
#include "fixtures.h"

class DatabaseTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
    }
};

TEST_F(DatabaseTest, BoundTextIsStoredAndFoundLiterally)
{
    const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("back\\slash"), QStringLiteral("x' OR '1'='1"),
                            QStringLiteral("Ünïcødé ₹"), QStringLiteral("quote\\'mix")};
    int unit = 0;
    for (const QString& name : names) {
        const QString code = QStringLiteral("U%1").arg(++unit);
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values (?, ?)"), {code, name});
        Recordset rs = db().query(QStringLiteral("Select unit_code from corvina.unitmaster where unit_name=?"), {name});
        ASSERT_FALSE(rs.eof()) << name.toStdString();
        EXPECT_EQ(rs.text(QStringLiteral("unit_code")), code);
        rs.next();
        EXPECT_TRUE(rs.eof()) << "only the one row matches " << name.toStdString();
        EXPECT_EQ(fx::scalar(QStringLiteral("SELECT unit_name FROM corvina.unitmaster WHERE unit_code=?"), {code}), name);
    }
}

TEST_F(DatabaseTest, FieldsByNameAndPositionWithNullAsEmpty)
{
    Recordset rs = db().query(QStringLiteral("Select 12.5 as amount, NULL as nothing, 'abc' as word, "
                                             "cast('2026-04-01' as date) as day"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.number(QStringLiteral("amount")), 12.5);
    EXPECT_TRUE(rs.isNull(QStringLiteral("nothing")));
    EXPECT_EQ(rs.text(QStringLiteral("nothing")), QString());
    EXPECT_EQ(rs.text(2), QStringLiteral("abc"));
    EXPECT_EQ(rs.text(QStringLiteral("WORD")), QStringLiteral("abc"));
    EXPECT_EQ(rs.date(QStringLiteral("day")), QDate(2026, 4, 1));
    EXPECT_THROW(rs.text(QStringLiteral("missing")), DbError);
    rs.next();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.text(0), DbError);
}

TEST_F(DatabaseTest, LongTextsArriveWhole)
{
    const QString longText(3000, QChar('x'));
    Recordset rs = db().query(QStringLiteral("Select ? as t"), {longText});
    EXPECT_EQ(rs.text(0), longText);
}

TEST_F(DatabaseTest, ErrorsCarryTheServersDescription)
{
    try {
        db().query(QStringLiteral("Select * from corvina.no_such_table"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction t(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R1','kept?')"));
    }
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R1'")), 0);
    EXPECT_FALSE(db().inTransaction());
    {
        Transaction t(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R2','kept')"));
        t.commit();
    }
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R2'")), 1);
    // Outside a transaction every statement stands on its own.
    db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R3','auto')"));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R3'")), 1);
}

TEST_F(DatabaseTest, StatementsWithoutDatabaseRunInTheYearDatabase)
{
    fx::exec(QStringLiteral("INSERT INTO fy_current.acc_eventexp VALUES ('EV1')"));
    Recordset rs = db().query(QStringLiteral("Select event_slno from acc_eventexp"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(0), QStringLiteral("EV1"));
}

TEST(PlainNames, OnlyLettersDigitsUnderscore)
{
    EXPECT_TRUE(isPlainName(QStringLiteral("acc2627")));
    EXPECT_TRUE(isPlainName(QStringLiteral("fy_current")));
    EXPECT_FALSE(isPlainName(QString()));
    EXPECT_FALSE(isPlainName(QStringLiteral("acc;drop")));
    EXPECT_FALSE(isPlainName(QStringLiteral("a.b")));
    EXPECT_FALSE(isPlainName(QStringLiteral("a`b")));
    EXPECT_THROW(checkedName(QStringLiteral("x y")), DbError);
}
