/*
 * Drives the telephone number master screen through Qt key and mouse events against a test
 * database, then checks what it stores, shows and announces. The fixture seeds a number series,
 * providers, a service type, departments, a designation and employees, and enters a session as
 * user 18 before each test. Helpers open the screen, start a new entry with F2, accept the first
 * row of a pick list with F1 then Return, and fill a number. Tests read back rows of
 * corvina.acc_telnomaster, the series value in corvina.numbersetup and the messages, questions and
 * status-bar texts recorded by ui(). The last tests follow holder periods in
 * corvina.acc_telno_history through the master's history grid, number_history and the
 * numbers-by-holder report.
 */
#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/session_context.h"
#include "core/dates.h"
#include "fixtures.h"
#include "masters/number_history.h"
#include "reports/numbers_by_holder.h"
#include "widgets/report_sheet.h"
#include <QTableWidget>
#include "access/main_window.h"
#include "widgets/pick_list.h"
#include "masters/telephone_master.h"
#include "widgets/report_sheet.h"
#include "reports/telephone_numbers_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {
// Reads one value of the master row whose tel_slno is slno. name is spliced into the SQL text, so
// callers may pass a whole expression such as a CONCAT; only slno is bound as a parameter.
QString column(const QString& name, const QString& slno)
{
    return fx::scalar(QStringLiteral("SELECT %1 FROM corvina.acc_telnomaster WHERE tel_slno=?").arg(name), {slno});
}
// Counts master rows matching a SQL condition. The default 1=1 counts every row. The condition is
// concatenated into the query, not bound, so callers quote their own literals.
int numbers(const QString& where = QStringLiteral("1=1"))
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.acc_telnomaster WHERE ") + where);
}
// The duplicate-number message, trailing spaces included, because onlyMessage() comparisons are
// exact.
const QString kSame = QStringLiteral("The Same Record Already Exists.   ");
}  // namespace

// Each test starts from the same seeded data and an entered session, so tests never depend on one
// another's rows.
class TelephoneMasterTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The base setup runs first and the session is entered last, after all master data exists.
        ProgramTest::SetUp();
        fx::standardSetup();
        // The series TL_QZ_TVM holds TLTVM000007, which is the code F2 shows and the first save
        // uses; a successful save moves it to TLTVM000008.
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TLTVM000007"));
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        // This provider, added with the extra company and trailing 1 arguments, is the one the
        // provider pick list must leave out (see CancelledProvidersAreNotOffered).
        fx::addProvider(QStringLiteral("PSP9"), QStringLiteral("CLOSED"), QStringLiteral("QZ"), 1);
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        // A second department with the same code D1 under another company; the subscriber fields
        // must still show the QZ department's name.
        fx::addDepartment(QStringLiteral("NV"), QStringLiteral("D1"), QStringLiteral("Northvale Accounts"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("501"), .name = QStringLiteral("Meera Nair"), .code = 1501});
        // Employee 502 is in unit KCH, which the subscriber fields show as the unit name. By name
        // it sorts first, so pickFirst on an empty subscriber field chooses 502.
        fx::addEmployee({.slno = QStringLiteral("502"), .name = QStringLiteral("Anil Kumar"), .code = 1502,
                         .unit = QStringLiteral("KCH")});
        // A disabled employee, expected to be missing from the subscriber pick list.
        fx::addEmployee({.slno = QStringLiteral("503"), .name = QStringLiteral("Meena Das"), .code = 1503, .disabled = 1});
        // User 18 logged in as clerk; saves store 18 as created_by or modified_by, and history
        // rows show the clerk name.
        fx::enterSession(18, QStringLiteral("clerk"));
    }

    // Shows the master through the screen registry, so a record key set in session().openRecordKey
    // beforehand is loaded on opening.
    frmTelNoMaster* open() { return screens::show<frmTelNoMaster>(); }

    // New, then the entries a clerk types and picks.
    frmTelNoMaster* startNew()
    {
        frmTelNoMaster* screen = open();
        // F2 on the screen starts an entry: the code box takes the series value and the main
        // button turns into Save - F5.
        QTest::keyClick(screen, Qt::Key_F2);
        return screen;
    }

    // Answers whichever pick list opens next by pressing Return in its search box, which accepts
    // the first row. The handler is installed before the F1 press because that key press is what
    // opens the list.
    void pickFirst(QLineEdit* field)
    {
        fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
        QTest::keyClick(field, Qt::Key_F1);
    }

    // Meera's number, stored before its history was kept, on the master.
    frmTelNoMaster* openMeerasNumber()
    {
        // The history table is emptied, so TL01 starts with no history rows. It then takes its
        // first holder period from its fixture issue date, which the history tests expect to be
        // 2025-01-15.
        fx::addUser({});
        fx::exec(QStringLiteral("DELETE FROM corvina.acc_telno_history"));
        // deduct 0 is the first combo entry, Yes, which the history grid shows for the earlier
        // period.
        fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                       .subscriber = QStringLiteral("501"), .deduct = 0});
        // Setting the key before open() makes the screen load TL01 at once, in viewing mode.
        session().openRecordKey = QStringLiteral("TL01");
        return open();
    }

    // The shown number issued to Anil Kumar today.
    void giveToAnil(frmTelNoMaster* s)
    {
        // Edit first, then empty the subscriber box so F1 offers every current employee rather
        // than those matching leftover text.
        QTest::keyClick(s, Qt::Key_F3);
        s->TxSubCode->clear();
        pickFirst(s->TxSubCode);  // Anil Kumar, the first by name
        QTest::keyClick(s, Qt::Key_F5);
        // ASSERT inside a void helper returns only from the helper; the calling test carries on,
        // so later checks may fail as a consequence.
        ASSERT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    }

    void fillNumber(frmTelNoMaster* s, const QString& number)
    {
        // The number goes in by setText, not keystrokes, so any key filter on the box is bypassed
        // here.
        s->TxTelNo->setText(number);
        pickFirst(s->TxProviderCode);
        pickFirst(s->TxServiceTypeCode);
        // The subscriber box is empty at this point, so the first employee by name, 502, is
        // picked.
        pickFirst(s->TxSubCode);
    }
};

// Without F2 the screen sits in viewing mode with nothing loaded, both combos unselected and the
// CUG amount preset to 0.00.
TEST_F(TelephoneMasterTest, OpensEmptyWithTheFirstIssueDate)
{
    frmTelNoMaster* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Telephone Number Master"));
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    // The default issue date the screen shows when nothing is loaded; the value is compared as it
    // stands.
    EXPECT_EQ(screen->DtIssueDate->date(), QDate(2009, 12, 24));
    EXPECT_EQ(screen->CbDeduct->count(), 2);
    EXPECT_EQ(screen->CbDeduct->itemText(0), QStringLiteral("Yes"));
    EXPECT_EQ(screen->CbDeduct->currentIndex(), -1);
    EXPECT_EQ(screen->TxCug->text(), QStringLiteral("0.00"));
}

TEST_F(TelephoneMasterTest, IssueANumberWithPickListsAndAmounts)
{
    // Announcements records the status-bar texts from here on, so only this test's save is
    // counted.
    fx::Announcements news;
    frmTelNoMaster* s = startNew();
    EXPECT_EQ(s->TxCode->text(), QStringLiteral("TLTVM000007"));
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    // The surrounding spaces are typed on purpose; the stored tel_no is checked to be trimmed.
    fillNumber(s, QStringLiteral(" 9447000001 "));
    EXPECT_EQ(s->TxProviderCode->text(), QStringLiteral("PSP1"));
    EXPECT_EQ(s->TxProviderName->text(), QStringLiteral("AIRLINK"));
    EXPECT_EQ(s->TxServiceTypeName->text(), QStringLiteral("Mobile"));
    // The subscriber list holds current employees by name; the first is Anil Kumar.
    EXPECT_EQ(s->TxSubCode->text(), QStringLiteral("502"));
    EXPECT_EQ(s->TxSubscriber->text(), QStringLiteral("Anil Kumar"));
    // The employee code is shown with the company prefix QZ in front of employee 502's code 1502.
    EXPECT_EQ(s->TxEmpCode->text(), QStringLiteral("QZ1502"));
    EXPECT_EQ(s->TxDeptName->text(), QStringLiteral("Accounts"));
    EXPECT_EQ(s->TxDesigName->text(), QStringLiteral("Officer"));
    EXPECT_EQ(s->TxUnitName->text(), QStringLiteral("Kochi"));
    EXPECT_EQ(s->TxCompany->text(), QStringLiteral("Quillzeta Industries"));
    // A quote and a backslash in the remarks must reach the database unchanged, which shows the
    // text is not broken when put into SQL.
    s->TxRemarks->setText(QStringLiteral("field o'fficer \\ east"));
    s->TxShortCode->setText(QStringLiteral("4411"));
    // The combo indexes themselves are stored: outgoing index 1 is saved as 1 and deduct index 0
    // (Yes) as 0.
    s->CbOutgoing->setCurrentIndex(1);
    s->CbDeduct->setCurrentIndex(0);
    // The amounts go in as keystrokes from the start of the box, so they pass its key filter.
    // Storage formats them to two decimals, 199.5 becoming 199.50.
    s->TxCug->setCursorPosition(0);
    QTest::keyClicks(s->TxCug, QStringLiteral("199.5"));
    s->TxAllowance->setCursorPosition(0);
    QTest::keyClicks(s->TxAllowance, QStringLiteral("500"));
    s->DtIssueDate->setDate(QDate(2026, 11, 3));
    // F5 sent to a field, not to the form, must still save.
    QTest::keyClick(s->TxAllowance, Qt::Key_F5);

    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    const QString slno = QStringLiteral("TLTVM000007");
    EXPECT_EQ(column(QStringLiteral("tel_no"), slno), QStringLiteral("9447000001"));
    EXPECT_EQ(column(QStringLiteral("tel_sub_code"), slno), QStringLiteral("502"));
    EXPECT_EQ(column(QStringLiteral("tel_remarks"), slno), QStringLiteral("field o'fficer \\ east"));
    EXPECT_EQ(column(QStringLiteral("tel_short_code"), slno), QStringLiteral("4411"));
    EXPECT_EQ(column(QStringLiteral("tel_outgoing"), slno), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("tel_deduct_sal"), slno), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("tel_cug"), slno), QStringLiteral("199.50"));
    EXPECT_EQ(column(QStringLiteral("tel_allowance"), slno), QStringLiteral("500.00"));
    EXPECT_EQ(column(QStringLiteral("tel_issue_date"), slno), QStringLiteral("2026-11-03"));
    // One query checks five columns at once: status and flag 0 for a new number in use, unit TVM
    // and company QZ from the session, and creator 18.
    EXPECT_EQ(column(QStringLiteral("CONCAT(tel_status,'/',tel_flag,'/',unit_code,'/',comp_code,'/',created_by)"), slno),
              QStringLiteral("0/0/TVM/QZ/18"));
    // A successful save advances the series by exactly one.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT no_value FROM corvina.numbersetup WHERE no_id='TL_QZ_TVM'")),
              QStringLiteral("TLTVM000008"));
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("New - F2"));
    // After saving, the screen returns to viewing, so the fields are disabled.
    EXPECT_FALSE(s->TxTelNo->isEnabled());
    // Exactly one status-bar text, naming the trimmed number.
    EXPECT_EQ(news.texts, QStringList{QStringLiteral("Telephone number 9447000001 saved")});
}

TEST_F(TelephoneMasterTest, CancelledProvidersAreNotOffered)
{
    frmTelNoMaster* s = startNew();
    QStringList offered;
    // Collects every name in the popup until the first empty code cell; rows start at 1 in the
    // popup's cell() addressing.
    fx::onPickList([&](frmListView* popup) {
        for (int row = 1; !popup->cell(row, 1).isEmpty(); ++row)
            offered << popup->cell(row, 2);
        EXPECT_EQ(popup->windowTitle(), QStringLiteral("Provider"));
        // Escape leaves the popup without choosing anything.
        QTest::keyClick(popup->TxtSearch, Qt::Key_Escape);
    });
    QTest::keyClick(s->TxProviderCode, Qt::Key_F1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("AIRLINK"), QStringLiteral("STATE TELECOM")}));
}

TEST_F(TelephoneMasterTest, SubscriberSearchUsesTheTypedText)
{
    frmTelNoMaster* s = startNew();
    // A subscriber box that holds text filters the pick list by name.
    s->TxSubCode->setText(QStringLiteral("ee"));  // Meera; Meena is no longer employed
    QStringList offered;
    fx::onPickList([&](frmListView* popup) {
        for (int row = 1; !popup->cell(row, 1).isEmpty(); ++row)
            offered << popup->cell(row, 2);
        // Every shown column is named and wide enough for its heading and its text.
        QTableView* grid = popup->GrHelp;
        const QStringList headings{"Code", "Name", "Department", "Designation", "Company", "Unit"};
        // Columns 1 to 6 are checked; each must be visible, carry its heading and be at least as
        // wide as both its heading hint and its first row's text.
        for (int c = 1; c <= headings.size(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_FALSE(grid->isColumnHidden(c));
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings[c - 1]);
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c));
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(popup->cell(1, c)));
        }
        // Return takes the only row offered, putting serial 501 in the box.
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    QTest::keyClick(s->TxSubCode, Qt::Key_F1);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Meera Nair")});
    EXPECT_EQ(s->TxSubCode->text(), QStringLiteral("501"));

    // F1 again while the field holds the employee's serial: no name matches,
    // no list opens and the subscriber is emptied.
    QTest::keyClick(s->TxSubCode, Qt::Key_F1);
    EXPECT_TRUE(s->TxSubCode->text().isEmpty());
    EXPECT_TRUE(s->TxSubscriber->text().isEmpty());
    EXPECT_TRUE(s->TxDeptName->text().isEmpty());
}

// Choosing No for deduction (index 1) resets both amounts to 0.00; choosing Yes keeps them.
TEST_F(TelephoneMasterTest, DeductNoResetsTheAmounts)
{
    frmTelNoMaster* s = startNew();
    s->TxCug->setText(QStringLiteral("199.00"));
    s->TxAllowance->setText(QStringLiteral("350.00"));
    s->CbDeduct->setCurrentIndex(0);
    // Yes leaves the typed CUG amount as it was.
    EXPECT_EQ(s->TxCug->text(), QStringLiteral("199.00"));
    s->CbDeduct->setCurrentIndex(1);
    EXPECT_EQ(s->TxCug->text(), QStringLiteral("0.00"));
    EXPECT_EQ(s->TxAllowance->text(), QStringLiteral("0.00"));
}

// With neither combo chosen, -1 is stored for both; loading the row back shows both combos
// unselected again.
TEST_F(TelephoneMasterTest, NothingChosenIsStoredAsMinusOneAndShownSo)
{
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral("4712000000"));
    s->TxProviderCode->setText(QStringLiteral("PSP2"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(QStringLiteral("CONCAT(tel_outgoing,'/',tel_deduct_sal)"), QStringLiteral("TLTVM000007")),
              QStringLiteral("-1/-1"));
    // The combo is moved away from -1 first, so the reload has to set the unselected state itself.
    s->CbOutgoing->setCurrentIndex(0);
    s->LoadNumber(QStringLiteral("TLTVM000007"));
    EXPECT_EQ(s->CbOutgoing->currentIndex(), -1);
    EXPECT_EQ(s->CbDeduct->currentIndex(), -1);
}

// Without a provider the save is refused with this exact message, no row is inserted and the
// screen stays in entry.
TEST_F(TelephoneMasterTest, ProviderIsRequired)
{
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral("4712000000"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Vehicle Type.  "));
    EXPECT_EQ(numbers(), 0);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
}

// The same number, held by another unit of another company, still blocks a new entry while it is
// in use.
TEST_F(TelephoneMasterTest, NumberInUseAnywhereIsRefusedUntilDisconnected)
{
    fx::addNumber({.slno = QStringLiteral("NV0001"), .telNo = QStringLiteral("9447000001"),
                   .unit = QStringLiteral("KCH"), .company = QStringLiteral("NV")});
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral("9447000001"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s, Qt::Key_F5);
    // The refused entry stays on screen, typed number included, so the clerk can correct it.
    EXPECT_EQ(ui().onlyMessage(), kSame);
    EXPECT_EQ(numbers(), 1);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    EXPECT_EQ(s->TxTelNo->text(), QStringLiteral("9447000001"));

    // Every stored row is marked disconnected, which frees the number; the same entry then saves
    // and two rows share it.
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_status=1"));
    // reset() clears the recorded messages, so the next check sees only the second save's
    // messages.
    ui().reset();
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(numbers(QStringLiteral("tel_no='9447000001'")), 2);
}

// Another writer takes the shown code and advances the series before this screen saves.
TEST_F(TelephoneMasterTest, KeyTakenMeanwhileSavesUnderTheNextCode)
{
    frmTelNoMaster* s = startNew();
    ASSERT_EQ(s->TxCode->text(), QStringLiteral("TLTVM000007"));
    // Another workstation of the unit saves under the shown code first.
    fx::addNumber({.slno = QStringLiteral("TLTVM000007"), .telNo = QStringLiteral("111")});
    fx::exec(QStringLiteral("UPDATE corvina.numbersetup SET no_value='TLTVM000008' WHERE no_id='TL_QZ_TVM'"));
    s->TxTelNo->setText(QStringLiteral("222"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(ui().messages.size(), 1u);
    // The save goes under the next code, 08, and one message tells the clerk which code was used.
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("TLTVM000008"))) << ui().messages[0].text.toStdString();
    EXPECT_EQ(column(QStringLiteral("tel_no"), QStringLiteral("TLTVM000008")), QStringLiteral("222"));
    EXPECT_EQ(column(QStringLiteral("tel_no"), QStringLiteral("TLTVM000007")), QStringLiteral("111"));
    // The series ends one past the code actually used, at 09.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT no_value FROM corvina.numbersetup WHERE no_id='TL_QZ_TVM'")),
              QStringLiteral("TLTVM000009"));
    EXPECT_EQ(s->TxCode->text(), QStringLiteral("TLTVM000008"));
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
}

// A stored number matched by the typed one with spaces around it counts as the same record, so the
// comparison uses the trimmed text.
TEST_F(TelephoneMasterTest, TheNumberIsComparedAsItWillBeStored)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9404701007")});
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral(" 9404701007 "));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kSame);
    EXPECT_EQ(numbers(QStringLiteral("tel_no='9404701007'")), 1);
    // The refused entry stays in adding mode.
    EXPECT_EQ(s->mode(), EntryMode::Adding);
}

// The subscriber box must hold an employee serial when saving; free text is refused with a
// critical message and nothing is stored.
TEST_F(TelephoneMasterTest, ASubscriberThatIsNoEmployeeIsRefused)
{
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral("222"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    s->TxSubCode->setText(QStringLiteral("Meera"));  // a search word, not an employee's serial number
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select the Subscriber.   "));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(numbers(), 0);
    ui().reset();
    // Replacing the word with serial 501 lets the same entry save.
    s->TxSubCode->setText(QStringLiteral("501"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(numbers(QStringLiteral("tel_sub_code='501'")), 1);
}

// Deleting the series makes F2 unable to get a code; the screen then keeps the shown record and
// its viewing mode.
TEST_F(TelephoneMasterTest, NewWithoutItsSeriesChangesNothing)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    fx::exec(QStringLiteral("DELETE FROM corvina.numbersetup WHERE no_id='TL_QZ_TVM'"));
    QTest::keyClick(s, Qt::Key_F2);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("New - F2"));
    EXPECT_EQ(s->TxCode->text(), QStringLiteral("TL01"));
    EXPECT_EQ(s->TxTelNo->text(), QStringLiteral("9447000001"));
}

// F3 during a new entry is refused with the finish-entry message and leaves the entry as it is; F8
// then cancels it.
TEST_F(TelephoneMasterTest, EditIsRefusedWhileEnteringAndForAnotherUnitsNumber)
{
    frmTelNoMaster* s = startNew();
    QTest::keyClick(s, Qt::Key_F3);
    EXPECT_EQ(ui().onlyMessage(), kFinishEntryFirst);
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_FALSE(s->isEdit);
    QTest::keyClick(s, Qt::Key_F8);

    ui().reset();
    // A number of unit KCH, while the session works in unit TVM, may be shown but not edited.
    fx::addNumber({.slno = QStringLiteral("TLK01"), .telNo = QStringLiteral("9447000002"), .unit = QStringLiteral("KCH")});
    ASSERT_TRUE(s->LoadNumber(QStringLiteral("TLK01")));
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(ui().messages.size(), 1u);
    // The refusal names the other unit and the screen stays in viewing.
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("another unit")));
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
}

// The row is moved to another unit between F3 and F5, so the update matches no row. The screen
// must report it, stay in editing and announce nothing.
TEST_F(TelephoneMasterTest, AnUpdateThatChangesNoRowStaysInEntry)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    fx::Announcements news;
    frmTelNoMaster* s = open();
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    // Meanwhile the record is moved to another unit.
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET unit_code='KCH' WHERE tel_slno='TL01'"));
    s->TxRemarks->setText(QStringLiteral("changed"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kNotSaved);
    EXPECT_EQ(s->mode(), EntryMode::Editing);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    // The remarks column remains empty, shown as a null QString from column().
    EXPECT_EQ(column(QStringLiteral("tel_remarks"), QStringLiteral("TL01")), QString());
    // Nothing saved, nothing said in the status bar.
    EXPECT_TRUE(news.texts.isEmpty());
}

// A row of another company cannot be loaded; the failure must clear what was shown, not leave the
// previous number on screen.
TEST_F(TelephoneMasterTest, ANumberThatCannotBeLoadedEmptiesTheFields)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    fx::addNumber({.slno = QStringLiteral("TLN1"), .telNo = QStringLiteral("9447000009"), .company = QStringLiteral("NV")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    ASSERT_EQ(s->TxTelNo->text(), QStringLiteral("9447000001"));
    EXPECT_FALSE(s->LoadNumber(QStringLiteral("TLN1")));
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(s->TxTelNo->text().isEmpty());
    EXPECT_TRUE(s->TxCode->text().isEmpty());
    EXPECT_FALSE(s->hasRecord());
    // With no record held, Disconnect is disabled. Both the click and a direct call must ask no
    // question and change no row.
    EXPECT_FALSE(s->CmDisconnect->isEnabled());
    // Disconnect has nothing to act on.
    QTest::mouseClick(s->CmDisconnect, Qt::LeftButton);
    s->disconnectNumber();
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(numbers(QStringLiteral("tel_status=1")), 0);
}

// Table of modes against button and field states: each case returns to Viewing, loads its key if
// any, then sets the mode under test.
TEST_F(TelephoneMasterTest, ModesSetButtonsAndTheDisconnectedFlag)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    fx::addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("9447000002"), .status = 1,
                   .cancelDate = QDate(2026, 5, 2)});
    frmTelNoMaster* s = open();
    struct Case {
        // An empty key means no record is loaded before the mode is set.
        const char* key;   // record shown, "" for none
        EntryMode mode;
        const char* caption;
        // fields covers the number box and the issue date together; the rest are the buttons of
        // the same names.
        bool fields, edit, newButton, cancel, close, disconnect;
    };
    const Case cases[] = {
        {"", EntryMode::Viewing, "New - F2", false, true, true, false, true, false},
        {"TL01", EntryMode::Viewing, "New - F2", false, true, true, false, true, true},
        {"TL01", EntryMode::Editing, "Save - F5", true, false, true, true, false, false},
        {"TL01", EntryMode::Adding, "Save - F5", true, false, true, true, false, false},
        {"TL02", EntryMode::Viewing, "New - F2", false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.caption);
        // Switching to Viewing first keeps a previous case's Editing or Adding state from
        // affecting the load.
        s->setMode(EntryMode::Viewing);
        if (*c.key) {
            // ASSERT ends the whole test on a failed load, since later cases would check a stale
            // record.
            ASSERT_TRUE(s->LoadNumber(QString::fromLatin1(c.key)));
        }
        s->setMode(c.mode);
        EXPECT_EQ(s->CmNew->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(s->TxTelNo->isEnabled(), c.fields);
        EXPECT_EQ(s->DtIssueDate->isEnabled(), c.fields);
        EXPECT_EQ(s->CmEdit->isEnabled(), c.edit);
        EXPECT_EQ(s->CmNew->isEnabled(), c.newButton);
        EXPECT_EQ(s->CmCancel->isEnabled(), c.cancel);
        EXPECT_EQ(s->CmClose->isEnabled(), c.close);
        EXPECT_EQ(s->CmDisconnect->isEnabled(), c.disconnect);
        // isEdit is true only in Editing; Adding leaves it false.
        EXPECT_EQ(s->isEdit, c.mode == EntryMode::Editing);
    }
    // The last case loaded TL02, so the disconnected flag and its dated label, in dd-MM-yyyy, are
    // checked once after the loop.
    EXPECT_TRUE(s->isDisconnected());
    EXPECT_EQ(s->LbDis->text(), QStringLiteral("Disconnected on 02-05-2026"));
}

// Disconnect must write only when the shown number is still in use, and only when a record is
// viewed.
TEST_F(TelephoneMasterTest, DisconnectActsOnlyOnTheShownNumberInUse)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    // Disconnected meanwhile by someone else: nothing is written, and the
    // number is shown as stored.
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_status=1, tel_cancel_date='2026-01-05'"));
    // A Yes is queued, so any question asked would be answered; nothing must still be written.
    ui().answers = {true};
    s->disconnectNumber();
    EXPECT_EQ(ui().messages.size(), 1u);
    // The label is refreshed from the stored cancel date rather than today's date.
    EXPECT_EQ(s->LbDis->text(), QStringLiteral("Disconnected on 05-01-2026"));
    EXPECT_EQ(column(QStringLiteral("tel_cancel_date"), QStringLiteral("TL01")), QStringLiteral("2026-01-05"));

    // While entering, Disconnect does nothing at all, nor does its key.
    ui().reset();
    // F2 starts an entry, in which neither the direct call nor F6 may ask anything.
    QTest::keyClick(s, Qt::Key_F2);
    s->TxTelNo->setText(QStringLiteral("9447000001"));
    EXPECT_FALSE(s->CmDisconnect->isEnabled());
    s->disconnectNumber();
    QTest::keyClick(s->TxTelNo, Qt::Key_F6);
    EXPECT_TRUE(ui().questions.empty());
}

// F6 does what the Disconnect button does, as its tool tip promises.
TEST_F(TelephoneMasterTest, F6DisconnectsAsItsButtonSays)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    EXPECT_EQ(s->CmDisconnect->toolTip(), QStringLiteral("Disconnect (F6)"));
    // No keeps the number in use; Yes disconnects it.
    for (const bool answer : {false, true}) {
        ui().reset();
        ui().answers = {answer};
        QTest::keyClick(s, Qt::Key_F6);
        ASSERT_EQ(ui().questions.size(), 1u);
        EXPECT_EQ(ui().questions[0].text, QStringLiteral("Are you sure you want to Disconnect"));
        EXPECT_EQ(column(QStringLiteral("tel_status"), QStringLiteral("TL01")), answer ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(s->isDisconnected(), answer);
    }
}

// A row stored with a null issue date loads, is edited and updated in place, recording user 18 as
// modifier without adding a row.
TEST_F(TelephoneMasterTest, LoadEditAndUpdateKeepingTheNumber)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                   .subscriber = QStringLiteral("501"), .issueDate = QVariant()});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    EXPECT_EQ(s->TxTelNo->text(), QStringLiteral("9447000001"));
    EXPECT_EQ(s->TxSubscriber->text(), QStringLiteral("Meera Nair"));
    EXPECT_EQ(s->TxProviderName->text(), QStringLiteral("AIRLINK"));
    EXPECT_EQ(s->DtIssueDate->date(), QDate(2009, 12, 1));  // no issue date stored
    EXPECT_TRUE(s->LbDis->text().isEmpty());
    QTest::keyClick(s, Qt::Key_F3);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    s->TxRemarks->setText(QStringLiteral("moved"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(QStringLiteral("tel_remarks"), QStringLiteral("TL01")), QStringLiteral("moved"));
    EXPECT_EQ(column(QStringLiteral("modified_by"), QStringLiteral("TL01")), QStringLiteral("18"));
    EXPECT_EQ(numbers(), 1);
    // After the update the screen has left editing.
    EXPECT_FALSE(s->isEdit);
}

// One user case: the test name suffix, the session user id and whether Edit should open editing.
struct EditCase {
    const char* name;
    const char* userId;
    bool edits;
};

class TelephoneMasterEdit : public TelephoneMasterTest, public ::testing::WithParamInterface<EditCase> {};

// Only user ids 1 and 18 get editing from the Edit button; other ids, including a non-number, are
// refused without any message.
TEST_P(TelephoneMasterEdit, OnlyUsersOneAndEighteen)
{
    session().userId = QString::fromLatin1(GetParam().userId);
    frmTelNoMaster* s = open();
    QTest::mouseClick(s->CmEdit, Qt::LeftButton);
    EXPECT_EQ(s->isEdit, GetParam().edits);
    // The main button caption shows whether editing started.
    EXPECT_EQ(s->CmNew->text(), GetParam().edits ? QStringLiteral("Save - F5") : QStringLiteral("New - F2"));
    EXPECT_TRUE(ui().messages.empty());
}

// The case name becomes the test name suffix, so it must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Users, TelephoneMasterEdit,
                         ::testing::Values(EditCase{"Administrator", "1", true}, EditCase{"Eighteen", "18", true},
                                           EditCase{"Other", "7", false}, EditCase{"NotANumber", "x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the financial year not the default one, New, Edit and Disconnect each give the same
// critical message and change nothing.
TEST_F(TelephoneMasterTest, ClosedYearRefusesEveryChange)
{
    session().finYearIsDefault = false;
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    QTest::keyClick(s, Qt::Key_F2);
    QTest::keyClick(s, Qt::Key_F3);
    QTest::mouseClick(s->CmDisconnect, Qt::LeftButton);
    // Three actions, three messages: every attempt is refused on its own.
    ASSERT_EQ(ui().messages.size(), 3u);
    for (const auto& m : ui().messages) {
        EXPECT_EQ(m.text, QStringLiteral("You Are Not Allowed to Modify the Data of this Financial Year.   "));
        EXPECT_EQ(m.icon, MessageIcon::Critical);
    }
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("New - F2"));
    EXPECT_EQ(column(QStringLiteral("tel_status"), QStringLiteral("TL01")), QStringLiteral("0"));
}

// Another row with the same number, disconnected earlier in unit KCH, must keep its own date while
// TL01 is disconnected.
TEST_F(TelephoneMasterTest, DisconnectAsksThenMarksTheNumberInUse)
{
    fx::addNumber({.slno = QStringLiteral("OLD1"), .telNo = QStringLiteral("9447000001"), .status = 1,
                   .unit = QStringLiteral("KCH"), .cancelDate = QDate(2024, 5, 2)});
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();

    // No keeps the number in use and writes nothing.
    ui().answers = {false};
    QTest::mouseClick(s->CmDisconnect, Qt::LeftButton);
    EXPECT_EQ(ui().questions.at(0).text, QStringLiteral("Are you sure you want to Disconnect"));
    EXPECT_EQ(column(QStringLiteral("tel_status"), QStringLiteral("TL01")), QStringLiteral("0"));

    ui().answers = {true};
    QTest::mouseClick(s->CmDisconnect, Qt::LeftButton);
    // Right after disconnecting, the label carries no date; the date appears once the record is
    // loaded again.
    EXPECT_EQ(s->LbDis->text(), QStringLiteral("Disconnected"));
    EXPECT_EQ(column(QStringLiteral("tel_status"), QStringLiteral("TL01")), QStringLiteral("1"));
    // The cancel date stored is today's, in ISO form.
    EXPECT_EQ(column(QStringLiteral("tel_cancel_date"), QStringLiteral("TL01")), QDate::currentDate().toString(Qt::ISODate));
    // The number disconnected earlier keeps its own date.
    EXPECT_EQ(column(QStringLiteral("tel_cancel_date"), QStringLiteral("OLD1")), QStringLiteral("2024-05-02"));

    // Shown again, only Close is left.
    s->LoadNumber(QStringLiteral("TL01"));
    EXPECT_EQ(s->LbDis->text(), QStringLiteral("Disconnected on ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    // cancel() on a disconnected record leaves only Close enabled.
    s->cancel();
    EXPECT_FALSE(s->CmEdit->isEnabled());
    EXPECT_FALSE(s->CmNew->isEnabled());
    EXPECT_FALSE(s->CmDisconnect->isEnabled());
    EXPECT_FALSE(s->CmCancel->isEnabled());
    EXPECT_TRUE(s->CmClose->isEnabled());
}

// A trigger makes the series update fail during the save, so the new row and the series change
// must both be undone.
TEST_F(TelephoneMasterTest, FailedSaveRollsBackRecordAndSeries)
{
    frmTelNoMaster* s = startNew();
    // The trigger raises SQLSTATE 45000 with its own text, which the screen's message must carry.
    fx::exec(QStringLiteral("CREATE TRIGGER corvina.no_series BEFORE UPDATE ON corvina.numbersetup FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='series locked'"));
    s->TxTelNo->setText(QStringLiteral("4712000000"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s, Qt::Key_F5);
    // The trigger is dropped straight after the save, before any ASSERT can end the test and leave
    // it in place.
    fx::exec(QStringLiteral("DROP TRIGGER corvina.no_series"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("series locked")));
    // No row remains, so the insert made before the series update was rolled back with it.
    EXPECT_EQ(numbers(), 0);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    // The entry stays open with the typed number, ready to be saved again.
    EXPECT_EQ(s->TxTelNo->text(), QStringLiteral("4712000000"));
}

// Enter moves focus along the fields, but stops on an empty provider and on a subscriber that is
// not an employee.
TEST_F(TelephoneMasterTest, EnterMovesThroughTheFields)
{
    frmTelNoMaster* s = startNew();
    // The window must be active for focusWidget() to report real focus.
    ASSERT_TRUE(fx::activate(s));
    s->TxTelNo->setFocus();
    QTest::keyClick(s->TxTelNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->TxProviderCode);
    QTest::keyClick(s->TxProviderCode, Qt::Key_Return);  // empty: stays
    EXPECT_EQ(QApplication::focusWidget(), s->TxProviderCode);
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s->TxProviderCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->TxServiceTypeCode);
    // An empty service type does not hold focus, unlike the provider.
    QTest::keyClick(s->TxServiceTypeCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->TxSubCode);
    // Enter on an empty subscriber gives the select-subscriber message and keeps focus there.
    QTest::keyClick(s->TxSubCode, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select the Subscriber.   "));
    EXPECT_EQ(QApplication::focusWidget(), s->TxSubCode);
    s->TxCug->setFocus();
    QTest::keyClick(s->TxCug, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->TxAllowance);
    QTest::keyClick(s->TxAllowance, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->DtIssueDate);
}

// Edit, cancel, then New takes a fresh code and clears the number but keeps the issue and return
// dates of the record that was shown.
TEST_F(TelephoneMasterTest, EditCancelThenNewInsertsAndKeepsTheDates)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                   .issueDate = QDate(2025, 3, 9)});
    // The return date is set directly because the fixture call takes no such field; it is shown as
    // 31-Jan-2026.
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_return_date='2026-01-31'"));
    session().openRecordKey = QStringLiteral("TL01");
    frmTelNoMaster* s = open();
    QTest::keyClick(s, Qt::Key_F3);
    QTest::keyClick(s, Qt::Key_F8);
    QTest::keyClick(s, Qt::Key_F2);
    EXPECT_EQ(s->TxCode->text(), QStringLiteral("TLTVM000007"));
    EXPECT_TRUE(s->TxTelNo->text().isEmpty());
    EXPECT_EQ(s->DtIssueDate->date(), QDate(2025, 3, 9));
    EXPECT_EQ(s->TxReturnDate->text(), QStringLiteral("31-Jan-2026"));
    s->TxTelNo->setText(QStringLiteral("9447000002"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(numbers(), 2);
    EXPECT_EQ(column(QStringLiteral("tel_no"), QStringLiteral("TL01")), QStringLiteral("9447000001"));
    // The new row stores the kept issue date, and TL01 is left as it was.
    EXPECT_EQ(column(QStringLiteral("tel_issue_date"), QStringLiteral("TLTVM000007")), QStringLiteral("2025-03-09"));
}

// The master is opened from the list screen with the main window behind it; function keys must
// keep reaching the master through a save and a cancel.
TEST_F(TelephoneMasterTest, FunctionKeysKeepWorkingAfterOpeningSavingAndCancelling)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001"),
                   .subscriber = QStringLiteral("501")});
    frmMain* main = screens::get<frmMain>();
    main->show();
    ASSERT_TRUE(fx::activate(main));
    auto* list = screens::show<frmTelephoneNumbersList>();
    ASSERT_TRUE(fx::waitForFill());
    // Row 1, column 2 of the list is the cell clicked; a single click first, then a double click
    // to open the number.
    const QRect cell = list->FbEvent->visualRect(list->FbEvent->model()->index(1, 2));
    QTest::mouseClick(list->FbEvent->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->FbEvent->viewport(), Qt::LeftButton, {}, cell.center());
    frmTelNoMaster* s = screens::find<frmTelNoMaster>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->TxTelNo->text(), QStringLiteral("9447000001"));
    // The keyboard is on the master, not on the list behind it.
    auto focused = [s] {
        QWidget* w = QApplication::focusWidget();
        EXPECT_TRUE(w && s->isAncestorOf(w)) << (w ? w->objectName().toStdString() : "no focus");
        return w ? w : static_cast<QWidget*>(s);
    };
    QTest::keyClick(focused(), Qt::Key_F2);
    ASSERT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(QApplication::focusWidget(), s->TxTelNo);
    // Typing into the number box shows F2 put focus there.
    QTest::keyClicks(s->TxTelNo, QStringLiteral("9447000002"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    QTest::keyClick(s->TxTelNo, Qt::Key_F5);
    ASSERT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(numbers(QStringLiteral("tel_no='9447000002'")), 1);
    QTest::keyClick(focused(), Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    QTest::keyClick(focused(), Qt::Key_F8);
    ASSERT_EQ(s->mode(), EntryMode::Viewing);
    QTest::keyClick(focused(), Qt::Key_F2);
    EXPECT_EQ(s->mode(), EntryMode::Adding);
}

// Each box's character limit must be positive and no longer than its column's character length.
TEST_F(TelephoneMasterTest, BoxLimitsNeverExceedTheirColumns)
{
    frmTelNoMaster* s = open();
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {s->TxCode, "tel_slno"},           {s->TxTelNo, "tel_no"},       {s->TxProviderCode, "tel_provider_code"},
        {s->TxServiceTypeCode, "tel_service_code"}, {s->TxSubCode, "tel_sub_code"}, {s->TxRemarks, "tel_remarks"},
        {s->TxAcNo, "tel_ac_code"},        {s->TxStdCode, "tel_std_code"}, {s->TxShortCode, "tel_short_code"},
    };
    for (const auto& [box, columnName] : boxes) {
        SCOPED_TRACE(columnName);
        // fx::count is used to read the single integer the schema query returns.
        const int width = fx::count(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                                   "WHERE TABLE_SCHEMA='corvina' AND TABLE_NAME='acc_telnomaster' AND "
                                                   "COLUMN_NAME=?"),
                                    {QString::fromLatin1(columnName)});
        // A positive width also shows the column exists and holds characters.
        ASSERT_GT(width, 0);
        const int limit = characterLimit(box);
        EXPECT_GT(limit, 0);
        EXPECT_LE(limit, width);
    }
}

// An amount the screen cannot read must refuse the save with one message, not be stored as zero.
TEST_F(TelephoneMasterTest, AnAmountThatCannotBeReadIsNeverSavedAsZero)
{
    frmTelNoMaster* s = startNew();
    s->TxTelNo->setText(QStringLiteral("222"));
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    // Text that reached the box past its key filter.
    s->TxAllowance->setText(QStringLiteral("1,500.00"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(numbers(), 0);
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    ui().reset();
    // The same amount without the comma saves as 1500.00.
    s->TxAllowance->setText(QStringLiteral("1500.00"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(QStringLiteral("tel_allowance"), QStringLiteral("TLTVM000007")), QStringLiteral("1500.00"));
}

// Changing TL02 to TL01's number during an edit: the database's refusal is shown as the screen's
// duplicate message.
TEST_F(TelephoneMasterTest, TheDatabaseRefusingASecondNumberInUseReadsAsTheScreensMessage)
{
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    fx::addNumber({.slno = QStringLiteral("TL02"), .telNo = QStringLiteral("9447000002")});
    session().openRecordKey = QStringLiteral("TL02");
    frmTelNoMaster* s = open();
    QTest::keyClick(s, Qt::Key_F3);
    // The update runs no number test of its own: the unique key refuses it.
    s->TxTelNo->setText(QStringLiteral("9447000001"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kSame);
    // The screen stays in editing and the stored number of TL02 is unchanged.
    EXPECT_EQ(s->mode(), EntryMode::Editing);
    EXPECT_EQ(column(QStringLiteral("tel_no"), QStringLiteral("TL02")), QStringLiteral("9447000002"));
}

// F2 in the list's search box opens the master in adding mode with focus on the number box.
TEST_F(TelephoneMasterTest, NewFromTheListPutsTheKeyboardOnTheNumber)
{
    frmMain* main = screens::get<frmMain>();
    main->show();
    ASSERT_TRUE(fx::activate(main));
    // As the login leaves it: the user's administrator mark.
    session().openRecordKey = QStringLiteral("0");
    auto* list = screens::show<frmTelephoneNumbersList>();
    QTest::keyClick(list->TxSearch, Qt::Key_F2);
    EXPECT_TRUE(ui().messages.empty());
    // Pending events run so the newly shown master can take focus.
    QCoreApplication::processEvents();
    frmTelNoMaster* s = screens::find<frmTelNoMaster>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(QApplication::focusWidget(), s->TxTelNo);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9447000005"));
    EXPECT_EQ(s->TxTelNo->text(), QStringLiteral("9447000005"));
    // The typed digits reach only the master, leaving the list's search box empty.
    EXPECT_TRUE(list->TxSearch->text().isEmpty());
}

// Who held a number when. A number stored before its history was kept gets
// its earlier holder from its issue date; a change of the subscriber or the
// amounts closes the period before and opens one; a change put right the
// same day replaces that day's; a disconnection closes the last. The master
// lists the periods, the latest first.
TEST_F(TelephoneMasterTest, EveryChangeOfTheHolderOrTheAmountsIsKeptAsAPeriod)
{
    // Giving the number to employee 502 today closes employee 501's period yesterday; changing the
    // CUG amount the same day replaces today's period rather than adding one.
    frmTelNoMaster* s = openMeerasNumber();
    giveToAnil(s);
    QTest::keyClick(s, Qt::Key_F3);
    s->TxCug->setText(QStringLiteral("300"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();

    const QDate today = QDate::currentDate();
    EXPECT_EQ(column(QStringLiteral("tel_cug"), QStringLiteral("TL01")), QStringLiteral("300.00"));
    // Two periods, the latest first: today's for employee 502, then 501's from the issue date.
    ASSERT_EQ(s->GrHistory->rowCount(), 2);
    const auto cell = [s](int row, int column) { return s->GrHistory->item(row, column)->text(); };
    EXPECT_EQ(cell(0, 0), dates::shortDate(today));
    EXPECT_EQ(cell(0, 1), QStringLiteral("now"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("Anil Kumar"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("300.00"));
    // The changed-by column starts with the session user's name followed by a space.
    EXPECT_TRUE(cell(0, 6).startsWith(QStringLiteral("clerk "))) << cell(0, 6).toStdString();
    EXPECT_EQ(cell(1, 0), dates::shortDate(QDate(2025, 1, 15)));
    EXPECT_EQ(cell(1, 1), dates::shortDate(today.addDays(-1)));
    EXPECT_EQ(cell(1, 2), QStringLiteral("Meera Nair"));
    // Deduct 0 is shown as Yes.
    EXPECT_EQ(cell(1, 5), QStringLiteral("Yes"));

    // A save that changes none of them keeps the periods as they are.
    QTest::keyClick(s, Qt::Key_F3);
    s->TxRemarks->setText(QStringLiteral("desk phone"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(s->GrHistory->rowCount(), 2);

    ui().answers = {true};
    // F6, answered Yes, closes employee 502's open period with today's date.
    QTest::keyClick(s, Qt::Key_F6);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT hist_to FROM corvina.acc_telno_history WHERE tel_sub_code='502'")),
              today.toString(Qt::ISODate));

    // The numbers an employee held, with the periods.
    const QVector<number_history::Period> meera = number_history::periodsOfHolder(QStringLiteral("501"));
    ASSERT_EQ(meera.size(), 1);
    EXPECT_EQ(meera[0].telNo, QStringLiteral("9447000001"));
    EXPECT_EQ(meera[0].to, today.addDays(-1));
}

// The report of an employee's numbers: every number they held, with the periods.
TEST_F(TelephoneMasterTest, NumbersByHolderListsTheNumbersAnEmployeeHeld)
{
    // The holder report lists one row for each number and period an employee held.
    frmTelNoMaster* s = openMeerasNumber();
    giveToAnil(s);

    auto* report = screens::show<frmrptNumbersByHolder>();
    // The typed name filters the report's pick list; pickFirst accepts the only match.
    QTest::keyClicks(report->TxEmpSlno, QStringLiteral("Meera"));
    pickFirst(report->TxEmpSlno);
    EXPECT_EQ(report->TxEmpName->text(), QStringLiteral("Meera Nair"));
    QTest::keyClick(report, Qt::Key_F5);
    // lastRow one past the heading row means exactly one data row.
    ASSERT_EQ(report->lastRow, frmrptNumbersByHolder::kHeadingRow + 1);
    const int row = frmrptNumbersByHolder::kHeadingRow + 1;
    EXPECT_EQ(report->FBook->text(row, frmrptNumbersByHolder::NumberColumn), QStringLiteral("9447000001"));
    EXPECT_EQ(report->FBook->value(row, frmrptNumbersByHolder::FromColumn).toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(report->FBook->value(row, frmrptNumbersByHolder::ToColumn).toDate(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(report->FBook->text(row, frmrptNumbersByHolder::UnitColumn), QStringLiteral("TVM"));

    // selectAll makes the typed name replace the previous serial.
    report->TxEmpSlno->selectAll();
    QTest::keyClicks(report->TxEmpSlno, QStringLiteral("Anil"));
    pickFirst(report->TxEmpSlno);
    QTest::keyClick(report, Qt::Key_F5);
    ASSERT_EQ(report->lastRow, frmrptNumbersByHolder::kHeadingRow + 1);
    // A period not yet closed is shown as still held.
    EXPECT_EQ(report->FBook->text(row, frmrptNumbersByHolder::ToColumn), QStringLiteral("still held"));
}

// A number never changed since the history was kept shows its holder from
// its issue date, in the master and in the holder's report.
TEST_F(TelephoneMasterTest, ANumberNeverChangedShowsItsHolderFromItsIssueDate)
{
    // With no history rows and no change, the master shows one open period from the issue date,
    // and number_history returns it with an invalid end date.
    frmTelNoMaster* s = openMeerasNumber();
    ASSERT_EQ(s->GrHistory->rowCount(), 1);
    EXPECT_EQ(s->GrHistory->item(0, 0)->text(), dates::shortDate(QDate(2025, 1, 15)));
    EXPECT_EQ(s->GrHistory->item(0, 1)->text(), QStringLiteral("now"));
    EXPECT_EQ(s->GrHistory->item(0, 2)->text(), QStringLiteral("Meera Nair"));
    const QVector<number_history::Period> meera = number_history::periodsOfHolder(QStringLiteral("501"));
    ASSERT_EQ(meera.size(), 1);
    EXPECT_EQ(meera[0].telNo, QStringLiteral("9447000001"));
    EXPECT_FALSE(meera[0].to.isValid());
}
