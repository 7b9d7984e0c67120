/*
 * Drives the service provider and service type screens with keys and mouse clicks as a clerk
 * would. It checks the rows in acc_ph_ser_prov and acc_ph_ser_type, the number series in
 * numbersetup, the messages shown and the button states. Each test starts from the fixture's data:
 * two listed providers, one cancelled provider, series for providers and types, and a session for
 * user 18. F2 starts a new entry, F3 edits, F5 saves, F8 cancels and F9 closes. Messages and
 * answers to questions go through ui(), so tests read or preset them without dialogs. Several
 * tests change the database under an open screen to copy another workstation, a lost connection or
 * a failing series update.
 */
#include "core/database.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "masters/service_masters.h"
#include "widgets/report_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Counts rows of a table in the main database. The where text is pasted into the SQL as it stands;
// the default 1=1 counts every row.
int rows(const QString& table, const QString& where = QStringLiteral("1=1"))
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.%1 WHERE %2").arg(table, where));
}
// Reads a series' stored value, which is the code the next new record will take.
QString series(const QString& id)
{
    return fx::scalar(QStringLiteral("SELECT no_value FROM corvina.numbersetup WHERE no_id=?"), {id});
}
}  // namespace

class ServiceMasterTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // Both series point at unused codes: PSPTVM0000002 for providers and PSRTVM0000009 for
        // types. The providers added below hold codes 1 and 0, just under the first.
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSP_QZ_TVM"), QStringLiteral("PSPTVM0000002"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSR_QZ_TVM"), QStringLiteral("PSRTVM0000009"));
        fx::addProvider(QStringLiteral("PSPTVM0000001"), QStringLiteral("SKYWAVE"));
        fx::addProvider(QStringLiteral("PSPTVM0000000"), QStringLiteral("AIRLINK"));
        // This provider is added with company QZ and a further argument of 1. The list test shows
        // it is not listed, yet the duplicate case "Cancelled" refuses its name.
        fx::addProvider(QStringLiteral("PSPOLD"), QStringLiteral("GONE TELECOM"), QStringLiteral("QZ"), 1);
        // User 18 is what the saves below write into created_by and modified_by.
        fx::enterSession(18, QStringLiteral("clerk"));
    }

    frmPhoneServiceProvider* provider() { return screens::show<frmPhoneServiceProvider>(); }

    // New, type the name, Save: as a person does it with the keys.
    template <class Screen>
    void enter(Screen* screen, const QString& name)
    {
        // Same order a clerk uses: F2 first, so the code comes from the series before the name is
        // typed, then F5 sent to the name box, which holds focus during entry.
        QTest::keyClick(screen, Qt::Key_F2);
        screen->TxName->setText(name);
        QTest::keyClick(screen->TxName, Qt::Key_F5);
    }
};

TEST_F(ServiceMasterTest, OpensWithTheListInNameOrder)
{
    frmPhoneServiceProvider* screen = provider();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Service Provider"));
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    // Row 1 of the sheet holds the headings, so the data starts at row 2.
    EXPECT_EQ(screen->FbService->text(1, 1), QStringLiteral("Service"));
    EXPECT_EQ(screen->FbService->text(1, 2), QStringLiteral("Service Code"));
    EXPECT_TRUE(screen->FbService->style(1, 1).bold);
    EXPECT_EQ(screen->FbService->style(1, 2).fill, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(screen->FbService->text(2, 1), QStringLiteral("AIRLINK"));
    EXPECT_EQ(screen->FbService->text(3, 1), QStringLiteral("SKYWAVE"));
    // Only the two listed providers follow the headings; the cancelled one leaves row 4 empty.
    EXPECT_TRUE(screen->FbService->text(4, 1).isEmpty());  // cancelled ones are not listed
    EXPECT_EQ(screen->FbService->sheetColumnWidth(2), 0);
    EXPECT_TRUE(screen->FbService->isColumnHidden(1));
    // listRow 3 matches the heading row plus the two listed providers.
    EXPECT_EQ(screen->listRow, 3);
}

TEST_F(ServiceMasterTest, NewProviderIsStoredTrimmedInCapitalsAndTheSeriesMovesOn)
{
    fx::Announcements news;
    frmPhoneServiceProvider* screen = provider();
    // F2 shows the series' code at once, but the series itself only moves when the save succeeds.
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_EQ(screen->TxCode->text(), QStringLiteral("PSPTVM0000002"));
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("Save - F5"));
    // During an entry, Close and the list are disabled, so the entry cannot be left half done.
    EXPECT_FALSE(screen->CmClose->isEnabled());
    EXPECT_FALSE(screen->FbService->isEnabled());
    // The save trims the outer blanks and capitalises the name, so this is stored as FIBRENET
    // BROADBAND.
    screen->TxName->setText(QStringLiteral("  fibrenet broadband "));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT prov_name FROM corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000002'")),
              QStringLiteral("FIBRENET BROADBAND"));
    // Unit TVM and company QZ come from the session, and created_by comes from user 18.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT CONCAT(unit_code,'/',comp_code,'/',created_by) FROM "
                                        "corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000002'")),
              QStringLiteral("TVM/QZ/18"));
    // The series moves from PSPTVM0000002 to PSPTVM0000003 only after the row is stored.
    EXPECT_EQ(series(QStringLiteral("PSP_QZ_TVM")), QStringLiteral("PSPTVM0000003"));
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    EXPECT_TRUE(screen->FbService->isEnabled());
    // The new name sorts between AIRLINK and SKYWAVE and shows at row 3, so the list is reloaded
    // in order right after the save.
    EXPECT_EQ(screen->FbService->text(3, 1), QStringLiteral("FIBRENET BROADBAND"));  // in name order at once
    // The status bar tells what just happened.
    EXPECT_EQ(news.texts, QStringList{QStringLiteral("Service provider PSPTVM0000002 saved")});
}

TEST_F(ServiceMasterTest, ServiceTypeNamesKeepTheirLetterCase)
{
    auto* screen = screens::show<frmPhoneTypeMaster>();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Service Type"));
    // Type names are trimmed like provider names but keep their letter case.
    enter(screen, QStringLiteral("  mobile Postpaid "));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT ser_name FROM corvina.acc_ph_ser_type WHERE ser_code='PSRTVM0000009'")),
              QStringLiteral("mobile Postpaid"));
    // The type series moves from ...0009 to ...0010, carrying into the tens digit.
    EXPECT_EQ(series(QStringLiteral("PSR_QZ_TVM")), QStringLiteral("PSRTVM0000010"));
}

// One duplicate case: name becomes the test name's suffix, and typed is what the clerk enters.
struct DuplicateCase {
    const char* name;
    const char* typed;
};

// Runs on the provider fixture, once for each DuplicateCase given below.
class ServiceMasterDuplicates : public ServiceMasterTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(ServiceMasterDuplicates, RefusedAndNothingSaved)
{
    frmPhoneServiceProvider* screen = provider();
    enter(screen, QString::fromLatin1(GetParam().typed));
    // The message is compared whole, including its trailing blanks.
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The Same Service Already Exists.   "));
    // Still three rows, counting the cancelled one, and the series is unchanged, so no code was
    // used up by the refusal.
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov")), 3);
    EXPECT_EQ(series(QStringLiteral("PSP_QZ_TVM")), QStringLiteral("PSPTVM0000002"));
    // The screen stays in entry with the text exactly as typed, so the clerk can correct it.
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("Save - F5"));
    EXPECT_EQ(screen->TxName->text(), QString::fromLatin1(GetParam().typed));
    EXPECT_TRUE(screen->FbService->isEnabled());
}

// Together the cases show the duplicate check ignores letter case and outer blanks, and also
// counts cancelled providers.
INSTANTIATE_TEST_SUITE_P(Names, ServiceMasterDuplicates,
                         ::testing::Values(DuplicateCase{"Same", "AIRLINK"}, DuplicateCase{"SmallLetters", "airlink"},
                                           DuplicateCase{"Blanks", "  Airlink  "},
                                           DuplicateCase{"Cancelled", "gone telecom"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The duplicate check stays within one company: NORTHLINE under company NV does not block the same
// name in QZ, giving two rows.
TEST_F(ServiceMasterTest, SameNameInAnotherCompanyIsAllowed)
{
    fx::addProvider(QStringLiteral("PSPNV1"), QStringLiteral("NORTHLINE"), QStringLiteral("NV"));
    enter(provider(), QStringLiteral("Northline"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='NORTHLINE'")), 2);
}

TEST_F(ServiceMasterTest, EmptyNameMessages)
{
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F2);
    screen->TxName->setText(QStringLiteral("   "));
    QTest::keyClick(screen->TxName, Qt::Key_Return);
    // Return on a blank name gives one message and F5 gives another. ui().reset() between them
    // lets onlyMessage check the second alone.
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Service.   "));
    ui().reset();
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Service Name.  "));
    // Neither key stores anything, and the screen stays in entry.
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov")), 3);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("Save - F5"));
}

TEST_F(ServiceMasterTest, RenameIsStoredEvenToAnotherRecordsName)
{
    fx::Announcements news;
    frmPhoneServiceProvider* screen = provider();
    // Model rows count from 0 with the headings in row 0, so index 2 is sheet row 3, which is
    // SKYWAVE.
    const QRect row = screen->FbService->visualRect(screen->FbService->model()->index(2, 0));
    QTest::mouseClick(screen->FbService->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(screen->TxCode->text(), QStringLiteral("PSPTVM0000001"));
    EXPECT_EQ(screen->TxName->text(), QStringLiteral("SKYWAVE"));
    // F3 opens the selected record for editing.
    QTest::keyClick(screen, Qt::Key_F3);
    screen->TxName->setText(QStringLiteral("airlink"));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    // An edit is not checked for duplicates: renaming SKYWAVE to airlink is stored, leaving two
    // AIRLINK rows.
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='AIRLINK'")), 2);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT modified_by FROM corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000001'")),
              QStringLiteral("18"));
    EXPECT_FALSE(screen->isEdit);
    // An edit keeps its code, so the series stays at PSPTVM0000002.
    EXPECT_EQ(series(QStringLiteral("PSP_QZ_TVM")), QStringLiteral("PSPTVM0000002"));
    EXPECT_EQ(news.texts, QStringList{QStringLiteral("Service provider PSPTVM0000001 saved")});
}

TEST_F(ServiceMasterTest, EditCancelThenNewInsertsARecord)
{
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F3);
    // F8 must clear the edit state entirely; the entry after it then inserts a new row under
    // PSPTVM0000002 instead of updating one.
    QTest::keyClick(screen, Qt::Key_F8);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    enter(screen, QStringLiteral("Bluewave"));
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov")), 4);
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code='PSPTVM0000002'")), 1);
}

TEST_F(ServiceMasterTest, ASeriesBehindItsRecordsSavesUnderTheNextFreeCode)
{
    // The series points at a code that is already taken.
    fx::exec(QStringLiteral("UPDATE corvina.numbersetup SET no_value='PSPTVM0000001' WHERE no_id='PSP_QZ_TVM'"));
    // The series points at code 1, which is already in use. The save moves on to the next free
    // code, 2, and reports the code used in its one message.
    frmPhoneServiceProvider* screen = provider();
    enter(screen, QStringLiteral("Bluewave"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("saved under the code PSPTVM0000002")))
        << ui().messages[0].text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='BLUEWAVE' and prov_code='PSPTVM0000002'")), 1);
    // The series is stored one past the code actually used.
    EXPECT_EQ(series(QStringLiteral("PSP_QZ_TVM")), QStringLiteral("PSPTVM0000003"));
    EXPECT_EQ(screen->TxCode->text(), QStringLiteral("PSPTVM0000002"));
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
}

TEST_F(ServiceMasterTest, TwoWorkstationsWithTheSameShownCodeBothSave)
{
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F2);
    ASSERT_EQ(screen->TxCode->text(), QStringLiteral("PSPTVM0000002"));
    // Another workstation saves under the same code first and advances the series.
    fx::exec(QStringLiteral("INSERT INTO corvina.acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name) "
                            "VALUES ('KCH','QZ','PSPTVM0000002','OTHERTEL')"));
    // The other workstation's insert took code 2 and moved the series to 3, while this screen
    // still shows code 2.
    fx::exec(QStringLiteral("UPDATE corvina.numbersetup SET no_value='PSPTVM0000003' WHERE no_id='PSP_QZ_TVM'"));
    screen->TxName->setText(QStringLiteral("Bluewave"));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    ASSERT_EQ(ui().messages.size(), 1u);
    // The save takes the series' current code 3 and reports it. The other row keeps code 2, and
    // the series ends at 4.
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("PSPTVM0000003"))) << ui().messages[0].text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code='PSPTVM0000003' and prov_name='BLUEWAVE'")), 1);
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code='PSPTVM0000002' and prov_name='OTHERTEL'")), 1);
    EXPECT_EQ(series(QStringLiteral("PSP_QZ_TVM")), QStringLiteral("PSPTVM0000004"));
}

TEST_F(ServiceMasterTest, NewWithoutASeriesChangesNothing)
{
    frmPhoneServiceProvider* screen = provider();
    // The fields are filled as if SKYWAVE were shown, then the provider series row is removed, so
    // F2 finds no code.
    screen->TxCode->setText(QStringLiteral("PSPTVM0000001"));
    screen->TxName->setText(QStringLiteral("SKYWAVE"));
    fx::exec(QStringLiteral("DELETE FROM corvina.numbersetup WHERE no_id='PSP_QZ_TVM'"));
    QTest::keyClick(screen, Qt::Key_F2);
    // F2 leaves the screen viewing with the shown name untouched.
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    EXPECT_EQ(screen->TxName->text(), QStringLiteral("SKYWAVE"));
    // F5 has nothing to save.
    QTest::keyClick(screen, Qt::Key_F5);
    // F5 while viewing stores nothing, so no row with an empty code appears.
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code=''")), 0);
}

TEST_F(ServiceMasterTest, EditWhileEnteringIsRefusedAndAnUpdateOfNothingIsNotSuccess)
{
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F2);
    // F3 during an entry is refused with kFinishEntryFirst, and the entry goes on.
    QTest::keyClick(screen, Qt::Key_F3);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, kFinishEntryFirst);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    // F8 ends the entry before the edit case starts.
    QTest::keyClick(screen, Qt::Key_F8);

    // A record of another unit: the update finds no row here.
    fx::addProvider(QStringLiteral("PSPKCH1"), QStringLiteral("KOCHITEL"));
    // The record is moved to unit KCH, outside the session's unit, so the screen's update matches
    // no row.
    fx::exec(QStringLiteral("UPDATE corvina.acc_ph_ser_prov SET unit_code='KCH' WHERE prov_code='PSPKCH1'"));
    screen->TxCode->setText(QStringLiteral("PSPKCH1"));
    QTest::keyClick(screen, Qt::Key_F3);
    screen->TxName->setText(QStringLiteral("Renamed"));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    ASSERT_EQ(ui().messages.size(), 2u);
    // An update of zero rows is reported as kNotSaved. The screen stays editing, and the stored
    // name is unchanged.
    EXPECT_EQ(ui().messages[1].text, kNotSaved);
    EXPECT_EQ(screen->mode(), EntryMode::Editing);
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='KOCHITEL'")), 1);
}

TEST_F(ServiceMasterTest, ModesSetCaptionsEnabledStatesAndFocus)
{
    frmPhoneServiceProvider* screen = provider();
    // The window must be active, or focusWidget would not reflect the screen's focus.
    ASSERT_TRUE(fx::activate(screen));
    struct Case {
        EntryMode mode;
        const char* caption;
        bool fields, cancel, editClose, list, isEdit;
        QWidget* focus;
    };
    // Expected state for each mode. Entry and edit enable the fields and Cancel and focus the name
    // box; viewing enables Edit, Close and the list and focuses the New button.
    const Case cases[] = {
        {EntryMode::Adding, "Save - F5", true, true, false, false, false, screen->TxName},
        {EntryMode::Editing, "Save - F5", true, true, false, false, true, screen->TxName},
        {EntryMode::Viewing, "New - F2", false, false, true, true, false, screen->CmNew},
    };
    for (const Case& c : cases) {
        screen->setMode(c.mode);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(screen->CmNew->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(screen->TxName->isEnabled(), c.fields);
        EXPECT_EQ(screen->TxCode->isEnabled(), c.fields);
        EXPECT_EQ(screen->CmCancel->isEnabled(), c.cancel);
        EXPECT_EQ(screen->CmEdit->isEnabled(), c.editClose);
        EXPECT_EQ(screen->CmClose->isEnabled(), c.editClose);
        EXPECT_EQ(screen->FbService->isEnabled(), c.list);
        EXPECT_EQ(screen->isEdit, c.isEdit);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
    // The keys keep working after the focused field was disabled by a save.
    QTest::keyClick(screen, Qt::Key_F2);
    screen->TxName->setText(QStringLiteral("Bluewave"));
    // F5 goes to whatever has focus. The save disables the name box, and the checks after it show
    // focus moves to a widget of this screen, so F2 still reaches it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='BLUEWAVE'")), 1);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
}

TEST_F(ServiceMasterTest, EnterOnTheFocusedButtonPressesIt)
{
    frmPhoneServiceProvider* screen = provider();
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen, Qt::Key_F2);
    QTest::keyClicks(screen->TxName, QStringLiteral("Bluewave"));
    // The keypad's Enter, as clerks type amounts and codes.
    QTest::keyClick(screen->TxName, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(QApplication::focusWidget(), screen->CmNew);
    QTest::keyClick(screen->CmNew, Qt::Key_Return);
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='BLUEWAVE'")), 1);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
}

TEST_F(ServiceMasterTest, FailedSeriesAdvanceTakesTheRecordBackToo)
{
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F2);
    // The series row cannot be written any more once the code is shown.
    fx::exec(QStringLiteral("CREATE TRIGGER corvina.no_series BEFORE UPDATE ON corvina.numbersetup FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='series locked'"));
    // The trigger makes the series update fail during this save. It is dropped right after, so
    // later tests are unaffected.
    screen->TxName->setText(QStringLiteral("Bluewave"));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    fx::exec(QStringLiteral("DROP TRIGGER corvina.no_series"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("series locked")));
    // The failed series update takes back the insert too: no BLUEWAVE row remains, the server's
    // message reaches the clerk, and the screen stays in entry.
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='BLUEWAVE'")), 0);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("Save - F5"));
}

TEST_F(ServiceMasterTest, FunctionKeysActAlsoOnDisabledButtons)
{
    frmPhoneServiceProvider* screen = provider();
    // F5 while viewing does nothing, since Save is not shown.
    QTest::keyClick(screen, Qt::Key_F5);  // only while saving
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    QTest::keyClick(screen, Qt::Key_F8);  // Cancel while viewing
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_FALSE(screen->CmClose->isEnabled());
    // F9 closes even while Close is disabled, and the entry is lost. The screen is deleted later,
    // so deferred deletes are run before looking it up.
    QTest::keyClick(screen->TxName, Qt::Key_F9);  // closes while entering; the entry is lost
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmPhoneServiceProvider>(), nullptr);
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov")), 3);
}

TEST_F(ServiceMasterTest, QuoteAndBackslashAreStoredLiterally)
{
    // The quote and the backslash must reach the table as typed, only capitalised.
    enter(provider(), QStringLiteral("o'neil \\ sons"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT prov_name FROM corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000002'")),
              QStringLiteral("O'NEIL \\ SONS"));
}

TEST_F(ServiceMasterTest, MissingSeriesEndsTheProgram)
{
    // With no series at all, F2 shows the critical number setup message and ends the program, as
    // ui().ended records.
    fx::exec(QStringLiteral("DELETE FROM corvina.numbersetup"));
    frmPhoneServiceProvider* screen = provider();
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Error in Number Setup!!!.   \r\nContact System Administrator.   "));
    EXPECT_TRUE(ui().ended);
}

TEST_F(ServiceMasterTest, AfterTheConnectionIsLostTheNextActionWorks)
{
    frmPhoneServiceProvider* screen = provider();
    const QString id = db().query(QStringLiteral("Select connection_id()")).text(0);
    // The administrator kills the program's connection by its id.
    fx::exec(QStringLiteral("KILL CONNECTION ?"), {id.toLongLong()});
    // The action that meets the loss works on a new connection, unseen.
    QTest::keyClick(screen, Qt::Key_F2);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    // So does a save after the server dropped the connection again.
    fx::exec(QStringLiteral("KILL CONNECTION ?"), {db().query(QStringLiteral("Select connection_id()")).integer(0)});
    screen->TxName->setText(QStringLiteral("Bluewave"));
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(rows(QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_name='BLUEWAVE'")), 1);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
}

namespace {
// Clicks the centre of the cell at model row modelRow, column 0, the way a clerk selects a record.
void clickListRow(ServiceMasterScreen* screen, int modelRow)
{
    const QRect row = screen->FbService->visualRect(screen->FbService->model()->index(modelRow, 0));
    QTest::mouseClick(screen->FbService->viewport(), Qt::LeftButton, {}, row.center());
}
}  // namespace

// Two clerks edit one provider: the one who saves second writes nothing,
// keeps the input and learns who saved first.
TEST_F(ServiceMasterTest, AnEditOfARecordSavedElsewhereMeanwhileWritesNothing)
{
    frmPhoneServiceProvider* screen = provider();
    clickListRow(screen, 2);
    ASSERT_EQ(screen->TxName->text(), QStringLiteral("SKYWAVE"));
    QTest::keyClick(screen, Qt::Key_F3);
    screen->TxName->setText(QStringLiteral("skywave two"));

    // The other workstation works on its own screen object and saves "skywave one" first; that
    // save must leave its screen viewing.
    fx::asOtherWorkstation([] {
        frmPhoneServiceProvider other;
        other.show();
        clickListRow(&other, 2);
        QTest::keyClick(&other, Qt::Key_F3);
        other.TxName->setText(QStringLiteral("skywave one"));
        QTest::keyClick(other.TxName, Qt::Key_F5);
        EXPECT_EQ(other.mode(), EntryMode::Viewing);
    });
    ASSERT_TRUE(ui().messages.empty());
    // Keeps the first five characters of the stored modified_time, which the message repeats.
    const QString savedAt =
        fx::scalar(QStringLiteral("SELECT modified_time FROM corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000001'"))
            .left(5);

    // This second save finds the record changed since it was opened. It writes nothing and keeps
    // the typed text.
    QTest::keyClick(screen->TxName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("This service provider was changed on another workstation by ravi at ") + savedAt
                  + QStringLiteral(" after you opened it. Your changes are still on the screen and were not saved. "
                                   "Press Cancel to see the stored service provider."));
    EXPECT_EQ(screen->mode(), EntryMode::Editing);
    EXPECT_EQ(screen->TxName->text(), QStringLiteral("skywave two"));
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT prov_name FROM corvina.acc_ph_ser_prov WHERE prov_code='PSPTVM0000001'")),
              QStringLiteral("SKYWAVE ONE"));

    // The close button asks before the typing is lost; Cancel shows what is stored.
    ui().reset();
    // A false answer makes closeScreen ask and then keep the screen. A true answer is preset
    // before F8, which then drops the typing and shows the stored SKYWAVE ONE.
    ui().answers = {false};
    EXPECT_FALSE(screen->closeScreen());
    EXPECT_EQ(ui().questions.at(0).text, QStringLiteral("Discard the service provider being entered?"));
    ui().answers = {true};
    QTest::keyClick(screen, Qt::Key_F8);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    EXPECT_EQ(screen->TxName->text(), QStringLiteral("SKYWAVE ONE"));
}
