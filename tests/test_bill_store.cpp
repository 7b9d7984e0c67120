// Bills stored and read back through the bill store, on the test server.
#include "bills/bill_store.h"
#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "fixtures.h"

#include <array>
#include <functional>

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The numbering row whose no_value is the next bill number the store hands out. It starts at
// TLE0001 in SetUp, and a KCH counterpart is added in one test.
const QString kSeries = QStringLiteral("TLE_QZ_TVM");

class BillStoreTest : public ProgramTest {
protected:
    // The provider and employee names carry quotes, backslashes and emoji to check round trips.
    // E9, used by one line, is left out on purpose.
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("NORTHTEL"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("O'REILLY \\ TEL 📞"));
        fx::addEmployee({QStringLiteral("E1"), QStringLiteral("Anna O'Brien")});
        fx::addEmployee({QStringLiteral("E2"), QStringLiteral("Back\\slash 😀")});
        fx::addSeries(fx::kYearDb, kSeries, QStringLiteral("TLE0001"));
        fx::enterSession();
    }
    void TearDown() override
    {
        // IF EXISTS is needed because only some tests create the trigger and one of them drops it
        // itself.
        fx::exec(QStringLiteral("DROP TRIGGER IF EXISTS fy_current.refuse_line"));
        ProgramTest::TearDown();
    }

    // The 17th is given as the bill month so that tests can check it is stored as the month's
    // first day. row_version keeps its default.
    static BillHeader header(const QString& number = QStringLiteral("TLE0001"))
    {
        BillHeader h;
        h.tel_bill_no = number;
        h.tel_prov_code = QStringLiteral("PSP1");
        h.tel_bill_month = QDate(2026, 9, 17);
        h.tel_entry_date = QDate(2026, 10, 2);
        h.tel_remarks = QStringLiteral("September's bill");
        h.tel_bill_amt = QStringLiteral("0.00");
        return h;
    }

    // Fixed values for the bill code, CUG (100.00) and allowance (50.00), with deduction on.
    // applyDeduction then fills trans_deduct_amt. As the tests check, a 500 line deducts 350.00, a
    // 734.4 line deducts 584.40, and a 10 line, or any line with deduction off, deducts 0.00.
    static BillLine line(const QString& number, const QString& sub, const QString& amount, const QString& sort)
    {
        BillLine l;
        l.trans_tel_no = number;
        l.trans_sub_code = sub;
        l.trans_bill_code = QStringLiteral("77");
        l.trans_bill_amt = amount;
        l.trans_sal_cut = kDeductYes;
        l.trans_cug = QStringLiteral("100.00");
        l.trans_allowance = QStringLiteral("50.00");
        l.trans_unit_code = QStringLiteral("TVM");
        l.trans_comp_code = QStringLiteral("QZ");
        l.trans_dept_code = QStringLiteral("D1");
        l.trans_desig_code = QStringLiteral("G1");
        l.trans_slno = sort;
        applyDeduction(l);
        return l;
    }

    // With no bill number given, this counts the lines of every bill in the table.
    static int lineCount(const QString& bill = {})
    {
        return bill.isEmpty() ? fx::count(QStringLiteral("Select count(*) from fy_current.acc_tel_exp_trans"))
                              : fx::count(QStringLiteral("Select count(*) from fy_current.acc_tel_exp_trans "
                                                         "where trans_bill_no=?"),
                                          {bill});
    }
    static int billCount() { return fx::count(QStringLiteral("Select count(*) from fy_current.acc_tel_exp")); }
    static QString series()
    {
        return fx::scalar(QStringLiteral("Select no_value from fy_current.numbersetup where no_id=?"), {kSeries});
    }
    // Reads one of the server's session status counters for the program's connection. It returns
    // -1 when there is no counter of that name.
    static long long sessionCounter(const char* name)
    {
        Recordset rs = db().query(
            QStringLiteral("Select variable_value from information_schema.session_status where variable_name=?"),
            {QString::fromLatin1(name)});
        return rs.eof() ? -1 : rs.integer(0);
    }
    // An event's number in a company and unit.
    static void addEvent(const QString& number, const QString& company = QStringLiteral("QZ"),
                         const QString& unit = QStringLiteral("TVM"))
    {
        fx::exec(QStringLiteral("INSERT INTO fy_current.acc_eventexp (event_slno, comp_code, unit_code) VALUES (?,?,?)"),
                 {number, company, unit});
    }
    // The trigger makes the server fail with SQLSTATE 45000 on inserting a line with that
    // telephone number, so a save can be broken partway through. The number is spliced into the
    // SQL and comes only from the tests.
    static void refuseLine(const QString& number)
    {
        fx::exec(QStringLiteral("CREATE TRIGGER fy_current.refuse_line BEFORE INSERT ON fy_current.acc_tel_exp_trans "
                                "FOR EACH ROW BEGIN IF NEW.trans_tel_no = '%1' THEN "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'line refused here'; END IF; END")
                     .arg(number));
    }
};

TEST_F(BillStoreTest, ANewBillReadsBackEveryFieldExactly)
{
    BillHeader h = header();
    h.tel_prov_code = QStringLiteral("PSP2");
    // The leading and trailing spaces are dropped on save, while the quotes, backslashes and emoji
    // inside are kept.
    h.tel_remarks = QStringLiteral("  O'Brien's \"bill\" C:\\path\\ 📞 ends in \\  ");
    h.tel_bill_amt = QStringLiteral("1234.5");

    BillLine first = line(QStringLiteral("9447000001"), QStringLiteral("E1"), QStringLiteral("500"), QStringLiteral("2"));
    first.trans_bill_code = QStringLiteral("4711/B");
    BillLine second = line(QStringLiteral("0471-2'3\\4"), QStringLiteral("E2"), QStringLiteral("0.1"), QStringLiteral("1"));
    second.trans_sal_cut = kDeductNo;
    second.trans_bill_code = QStringLiteral("INV-5");
    applyDeduction(second);
    // The subscriber has left: the line stays, without a name.
    BillLine gone = line(QStringLiteral("9447000003"), QStringLiteral("E9"), QStringLiteral("734.4"), QStringLiteral("2"));
    // An empty Sort is stored as 0.00 and read back as "0", which puts this line first. Its amount
    // 12.345 is stored as 12.35.
    BillLine unsorted = line(QStringLiteral("9447000004"), QStringLiteral("E1"), QStringLiteral("12.345"), QString());
    // Blank rows from the grid are skipped, so four lines are stored.
    const QVector<BillLine> rows{first, second, BillLine{}, gone, unsorted, BillLine{}};

    const QDate today = QDate::currentDate();
    const bill_store::InsertResult saved = bill_store::insertBill(h, rows);
    EXPECT_FALSE(saved.entryExists);
    // The bill takes the series' number TLE0001, and the series moves on to TLE0002.
    EXPECT_EQ(saved.billNo, QStringLiteral("TLE0001"));
    EXPECT_EQ(series(), QStringLiteral("TLE0002"));

    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    BillHeader expected = h;
    expected.prov_name = QStringLiteral("O'REILLY \\ TEL 📞");
    expected.tel_remarks = h.tel_remarks.trimmed();
    expected.tel_bill_amt = QStringLiteral("1234.50");
    expected.tel_bill_month = QDate(2026, 9, 1);  // the 17th picked: the bill is September's
    EXPECT_EQ(bill->header, expected);

    // Sort order; equal Sort values as saved; stored values in their shown form.
    auto shown = [](BillLine l, const QString& name) {
        l.emp_name = name;
        l.trans_bill_amt = cellAmountText(l.trans_bill_amt);
        l.trans_bill_code = plainNumberText(cellNumberText(l.trans_bill_code));
        l.trans_slno = plainNumberText(cellNumberText(l.trans_slno));
        return l;
    };
    // Ordered by Sort 0, 1, 2, 2. E9 has no employee row, so its name comes back empty.
    const QVector<BillLine> expectedLines{shown(unsorted, QStringLiteral("Anna O'Brien")),
                                          shown(second, QStringLiteral("Back\\slash 😀")),
                                          shown(first, QStringLiteral("Anna O'Brien")), shown(gone, QString())};
    ASSERT_EQ(bill->lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ(bill->lines[i], expectedLines[i]) << i;
    EXPECT_EQ(bill->lines[0].trans_slno, QStringLiteral("0"));
    EXPECT_EQ(bill->lines[0].trans_bill_amt, QStringLiteral("12.35"));
    EXPECT_EQ(bill->lines[1].trans_bill_code, QStringLiteral("0"));
    EXPECT_EQ(bill->lines[2].trans_bill_code, QStringLiteral("4711"));
    EXPECT_EQ(bill->lines[2].trans_deduct_amt, QStringLiteral("350.00"));
    EXPECT_EQ(bill->lines[3].trans_deduct_amt, QStringLiteral("584.40"));

    // What the rows hold, read on the tests' own connection.
    Recordset head = fx::admin().query(
        QStringLiteral("Select unit_code, comp_code, tel_prov_code, tel_entry_date, tel_bill_month, hex(tel_remarks), "
                       "tel_bill_amt, tel_finalise, created_by, created_date, created_time from fy_current.acc_tel_exp "
                       "where tel_bill_no='TLE0001'"));
    ASSERT_FALSE(head.eof());
    EXPECT_EQ(head.text(0), QStringLiteral("TVM"));
    EXPECT_EQ(head.text(1), QStringLiteral("QZ"));
    EXPECT_EQ(head.text(2), QStringLiteral("PSP2"));
    EXPECT_EQ(head.text(3), QStringLiteral("2026-10-02"));
    EXPECT_EQ(head.text(4), QStringLiteral("2026-09-01"));
    EXPECT_EQ(head.text(5), QString::fromLatin1(h.tel_remarks.trimmed().toUtf8().toHex().toUpper()));
    EXPECT_EQ(head.text(6), QStringLiteral("1234.50"));
    EXPECT_EQ(head.text(7), QStringLiteral("0"));
    EXPECT_EQ(head.text(8), QStringLiteral("1"));
    // today is read before the save, so a save that crosses midnight still matches one of the two
    // dates.
    EXPECT_TRUE(head.date(9) == today || head.date(9) == QDate::currentDate());
    EXPECT_FALSE(head.text(10).isEmpty());

    Recordset stored = fx::admin().query(QStringLiteral(
        "Select trans_tel_no, trans_sub_code, trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, "
        "trans_allowance, trans_deduct_amt, trans_slno, unit_code, comp_code, trans_unit_code, trans_comp_code, "
        "trans_dept_code, trans_desig_code from fy_current.acc_tel_exp_trans where trans_bill_no='TLE0001' "
        "order by trans_id"));
    // The raw columns keep two decimals for the bill code and Sort. The line's own unit and
    // company are stored next to the header's.
    const QStringList expectedRows{
        QStringLiteral("9447000001|E1|4711.00|500.00|1|100.00|50.00|350.00|2.00|TVM|QZ|TVM|QZ|D1|G1"),
        QStringLiteral("0471-2'3\\4|E2|0.00|0.10|0|100.00|50.00|0.00|1.00|TVM|QZ|TVM|QZ|D1|G1"),
        QStringLiteral("9447000003|E9|77.00|734.40|1|100.00|50.00|584.40|2.00|TVM|QZ|TVM|QZ|D1|G1"),
        QStringLiteral("9447000004|E1|77.00|12.35|1|100.00|50.00|0.00|0.00|TVM|QZ|TVM|QZ|D1|G1"),
    };
    QStringList storedRows;
    for (; !stored.eof(); stored.next()) {
        QStringList fields;
        for (int c = 0; c < stored.fieldCount(); ++c)
            fields << stored.text(c);
        storedRows << fields.join('|');
    }
    EXPECT_EQ(storedRows, expectedRows);
}

TEST_F(BillStoreTest, TwoThousandLinesGoInAFewStatementsAndComeBackInOrder)
{
    QVector<BillLine> rows;
    // Telephone numbers are 94 and an eight-digit index. Every third line, from index 0, goes to
    // E2. Sort runs from 2000 down to 1, so the lines load in the reverse of their saving order.
    for (int i = 0; i < 2000; ++i)
        rows.push_back(line(QStringLiteral("94%1").arg(i, 8, 10, QLatin1Char('0')), i % 3 ? QStringLiteral("E1")
                                                                                          : QStringLiteral("E2"),
                            QStringLiteral("%1.%2").arg(100 + i).arg(i % 100, 2, 10, QLatin1Char('0')),
                            QString::number(2000 - i)));
    BillHeader h = header();
    h.tel_bill_amt = grandTotalText(rows);

    // Com_insert counts INSERT statements on this session, so it can show that the lines go to the
    // server in a single statement.
    const long long insertsBefore = sessionCounter("Com_insert");
    EXPECT_EQ(bill_store::insertBill(h, rows).billNo, QStringLiteral("TLE0001"));
    // The header, and the 2,000 lines as one command.
    EXPECT_EQ(sessionCounter("Com_insert") - insertsBefore, 1 + 1);

    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    ASSERT_EQ(bill->lines.size(), 2000);
    for (int i = 0; i < 2000; ++i) {
        const BillLine& expected = rows[1999 - i];  // by Sort, which counts down
        ASSERT_EQ(bill->lines[i].trans_tel_no, expected.trans_tel_no) << i;
        ASSERT_EQ(bill->lines[i].trans_bill_amt, expected.trans_bill_amt) << i;
        ASSERT_EQ(bill->lines[i].trans_deduct_amt, expected.trans_deduct_amt) << i;
    }
    // The grand total is the same whether it is worked out from the saved rows or from the loaded
    // ones.
    EXPECT_EQ(bill->header.tel_bill_amt, grandTotalText(rows));
    EXPECT_EQ(grandTotalText(bill->lines), bill->header.tel_bill_amt);
}

// Prepared while the bill is entered, a save sends only executions: the
// first save of a connection as the next, in a dozen statements at most.
TEST_F(BillStoreTest, ASavePreparedAheadSendsOnlyExecutionsInAtMostTwelveStatements)
{
    QVector<BillLine> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(line(QStringLiteral("94%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("E1"),
                            QStringLiteral("%1.05").arg(100 + i), QString::number(10 * (i + 1))));
    BillHeader h = header();
    h.tel_bill_amt = grandTotalText(rows);
    // A connection of its own: nothing of it is prepared yet.
    fx::connectProgram();
    // QUESTIONS counts the statements sent, including this reading query itself. The other two
    // count statement prepares and closes.
    auto counters = [] {
        Recordset rs = db().query(QStringLiteral(
            "Select sum(if(variable_name='QUESTIONS', variable_value, 0)), "
            "sum(if(variable_name='COM_STMT_PREPARE', variable_value, 0)), "
            "sum(if(variable_name='COM_STMT_CLOSE', variable_value, 0)) from information_schema.session_status"));
        return std::array<long long, 3>{rs.integer(0), rs.integer(1), rs.integer(2)};
    };
    // The first reading is dropped, so any first-time cost of the query stays outside the measure.
    // reading minus first is what one reading adds to QUESTIONS, and it is taken off the
    // before-to-after difference, which holds the save plus the after reading. Prepares and closes
    // are taken as they are, and the test expects none.
    auto sent = [&](const std::function<void()>& save) {
        counters();
        const auto first = counters();
        const auto reading = counters();
        const auto before = counters();
        save();
        const auto after = counters();
        return std::array<long long, 3>{after[0] - before[0] - (reading[0] - first[0]), after[1] - before[1],
                                        after[2] - before[2]};
    };
    for (int save = 1; save <= 2; ++save) {
        // Prepared before each save, so that the first and the second save on this connection both
        // send no prepare and no close.
        bill_store::prepareSave();
        // The first save moved the series on, so each save takes the number the series now holds.
        h.tel_bill_no = series();
        const auto inserted = sent([&] { EXPECT_FALSE(bill_store::insertBill(h, rows).billNo.isEmpty()); });
        EXPECT_LE(inserted[0], 12) << "save " << save;
        EXPECT_EQ(inserted[1], 0) << "save " << save;
        EXPECT_EQ(inserted[2], 0) << "save " << save;
    }
    std::optional<StoredBill> stored = bill_store::loadBill(h.tel_bill_no);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->lines.size(), rows.size());
    // Changes the line at index 5, whose number is 9400000005, for the update to write back. The
    // bill still has 300 lines afterwards.
    stored->lines[5].trans_bill_amt = QStringLiteral("999.99");
    bill_store::prepareSave();
    const auto updated = sent([&] {
        EXPECT_EQ(bill_store::updateBill(stored->header, stored->lines), bill_store::UpdateResult::Saved);
    });
    EXPECT_LE(updated[0], 12);
    EXPECT_EQ(updated[1], 0);
    EXPECT_EQ(updated[2], 0);
    EXPECT_EQ(fx::scalar(QStringLiteral("Select trans_bill_amt from fy_current.acc_tel_exp_trans where "
                                        "trans_bill_no=? and trans_tel_no=?"),
                         {h.tel_bill_no, QStringLiteral("9400000005")}),
              QStringLiteral("999.99"));
    EXPECT_EQ(lineCount(h.tel_bill_no), 300);
}

TEST_F(BillStoreTest, AnUpdateRewritesTheHeaderAndReplacesEveryLine)
{
    const QVector<BillLine> before{line("A1", "E1", "10", "1"), line("A2", "E1", "20", "2"), line("A3", "E2", "30", "3")};
    bill_store::insertBill(header(), before);

    BillHeader h = header();
    h.tel_prov_code = QStringLiteral("PSP2");
    h.tel_bill_month = QDate(2026, 8, 31);  // stored as August's first day
    h.tel_entry_date = QDate(2026, 9, 30);
    h.tel_remarks = QStringLiteral("corrected 'twice' \\ 🎉");
    h.tel_bill_amt = QStringLiteral("275.5");
    // A3 removed, A2 changed, a new A4 first by Sort.
    BillLine changed = line("A2", "E2", "250.50", "2");
    changed.trans_sal_cut = kDeductNo;
    applyDeduction(changed);
    // A4 has Sort 0.5, so it loads before A1 (Sort 1) and A2 (Sort 2).
    const QVector<BillLine> after{line("A1", "E1", "10", "1"), changed, line("A4", "E1", "15", "0.5")};
    ASSERT_EQ(bill_store::updateBill(h, after), bill_store::UpdateResult::Saved);

    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->header.tel_prov_code, QStringLiteral("PSP2"));
    EXPECT_EQ(bill->header.prov_name, QStringLiteral("O'REILLY \\ TEL 📞"));
    EXPECT_EQ(bill->header.tel_bill_month, QDate(2026, 8, 1));
    EXPECT_EQ(bill->header.tel_entry_date, QDate(2026, 9, 30));
    EXPECT_EQ(bill->header.tel_remarks, h.tel_remarks);
    EXPECT_EQ(bill->header.tel_bill_amt, QStringLiteral("275.50"));
    QStringList numbers;
    for (const BillLine& l : bill->lines)
        numbers << l.trans_tel_no + '=' + l.trans_bill_amt + '/' + l.trans_sal_cut + '/' + l.trans_deduct_amt;
    // Deduction loads as "Yes" or "No". A2 has deduction off, and A1 and A4 are below the 150.00
    // of CUG plus allowance, so every deduction is 0.00.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("A4=15.00/Yes/0.00"), QStringLiteral("A1=10.00/Yes/0.00"),
                                    QStringLiteral("A2=250.50/No/0.00")}));
    // A3 is gone and nothing is doubled: the update replaced the lines instead of adding to them.
    EXPECT_EQ(lineCount(), 3);
    EXPECT_EQ(fx::scalar(QStringLiteral("Select modified_by from fy_current.acc_tel_exp")), QStringLiteral("1"));
    EXPECT_EQ(series(), QStringLiteral("TLE0002"));  // an update takes no number

    // Saved again unchanged from the version it now has, it still counts as saved.
    h.row_version = bill->header.row_version;
    // The first update raised the version from the one header() carries to 1.
    EXPECT_EQ(h.row_version, 1);
    EXPECT_EQ(bill_store::updateBill(h, after), bill_store::UpdateResult::Saved);
    EXPECT_EQ(lineCount(), 3);
}

TEST_F(BillStoreTest, AnUpdateOfNoStoredBillWritesNoLines)
{
    bill_store::insertBill(header(), {line("A1", "E1", "10", "1")});
    const QVector<BillLine> rows{line("B1", "E1", "99", "1")};

    // An update of a number that has no stored bill returns Missing and writes no lines under that
    // number.
    EXPECT_EQ(bill_store::updateBill(header(QStringLiteral("TLE0999")), rows), bill_store::UpdateResult::Missing);
    EXPECT_EQ(lineCount(QStringLiteral("TLE0999")), 0);

    // A bill of another unit is not this screen's to change.
    session().unitCode = QStringLiteral("KCH");
    EXPECT_EQ(bill_store::updateBill(header(), rows), bill_store::UpdateResult::Missing);
    EXPECT_FALSE(bill_store::loadBill(QStringLiteral("TLE0001")).has_value());
    session().unitCode = QStringLiteral("TVM");

    // Finalised meanwhile on another workstation: left as it was.
    fx::exec(QStringLiteral("Update fy_current.acc_tel_exp set tel_finalise=1"));
    BillHeader h = header();
    h.tel_remarks = QStringLiteral("late change");
    EXPECT_EQ(bill_store::updateBill(h, rows), bill_store::UpdateResult::Finalised);
    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->header.tel_remarks, QStringLiteral("September's bill"));
    ASSERT_EQ(bill->lines.size(), 1);
    EXPECT_EQ(bill->lines[0].trans_tel_no, QStringLiteral("A1"));
}

TEST_F(BillStoreTest, AFailureMidSaveLeavesNeitherHeaderLinesNorSeriesAdvance)
{
    QVector<BillLine> rows;
    for (int i = 0; i < 600; ++i)
        rows.push_back(line(QStringLiteral("N%1").arg(i), QStringLiteral("E1"), QStringLiteral("1"), QString::number(i)));
    // Refused in the third statement of lines, after two went through.
    rows[550].trans_tel_no = QStringLiteral("REFUSED");
    refuseLine(QStringLiteral("REFUSED"));
    // The trigger's error comes out of insertBill as a DbError that carries the server's message
    // text.
    try {
        bill_store::insertBill(header(), rows);
        FAIL() << "the refused line was saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("line refused here"))) << e.message().toStdString();
    }
    // The transaction is closed and nothing from it stays: no header, no lines, and the series is
    // not moved on.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(billCount(), 0);
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(series(), QStringLiteral("TLE0001"));

    // The same for an update: the stored bill stays as it was.
    const QVector<BillLine> good{line("A1", "E1", "10", "1"), line("A2", "E1", "20", "2")};
    ASSERT_EQ(bill_store::insertBill(header(), good).billNo, QStringLiteral("TLE0001"));
    BillHeader h = header();
    h.tel_remarks = QStringLiteral("never stored");
    EXPECT_THROW(bill_store::updateBill(h, rows), DbError);
    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->header.tel_remarks, QStringLiteral("September's bill"));
    ASSERT_EQ(bill->lines.size(), 2);
    EXPECT_EQ(bill->lines[1].trans_tel_no, QStringLiteral("A2"));

    // A value no column can hold fails the same way.
    fx::exec(QStringLiteral("DROP TRIGGER fy_current.refuse_line"));
    // A unit code longer than the column fails the save as well. Afterwards there is still only
    // the earlier bill with its two lines, and the series stays at TLE0002.
    BillLine tooLong = line("B1", "E1", "10", "1");
    tooLong.trans_unit_code = QStringLiteral("UNIT-CODE-FAR-TOO-LONG");
    EXPECT_THROW(bill_store::insertBill(header(QStringLiteral("TLE0002")), {line("B0", "E1", "1", "1"), tooLong}),
                 DbError);
    EXPECT_EQ(billCount(), 1);
    EXPECT_EQ(lineCount(), 2);
    EXPECT_EQ(series(), QStringLiteral("TLE0002"));
}

TEST_F(BillStoreTest, ANumberTakenMeanwhileIsSavedUnderTheSeriesNextFreeNumber)
{
    // Both workstations were shown TLE0001; the other one saved first.
    const QString shown = GetYearNumber(kSeries);
    ASSERT_EQ(shown, QStringLiteral("TLE0001"));
    Connection& other = fx::admin();
    {
        // The other connection commits a bill under TLE0001 and moves the series on, as another
        // workstation's save would.
        Transaction t(other);
        other.execute(QStringLiteral("Insert into fy_current.acc_tel_exp (unit_code, comp_code, tel_bill_no, "
                                     "tel_prov_code, tel_bill_month) values ('TVM','QZ','TLE0001','PSP1','2026-09-01')"));
        other.execute(QStringLiteral("Update fy_current.numbersetup set no_value='TLE0002' where no_id=?"), {kSeries});
        t.commit();
    }
    // The taken number is not overwritten: the bill goes under TLE0002 and the series moves to
    // TLE0003. The other bill's empty remarks check that its row is untouched.
    const bill_store::InsertResult saved = bill_store::insertBill(header(shown), {line("A1", "E1", "10", "1")});
    EXPECT_FALSE(saved.entryExists);
    EXPECT_EQ(saved.billNo, QStringLiteral("TLE0002"));
    EXPECT_EQ(series(), QStringLiteral("TLE0003"));
    EXPECT_EQ(lineCount(QStringLiteral("TLE0002")), 1);
    EXPECT_EQ(lineCount(QStringLiteral("TLE0001")), 0);
    EXPECT_EQ(fx::scalar(QStringLiteral("Select tel_remarks from fy_current.acc_tel_exp where tel_bill_no='TLE0001'")),
              QString());

    // A series left behind its bills moves past all of them, events included.
    addEvent(QStringLiteral("TLE0003"));
    // With the series set back to TLE0001, bills TLE0001 and TLE0002 and event TLE0003 are all
    // taken, so the bill gets TLE0004 and the series moves to TLE0005.
    fx::exec(QStringLiteral("Update fy_current.numbersetup set no_value='TLE0001' where no_id=?"), {kSeries});
    EXPECT_EQ(bill_store::insertBill(header(QStringLiteral("TLE0002")), {}).billNo, QStringLiteral("TLE0004"));
    EXPECT_EQ(series(), QStringLiteral("TLE0005"));
}

TEST_F(BillStoreTest, AnEventsNumberWritesNothingAndABillWithoutLinesIsStillSaved)
{
    addEvent(QStringLiteral("TLE0001"));
    // A number held by an event is not replaced by another number: entryExists is set and nothing
    // is written.
    const bill_store::InsertResult refused = bill_store::insertBill(header(), {line("A1", "E1", "10", "1")});
    EXPECT_TRUE(refused.entryExists);
    EXPECT_EQ(billCount(), 0);
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(series(), QStringLiteral("TLE0001"));

    fx::exec(QStringLiteral("DELETE FROM fy_current.acc_eventexp"));
    // Twenty blank grid rows give a total of 0.00 and no stored lines, but the header is still
    // saved.
    const QVector<BillLine> emptyGrid(20);
    BillHeader h = header();
    h.tel_bill_amt = grandTotalText(emptyGrid);
    // An empty entry date is stored as NULL and reads back as an invalid QDate.
    h.tel_entry_date = QDate();
    EXPECT_EQ(bill_store::insertBill(h, emptyGrid).billNo, QStringLiteral("TLE0001"));
    EXPECT_EQ(series(), QStringLiteral("TLE0002"));
    EXPECT_EQ(lineCount(), 0);
    const std::optional<StoredBill> bill = bill_store::loadBill(QStringLiteral("TLE0001"));
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->header.tel_bill_amt, QStringLiteral("0.00"));
    EXPECT_FALSE(bill->header.tel_entry_date.isValid());  // a null entry date
    EXPECT_TRUE(bill->lines.isEmpty());
}

TEST_F(BillStoreTest, OnlyAnEventOfTheSameCompanyAndUnitHoldsItsNumber)
{
    // The same numbers as events of another unit and of another company.
    addEvent(QStringLiteral("TLE0001"), QStringLiteral("QZ"), QStringLiteral("KCH"));
    addEvent(QStringLiteral("TLE0002"), QStringLiteral("NV"), QStringLiteral("TVM"));
    const bill_store::InsertResult first = bill_store::insertBill(header(), {line("A1", "E1", "10", "1")});
    EXPECT_FALSE(first.entryExists);
    EXPECT_EQ(first.billNo, QStringLiteral("TLE0001"));
    // Nor is the next free number looked for past them.
    const bill_store::InsertResult second = bill_store::insertBill(header(QStringLiteral("TLE0002")), {});
    EXPECT_FALSE(second.entryExists);
    EXPECT_EQ(second.billNo, QStringLiteral("TLE0002"));
    EXPECT_EQ(series(), QStringLiteral("TLE0003"));
    EXPECT_EQ(billCount(), 2);

    // An event of the session's own company and unit holds its number.
    addEvent(QStringLiteral("TLE0003"));
    const bill_store::InsertResult refused = bill_store::insertBill(header(QStringLiteral("TLE0003")),
                                                                    {line("A1", "E1", "10", "1")});
    EXPECT_TRUE(refused.entryExists);
    EXPECT_EQ(billCount(), 2);
    EXPECT_EQ(lineCount(QStringLiteral("TLE0003")), 0);
    EXPECT_EQ(series(), QStringLiteral("TLE0003"));

    // ... and the same number in another unit is that unit's to use.
    fx::addSeries(fx::kYearDb, QStringLiteral("TLE_QZ_KCH"), QStringLiteral("TLE0003"));
    session().unitCode = QStringLiteral("KCH");
    const bill_store::InsertResult elsewhere = bill_store::insertBill(header(QStringLiteral("TLE0003")), {});
    session().unitCode = QStringLiteral("TVM");
    EXPECT_FALSE(elsewhere.entryExists);
    EXPECT_EQ(elsewhere.billNo, QStringLiteral("TLE0003"));
}

TEST_F(BillStoreTest, FinaliseMarksTheBillAndTellsWhenThereIsNone)
{
    bill_store::insertBill(header(), {line("A1", "E1", "10", "1")});
    bill_store::insertBill(header(QStringLiteral("TLE0002")), {line("A1", "E1", "10", "1")});

    // The number is trimmed before lookup. Version 0 matches a bill that has never been updated.
    EXPECT_EQ(bill_store::finaliseBill(QStringLiteral(" TLE0001 "), 0), bill_store::UpdateResult::Saved);
    EXPECT_EQ(fx::scalar(QStringLiteral("Select tel_finalise from fy_current.acc_tel_exp where tel_bill_no='TLE0001'")),
              QStringLiteral("1"));
    EXPECT_EQ(fx::scalar(QStringLiteral("Select tel_finalise from fy_current.acc_tel_exp where tel_bill_no='TLE0002'")),
              QStringLiteral("0"));
    EXPECT_TRUE(bill_store::loadBill(QStringLiteral("TLE0001"))->header.tel_finalise);
    EXPECT_FALSE(bill_store::loadBill(QStringLiteral("TLE0002"))->header.tel_finalise);

    EXPECT_EQ(bill_store::finaliseBill(QStringLiteral("TLE0404"), 0), bill_store::UpdateResult::Missing);
    // Finalising raised the version to 1, so this call passes the version check and is refused
    // only because the bill is already finalised.
    EXPECT_EQ(bill_store::finaliseBill(QStringLiteral("TLE0001"), 1), bill_store::UpdateResult::Finalised);
    EXPECT_EQ(fx::count(QStringLiteral("Select count(*) from fy_current.acc_tel_exp where tel_finalise=1")), 1);
}

// Two clerks load the same bill; the one who saves second writes nothing and
// learns who saved first.
TEST_F(BillStoreTest, AnEditOfAnOlderVersionWritesNothingAndNamesWhoChangedIt)
{
    bill_store::insertBill(header(), {line("A1", "E1", "10", "1")});
    const BillHeader mine = bill_store::loadBill(QStringLiteral("TLE0001"))->header;

    // Runs under another user, whose update raises the stored version to 1.
    fx::asOtherWorkstation([] {
        BillHeader theirs = bill_store::loadBill(QStringLiteral("TLE0001"))->header;
        theirs.tel_remarks = QStringLiteral("their change");
        ASSERT_EQ(bill_store::updateBill(theirs, {line("B1", "E2", "600", "1")}), bill_store::UpdateResult::Saved);
    });

    BillHeader edited = mine;
    edited.tel_remarks = QStringLiteral("my change");
    ChangeStamp stamp;
    EXPECT_EQ(bill_store::updateBill(edited, {line("C1", "E1", "777", "1")}, &stamp), bill_store::UpdateResult::Changed);
    EXPECT_EQ(stamp.userName, QStringLiteral("ravi"));
    EXPECT_EQ(stamp.date, QDate::currentDate());
    EXPECT_LE(std::abs(stamp.time.secsTo(QTime::currentTime())), 5);

    const StoredBill stored = *bill_store::loadBill(QStringLiteral("TLE0001"));
    EXPECT_EQ(stored.header.tel_remarks, QStringLiteral("their change"));
    ASSERT_EQ(stored.lines.size(), 1);
    EXPECT_EQ(stored.lines[0].trans_tel_no, QStringLiteral("B1"));
    EXPECT_EQ(stored.header.row_version, 1);

    // Finalising what this clerk saw is refused the same way.
    EXPECT_EQ(bill_store::finaliseBill(QStringLiteral("TLE0001"), mine.row_version), bill_store::UpdateResult::Changed);
    EXPECT_EQ(fx::scalar(QStringLiteral("Select tel_finalise from fy_current.acc_tel_exp")), QStringLiteral("0"));
    // The stored version is finalised, and raised.
    EXPECT_EQ(bill_store::finaliseBill(QStringLiteral("TLE0001"), stored.header.row_version),
              bill_store::UpdateResult::Saved);
    // Finalising raises the version from 1 to 2.
    EXPECT_EQ(bill_store::loadBill(QStringLiteral("TLE0001"))->header.row_version, 2);
}

}  // namespace
