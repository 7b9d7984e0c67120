// One row at a time has a telephone number in use, enforced by the server's
// unique key, so that two workstations saving the same number at once cannot
// both succeed; disconnected rows of the number stay as history.
#include "core/session_context.h"
#include "fixtures.h"

namespace {

const QString kNumber = QStringLiteral("9447000001");

int rowsOf(const QString& where)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.acc_telnomaster WHERE tel_no=? AND ") + where, {kNumber});
}

// What the number master writes, from the program's own connection.
void insertFromProgram(const QString& unit, const QString& slno, int status = 0)
{
    db().execute(QStringLiteral("Insert into corvina.acc_telnomaster(unit_code,comp_code,tel_slno,tel_no,tel_status) "
                                "Values(?,'QZ',?,?,?)"),
                 {unit, slno, kNumber, status});
}

class NumberInUseTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
    }
};

TEST_F(NumberInUseTest, ASecondRowInUseIsRefusedByTheServer)
{
    fx::addNumber({.slno = QStringLiteral("TLTVM000001"), .telNo = kNumber});
    EXPECT_THROW(insertFromProgram(QStringLiteral("KCH"), QStringLiteral("TLKCH000001")), DbError);
    EXPECT_THROW(fx::addNumber({.slno = QStringLiteral("TLTVM000002"), .telNo = kNumber}), DbError);
    EXPECT_EQ(rowsOf(QStringLiteral("1=1")), 1);

    // Nor can another row become that number in use, by its status or its number.
    fx::addNumber({.slno = QStringLiteral("TLTVM000003"), .telNo = kNumber, .status = 1,
                   .cancelDate = QDate(2025, 6, 30)});
    fx::addNumber({.slno = QStringLiteral("TLTVM000004"), .telNo = QStringLiteral("9447000002")});
    EXPECT_THROW(db().execute(QStringLiteral("Update corvina.acc_telnomaster set tel_status=0 where tel_slno=?"),
                              {QStringLiteral("TLTVM000003")}),
                 DbError);
    EXPECT_THROW(db().execute(QStringLiteral("Update corvina.acc_telnomaster set tel_no=? where tel_slno=?"),
                              {kNumber, QStringLiteral("TLTVM000004")}),
                 DbError);
    EXPECT_EQ(rowsOf(QStringLiteral("tel_status=0")), 1);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_no FROM corvina.acc_telnomaster WHERE tel_slno='TLTVM000004'"))
                  .toStdString(),
              "9447000002");
}

TEST_F(NumberInUseTest, TwoWorkstationsSavingTheNumberAtOnceStoreItOnce)
{
    // Both look for the number in use before either has saved: neither finds it.
    const QString inUse = QStringLiteral("SELECT COUNT(*) FROM corvina.acc_telnomaster WHERE tel_no=? AND tel_status=0");
    db().begin();
    EXPECT_EQ(db().query(inUse, {kNumber}).text(0).toStdString(), "0");
    EXPECT_EQ(fx::count(inUse, {kNumber}), 0);
    insertFromProgram(QStringLiteral("TVM"), QStringLiteral("TLTVM000001"));
    // The other waits for the first to finish; here it gives up after a second.
    fx::exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1"));
    EXPECT_THROW(fx::addNumber({.slno = QStringLiteral("TLKCH000001"), .telNo = kNumber, .unit = QStringLiteral("KCH")}),
                 DbError);
    db().commit();
    EXPECT_THROW(fx::addNumber({.slno = QStringLiteral("TLKCH000001"), .telNo = kNumber, .unit = QStringLiteral("KCH")}),
                 DbError);
    fx::exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=DEFAULT"));
    EXPECT_EQ(rowsOf(QStringLiteral("1=1")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("unit_code='TVM'")), 1);
}

TEST_F(NumberInUseTest, DisconnectedRowsOfTheNumberAreKept)
{
    fx::addNumber({.slno = QStringLiteral("TLTVM000001"), .telNo = kNumber, .status = 1,
                   .cancelDate = QDate(2024, 3, 31)});
    fx::addNumber({.slno = QStringLiteral("TLTVM000002"), .telNo = kNumber, .status = 1,
                   .cancelDate = QDate(2025, 3, 31)});
    insertFromProgram(QStringLiteral("KCH"), QStringLiteral("TLKCH000001"));
    // Disconnected, the number is issued again as a new record.
    db().execute(QStringLiteral("Update corvina.acc_telnomaster set tel_status=1 where tel_no=? and tel_status=0"),
                 {kNumber});
    insertFromProgram(QStringLiteral("TVM"), QStringLiteral("TLTVM000003"));
    insertFromProgram(QStringLiteral("CLT"), QStringLiteral("TLCLT000001"), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("tel_status=1")), 4);
    EXPECT_EQ(rowsOf(QStringLiteral("tel_status=0 AND tel_slno='TLTVM000003'")), 1);
}

}  // namespace
