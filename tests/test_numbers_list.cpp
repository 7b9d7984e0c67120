/*
 * Tests the telephone numbers list screen: which numbers each tick and filter shows, the search
 * box, opening the number master to view, add or disconnect a number, and exporting the sheet to
 * an xlsx workbook. NumbersListTest::SetUp builds four numbers with different provider, service,
 * tick and status values, and open() waits for the first fill, so every test starts from the same
 * two public numbers in use. listed() waits for any refill still running and returns the phone
 * column sorted. ExportTest adds two temporary folders. Tests put the save-file names and question
 * answers into ui() before the click that uses them, then read back the messages, questions and
 * save dialogs that ui() recorded.
 */
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"
#include "masters/telephone_master.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"
#include "reports/telephone_numbers_list.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The phone numbers listed, in the order shown, once the list has loaded.
QStringList listed(const frmTelephoneNumbersList* screen)
{
    // Waiting here means a refill started by the last click or key has finished before the rows
    // are read.
    EXPECT_TRUE(fx::waitForFill());
    QStringList phones;
    // Row 1 holds the headings, so data starts at row 2 and runs to lastRow inclusive.
    for (int row = 2; row <= screen->lastRow; ++row)
        phones << screen->FbEvent->text(row, 2);
    // Sorted, so comparisons do not depend on the order in which the server returned the rows.
    phones.sort();
    return phones;
}

// One part of an xlsx file (a zip archive), as text.
QString workbookPart(const QString& file, const QString& part)
{
    // unzip -p writes the named archive member to standard output, so the part comes back as text
    // and no files are extracted.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    // Waits up to ten seconds. If the part is missing or unzip fails, the output is empty and the
    // caller's contains() checks fail rather than crash.
    unzip.waitForFinished(10000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The texts of a workbook's sheet, kept with its cells or in the shared table.
QString workbookStrings(const QString& file)
{
    // A writer may keep a cell's text inline in the sheet or as an index into sharedStrings.xml,
    // so both parts are joined and one contains() covers either layout.
    return workbookPart(file, QStringLiteral("xl/sharedStrings.xml"))
        + workbookPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
}

// Lets the refills that keystrokes asked for run, to their end.
void settle() { EXPECT_TRUE(fx::waitForFill()); }
}  // namespace

class NumbersListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // TL100 is the serial the master offers for a new number, checked in
        // NewOpensTheMasterForANewNumber.
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TL100"));
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addServiceType(QStringLiteral("PSR2"), QStringLiteral("Landline"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D2"), QStringLiteral("Stores"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair")});
        fx::addEmployee({.slno = QStringLiteral("2"), .name = QStringLiteral("Anil O'Brien"), .dept = QStringLiteral("D2")});
        // TL01 and TL02 are the two public numbers in use that an unfiltered list shows. TL02
        // differs by provider, which the F5 filter test relies on.
        fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("1001"), .subscriber = QStringLiteral("1")});
        fx::addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("1002"), .provider = QStringLiteral("PSP2"),
                       .subscriber = QStringLiteral("2"), .deduct = 1});
        // flag 1 makes TL03 appear only when the private tick is set, and its service PSR2 is what
        // the service-type filter test picks it out by.
        fx::addNumber({.slno = QStringLiteral("TL03"), .telNo = QStringLiteral("1003"), .service = QStringLiteral("PSR2"),
                       .subscriber = QStringLiteral("1"), .flag = 1});
        // Status 1 with a cancel date makes TL04 disconnected, so it is listed only under the
        // disconnected tick.
        fx::addNumber({.slno = QStringLiteral("TL04"), .telNo = QStringLiteral("1004"), .subscriber = QStringLiteral("2"),
                       .status = 1, .cancelDate = QDate(2026, 6, 30)});
        fx::enterSession(1, QStringLiteral("admin"));
    }

    // Returns after the first fill, so a test's own clicks never race the initial load.
    frmTelephoneNumbersList* open()
    {
        frmTelephoneNumbersList* screen = screens::show<frmTelephoneNumbersList>();
        EXPECT_TRUE(fx::waitForFill());
        return screen;
    }
};

TEST_F(NumbersListTest, ShowsThePublicNumbersInUseWithTheirPeople)
{
    frmTelephoneNumbersList* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Telephone Numbers"));
    EXPECT_EQ(listed(screen), (QStringList{"1001", "1002"}));
    // One heading row plus the two public numbers in use gives lastRow 3.
    EXPECT_EQ(screen->lastRow, 3);
    ReportSheet* sheet = screen->FbEvent;
    EXPECT_EQ(sheet->text(1, 1), QStringLiteral("Sl.No"));
    EXPECT_EQ(sheet->text(1, 9), QStringLiteral("Return Date"));
    EXPECT_EQ(sheet->lastColumn(), 9);
    // Column 7 holds the serial key (TL01 below). A width of 0 hides it on screen, yet the export
    // still writes it.
    EXPECT_EQ(sheet->sheetColumnWidth(7), 0);
    EXPECT_EQ(sheet->sheetColumnWidth(4), 8000);
    EXPECT_TRUE(sheet->style(1, 3).bold);
    EXPECT_EQ(sheet->style(2, 2).fontSize, 8);
    EXPECT_EQ(sheet->text(2, 1), QStringLiteral("1"));
    EXPECT_EQ(sheet->text(3, 1), QStringLiteral("2"));
    // Row order is not fixed, so the row of number 1001 is found first. If row 2 is not 1001, it
    // is row 3.
    const int meera = sheet->text(2, 2) == QLatin1String("1001") ? 2 : 3;
    EXPECT_EQ(sheet->text(meera, 3), QStringLiteral("Meera Nair"));
    EXPECT_EQ(sheet->text(meera, 4), QStringLiteral("Officer"));
    EXPECT_EQ(sheet->text(meera, 5), QStringLiteral("Accounts"));
    EXPECT_EQ(sheet->text(meera, 6), QStringLiteral("Thiruvananthapuram"));
    EXPECT_EQ(sheet->text(meera, 7), QStringLiteral("TL01"));
    EXPECT_EQ(sheet->text(meera, 8), QStringLiteral("15-Jan-2025"));
    EXPECT_TRUE(sheet->text(meera, 9).isEmpty());
    EXPECT_TRUE(screen->ChPrivate->isVisibleTo(screen));
}

// One tick combination and the comma-joined, sorted phones it must list, given the four numbers
// from SetUp.
struct TickCase {
    const char* name;
    bool privateTick;
    bool publicTick;
    bool disconnected;
    bool deduct;
    const char* phones;
};

class NumbersListTicks : public NumbersListTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(NumbersListTicks, SelectTheNumbers)
{
    frmTelephoneNumbersList* screen = open();
    const TickCase& c = GetParam();
    // Each click fills the list again.
    if (c.privateTick)
        QTest::mouseClick(screen->ChPrivate, Qt::LeftButton);
    if (c.publicTick)
        QTest::mouseClick(screen->ChPublic, Qt::LeftButton);
    if (c.disconnected)
        QTest::mouseClick(screen->ChDis, Qt::LeftButton);
    if (c.deduct)
        QTest::mouseClick(screen->CbDeduct, Qt::LeftButton);
    // Joined in sorted order, so the expected string lists the numbers in ascending order.
    EXPECT_EQ(listed(screen).join(','), QString::fromLatin1(c.phones));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, NumbersListTicks,
    ::testing::Values(TickCase{"None", false, false, false, false, "1001,1002"},
                      TickCase{"PublicOnly", false, true, false, false, "1001,1002"},
                      TickCase{"PrivateOnly", true, false, false, false, "1003"},
                      TickCase{"Both", true, true, false, false, "1001,1002,1003"},
                      TickCase{"Disconnected", false, false, true, false, "1004"},
                      TickCase{"DeductedFromSalary", false, false, false, true, "1001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumbersListTest, OtherUsersSeeNoPrivateTicks)
{
    // A user id other than the admin the session was entered with (user 1), which hides the
    // private and public ticks.
    session().userId = QStringLiteral("18");
    frmTelephoneNumbersList* screen = open();
    EXPECT_FALSE(screen->ChPrivate->isVisibleTo(screen));
    EXPECT_FALSE(screen->ChPublic->isVisibleTo(screen));
    EXPECT_TRUE(screen->ChDis->isVisibleTo(screen));
}

TEST_F(NumbersListTest, EveryKeystrokeSearchesAgain)
{
    frmTelephoneNumbersList* screen = open();
    // stor matches only the department of employee 2, so the list narrows to that employee's
    // number, 1002.
    QTest::keyClicks(screen->TxSearch, QStringLiteral("stor"));
    settle();
    EXPECT_EQ(listed(screen), QStringList{"1002"});
    // Four backspaces empty the box, and the last refill must bring both public numbers back.
    QTest::keyClick(screen->TxSearch, Qt::Key_Backspace);
    QTest::keyClick(screen->TxSearch, Qt::Key_Backspace);
    QTest::keyClick(screen->TxSearch, Qt::Key_Backspace);
    QTest::keyClick(screen->TxSearch, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(listed(screen), (QStringList{"1001", "1002"}));
    // A quote or backslash is searched for literally.
    screen->TxSearch->setText(QStringLiteral("o'brien"));
    settle();
    EXPECT_EQ(listed(screen), QStringList{"1002"});
    // A quote, a backslash and SQL-like text match no row. The empty message list shows the server
    // raised no error either.
    screen->TxSearch->setText(QStringLiteral("x\\' or 1=1 -- "));
    settle();
    EXPECT_TRUE(listed(screen).isEmpty());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(NumbersListTest, KeysTypedFasterThanAFillAreTakenTogether)
{
    frmTelephoneNumbersList* screen = open();
    // The list reads on a connection of its own: the server's count over all
    // connections (nothing else reads meanwhile).
    auto selects = [] {
        // Com_select in global_status counts SELECT statements over every connection, so the
        // difference counts the list's reads plus this query's own.
        return fx::admin()
            .query(QStringLiteral("Select variable_value from information_schema.global_status "
                                  "where variable_name='Com_select'"))
            .integer(0);
    };
    const long long before = selects();
    // Four keys waiting in the event queue while the program is busy.
    for (const char* key : {"s", "t", "o", "r"})
        QCoreApplication::postEvent(screen->TxSearch, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (key[0] - 'a'),
                                                                    Qt::NoModifier, QString::fromLatin1(key)));
    // Three waits let the queued keys and any refills they trigger run out before the text and
    // rows are checked.
    for (int i = 0; i < 3; ++i)
        settle();
    EXPECT_EQ(screen->TxSearch->text(), QStringLiteral("stor"));
    EXPECT_EQ(listed(screen), QStringList{"1002"});
    // One fill for the four keys (the counter's own statement is one more).
    EXPECT_EQ(selects() - before, 2);
}

TEST_F(NumbersListTest, ProviderAndServiceTypeFilterOnF5)
{
    frmTelephoneNumbersList* screen = open();
    // The handler runs when the pick list opens. It types a search that matches only the second
    // provider and confirms it with Return.
    fx::onPickList([](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("STATE"));
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    // F1 in the provider code field opens the pick list, and the choice fills both the code and
    // the name fields.
    QTest::keyClick(screen->TxProviderCode, Qt::Key_F1);
    EXPECT_EQ(screen->TxProviderCode->text(), QStringLiteral("PSP2"));
    EXPECT_EQ(screen->TxProviderName->text(), QStringLiteral("STATE TELECOM"));
    EXPECT_EQ(listed(screen).size(), 2);  // a choice alone does not fill
    // F5 applies the provider filter, leaving only TL02's number.
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_EQ(listed(screen), QStringList{"1002"});

    // Clearing the code also clears the name, and with it the provider filter.
    screen->TxProviderCode->clear();
    EXPECT_TRUE(screen->TxProviderName->text().isEmpty());
    screen->TxServiceTypeCode->setText(QStringLiteral("PSR2"));
    // The click refills the list with the new service-type filter in force. Only TL03 is both
    // private and of service PSR2.
    QTest::mouseClick(screen->ChPrivate, Qt::LeftButton);
    EXPECT_EQ(listed(screen), QStringList{"1003"});
}

TEST_F(NumbersListTest, DoubleClickOpensTheNumberForViewing)
{
    frmTelephoneNumbersList* screen = open();
    // Finds the row holding 1002, whichever of rows 2 and 3 it landed in.
    const int row = screen->FbEvent->text(2, 2) == QLatin1String("1002") ? 2 : 3;
    const QRect cell = screen->FbEvent->visualRect(screen->FbEvent->model()->index(row - 1, 2));
    // A single click comes before the double-click, as it would from a mouse.
    QTest::mouseClick(screen->FbEvent->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(screen->FbEvent->viewport(), Qt::LeftButton, {}, cell.center());
    frmTelNoMaster* master = screens::find<frmTelNoMaster>();
    ASSERT_NE(master, nullptr);
    // The master is opened with the key of the double-clicked row, TL02.
    EXPECT_EQ(session().openRecordKey, QStringLiteral("TL02"));
    EXPECT_EQ(master->TxTelNo->text(), QStringLiteral("1002"));
    // A button labelled New rather than Save, and a disabled number field, mean the master is only
    // showing the record.
    EXPECT_EQ(master->CmNew->text(), QStringLiteral("New - F2"));
    EXPECT_FALSE(master->TxTelNo->isEnabled());

    // Another row while the master is open shows that one.
    emit screen->FbEvent->rowDoubleClicked(row == 2 ? 3 : 2);
    EXPECT_EQ(master->TxTelNo->text(), QStringLiteral("1001"));

    // Below the list nothing happens.
    emit screen->FbEvent->rowDoubleClicked(10);
    EXPECT_EQ(master->TxTelNo->text(), QStringLiteral("1001"));
}

TEST_F(NumbersListTest, NewOpensTheMasterForANewNumber)
{
    frmTelephoneNumbersList* screen = open();
    QTest::keyClick(screen, Qt::Key_F2);
    frmTelNoMaster* master = screens::find<frmTelNoMaster>();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->CmNew->text(), QStringLiteral("Save - F5"));
    // A new entry starts with the serial set up for this series in SetUp.
    EXPECT_EQ(master->TxCode->text(), QStringLiteral("TL100"));
}

TEST_F(NumbersListTest, ClosedYearRefusesNewAndDisable)
{
    // finYearIsDefault false is how the session marks a closed financial year.
    session().finYearIsDefault = false;
    frmTelephoneNumbersList* screen = open();
    QTest::keyClick(screen, Qt::Key_F2);
    QTest::mouseClick(screen->CmDisable, Qt::LeftButton);
    // One refusal for F2 and one for the Disable button. Neither opens the master.
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("You Are Not Allowed to Modify the Data of this Financial Year.   "));
    EXPECT_EQ(ui().messages[1].icon, MessageIcon::Critical);
    EXPECT_EQ(screens::find<frmTelNoMaster>(), nullptr);

    // With the year open and no number chosen, each says so.
    session().finYearIsDefault = true;
    ui().reset();
    // An empty index leaves no row chosen.
    screen->FbEvent->setCurrentIndex({});
    QTest::mouseClick(screen->CmDisable, Qt::LeftButton);
    QTest::keyClick(screen, Qt::Key_F6);
    QTest::keyClick(screen, Qt::Key_F3);
    // One message each for the Disable click, F6 and F3, in that order.
    ASSERT_EQ(ui().messages.size(), 3u);
    for (const auto& shown : ui().messages)
        EXPECT_EQ(shown.text, QStringLiteral("Please choose a number in the list first.   "));
    EXPECT_EQ(screens::find<frmTelNoMaster>(), nullptr);
}

// View (F3) shows the chosen number in the master; Disable (F6) shows it
// there and disconnects it after the master's question; the list then no
// longer holds it among the numbers in use.
TEST_F(NumbersListTest, ViewAndDisableActOnTheChosenNumber)
{
    frmTelephoneNumbersList* screen = open();
    // Returns 0 when the number is absent. 0 can never be a data row, since data starts at row 2.
    const auto rowOf = [screen](const QString& number) {
        for (int row = 2; row <= screen->lastRow; ++row)
            if (screen->FbEvent->text(row, frmTelephoneNumbersList::PhoneColumn) == number)
                return row;
        return 0;
    };
    const auto choose = [screen](int row) {
        // Only the row matters for choose(). The column just has to lie in the sheet.
        screen->FbEvent->setCurrentIndex(screen->FbEvent->model()->index(row - 1, 1));
    };
    ASSERT_GT(rowOf(QStringLiteral("1002")), 0);
    choose(rowOf(QStringLiteral("1002")));
    QTest::keyClick(screen, Qt::Key_F3);
    frmTelNoMaster* master = screens::find<frmTelNoMaster>();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->TxTelNo->text(), QStringLiteral("1002"));
    // Opened by F3, the master is not in entry mode.
    EXPECT_FALSE(master->isEntering());

    // No to the master's question: nothing changes.
    choose(rowOf(QStringLiteral("1001")));
    // The queued answer is given to the master's question about disconnecting.
    ui().answers = {false};
    QTest::keyClick(screen, Qt::Key_F6);
    // Even when the answer is No, the master has moved to the newly chosen number.
    EXPECT_EQ(master->TxTelNo->text(), QStringLiteral("1001"));
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_status FROM corvina.acc_telnomaster WHERE tel_slno='TL01'")),
              QStringLiteral("0"));

    ui().reset();
    choose(rowOf(QStringLiteral("1001")));
    ui().answers = {true};
    QTest::mouseClick(screen->CmDisable, Qt::LeftButton);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_status FROM corvina.acc_telnomaster WHERE tel_slno='TL01'")),
              QStringLiteral("1"));
    // After Yes, the master shows the number as disconnected and the table holds status 1.
    EXPECT_TRUE(master->isDisconnected());
    settle();
    // The list is refilled after the disconnection, so 1001 is gone while 1002 stays.
    EXPECT_EQ(rowOf(QStringLiteral("1001")), 0);
    EXPECT_GT(rowOf(QStringLiteral("1002")), 0);
}

// ---------------------------------------------------------------- Export

class ExportTest : public NumbersListTest {
protected:
    void SetUp() override
    {
        NumbersListTest::SetUp();
        // Pointing the program folder at a temporary folder lets the tests check that nothing is
        // written beside the program.
        ui().appFolder = appDir.path();
    }
    // Where the save dialog starts the first time: the user's documents folder.
    static QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    // Both folders are deleted when the fixture is destroyed, so files written in one test never
    // reach another.
    QTemporaryDir appDir;
    QTemporaryDir saveDir;
};

TEST_F(ExportTest, WritesTheSheetIntoAWorkbook)
{
    frmTelephoneNumbersList* screen = open();
    // Typed without the extension: the workbook gets it.
    const QString typed = saveDir.filePath(QStringLiteral("numbers"));
    const QString file = typed + QStringLiteral(".xlsx");
    // The save dialog returns this queued name instead of asking.
    ui().saveFileNames = {typed};
    QTest::keyClick(screen, Qt::Key_F11);
    EXPECT_TRUE(ui().messages.empty());
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_FALSE(QFileInfo::exists(appDir.filePath(QStringLiteral("Excel Files"))));  // nothing beside the program
    const QString strings = workbookStrings(file);
    EXPECT_TRUE(strings.contains(QStringLiteral("Sl.No")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Meera Nair")));
    // An apostrophe may be written escaped or as is in the XML, so either form passes.
    EXPECT_TRUE(strings.contains(QStringLiteral("Anil O&apos;Brien")) || strings.contains(QStringLiteral("Anil O'Brien")));
    EXPECT_TRUE(strings.contains(QStringLiteral("TL01")));  // the hidden key column goes along
    const QString sheet = workbookPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The hidden key column is marked hidden in the sheet XML. Only the first 600 characters are
    // printed on failure.
    EXPECT_TRUE(sheet.contains(QStringLiteral("hidden=\"1\""))) << sheet.left(600).toStdString();
    const QString styles = workbookPart(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("FFC0C0C0")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
}

// The numbers and codes stay texts; the dates of issue and return are dates.
TEST_F(ExportTest, DatesAreDatesAndNumbersStayTexts)
{
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_cancel_date='2026-06-30' WHERE tel_slno='TL02'"));
    frmTelephoneNumbersList* screen = open();
    const int meera = screen->FbEvent->text(2, 2) == QLatin1String("1001") ? 2 : 3;
    // The two data rows are 2 and 3, which sum to 5. If 1001 is in row 2, 1002 is in 5 - 2 = 3.
    const int anil = 5 - meera;
    const QString file = saveDir.filePath(QStringLiteral("numbers.xlsx"));
    ui().saveFileNames = {file};
    QTest::keyClick(screen, Qt::Key_F11);
    // The streamed text is evaluated only when the assertion fails, which is exactly when messages
    // holds an entry.
    ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    const std::optional<WorkbookSheet> book = readWorkbookSheet(file);
    ASSERT_TRUE(book);
    struct Expected {
        QString reference, type, value;
    };
    const QString m = QString::number(meera), a = QString::number(anil);
    // s marks a text cell and d a date cell. Phone numbers and serials must stay texts, while
    // issue and return dates must be dates in dd-mmm-yyyy format.
    const Expected cells[] = {
        {"A1", "s", "Sl.No"},       {"B" + m, "s", "1001"},         {"B" + a, "s", "1002"},
        {"A" + m, "s", screen->FbEvent->text(meera, 1)},             {"G" + m, "s", "TL01"},
        {"H" + m, "d", "2025-01-15"}, {"H" + a, "d", "2025-01-15"}, {"I" + a, "d", "2026-06-30"},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(e.reference.toStdString());
        const WorkbookCell cell = book->cell(e.reference);
        EXPECT_EQ(cell.type, e.type);
        EXPECT_EQ(cell.value, e.value);
        if (e.type == QLatin1String("d"))
            EXPECT_EQ(cell.format, QStringLiteral("dd-mmm-yyyy"));
    }
    // An empty type means the cell was not written at all.
    EXPECT_EQ(book->cell(QStringLiteral("I") + m).type, QString());  // no return date: an empty cell
    EXPECT_EQ(book->hiddenColumns, QStringList{QStringLiteral("G")});
    // On the screen the dates read as before.
    EXPECT_EQ(screen->FbEvent->text(anil, 9), QStringLiteral("30-Jun-2026"));
}

TEST_F(ExportTest, NoDataNoDialog)
{
    fx::exec(QStringLiteral("DELETE FROM corvina.acc_telnomaster"));
    frmTelephoneNumbersList* screen = open();
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("No details found.   "));
    EXPECT_TRUE(ui().saveDialogs.empty());
}

TEST_F(ExportTest, DialogStartsInTheDocumentsFolderWithTheScreensTitle)
{
    frmTelephoneNumbersList* screen = open();
    // An empty name is what the dialog returns on cancel. Nothing is written, no message is shown
    // and the wait cursor is restored.
    ui().saveFileNames = {QString()};  // cancel
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    EXPECT_TRUE(ui().messages.empty());
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].folder, documents());
    EXPECT_TRUE(QFileInfo(documents()).isDir());
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("Telephone Numbers.xlsx"));
    EXPECT_EQ(ui().saveDialogs[0].filter, QStringLiteral("Excel Workbook (*.xlsx) | *.xlsx"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The dialog asks before it lets an existing file be chosen; when only the
// extension added to the name typed makes it an existing file's, the program
// asks, No by default.
TEST_F(ExportTest, AnExistingFileIsReplacedOnlyAfterAQuestion)
{
    frmTelephoneNumbersList* screen = open();
    const QString file = saveDir.filePath(QStringLiteral("Telephone Numbers.xlsx"));
    auto writeOld = [&file] {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
    };
    struct Case {
        const char* name;
        QString typed;
        std::optional<bool> answer;  // the program's question and its answer; none when it must not ask
        QString written;             // empty: nothing written
    };
    const QString capitals = saveDir.filePath(QStringLiteral("Telephone Numbers.XLSX"));
    // Only typing a name without the extension makes the program ask, because the dialog itself
    // only checked the name as typed.
    const Case cases[] = {
        {"typed without the extension, No", saveDir.filePath(QStringLiteral("Telephone Numbers")), false, QString()},
        {"typed without the extension, Yes", saveDir.filePath(QStringLiteral("Telephone Numbers")), true, file},
        {"chosen in the dialog, which asked", file, std::nullopt, file},
        {"the extension in capitals is kept", capitals, std::nullopt, capitals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a 3-byte old file and no capitals file, so the later checks
        // reflect only this case.
        writeOld();
        QFile::remove(capitals);
        ui().reset();
        ui().saveFileNames = {c.typed};
        if (c.answer)
            ui().answers = {*c.answer};
        QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
        // The program asks exactly once in the cases that carry an answer, and never in the
        // others.
        ASSERT_EQ(ui().questions.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(ui().questions[0].text, QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                                  .arg(QDir::toNativeSeparators(file)));
            EXPECT_TRUE(ui().questions[0].defaultNo);
        }
        EXPECT_TRUE(ui().messages.empty());
        // The old file is 3 bytes, so a size over 1000 means a workbook replaced it.
        EXPECT_EQ(QFileInfo(file).size() > 1000, c.written == file);
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(workbookStrings(c.written).contains(QStringLiteral("Meera Nair")));
        }
        EXPECT_EQ(QFileInfo::exists(capitals), c.written == capitals);
        // An extension already typed in capitals must not get a second, lower-case one.
        EXPECT_FALSE(QFileInfo::exists(c.typed + QStringLiteral(".xlsx")) && c.typed.endsWith(QLatin1String(".XLSX")));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ExportTest, WriteFailureSaysWhereAndWhy)
{
    frmTelephoneNumbersList* screen = open();
    // Counts announcements during the failed export, expected to be none.
    QSignalSpy announced(&screenNews(), &ScreenNews::announced);
    // The folder does not exist, so writing fails and the message must name both the file and the
    // folder.
    ui().saveFileNames = {appDir.path() + QStringLiteral("/no such folder/list.xlsx")};
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    ASSERT_EQ(ui().messages.size(), 1u);
    // Where, and why, in the program's words.
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui().messages[0].text,
              QStringLiteral("The workbook could not be saved as %1.\r\nThe folder %2 does not exist.")
                  .arg(appDir.path() + QStringLiteral("/no such folder/list.xlsx"),
                       appDir.path() + QStringLiteral("/no such folder")));
    // The sheet is untouched by the failure and still has its three rows.
    EXPECT_EQ(screen->lastRow, 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(announced.count(), 0);  // nothing was exported
}

TEST_F(ExportTest, IgnoredWhileBusy)
{
    frmTelephoneNumbersList* screen = open();
    // The wait cursor stands for the program being busy. The Excel click during it shows nothing
    // and opens no dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(ui().saveDialogs.empty());
}

TEST_F(ExportTest, EveryRowOfALongSheetKeepsItsCells)
{
    // A sheet built directly, with no screen, checks that the writer keeps every row of a long
    // sheet.
    ReportSheet sheet;
    sheet.setLastColumn(3);
    // Every row has text in column 1, every third row a number in column 3, and every seventh row
    // a styled but empty column 2. Row 21 gets all three.
    for (int row = 1; row <= 400; ++row) {
        sheet.setText(row, 1, QStringLiteral("row %1").arg(row));
        if (row % 3 == 0)
            sheet.setNumber(row, 3, row * 1.5);
        if (row % 7 == 0)
            sheet.setStyle(row, 2, sheetstyles::heading());
    }
    const QString file = appDir.path() + QStringLiteral("/long.xlsx");
    ASSERT_EQ(sheet.saveWorkbook(file), QString());
    const QString xml = workbookPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString strings = workbookPart(file, QStringLiteral("xl/sharedStrings.xml"));
    // A cell's XML from its reference to its end.
    auto cellXml = [&xml](const QString& reference) {
        const qsizetype start = xml.indexOf(QStringLiteral("<c r=\"%1\"").arg(reference));
        // The slice runs from the cell's opening tag to its next </c>. An empty result means the
        // cell was never written.
        return start < 0 ? QString() : xml.mid(start, xml.indexOf(QStringLiteral("</c>"), start) - start);
    };
    // Samples the first row, the first numbered row (3), the first styled row (7), a middle row
    // and the last two rows, where 399 is a multiple of 3 and 400 is not.
    for (int row : {1, 2, 3, 7, 200, 399, 400}) {
        const QString first = cellXml(QStringLiteral("A%1").arg(row));
        ASSERT_FALSE(first.isEmpty()) << row;
        const QString text = QStringLiteral("row %1").arg(row);
        // The text is kept in the cell, or by its place in the shared table.
        EXPECT_TRUE(first.contains(QStringLiteral(">%1<").arg(text)) || strings.contains(QStringLiteral(">%1<").arg(text)))
            << first.toStdString();
        // Row 3 must hold <v>4.5</v>. Rows that are not a multiple of 3 must not hold their own
        // row * 1.5.
        EXPECT_EQ(cellXml(QStringLiteral("C%1").arg(row)).contains(QStringLiteral("<v>%1</v>").arg(row * 1.5)), row % 3 == 0)
            << row;
        // Column B carries only a style, so its cell exists just on rows that are multiples of 7.
        EXPECT_EQ(!cellXml(QStringLiteral("B%1").arg(row)).isEmpty(), row % 7 == 0) << row;
    }
    // Nothing is written past the last row set.
    EXPECT_TRUE(cellXml(QStringLiteral("A401")).isEmpty());
}

TEST_F(ExportTest, PlainVariantHasNoGuards)
{
    ReportSheet sheet;
    sheet.setText(1, 1, QStringLiteral("only"));
    sheet.setNumber(1, 2, 12.5);
    const QString file = appDir.path() + QStringLiteral("/CUG List.xlsx");
    ui().saveFileNames = {file};
    // The plain export still asks for a file name, with the title given here as the default.
    exportSheetPlain(sheet, workbookExport(QStringLiteral("Plain")), QStringLiteral("CUG List"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(workbookPart(file, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<v>12.5</v>")));
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("CUG List.xlsx"));
}

TEST_F(NumbersListTest, EnterMovesFromProviderToServiceTypeToTheTicks)
{
    frmTelephoneNumbersList* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxProviderCode->setFocus();
    // Return does not move on while no provider is chosen.
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxProviderCode);  // nothing chosen yet
    screen->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxServiceTypeCode);
    QTest::keyClick(screen->TxServiceTypeCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->ChPublic);
}

TEST_F(NumbersListTest, TabLeavesTheSheetForTheButtons)
{
    frmTelephoneNumbersList* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->FbEvent->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), screen->FbEvent);
    const QModelIndex before = screen->FbEvent->currentIndex();
    // Tab leaves the sheet and keeps its current cell, rather than moving between cells.
    QTest::keyClick(screen->FbEvent, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), screen->FbEvent);
    EXPECT_EQ(screen->FbEvent->currentIndex(), before);
}
