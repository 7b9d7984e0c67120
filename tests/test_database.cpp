/*
 * Exercises the database layer against a live server. It covers binding of values, reading the
 * fields of a Recordset, transactions and their refusal to nest, multi-row inserts sent in batched
 * statements, the cache of prepared statements, retrying transactions that lose a deadlock or time
 * out on a lock, and a reader limited to chosen columns. The fixture tests work through db() after
 * the standard data is set up and the program is connected. Results are read back either through
 * the same connection or through fx helpers, which see only committed rows. Session status
 * counters count the statements the server actually received.
 */
#include "core/database.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <thread>

class DatabaseTest : public ProgramTest {
protected:
    // Runs before every fixture test, so each one starts from the standard data on a connected
    // db().
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
    }
};

TEST_F(DatabaseTest, BoundTextIsStoredAndFoundLiterally)
{
    // Each text would break a statement if spliced into it; the one with OR would match every row.
    // Finding exactly one row shows that each went in as a value.
    const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("back\\slash"), QStringLiteral("x' OR '1'='1"),
                            QStringLiteral("Ünïcødé ₹"), QStringLiteral("quote\\'mix")};
    int unit = 0;
    for (const QString& name : names) {
        // Codes U1 to U5, one per name.
        const QString code = QStringLiteral("U%1").arg(++unit);
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values (?, ?)"), {code, name});
        Recordset rs = db().query(QStringLiteral("Select unit_code from corvina.unitmaster where unit_name=?"), {name});
        ASSERT_FALSE(rs.eof()) << name.toStdString();
        EXPECT_EQ(rs.text(QStringLiteral("unit_code")), code);
        // Stepping past the single row must reach the end.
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
    // Positions count from 0, so 2 is the word column.
    EXPECT_EQ(rs.text(2), QStringLiteral("abc"));
    // Names match whatever their case.
    EXPECT_EQ(rs.text(QStringLiteral("WORD")), QStringLiteral("abc"));
    EXPECT_EQ(rs.date(QStringLiteral("day")), QDate(2026, 4, 1));
    // An unknown name throws instead of giving empty text.
    EXPECT_THROW(rs.text(QStringLiteral("missing")), DbError);
    rs.next();
    EXPECT_TRUE(rs.eof());
    // Past the last row, even a valid position throws.
    EXPECT_THROW(rs.text(0), DbError);
}

TEST_F(DatabaseTest, LongTextsArriveWhole)
{
    // A bound value of 3000 characters must come back with nothing cut.
    const QString longText(3000, QChar('x'));
    Recordset rs = db().query(QStringLiteral("Select ? as t"), {longText});
    EXPECT_EQ(rs.text(0), longText);
}

TEST_F(DatabaseTest, ErrorsCarryTheServersDescription)
{
    try {
        // The message carries the server's own text, which names the table.
        db().query(QStringLiteral("Select * from corvina.no_such_table"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Leaving the scope without commit rolls the insert back and closes the transaction.
        Transaction t(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R1','kept?')"));
    }
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R1'")), 0);
    EXPECT_FALSE(db().inTransaction());
    {
        Transaction t(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R2','kept')"));
        // Commit keeps the row after the scope ends.
        t.commit();
    }
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R2'")), 1);
    // Outside a transaction every statement stands on its own.
    db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('R3','auto')"));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='R3'")), 1);
}

TEST_F(DatabaseTest, StatementsWithoutDatabaseRunInTheYearDatabase)
{
    // Inserted with the year database named. The query below names no database and still finds the
    // row.
    fx::exec(QStringLiteral("INSERT INTO fy_current.acc_eventexp (event_slno) VALUES ('EV1')"));
    Recordset rs = db().query(QStringLiteral("Select event_slno from acc_eventexp"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(0), QStringLiteral("EV1"));
}

TEST(PlainNames, OnlyLettersDigitsUnderscore)
{
    // A plain name is non-empty and made only of letters, digits and underscores. A semicolon,
    // dot, backtick or blank makes it not plain, and checkedName throws on such a name.
    EXPECT_TRUE(isPlainName(QStringLiteral("acc2627")));
    EXPECT_TRUE(isPlainName(QStringLiteral("fy_current")));
    EXPECT_FALSE(isPlainName(QString()));
    EXPECT_FALSE(isPlainName(QStringLiteral("acc;drop")));
    EXPECT_FALSE(isPlainName(QStringLiteral("a.b")));
    EXPECT_FALSE(isPlainName(QStringLiteral("a`b")));
    EXPECT_THROW(checkedName(QStringLiteral("x y")), DbError);
}

// ---------------------------------------------------------------- Transactions

TEST_F(DatabaseTest, SecondBeginIsRefusedAndTheOpenTransactionGoesOn)
{
    // Counts committed rows with a given code. A row still pending in the open transaction counts
    // as 0.
    auto units = [](const char* code) {
        return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code=?"),
                         {QString::fromLatin1(code)});
    };
    {
        Transaction outer(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('N1','first')"));
        try {
            // begin inside an open transaction throws, with already open in its message.
            db().begin();
            FAIL() << "a second transaction began";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("already open"))) << e.message().toStdString();
        }
        // Constructing a Transaction also begins one, so it is refused the same way.
        EXPECT_THROW(Transaction inner(db()), DbError);
        // The open transaction is untouched: still open, its row still pending, and it commits whole.
        EXPECT_TRUE(db().inTransaction());
        EXPECT_EQ(units("N1"), 0);
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('N2','second')"));
        outer.commit();
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(units("N1"), 1);
    EXPECT_EQ(units("N2"), 1);

    {
        Transaction outer(db());
        db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('N3','dropped')"));
        // The refused begin neither ends nor rolls back the open transaction.
        EXPECT_THROW(db().begin(), DbError);
    }  // not committed: the refused begin left the roll-back to its owner
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(units("N3"), 0);
    // After it a transaction begins as usual.
    Transaction next(db());
    EXPECT_TRUE(db().inTransaction());
}

// ---------------------------------------------------------------- Results

TEST_F(DatabaseTest, NamesAreFoundInAnyCaseAndTheFirstOfTwoWins)
{
    // Two columns differ only by case, and one name uses non-Latin letters.
    Recordset rs = db().query(QStringLiteral("Select 1 as Alpha, 2 as beta, 3 as ALPHA, 4 as `Ünïcødé`"));
    ASSERT_FALSE(rs.eof());
    // Both spellings find position 0: the first of two equal names wins.
    EXPECT_EQ(rs.column(QStringLiteral("alpha")), 0);
    EXPECT_EQ(rs.column(QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(rs.column(QStringLiteral("BETA")), 1);
    // Matching without regard to case covers non-Latin letters too.
    EXPECT_EQ(rs.column(QStringLiteral("üNÏCØDÉ")), 3);
    // indexOf reports a missing name as -1, while column throws.
    EXPECT_EQ(rs.indexOf(QStringLiteral("gamma")), -1);
    EXPECT_THROW(rs.column(QStringLiteral("gamma")), DbError);
    EXPECT_EQ(rs.integer(QStringLiteral("Alpha")), 1);
    // A number read as text gives its digits.
    EXPECT_EQ(rs.text(2), QStringLiteral("3"));
}

TEST_F(DatabaseTest, DatesArriveAsDates)
{
    // A temporary table, seen only by this connection's session.
    db().execute(QStringLiteral("Create temporary table t_days (n int, d date null, t datetime(3) null)"));
    db().execute(QStringLiteral("Insert into t_days values (1, '2026-04-01', '2026-12-31 23:59:58.125'), "
                                "(2, NULL, NULL), (3, '1999-02-28', '2000-01-01 00:00:00')"));
    Recordset rs = db().query(QStringLiteral("Select n, d, t from t_days order by n"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.date(1), QDate(2026, 4, 1));
    // A date column arrives typed as QDate, not as text.
    EXPECT_EQ(rs.value(1).metaType().id(), QMetaType::QDate);
    EXPECT_EQ(rs.text(1), QStringLiteral("2026-04-01"));
    EXPECT_EQ(rs.value(2).toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 125)));
    // datetime(3) keeps milliseconds, and text shows them.
    EXPECT_EQ(rs.text(2), QStringLiteral("2026-12-31 23:59:58.125"));
    // date() of a date-time gives its day.
    EXPECT_EQ(rs.date(2), QDate(2026, 12, 31));
    rs.next();
    EXPECT_TRUE(rs.isNull(1));
    // A NULL date gives an invalid date, empty text and an invalid value.
    EXPECT_FALSE(rs.date(1).isValid());
    EXPECT_TRUE(rs.text(2).isEmpty());
    EXPECT_FALSE(rs.value(2).isValid());
    rs.next();
    EXPECT_EQ(rs.date(QStringLiteral("D")), QDate(1999, 2, 28));
    // Text of a date-time always carries three digits of milliseconds, even when they are zero.
    EXPECT_EQ(rs.text(QStringLiteral("t")), QStringLiteral("2000-01-01 00:00:00.000"));
    rs.next();
    EXPECT_TRUE(rs.eof());
}

namespace {
// Text of n characters made of a repeated pattern, so that a cut or a shifted
// piece shows.
QString patterned(const QString& pattern, int characters, int seed)
{
    QString text;
    // Working on code points keeps four-byte characters whole. Example: pattern abc, 5 characters,
    // seed 1 gives bcabc.
    const QList<uint> points = pattern.toUcs4();
    for (int i = 0; i < characters; ++i) {
        const char32_t point = points[(i + seed) % points.size()];
        text += QString::fromUcs4(&point, 1);
    }
    return text;
}
}  // namespace

TEST_F(DatabaseTest, LongValuesArriveWholeInEveryRowOfABlockFetchedResult)
{
    db().execute(QStringLiteral("Create temporary table t_long (n int, body text null, faces varchar(2000) null, "
                                "tag varchar(8), day date) default charset utf8mb4"));
    // More rows than one block, a long text in most, 2,000 four-byte characters in others.
    constexpr int kRows = 700;
    QVector<Params> rows;
    QStringList bodies, faces;
    for (int n = 0; n < kRows; ++n) {
        // Every seventh row, starting at 3, has a NULL body. The others get 5000 + n characters,
        // so every length differs and a cut or a shift between rows shows.
        bodies << (n % 7 == 3 ? QString() : patterned(QStringLiteral("abcdefghij'\\é"), 5000 + n, n));
        // Every fifth row, starting at 1, gets 2000 four-byte characters (8000 bytes), which fills
        // varchar(2000) in utf8mb4.
        faces << (n % 5 == 1 ? patterned(QStringLiteral("😀🎉🚀𝄞"), 2000, n) : QStringLiteral("short %1").arg(n));
        // A null QString becomes NULL, not empty text.
        rows.push_back({n, bodies.last().isNull() ? QVariant() : QVariant(bodies.last()), faces.last(),
                        QStringLiteral("t%1").arg(n), QDate(2026, 1, 1).addDays(n)});
    }
    // 5 is the number of values per row; the call returns the number of rows stored.
    EXPECT_EQ(db().insertRows(QStringLiteral("Insert into t_long (n, body, faces, tag, day) Values"), 5, rows), kRows);
    // The server holds all 2000 characters, so any loss found below happened on the way out.
    EXPECT_EQ(db().query(QStringLiteral("Select max(char_length(faces)) from t_long")).integer(0), 2000);

    Recordset rs = db().query(QStringLiteral("Select n, body, faces, tag, day from t_long order by n"));
    // Positions are looked up once and reused for every row.
    const int n = rs.column(QStringLiteral("n")), body = rs.column(QStringLiteral("body")),
              face = rs.column(QStringLiteral("faces")), tag = rs.column(QStringLiteral("tag")),
              day = rs.column(QStringLiteral("day"));
    int read = 0;
    for (; !rs.eof(); rs.next(), ++read) {
        // Stops before more rows than were inserted could index past the expected lists.
        ASSERT_LT(read, kRows);
        ASSERT_EQ(rs.integer(n), read);
        ASSERT_EQ(rs.isNull(body), bodies[read].isNull()) << "row " << read;
        ASSERT_EQ(rs.text(body), bodies[read]) << "row " << read << " has " << rs.text(body).size() << " characters";
        ASSERT_EQ(rs.text(face), faces[read]) << "row " << read;
        ASSERT_EQ(rs.text(tag), QStringLiteral("t%1").arg(read));
        ASSERT_EQ(rs.date(day), QDate(2026, 1, 1).addDays(read));
        // Gathered into one text, the same values one after another.
        QString gathered = QStringLiteral("|");
        for (int field : {body, face, tag, day})
            rs.appendText(field, gathered);
        ASSERT_EQ(gathered, QLatin1Char('|') + bodies[read] + faces[read] + QStringLiteral("t%1").arg(read)
                                + QDate(2026, 1, 1).addDays(read).toString(Qt::ISODate))
            << "row " << read;
    }
    EXPECT_EQ(read, kRows);
}

// ---------------------------------------------------------------- Many rows, few statements

namespace {
// Reads one of this session's status counters, or -1 when the server has none by that name.
long long sessionCounter(const char* name)
{
    Recordset rs = db().query(
        QStringLiteral("Select variable_value from information_schema.session_status where variable_name=?"),
        {QString::fromLatin1(name)});
    return rs.eof() ? -1 : rs.integer(0);
}
}  // namespace

TEST_F(DatabaseTest, MultiRowInsertKeepsEveryValueExactly)
{
    db().execute(QStringLiteral("Create temporary table t_rows (n int, word varchar(100) null, note text null, "
                                "amount double null) default charset utf8mb4"));
    // Null and empty texts are kept apart. The rest try quotes, trailing backslashes, control
    // characters and four-byte characters.
    const QStringList words{QStringLiteral("O'Brien"),        QStringLiteral("back\\slash"),
                            QStringLiteral("ends in \\"),     QStringLiteral("\\'"),
                            QStringLiteral("x' OR '1'='1"),   QStringLiteral("😀 emoji 🎉"),
                            QStringLiteral("\"double\" ?"),   QString(),
                            QStringLiteral(""),               QStringLiteral("tab\tnew\nline"),
                            QStringLiteral("Ünïcødé ₹ 𝄞")};
    // 523 rows at 100 a command: five full arrays and one of 23.
    constexpr int kRows = 523;
    QVector<Params> rows;
    for (int n = 0; n < kRows; ++n) {
        // word and note run three places apart through the list, so each value appears in both
        // columns.
        const QString& word = words[n % words.size()];
        const QString note = words[(n + 3) % words.size()];
        rows.push_back({n, word.isNull() ? QVariant() : QVariant(word), note.isNull() ? QVariant() : QVariant(note),
                        n % 4 == 0 ? QVariant() : QVariant(n / 8.0)});
    }
    const long long insertsBefore = sessionCounter("Com_insert");
    // The last argument is the number of rows per statement.
    EXPECT_EQ(db().insertRows(QStringLiteral("Insert into t_rows (n, word, note, amount) Values"), 4, rows, 100), kRows);
    // The counter shows the server received six inserts, not one per row.
    EXPECT_EQ(sessionCounter("Com_insert") - insertsBefore, 6);

    Recordset rs = db().query(QStringLiteral("Select n, word, hex(word), note, amount from t_rows order by n"));
    int read = 0;
    for (; !rs.eof(); rs.next(), ++read) {
        ASSERT_EQ(rs.integer(0), read);
        const QString& word = words[read % words.size()];
        const QString& note = words[(read + 3) % words.size()];
        EXPECT_EQ(rs.isNull(1), word.isNull()) << read;
        EXPECT_EQ(rs.text(1), word) << read;
        // hex confirms the stored bytes are exactly the value's UTF-8.
        EXPECT_EQ(rs.text(2), QString::fromLatin1(word.toUtf8().toHex().toUpper())) << read;
        EXPECT_EQ(rs.isNull(3), note.isNull()) << read;
        EXPECT_EQ(rs.text(3), note) << read;
        if (read % 4 == 0)
            EXPECT_TRUE(rs.isNull(4)) << read;
        else
            EXPECT_EQ(rs.number(4), read / 8.0) << read;
    }
    EXPECT_EQ(read, kRows);
}

// Each column goes as one array of its own kind: a decimal as its exact text,
// whole numbers as numbers, and a column whose values differ in kind as text.
TEST_F(DatabaseTest, MultiRowInsertSendsDecimalsExactlyAndAColumnOfMixedKindsAsText)
{
    db().execute(QStringLiteral("Create temporary table t_kinds (n int, code decimal(22,2), amount decimal(12,2), "
                                "mixed varchar(20) null, day date null)"));
    // The first code has 22 digits, more than a double holds, so it survives only when sent as
    // text.
    const QStringList codes{QStringLiteral("12345678901234567890.12"), QStringLiteral("0.07"),
                            QStringLiteral("9999999999.99"), QStringLiteral("-0.01")};
    const QStringList amounts{QStringLiteral("1.15"), QStringLiteral("2.67"), QStringLiteral("9999999999.99"),
                              QStringLiteral("-12.50")};
    // Column mixed gets a whole number, a text, a NULL and a fraction, so its array goes as text.
    // day mixes dates with a NULL.
    const QVector<Params> rows{
        {0, codes[0], amounts[0], 5, QDate(2026, 12, 1)},
        {1, codes[1], amounts[1], QStringLiteral("five"), QVariant()},
        {2, codes[2], amounts[2], QVariant(), QDate(2027, 1, 31)},
        {3, codes[3], amounts[3], 2.5, QDate(2027, 3, 1)},
    };
    EXPECT_EQ(db().insertRows(QStringLiteral("Insert into t_kinds (n, code, amount, mixed, day) Values"), 5, rows),
              4);
    Recordset rs = db().query(QStringLiteral("Select code, amount, mixed, day from t_kinds order by n"));
    const QStringList mixed{QStringLiteral("5"), QStringLiteral("five"), QString(), QStringLiteral("2.5")};
    const QStringList days{QStringLiteral("2026-12-01"), QString(), QStringLiteral("2027-01-31"),
                           QStringLiteral("2027-03-01")};
    for (int row = 0; row < 4; ++row, rs.next()) {
        ASSERT_FALSE(rs.eof()) << row;
        EXPECT_EQ(rs.text(0), codes[row]) << row;
        EXPECT_EQ(rs.text(1), amounts[row]) << row;
        EXPECT_EQ(rs.isNull(2), row == 2) << row;
        // Stored as text, 5 and 2.5 read back exactly as written.
        EXPECT_EQ(rs.text(2), mixed[row]) << row;
        EXPECT_EQ(rs.text(3), days[row]) << row;
    }
    EXPECT_TRUE(rs.eof());
}

// A row the server refuses fails the whole insert; the transaction keeps none
// of the rows, and the statement takes single rows and arrays again after.
TEST_F(DatabaseTest, ARefusedRowFailsTheInsertAndTheStatementIsUsableAfter)
{
    db().execute(QStringLiteral("Create temporary table t_keys (id int primary key, word varchar(20))"));
    const QString head = QStringLiteral("Insert into t_keys (id, word) Values");
    QVector<Params> rows;
    // Row 200 gets id 100, a duplicate of an earlier row, so the server refuses the insert partway
    // through.
    for (int id = 1; id <= 300; ++id)
        rows.push_back({id == 200 ? 100 : id, QStringLiteral("w%1").arg(id)});
    db().begin();
    try {
        db().insertRows(head, 2, rows);
        FAIL() << "a duplicate key was taken";
    } catch (const DbError& e) {
        // 1062 is the server's duplicate-key error.
        EXPECT_EQ(e.nativeCode(), 1062) << e.message().toStdString();
    }
    // After the rollback, none of the 300 rows is kept.
    db().rollback();
    EXPECT_EQ(db().query(QStringLiteral("Select count(*) from t_keys")).integer(0), 0);

    // The same statement with one row of values, then arrays again.
    EXPECT_EQ(db().execute(Connection::rowsStatement(head, 2), {7, QStringLiteral("seven")}), 1);
    // Index 199 holds id 200 again, so the ids run from 1 to 300 with no duplicate.
    rows[199][0] = 200;
    rows.removeAt(6);  // id 7 is stored
    EXPECT_EQ(db().insertRows(head, 2, rows), 299);
    EXPECT_EQ(db().query(QStringLiteral("Select count(*), sum(id), max(word) from t_keys")).integer(0), 300);
    // Ids 1 to 300 sum to 45150.
    EXPECT_EQ(db().query(QStringLiteral("Select sum(id) from t_keys")).integer(0), 300 * 301 / 2);
    EXPECT_EQ(db().query(QStringLiteral("Select word from t_keys where id=7")).text(0), QStringLiteral("seven"));
}

TEST_F(DatabaseTest, MultiRowInsertRefusesARowOfTheWrongWidthBeforeSendingAnything)
{
    db().execute(QStringLiteral("Create temporary table t_pairs (a int, b int)"));
    // The third row has one value where two are expected.
    const QVector<Params> rows{{1, 2}, {3, 4}, {5}};
    try {
        // One row per statement: without a check before sending, rows 1 and 2 would be stored
        // before the third failed.
        db().insertRows(QStringLiteral("Insert into t_pairs (a, b) Values"), 2, rows, 1);
        FAIL() << "a short row was sent";
    } catch (const DbError& e) {
        // Rows are numbered from 1 in the message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Row 3"))) << e.message().toStdString();
    }
    EXPECT_EQ(db().query(QStringLiteral("Select count(*) from t_pairs")).integer(0), 0);
    // An empty list sends nothing and stores 0 rows.
    EXPECT_EQ(db().insertRows(QStringLiteral("Insert into t_pairs (a, b) Values"), 2, {}), 0);
}

TEST_F(DatabaseTest, RepeatedStatementsArePreparedOnceAndTakeNewValuesEachTime)
{
    db().execute(QStringLiteral("Create temporary table t_repeat (n int, word varchar(20))"));
    const QString insert = QStringLiteral("Insert into t_repeat (n, word) values (?, ?)");
    const QString find = QStringLiteral("Select word from t_repeat where n=?");
    const long long preparesBefore = sessionCounter("Com_stmt_prepare");
    // Thirty rounds, each running both statements with new values.
    for (int n = 1; n <= 30; ++n) {
        db().execute(insert, {n, QStringLiteral("w%1").arg(n)});
        EXPECT_EQ(db().query(find, {n}).text(0), QStringLiteral("w%1").arg(n));
    }
    // Each text is sent whole twice at most (run once, then prepared), whatever the repeats.
    EXPECT_LE(sessionCounter("Com_stmt_prepare") - preparesBefore, 6);

    // The same statement while a result of it is still open runs on its own.
    Recordset first = db().query(find, {7});
    Recordset second = db().query(find, {8});
    ASSERT_FALSE(first.eof());
    ASSERT_FALSE(second.eof());
    EXPECT_EQ(first.text(0), QStringLiteral("w7"));
    EXPECT_EQ(second.text(0), QStringLiteral("w8"));
    EXPECT_EQ(db().query(QStringLiteral("Select count(*) from t_repeat")).integer(0), 30);
}


// A save that loses a deadlock is run again from its start; the connection
// and its prepared statements stay usable, and no statement runs again with a
// value of the attempt that was given up.
TEST_F(DatabaseTest, ADeadlockedTransactionRunsAgainWithItsOwnValuesOnAUsableConnection)
{
    fx::exec(QStringLiteral("CREATE TABLE %1.t_locks (id INT PRIMARY KEY, v INT) ENGINE=InnoDB").arg(fx::kYearDb));
    fx::exec(QStringLiteral("CREATE TABLE %1.t_bulk (id INT PRIMARY KEY, v INT) ENGINE=InnoDB").arg(fx::kYearDb));
    fx::exec(QStringLiteral("INSERT INTO %1.t_locks VALUES (1,0),(2,0)").arg(fx::kYearDb));
    // t_bulk gets 200 rows, so the other thread's transaction makes far more changes than this
    // one.
    fx::exec(QStringLiteral("INSERT INTO %1.t_bulk SELECT seq, 0 FROM %1.seq_1_to_200").arg(fx::kYearDb));
    const QString update = QStringLiteral("UPDATE %1.t_locks SET v=? WHERE id=?").arg(fx::kYearDb);
    // Run twice outside a transaction: the update is prepared and cached.
    db().execute(update, {0, 1});
    db().execute(update, {0, 1});

    // The other thread opens its own connection to the year database, standing in as a second
    // workstation.
    const QString connectionString = settings::connectionString(session().serverAddress, fx::kYearDb);
    // These flags order the steps between the two threads.
    std::atomic<bool> otherHoldsRowTwo{false}, mineHoldsRowOne{false}, otherDone{false};
    std::thread other([&] {
        Connection mine;
        mine.open(connectionString);
        mine.begin();
        // The heavier transaction: the server gives up the other one.
        mine.execute(QStringLiteral("UPDATE %1.t_bulk SET v=v+1").arg(fx::kYearDb));
        mine.execute(QStringLiteral("UPDATE %1.t_locks SET v=-2 WHERE id=2").arg(fx::kYearDb));
        otherHoldsRowTwo = true;
        while (!mineHoldsRowOne)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mine.execute(QStringLiteral("UPDATE %1.t_locks SET v=-1 WHERE id=1").arg(fx::kYearDb));  // waits for the program's lock
        mine.commit();
        otherDone = true;
    });

    // runTransaction calls the body again from its start after a deadlock; attempts counts the
    // calls.
    int attempts = 0;
    EXPECT_NO_THROW(runTransaction(db(), [&] {
        ++attempts;
        // Row 1 gets 11 on the first attempt and 21 on the second.
        db().execute(update, {attempts * 10 + 1, 1});
        if (attempts == 1) {
            // Waits until the other thread holds row 2, then lets it go on to ask for row 1.
            while (!otherHoldsRowTwo)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            mineHoldsRowOne = true;
            // Whichever of the two waits first, the cycle is found when both wait.
        } else {
            // The other transaction is through before this attempt goes on.
            while (!otherDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Row 2, which the other holds: a deadlock, which this one loses.
        db().execute(update, {attempts * 10 + 2, 2});
    }));
    other.join();
    // One deadlock, one retry.
    EXPECT_EQ(attempts, 2);
    // The second attempt's values, on top of the other workstation's commit.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT GROUP_CONCAT(v ORDER BY id) FROM %1.t_locks").arg(fx::kYearDb)),
              QStringLiteral("21,22"));
    // The connection and its cached statement go on with new values.
    db().execute(update, {77, 1});
    EXPECT_EQ(db().query(QStringLiteral("SELECT v FROM %1.t_locks WHERE id=1").arg(fx::kYearDb)).text(0), QStringLiteral("77"));
    EXPECT_FALSE(db().inTransaction());
}

// A lock wait that times out (a row held by a save elsewhere) runs the save
// again, which goes through once the row is free.
TEST_F(DatabaseTest, ALockWaitTimeOutRunsTheTransactionAgain)
{
    fx::exec(QStringLiteral("CREATE TABLE %1.t_held (id INT PRIMARY KEY, v INT) ENGINE=InnoDB").arg(fx::kYearDb));
    fx::exec(QStringLiteral("INSERT INTO %1.t_held VALUES (1,0)").arg(fx::kYearDb));
    // One second of lock wait for this session, shorter than the other thread holds the row.
    db().execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1"));
    const QString connectionString = settings::connectionString(session().serverAddress, fx::kYearDb);
    std::atomic<bool> held{false};
    std::thread other([&] {
        Connection mine;
        mine.open(connectionString);
        mine.begin();
        mine.execute(QStringLiteral("UPDATE %1.t_held SET v=-1 WHERE id=1").arg(fx::kYearDb));
        held = true;
        // Holds the row for 1.5 seconds, longer than the wait, so the first attempt times out.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        mine.commit();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int attempts = 0;
    // Each attempt writes its own number, and an attempt after the first goes through once the
    // other thread commits.
    EXPECT_NO_THROW(runTransaction(db(), [&] {
        ++attempts;
        db().execute(QStringLiteral("UPDATE %1.t_held SET v=? WHERE id=1").arg(fx::kYearDb), {attempts});
    }));
    other.join();
    // At least one retry; the timing may need more.
    EXPECT_GE(attempts, 2);
    // The last attempt's value is stored, on top of the other thread's -1.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT v FROM %1.t_held").arg(fx::kYearDb)), QString::number(attempts));
}

// A long list's reader: only the columns asked for are read, each field's
// UTF-8 as text() gives it, and the last row's key is read ahead without
// losing the place in the rows.
TEST_F(DatabaseTest, AReaderTakesOnlyItsColumnsAsBytesAndTheLastKeyAhead)
{
    // 700 rows: more than a block of the fetch, so the last row is in another block.
    Recordset rs = db().query(
        QStringLiteral("Select seq, concat('Ünï ', seq) as name, cast('2026-04-01' + interval seq day as date) as day, "
                       "NULL as nothing, 'unread' as other from corvina.seq_1_to_700 order by seq"),
        {}, {QStringLiteral("SEQ"), QStringLiteral("name"), QStringLiteral("day"), QStringLiteral("nothing")});
    // The fourth argument names the only columns read, matched whatever their case; rowCount still
    // counts all 700 rows.
    EXPECT_EQ(rs.rowCount(), 700);
    // other is in the result but was not asked for, so reading it throws.
    EXPECT_THROW(rs.text(QStringLiteral("other")), DbError);
    const std::vector<int> key{rs.column(QStringLiteral("name")), rs.column(QStringLiteral("seq"))};
    // Gives the last row's texts in the order of the key's positions, while the current row stays
    // the first.
    EXPECT_EQ(rs.lastRowTexts(key), (QStringList{QStringLiteral("Ünï 700"), QStringLiteral("700")}));
    for (int n = 1; n <= 700; ++n) {
        ASSERT_FALSE(rs.eof()) << n;
        QByteArray bytes;
        for (const char* field : {"seq", "name", "day", "nothing"}) {
            // appendUtf8 adds the field's UTF-8 bytes: NULL adds none, and a date adds its
            // yyyy-MM-dd form.
            rs.appendUtf8(rs.column(QString::fromLatin1(field)), bytes);
            bytes += '|';
        }
        ASSERT_EQ(QString::fromUtf8(bytes), QStringLiteral("%1|Ünï %1|%2||").arg(n).arg(
                                                 QDate(2026, 4, 1).addDays(n).toString(QStringLiteral("yyyy-MM-dd"))));
        if (n == 300)  // read ahead again in the middle: the place is kept
            EXPECT_EQ(rs.lastRowTexts(key).value(1), QStringLiteral("700"));
        rs.next();
    }
    EXPECT_TRUE(rs.eof());
    // Past the end, the call gives an empty list.
    EXPECT_TRUE(rs.lastRowTexts(key).isEmpty());
}
