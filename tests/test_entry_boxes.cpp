// The entry boxes as a person uses them: amounts pasted from elsewhere, limits
// reached with characters outside the Basic Multilingual Plane, and dates
// typed with their month abbreviation.
#include "core/dates.h"
#include "core/entry.h"
#include "core/entry_filters.h"
#include "fixtures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

// QString::length gives 2 for this one character while characterCount gives 1. The character-limit
// cases turn on that difference.
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units

QString smiles(int count) { return kSmile.repeated(count); }

// The clipboard is application-wide state, so every paste case sets it just before pasting rather
// than relying on an earlier test.
void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// Ctrl+V goes through the box's key handling, the same way a person's paste does, rather than
// calling paste() directly.
void pressPaste(QWidget* box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }

// A key whose text is one whole character, as a keyboard or an input method sends it.
void typeCharacter(QWidget* box, const QString& character)
{
    // Key_unknown with the character as the event text gives the box only text to insert, with no
    // key code to interpret.
    QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, character, Qt::NoModifier);
}

}  // namespace

// ------------------------------------------------------------- Pasted amounts

struct PasteCase {
    // Used by the instantiation's name generator as the test name, so it must be unique and a
    // valid gtest name.
    const char* name;
    const char* shown;    // the box's text before the paste
    // Positions are in QString (UTF-16) units.
    int caret;
    int selectionLength;  // from the caret
    const char* pasted;
    const char* expected;  // the box's text after the paste
    // The expected text is compared exactly, including the three trailing spaces every message
    // has.
    const char* message;   // "" when the paste is taken
};

class AmountPaste : public ProgramTest, public ::testing::WithParamInterface<PasteCase> {
protected:
    QWidget screen;
    QLineEdit* box = nullptr;

    void SetUp() override
    {
        ProgramTest::SetUp();
        // The messages quote 9 digits before the point and 2 after it. Together with the point
        // that makes 12 characters, the number passed here.
        box = makeBox(&screen, "TxCug", 12);
        AmountBox::attach(box);
        const PasteCase& c = GetParam();
        // An empty shown text leaves the box with the text it was made with.
        if (*c.shown)
            box->setText(QString::fromLatin1(c.shown));
        // A selection replaces the caret. With a length of 0 only the caret is placed.
        if (c.selectionLength > 0)
            box->setSelection(c.caret, c.selectionLength);
        else
            box->setCursorPosition(c.caret);
        setClipboard(QString::fromUtf8(c.pasted));
    }
};

TEST_P(AmountPaste, CtrlVTakesAnAmountWholeOrNotAtAll)
{
    const PasteCase& c = GetParam();
    pressPaste(box);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.expected));
    if (*c.message) {
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    } else {
        // gtest evaluates the streamed message only when the expectation fails, so messages[0] is
        // read only when a message exists.
        EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    }
}

TEST_P(AmountPaste, ContextMenuPasteDoesTheSame)
{
    // The menu is looked up as a child of the box right after sendEvent returns. That relies on
    // the line edit's standard menu being a child of the box that is still open at that point.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(box, &request);
    QMenu* menu = box->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    // Matched by prefix because the standard action's text can carry its shortcut after the label.
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    // Closed so the menu does not stay open into the next case.
    menu->close();
    EXPECT_EQ(box->text(), QString::fromLatin1(GetParam().expected));
    // Only the message count is checked here. The text of the message is checked by the Ctrl+V
    // test.
    EXPECT_EQ(ui().messages.size(), *GetParam().message ? 1u : 0u);
}

// From these cases: group separators are dropped wherever they fall ("1,50,000" becomes
// 150000.00). A trailing separator, a sign, an exponent or letters refuse the whole paste and keep
// the old text. Zero is shown as ".00". "3" pasted at caret 2 of "12.50" gives "123.50", and "75"
// pasted after the point gives "12.75". A pasted backspace character changes nothing and shows no
// message.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmountPaste,
    ::testing::Values(
        PasteCase{"GroupSeparators", ".00", 0, 0, "1,500.00", "1500.00", ""},
        PasteCase{"IndianGrouping", ".00", 0, 0, "1,50,000", "150000.00", ""},
        PasteCase{"LettersBetweenDigits", ".00", 0, 0, "12ab34", ".00", "The pasted text is not an amount: 12ab34   "},
        PasteCase{"MinusSign", "12.50", 0, 5, "-42", "12.50", "The pasted text is not an amount: -42   "},
        PasteCase{"Exponent", ".00", 0, 0, "1e308", ".00", "The pasted text is not an amount: 1e308   "},
        PasteCase{"ADate", "12.50", 0, 0, "31-Feb-2026", "12.50", "The pasted text is not an amount: 31-Feb-2026   "},
        PasteCase{"GroupSeparatorAtTheEnd", ".00", 0, 0, "1500,", ".00", "The pasted text is not an amount: 1500,   "},
        PasteCase{"BlanksAndLineBreak", ".00", 0, 0, " 7.5\r\n", "7.50", ""},
        PasteCase{"NothingReadable", "12.50", 0, 0, "abc", "12.50", "The pasted text is not an amount: abc   "},
        PasteCase{"MoreDecimalsThanPlaces", ".00", 0, 0, "3.14159", ".00",
                  "The pasted amount does not fit the box, which holds 9 digits before the point and 2 after it: "
                  "3.14159   "},
        PasteCase{"ZerosBeyondThePlaces", ".00", 0, 0, "3.1400", "3.14", ""},
        PasteCase{"LongerThanTheBox", ".00", 0, 0, "1,234,567,890.12", ".00",
                  "The pasted amount does not fit the box, which holds 9 digits before the point and 2 after it: "
                  "1,234,567,890.12   "},
        PasteCase{"AsLongAsTheBoxTakes", ".00", 0, 0, "123,456,789.12", "123456789.12", ""},
        PasteCase{"IntoAFullBox", "123456789.00", 0, 0, "5", "123456789.00",
                  "The pasted amount does not fit the box, which holds 9 digits before the point and 2 after it: 5   "},
        PasteCase{"OverTheWholeText", "12.50", 0, 5, "8", "8.00", ""},
        PasteCase{"ZeroOverTheWholeText", "12.50", 0, 5, "0", ".00", ""},
        PasteCase{"AtTheCaret", "12.50", 2, 0, "3", "123.50", ""},
        PasteCase{"IntoTheDecimals", "12.50", 3, 0, "75", "12.75", ""},
        PasteCase{"BackspaceCharacterIsNoKey", "12.50", 2, 0, "\b", "12.50", ""}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

class AmountBoxEdits : public ProgramTest {
protected:
    QWidget screen;
    QLineEdit* box = nullptr;

    void SetUp() override
    {
        ProgramTest::SetUp();
        box = makeBox(&screen, "TxAllowance", 12);
        AmountBox::attach(box);
    }
};

// Calling paste() and insert() from code takes the same filter as the keyboard.
TEST_F(AmountBoxEdits, PasteAndInsertCalledDirectlyAreFilteredToo)
{
    box->setCursorPosition(0);
    setClipboard(QStringLiteral("1,500"));
    box->paste();
    EXPECT_EQ(box->text(), QStringLiteral("1500.00"));

    box->setCursorPosition(0);
    // "9" inserted at caret 0 of "1500.00" gives "91500.00", with no message.
    box->insert(QStringLiteral("9"));
    EXPECT_EQ(box->text(), QStringLiteral("91500.00"));
    EXPECT_TRUE(ui().messages.empty());

    // What is no amount is refused as a paste is, the box as it was.
    box->setCursorPosition(0);
    // Text inserted from code is refused with the same "pasted" message.
    box->insert(QStringLiteral("x-9"));
    EXPECT_EQ(box->text(), QStringLiteral("91500.00"));
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The pasted text is not an amount: x-9   "));
    // The messages are cleared so that onlyMessage below sees only the refusal of the second
    // paste.
    ui().reset();
    setClipboard(QStringLiteral("1e308"));
    box->selectAll();
    box->paste();
    EXPECT_EQ(box->text(), QStringLiteral("91500.00"));
    // Even with everything selected, the refused paste leaves the old text in place rather than
    // emptying the box.
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The pasted text is not an amount: 1e308   "));
}

TEST_F(AmountBoxEdits, ShiftInsertPastesLikeCtrlV)
{
    box->setCursorPosition(0);
    setClipboard(QStringLiteral("2,750.5"));
    // Shift+Insert with an amount box must behave as Ctrl+V: the amount "2,750.5" is taken as
    // 2750.50, and the unreadable "12ab34" is refused with the same message.
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QStringLiteral("2750.50"));
    setClipboard(QStringLiteral("12ab34"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QStringLiteral("2750.50"));
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The pasted text is not an amount: 12ab34   "));
}

TEST_F(AmountBoxEdits, CuttingActsAsDeleteOverTheSelection)
{
    QLineEdit deleted;
    // A second box, made without makeBox, receives a Delete key press, so the cut's result can be
    // compared with a plain delete.
    AmountBox::attach(&deleted);
    for (QLineEdit* b : {box, &deleted}) {
        b->setText(QStringLiteral("123.45"));
        b->setSelection(1, 3);  // "23."
    }
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&deleted, Qt::Key_Delete);
    // Removing "23." from "123.45" leaves "145", which the box shows as "145.00". The cut text
    // still reaches the clipboard.
    EXPECT_EQ(box->text(), QStringLiteral("145.00"));
    EXPECT_EQ(box->text(), deleted.text());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("23."));
}

TEST_F(AmountBoxEdits, DroppedTextIsRefused)
{
    box->setText(QStringLiteral("12.50"));
    QMimeData dragged;
    dragged.setText(QStringLiteral("999"));
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // The drop is sent even though the drag enter was refused, to check that a drop arriving
    // anyway leaves the text unchanged.
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), QStringLiteral("12.50"));
}

// ------------------------------------------------------------ Reading amounts

struct ReadCase {
    const char* text;
    bool readable;
    double value;
};

// No program fixture is used: these cases call readAmount and amountValue without any box.
class ReadAmountTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAmountTable, ReadsPlainDecimalsOnly)
{
    const ReadCase& c = GetParam();
    const std::optional<double> read = readAmount(QString::fromLatin1(c.text));
    ASSERT_EQ(read.has_value(), c.readable) << c.text;
    if (c.readable) {
        EXPECT_DOUBLE_EQ(*read, c.value);
    }
    // The callers that are sure get the same number, or 0 for what cannot be read.
    EXPECT_DOUBLE_EQ(amountValue(QString::fromLatin1(c.text)), c.readable ? c.value : 0.0);
}

// The table shows the accepted form: surrounding blanks are trimmed, an empty text and a lone "."
// read as 0, and a leading minus is accepted. A plus sign, group separators, inner spaces,
// exponents, inf, nan and a second point are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ReadAmountTable,
                         ::testing::Values(ReadCase{"12.50", true, 12.5}, ReadCase{".00", true, 0.0},
                                           ReadCase{".", true, 0.0}, ReadCase{"", true, 0.0},
                                           ReadCase{"  1500.00 ", true, 1500.0}, ReadCase{".75", true, 0.75},
                                           ReadCase{"-42.00", true, -42.0}, ReadCase{"123456789.99", true, 123456789.99},
                                           ReadCase{"1,500.00", false, 0}, ReadCase{"12ab34", false, 0},
                                           ReadCase{"1e308", false, 0}, ReadCase{"inf", false, 0},
                                           ReadCase{"nan", false, 0}, ReadCase{"1.2.3", false, 0},
                                           ReadCase{"-", false, 0}, ReadCase{"1 000", false, 0},
                                           ReadCase{"+5", false, 0}));

// ---------------------------------------------------------- Character limits

enum class Entry { Typed, Pasted };

struct LimitCase {
    const char* name;
    // QString rather than const char*, because several values are built from kSmile when the
    // program runs.
    QString shown;
    int caret;
    int selectionLength;
    Entry entry;
    QString input;
    QString expected;
    // In UTF-16 units, so "abc" followed by one emoji puts the caret at 5.
    int expectedCaret;
};

class CharacterLimitTable : public ProgramTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CharacterLimitTable, CountsWholeCharacters)
{
    const LimitCase& c = GetParam();
    QWidget screen;
    // The box holds at most 4 characters, counted by characterCount rather than by QString length.
    QLineEdit* box = makeBox(&screen, "TxName", 4);
    box->setText(c.shown);
    if (c.selectionLength > 0)
        box->setSelection(c.caret, c.selectionLength);
    else
        box->setCursorPosition(c.caret);
    if (c.entry == Entry::Typed) {
        typeCharacter(box, c.input);
    } else {
        setClipboard(c.input);
        pressPaste(box);
    }
    EXPECT_EQ(box->text(), c.expected);
    EXPECT_EQ(box->cursorPosition(), c.expectedCaret);
    // isValidUtf16 fails if a lone surrogate was left behind by cutting a pair in half.
    EXPECT_TRUE(box->text().isValidUtf16());
    EXPECT_LE(characterCount(box->text()), 4);
}

// Worked cases: three emojis pasted after "ab" leave room for only two, so the caret ends at
// 2+4=6. "bc" followed by an emoji, pasted between "a" and "d", keeps only "bc" and ends at caret
// 3. Five emojis pasted over a full selection keep four, ending at caret 8.
INSTANTIATE_TEST_SUITE_P(
    Entries, CharacterLimitTable,
    ::testing::Values(
        LimitCase{"TypedEmojiIsOneCharacter", "abc", 3, 0, Entry::Typed, kSmile, "abc" + kSmile, 5},
        LimitCase{"TypedEmojiIntoAFullBoxIsRefused", "abcd", 4, 0, Entry::Typed, kSmile, "abcd", 4},
        LimitCase{"TypedLetterAfterAnEmojiAtTheLimit", "abc" + kSmile, 5, 0, Entry::Typed, "x", "abc" + kSmile, 5},
        LimitCase{"TypedInTheMiddleOfAFullBox", "a" + smiles(3), 1, 0, Entry::Typed, "x", "a" + smiles(3), 1},
        LimitCase{"PastedEmojisKeepWhatFits", "ab", 2, 0, Entry::Pasted, smiles(3), "ab" + smiles(2), 6},
        LimitCase{"PasteCutAtAWholeCharacter", "abc", 3, 0, Entry::Pasted, kSmile + "x", "abc" + kSmile, 5},
        LimitCase{"PasteInTheMiddle", "ad", 1, 0, Entry::Pasted, "bc" + kSmile, "abcd", 3},
        LimitCase{"PasteIntoAFullBoxIsRefused", "abcd", 2, 0, Entry::Pasted, kSmile, "abcd", 2},
        LimitCase{"PasteOverTheSelection", "abcd", 0, 4, Entry::Pasted, smiles(5), smiles(4), 8}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A high surrogate, "c" and a low surrogate are inserted as separate units. Both halves are
// dropped and only "c" is kept.
TEST(CharacterLimits, HalfOfAPairIsNeverInserted)
{
    QWidget screen;
    QLineEdit* box = makeBox(&screen, "TxName", 4);
    box->setText(QStringLiteral("ab"));
    box->insert(kSmile.left(1) + QStringLiteral("c") + kSmile.right(1));
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
}

TEST(CharacterLimits, TextSetFromCodeIsCutAtAWholeCharacter)
{
    QWidget screen;
    QLineEdit* box = makeBox(&screen, "TxName", 3);
    // With a limit of 3, "ab" plus two emojis is cut to "ab" plus one emoji: 3 characters, QString
    // length 4.
    box->setText("ab" + smiles(2));
    EXPECT_EQ(box->text(), "ab" + kSmile);
    // A later text within the limit is taken as it is.
    box->setText(QStringLiteral("xy"));
    EXPECT_EQ(box->text(), QStringLiteral("xy"));
}

// ---------------------------------------------------------------- Dates

struct MonthCase {
    int month;
    const char* abbreviation;
};

class MonthTable : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthTable, ThreeLetterEnglishAbbreviationEverywhere)
{
    const MonthCase& c = GetParam();
    const QDate date(2026, c.month, 15);
    const QString text = QStringLiteral("15-") + QString::fromLatin1(c.abbreviation) + QStringLiteral("-2026");
    EXPECT_EQ(dates::shortDate(date), text);
    EXPECT_EQ(dates::fromShortDate(text), date);

    // A date box made anywhere shows the same, also one made without the helper.
    dates::applyShortDateFormat();
    QDateEdit plain(date);
    plain.setDisplayFormat(QString::fromLatin1(dates::kShortFormat));
    EXPECT_EQ(plain.text(), text);
}

TEST_P(MonthTable, TypedIntoADateBox)
{
    const MonthCase& c = GetParam();
    const QString month = QString::fromLatin1(c.abbreviation);
    struct Typed {
        QString keys;
        QDate date;
    };
    // As shown; without separators; a one-digit day, whose separator moves on.
    const Typed entries[] = {{QStringLiteral("15-") + month + QStringLiteral("-2026"), QDate(2026, c.month, 15)},
                             {QStringLiteral("28") + month + QStringLiteral("2027"), QDate(2027, c.month, 28)},
                             {QStringLiteral("7-") + month + QStringLiteral("-2025"), QDate(2025, c.month, 7)}};
    for (const Typed& typed : entries) {
        QWidget screen;
        // The starting date's year, 2024, is not used by any typed entry, so keys that leave the
        // date unchanged fail the check.
        QDateEdit* box = makeDateBox(&screen, "DtIssueDate", QDate(2024, 1, 1));
        EXPECT_EQ(box->objectName(), QStringLiteral("DtIssueDate"));
        EXPECT_EQ(box->displayFormat(), QStringLiteral("dd-MMM-yyyy"));
        // Focus is asserted rather than assumed, since keys sent to an inactive window may not
        // reach the box.
        ASSERT_TRUE(fx::activate(box));
        box->setFocus(Qt::TabFocusReason);
        // The keys go where a person's keys go.
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), typed.keys);
        EXPECT_EQ(box->date(), typed.date) << typed.keys.toStdString() << " shows " << box->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Months, MonthTable,
                         ::testing::Values(MonthCase{1, "Jan"}, MonthCase{2, "Feb"}, MonthCase{3, "Mar"},
                                           MonthCase{4, "Apr"}, MonthCase{5, "May"}, MonthCase{6, "Jun"},
                                           MonthCase{7, "Jul"}, MonthCase{8, "Aug"}, MonthCase{9, "Sep"},
                                           MonthCase{10, "Oct"}, MonthCase{11, "Nov"}, MonthCase{12, "Dec"}),
                         [](const ::testing::TestParamInfo<MonthCase>& info) {
                             // The month abbreviations serve as test names, so each name is unique
                             // and readable.
                             return std::string(info.param.abbreviation);
                         });
