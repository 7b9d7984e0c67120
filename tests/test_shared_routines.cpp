/*
 * Tests the shared helpers: code numbering (NextCode, series lookups and advances), quote doubling
 * for SQL text, the amount box key and paste filters, unit name and scalar lookups, connection
 * strings built from settings, and date formats. The pure helpers run from parameter tables and
 * need no database; the lookups use NumberingTest, which loads the standard data and enters a
 * session. FilterNumericKey takes a box state (text, caret, selection) and a key, and either
 * returns the new state or passes the key on. AmountBox::attach puts that filter on a real
 * QLineEdit.
 */
#include "core/dates.h"
#include "core/entry_filters.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>

// ------------------------------------------------------------------ NextCode

struct NextCodeCase {
    // The code given to NextCode.
    const char* code;
    // The code expected back.
    const char* next;
};

class NextCodeTable : public ::testing::TestWithParam<NextCodeCase> {};

TEST_P(NextCodeTable, FollowsTheCode)
{
    // NextCode raises the digits at the end of the code and keeps their width: "0099" gives
    // "0100". All nines grow by one place, so "999" gives "1000". With no digits it appends 1,
    // outer blanks are trimmed, and a run of twenty nines still carries correctly.
    EXPECT_EQ(NextCode(QString::fromLatin1(GetParam().code)), QString::fromLatin1(GetParam().next));
}

// Only the trailing digits count: in "A9B99" the 9 after A stays, and 99 becomes 100.
INSTANTIATE_TEST_SUITE_P(Codes, NextCodeTable,
                         ::testing::Values(NextCodeCase{"PSPTVM0000002", "PSPTVM0000003"},
                                           NextCodeCase{"PSPTVM0000009", "PSPTVM0000010"},
                                           NextCodeCase{"TL_000099", "TL_000100"},
                                           NextCodeCase{"0099", "0100"},
                                           NextCodeCase{"999", "1000"},
                                           NextCodeCase{"ABC", "ABC1"},
                                           NextCodeCase{"", "1"},
                                           NextCodeCase{"  TLE000041  ", "TLE000042"},
                                           NextCodeCase{"A9B99", "A9B100"},
                                           NextCodeCase{"X99999999999999999999", "X100000000000000000000"}));

// ------------------------------------------------------------- EscapeQuotes

struct EscapeCase {
    const char* text;
    const char* escaped;
};

class EscapeQuotesTable : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeQuotesTable, DoublesEverySingleQuoteInPlace)
{
    QString text = QString::fromLatin1(GetParam().text);
    // EscapeQuotes changes its argument in place and returns the same text, doubling each single
    // quote, so "''" becomes "''''".
    const QString result = EscapeQuotes(text);
    EXPECT_EQ(result, QString::fromLatin1(GetParam().escaped));
    EXPECT_EQ(text, result);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapeQuotesTable,
                         ::testing::Values(EscapeCase{"plain", "plain"}, EscapeCase{"'", "''"},
                                           EscapeCase{"O'Neil", "O''Neil"}, EscapeCase{"''", "''''"},
                                           EscapeCase{"a'b'c", "a''b''c"}, EscapeCase{"", ""}));

// --------------------------------------------------------- FilterNumericKey

struct KeyCase {
    const char* name;
    const char* text;
    int caret;
    int selectionStart;
    int selectionLength;
    // A character for KeyPress rows, or a Qt key code such as Key_Delete for KeyDown rows.
    int key;
    KeyEventKind kind;
    const char* expectedText;
    int expectedCaret;
    // True when the filter leaves the key to the box; in that case expectedText and expectedCaret
    // are not checked.
    bool passed;
};

class FilterNumericKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FilterNumericKeyTable, KeepsPointAndDecimals)
{
    const KeyCase& c = GetParam();
    NumericBoxState state{QString::fromLatin1(c.text), c.caret, c.selectionStart, c.selectionLength};
    // Filters for a box of 12 characters with 2 decimals, the same length AmountBox::attach gives
    // by default.
    const NumericKeyResult r = FilterNumericKey(state, c.key, 12, 2, c.kind);
    EXPECT_FALSE(r.invalidConfiguration);
    EXPECT_EQ(r.keyPassed, c.passed);
    // A passed key leaves the result to the box, so only keys the filter handles check text and
    // caret.
    if (!c.passed) {
        EXPECT_EQ(r.state.text, QString::fromLatin1(c.expectedText));
        EXPECT_EQ(r.state.caret, c.expectedCaret);
    }
}

constexpr auto Press = KeyEventKind::KeyPress;
constexpr auto Down = KeyEventKind::KeyDown;

// Integer digits insert at the caret: "1.00" with '2' at caret 1 gives "12.00", caret 2. Decimal
// digits overwrite the place at the caret: "12.00" with '5' at caret 3 gives "12.50". Deleting a
// decimal writes 0 instead of shifting. A zero value shows as the mask ".00" with caret 0. Twelve
// characters, less the point and two decimals, leave nine integer digits, so "123456789.00" takes
// no more of them.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterNumericKeyTable,
    ::testing::Values(
        KeyCase{"EmptyBoxShowsMask", "", 0, 0, 0, 'x', Press, ".00", 0, false},
        KeyCase{"DigitIntoEmptyBox", "", 0, 0, 0, '7', Press, "7.00", 1, false},
        KeyCase{"DigitBeforePoint", "1.00", 1, 1, 0, '2', Press, "12.00", 2, false},
        KeyCase{"PointJumpsPastPoint", "12.00", 2, 2, 0, '.', Press, "12.00", 3, false},
        KeyCase{"PointFromStart", "12.00", 0, 0, 0, '.', Press, "12.00", 3, false},
        KeyCase{"DecimalDigitReplaces", "12.00", 3, 3, 0, '5', Press, "12.50", 4, false},
        KeyCase{"SecondDecimalReplaces", "12.50", 4, 4, 0, '9', Press, "12.59", 5, false},
        KeyCase{"DigitAtEndDropped", "12.59", 5, 5, 0, '3', Press, "12.59", 5, false},
        KeyCase{"LetterDropped", "12.50", 2, 2, 0, 'a', Press, "12.50", 2, false},
        KeyCase{"MinusDroppedWithoutNegatives", "12.50", 0, 0, 0, '-', Press, "12.50", 0, false},
        KeyCase{"ZeroValueResetsToMask", "0.00", 1, 1, 0, 'x', Press, ".00", 0, false},
        KeyCase{"BackspaceInIntegerPart", "123.45", 2, 2, 0, '\b', Press, "13.45", 1, false},
        KeyCase{"BackspaceOverPointOnlyMoves", "12.50", 3, 3, 0, '\b', Press, "12.50", 2, false},
        KeyCase{"BackspaceInDecimalsZeroes", "12.59", 5, 5, 0, '\b', Press, "12.50", 4, false},
        KeyCase{"BackspaceLastDigitGivesMask", "5.00", 1, 1, 0, '\b', Press, ".00", 0, false},
        KeyCase{"TypingOverAllRestoresPoint", "12.50", 0, 0, 5, '3', Press, "3.00", 1, false},
        KeyCase{"TypingOverPointKeepsDecimals", "12.59", 1, 1, 2, '7', Press, "17.59", 2, false},
        KeyCase{"TypingOverDecimals", "12.59", 3, 3, 2, '4', Press, "12.40", 4, false},
        KeyCase{"BackspaceOverSelection", "12.59", 0, 0, 5, '\b', Press, ".00", 0, false},
        KeyCase{"DeleteBeforePointOnlyMoves", "12.50", 2, 2, 0, Qt::Key_Delete, Down, "12.50", 3, false},
        KeyCase{"DeleteInDecimalsZeroes", "12.59", 3, 3, 0, Qt::Key_Delete, Down, "12.09", 4, false},
        KeyCase{"DeleteInIntegerPart", "123.45", 0, 0, 0, Qt::Key_Delete, Down, "23.45", 0, false},
        KeyCase{"OtherKeyDownPasses", "12.50", 2, 2, 0, Qt::Key_Left, Down, "", 0, true},
        KeyCase{"FullBoxDropsIntegerDigit", "123456789.00", 0, 0, 0, '1', Press, "123456789.00", 0, false},
        KeyCase{"FullBoxStillTakesDecimals", "123456789.00", 10, 10, 0, '1', Press, "123456789.10", 11, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A digit that finds no place is told apart from one that was taken, so a
// paste can be refused whole instead of losing digits.
TEST(FilterNumericKey, SaysWhenADigitFindsNoPlace)
{
    // dropped is true only when a digit found no place; replacing a digit, typing a letter, or a
    // zero into the empty mask are not drops.
    const struct {
        const char* text;
        int caret, selectionStart, selectionLength;
        int key;
        bool dropped;
    } cases[] = {
        {"12.59", 5, 5, 0, '3', true},                 // after the last decimal place
        {"123456789.00", 0, 0, 0, '1', true},          // the box full
        {"123456789.00", 3, 3, 1, '5', false},         // typed over a digit: as long as before
        {"12.50", 2, 2, 0, '3', false},
        {"12.50", 4, 4, 0, '7', false},                // a decimal digit replaced
        {"12.50", 2, 2, 0, 'a', false},                // a letter is no digit
        {".00", 0, 0, 0, '0', false},                  // a zero typed into nothing is still nothing
    };
    for (const auto& c : cases) {
        const NumericBoxState state{QString::fromLatin1(c.text), c.caret, c.selectionStart, c.selectionLength};
        // digitDropped lets a paste be refused whole rather than losing digits one by one.
        EXPECT_EQ(FilterNumericKey(state, c.key, 12, 2, KeyEventKind::KeyPress).digitDropped, c.dropped)
            << c.text << " at " << c.caret << " key " << char(c.key);
    }
}

TEST(FilterNumericPaste, TakesAnAmountWholeOrNotAtAll)
{
    const struct {
        const char* text;   // the box, all of it selected
        const char* pasted;
        int decimals;
        const char* expected;
        PasteRefusal refusal;
    } cases[] = {
        {".00", "1,500.00", 2, "1500.00", PasteRefusal::None},
        {".00", "  0.5\t", 2, ".50", PasteRefusal::None},
        {".00", "   ", 2, ".00", PasteRefusal::None},   // nothing to paste
        {".00", "1.5.0", 2, ".00", PasteRefusal::NotAnAmount},
        {".00", "+5", 2, ".00", PasteRefusal::NotAnAmount},
        {".00", ",5", 2, ".00", PasteRefusal::NotAnAmount},
        {".00", "1 500", 2, ".00", PasteRefusal::NotAnAmount},
        {".00", "5.125", 2, ".00", PasteRefusal::DoesNotFit},
        {".00", "1234567890", 2, ".00", PasteRefusal::DoesNotFit},
        {"12", "345", 0, "345", PasteRefusal::None},   // an integer box
        {"12", "3.5", 0, "12", PasteRefusal::NotAnAmount},
        {"12", "1234567890123", 0, "12", PasteRefusal::DoesNotFit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        const QString text = QString::fromLatin1(c.text);
        // The whole text is selected, so the paste replaces all of it.
        const NumericBoxState state{text, 0, 0, static_cast<int>(text.size())};
        const NumericPasteResult r = FilterNumericPaste(state, QString::fromLatin1(c.pasted), 12, c.decimals);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.result.state.text, QString::fromLatin1(c.expected));
    }
    // The message trims blanks and line breaks from the pasted text and ends with three blanks.
    EXPECT_EQ(pasteRefusalText(PasteRefusal::NotAnAmount, QStringLiteral(" 31-Feb-2026\r\n"), 12, 2),
              QStringLiteral("The pasted text is not an amount: 31-Feb-2026   "));
}

TEST(FilterNumericKey, ConfigurationCheckOnlyForTooManyDecimals)
{
    NumericBoxState state{QStringLiteral("1.00"), 0, 0, 0};
    EXPECT_FALSE(FilterNumericKey(state, '1', 12, 2, KeyEventKind::KeyPress).invalidConfiguration);
    // Two decimals in 12 characters are accepted, but 11 flag an invalid setup: the text comes
    // back empty and the key is not passed.
    const NumericKeyResult bad = FilterNumericKey(state, '1', 12, 11, KeyEventKind::KeyPress);
    EXPECT_TRUE(bad.invalidConfiguration);
    EXPECT_TRUE(bad.state.text.isEmpty());
    EXPECT_FALSE(bad.keyPassed);
}

TEST(FilterNumericKey, IntegerBoxTakesDigitsAndBackspaceOnly)
{
    NumericBoxState state{QStringLiteral("12"), 2, 2, 0};
    // With 0 decimals, digits and backspace are passed to the box, while a point and letters are
    // dropped.
    EXPECT_TRUE(FilterNumericKey(state, '3', 12, 0, KeyEventKind::KeyPress).keyPassed);
    EXPECT_TRUE(FilterNumericKey(state, '\b', 12, 0, KeyEventKind::KeyPress).keyPassed);
    EXPECT_FALSE(FilterNumericKey(state, '.', 12, 0, KeyEventKind::KeyPress).keyPassed);
    EXPECT_FALSE(FilterNumericKey(state, 'a', 12, 0, KeyEventKind::KeyPress).keyPassed);
}

TEST(FilterNumericKey, NegativesWhenAllowed)
{
    NumericBoxState state{QStringLiteral("12.00"), 0, 0, 0};
    // The last argument allows negatives: '-' at caret 0 puts the sign in front of "12.00".
    EXPECT_EQ(FilterNumericKey(state, '-', 12, 2, KeyEventKind::KeyPress, true).state.text, QStringLiteral("-12.00"));
}

class AmountBoxTest : public ProgramTest {};

TEST_F(AmountBoxTest, TypingTwelvePointFiveInARealBox)
{
    QLineEdit box;
    AmountBox::attach(&box);
    // attach sets the empty mask ".00", right alignment and a maximum length of 12.
    EXPECT_EQ(box.text(), QStringLiteral(".00"));
    EXPECT_EQ(box.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(box.maxLength(), 12);
    box.setCursorPosition(0);
    // Typing from caret 0: "12" fills the integer part, the point jumps past the point, and 5
    // fills the first decimal, giving "12.50".
    QTest::keyClicks(&box, QStringLiteral("12.5"));
    EXPECT_EQ(box.text(), QStringLiteral("12.50"));
    QTest::keyClick(&box, Qt::Key_9);
    QTest::keyClick(&box, Qt::Key_9);  // past the last decimal place: ignored
    EXPECT_EQ(box.text(), QStringLiteral("12.59"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("12.50"));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(AmountBoxTest, TooManyDecimalsShowsTheMessageOnTheFirstKey)
{
    QLineEdit box;
    // Eleven decimals are reported by a message on the first key, and the box stays empty.
    AmountBox::attach(&box, 12, 11);
    QTest::keyClick(&box, Qt::Key_1);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Invalid decimal length ...!"));
    EXPECT_TRUE(box.text().isEmpty());
}

// ---------------------------------------------------------- Database lookups

class NumberingTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::enterSession();
    }
};

TEST_F(NumberingTest, GetNumberAndGetYearNumberReadTheirOwnTables)
{
    // The provider series lives in the main database, and the bill series in the year database
    // kYearDb.
    fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSP_QZ_TVM"), QStringLiteral("PSPTVM0000002"));
    fx::addSeries(fx::kYearDb, QStringLiteral("TLE_QZ_TVM"), QStringLiteral("TLETVM000041"));
    // providerSeries and billSeries build the series ids, and GetNumber and GetYearNumber each
    // read from their own database.
    EXPECT_EQ(GetNumber(providerSeries(QStringLiteral("QZ"))), QStringLiteral("PSPTVM0000002"));
    EXPECT_EQ(GetYearNumber(billSeries(QStringLiteral("QZ"), QStringLiteral("TVM"))), QStringLiteral("TLETVM000041"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_FALSE(ui().ended);
}

TEST_F(NumberingTest, MissingSeriesIsFatal)
{
    // A missing series gives an empty string, one critical message, and ends the program.
    EXPECT_EQ(GetNumber(QStringLiteral("PSP_QZ_TVM")), QString());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("Error in Number Setup!!!.   \r\nContact System Administrator.   "));
    EXPECT_TRUE(ui().ended);
}

TEST_F(NumberingTest, AdvanceSeriesStoresTheNextCode)
{
    fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TL_000099"));
    // The current code is trimmed before NextCode, so " TL_000099 " stores TL_000100.
    AdvanceSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral(" TL_000099 "));
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT no_value FROM corvina.numbersetup WHERE no_id='TL_QZ_TVM'")),
              QStringLiteral("TL_000100"));
}

// The check that a code is free may be broken off by another server's save
// (a conflict): the code moved past is left, and the next one is taken. Any
// other fault stops the claim.
TEST_F(NumberingTest, TakeNextCodeMeetsAConflictInTheCheckWithTheNextCode)
{
    fx::addSeries(fx::kYearDb, QStringLiteral("TLE_QZ_TVM"), QStringLiteral("TLETVM000041"));
    QStringList checked;
    // Throws a deadlock (1213, state 40001) on the first check only. TakeNextCode then counts one
    // retry, checks the following code 42, takes it, and stores the series at 43.
    const auto brokenOffOnce = [&](const QString& code) {
        checked << code;
        if (checked.size() == 1)
            throw DbError(QStringLiteral("Deadlock found when trying to get lock"), QStringLiteral("40001"), 1213);
        return false;
    };
    const int retries = db().retryCount();
    EXPECT_EQ(TakeNextCode(fx::kYearDb, QStringLiteral("TLE_QZ_TVM"), brokenOffOnce), QStringLiteral("TLETVM000042"));
    EXPECT_EQ(checked, QStringList({QStringLiteral("TLETVM000041"), QStringLiteral("TLETVM000042")}));
    EXPECT_EQ(db().retryCount(), retries + 1);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT no_value FROM %1.numbersetup WHERE no_id='TLE_QZ_TVM'").arg(fx::kYearDb)),
              QStringLiteral("TLETVM000043"));

    // Any other server fault, such as a full table, leaves TakeNextCode through the DbError.
    const auto broken = [](const QString&) -> bool {
        throw DbError(QStringLiteral("Table is full"), QStringLiteral("HY000"), 1114);
    };
    EXPECT_THROW(TakeNextCode(fx::kYearDb, QStringLiteral("TLE_QZ_TVM"), broken), DbError);
}

TEST_F(NumberingTest, GetUnitNameAndItsMessage)
{
    EXPECT_EQ(GetUnitName(QStringLiteral("KCH")), QStringLiteral("Kochi"));
    EXPECT_TRUE(ui().messages.empty());
    // An unknown unit gives an empty name and one message, but unlike a missing series it does not
    // end the program.
    EXPECT_EQ(GetUnitName(QStringLiteral("XXX")), QString());
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Error in Unit Master!!!.   \r\nContact System Administrator.   "));
    EXPECT_FALSE(ui().ended);
}

TEST_F(NumberingTest, GetScalarGivesFirstColumnOrEmpty)
{
    // GetScalar gives the first column as text; no row and a NULL value both give an empty string.
    EXPECT_EQ(GetScalar(QStringLiteral("Select max(unit_priority) from corvina.unitmaster")), QStringLiteral("2"));
    EXPECT_EQ(GetScalar(QStringLiteral("Select unit_name from corvina.unitmaster where unit_code='none'")), QString());
    EXPECT_EQ(GetScalar(QStringLiteral("Select NULL")), QString());
}

// ---------------------------------------------------------- Settings, dates

TEST(ConnectionStrings, DefaultsGiveTheWrittenStrings)
{
    // Clears the stored settings so the connection strings come from the defaults.
    QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")).clear();
    EXPECT_EQ(settings::connectionString(QStringLiteral("127.0.0.1"), QStringLiteral("corvina")),
              QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306; USER=root;PASSWORD=;OPTION=3;"
                             "Database=corvina"));
    EXPECT_EQ(settings::connectionString(QStringLiteral("10.1.1.5"), QStringLiteral("acc2627")),
              QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=10.1.1.5;PORT=3306; USER=quillbase;"
                             "PASSWORD=silvermaples;OPTION=3;Database=acc2627"));
    // The empty address is a network address too; start-up refuses it before connecting.
    EXPECT_TRUE(settings::connectionString(QString(), QStringLiteral("corvina")).contains(QStringLiteral("USER=quillbase")));
    // A password holding ';' or '}' is wrapped in braces with each '}' doubled, so a;b} becomes
    // {a;b}}}.
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"), QStringLiteral("a;b}"));
    EXPECT_TRUE(settings::connectionString(QStringLiteral("db1"), QStringLiteral("corvina"))
                    .contains(QStringLiteral("PASSWORD={a;b}}};")));
    // Puts the settings back for the tests that follow.
    fx::resetSettings();
}

TEST(ShortDates, EnglishDayMonthYear)
{
    // shortDate gives day-month-year with English month abbreviations, and an invalid date gives
    // an empty string. sqlDate uses dashes, auditDate slashes, and auditTime pads each part to two
    // digits.
    EXPECT_EQ(dates::shortDate(QDate(2026, 4, 1)), QStringLiteral("01-Apr-2026"));
    EXPECT_EQ(dates::fromShortDate(QStringLiteral("31-Mar-2027")), QDate(2027, 3, 31));
    EXPECT_EQ(dates::shortDate(QDate()), QString());
    EXPECT_EQ(dates::sqlDate(QDate(2026, 12, 5)), QStringLiteral("2026-12-05"));
    EXPECT_EQ(dates::auditDate(QDate(2026, 12, 5)), QStringLiteral("2026/12/05"));
    EXPECT_EQ(dates::auditTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
}
