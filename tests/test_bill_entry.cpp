// The bill entry screen driven at the keyboard as a clerk enters a month's bill.
#include "access/main_window.h"
#include "bills/bill_entry.h"
#include "bills/bill_lines_grid.h"
#include "bills/bill_list.h"
#include "bills/bill_store.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {
// Returns the value of one header column of a bill, as fx::scalar gives it. For a bill that is not
// stored the tests expect an empty string, which is how they check that nothing was written.
QString header(const QString& column, const QString& billNo)
{
    return fx::scalar(QStringLiteral("SELECT %1 FROM %2.acc_tel_exp WHERE tel_bill_no=?").arg(column, fx::kYearDb),
                      {billNo});
}
int lines(const QString& billNo)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp_trans WHERE trans_bill_no=?").arg(fx::kYearDb),
                     {billNo});
}
// Returns the next number of the unit's bill series: TLE0002 once TLE0001 is saved. A refused save
// leaves TLE0001, which shows that no number was used up.
QString series()
{
    return fx::scalar(QStringLiteral("SELECT no_value FROM %1.numbersetup WHERE no_id='TLE_QZ_TVM'").arg(fx::kYearDb));
}
}  // namespace

class BillEntryTest : public ProgramTest {
protected:
    // Each test starts as clerk in a session, with billing set up and the main window shown and
    // activated so that key presses reach its children.
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addBillingSetup();
        fx::enterSession(18, QStringLiteral("clerk"));
        main_ = screens::get<frmMain>();
        main_->show();
        fx::activate(main_);
    }

    // F2 on the bill list opens the entry screen. The result is null if nothing opened, which the
    // first test asserts against.
    frmTelephoneExp* startNewBill()
    {
        auto* list = screens::show<frmTelephoneExpenseList>();
        QTest::keyClick(list, Qt::Key_F2);
        return screens::find<frmTelephoneExp>();
    }

    // A new AIRLINK bill of the month, the editor on the first line's number.
    frmTelephoneExp* startBillOf(const QDate& month)
    {
        // A screen left open by the previous case is reused. setMode(Viewing) gives up that case's
        // bill without asking, so F2 starts a fresh bill at once. The provider is then chosen with
        // the AIR search, and startLines puts the editor on the first line.
        frmTelephoneExp* s = screens::find<frmTelephoneExp>();
        if (!s) {
            s = startNewBill();
        } else {
            // What the case before left unsaved is given up.
            s->setMode(EntryMode::Viewing);
            QTest::keyClick(s, Qt::Key_F2);
        }
        fx::pickWithF1(s->TxProviderCode, QStringLiteral("AIR"), main_);
        s->DtMonth->setDate(month);
        s->Lines->startLines();
        return s;
    }

    // A whole line: the number chosen, its bill code, amount and sort.
    void enterLine(frmTelephoneExp* s, const QString& search, const QString& code, const QString& amount,
                   const QString& sort)
    {
        // Return after the pick moves the editor from the number to the bill code. Each typeInto
        // types a value and moves one cell on, so after one call the editor stands on the next
        // line's number: curRow is 2 after the first line.
        pickNumber(s, search);
        QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
        typeInto(s->Lines->TxMove, code);
        typeInto(s->Lines->TxMove, amount);
        typeInto(s->Lines->TxMove, sort);
    }

    // A bill of another workstation with a line of the number.
    static void addOtherBill(const QString& billNo, const QString& provider, const QDate& month, const QString& telNo)
    {
        // The other bill's line, of 600, gets subscriber code 501 for 9447000001 and 502 for any
        // other number.
        fx::addBillHeader(billNo, provider, month);
        fx::addBillLine(billNo, telNo, 600);
        fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_sub_code=? WHERE trans_bill_no=?").arg(fx::kYearDb),
                 {telNo == QStringLiteral("9447000001") ? QStringLiteral("501") : QStringLiteral("502"), billNo});
    }

    // A bill saved by one case is no other bill of the next.
    static void dropBill(const QString& billNo)
    {
        // Only the header row is deleted, by bill number.
        fx::exec(QStringLiteral("DELETE FROM %1.acc_tel_exp WHERE tel_bill_no=?").arg(fx::kYearDb), {billNo});
    }

    // The editor's (row, column), shaped to compare with std::make_pair.
    std::pair<int, int> editorCell(frmTelephoneExp* s) const { return {s->Lines->curRow, s->Lines->curCol}; }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // F1 in the focused number cell, the search typed, the first row taken.
    void pickNumber(frmTelephoneExp* s, const QString& search)
    {
        // The search goes into the number cell itself. The pick-list handler is registered before
        // F1 so that it runs while the list is open, and Return takes the first row found. The
        // main window is activated again afterwards, as the first test explains.
        s->Lines->TxMove->setText(search);
        fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
        QTest::keyClick(s->Lines->TxMove, Qt::Key_F1);
        fx::activate(main_);
    }

    void typeInto(QWidget* w, const QString& text)
    {
        // keyClicks types the value and Return enters it, moving the editor on.
        QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key_Return);
    }

    // Replaced in the every-way-out test whenever a case closes the main window.
    frmMain* main_ = nullptr;
};

TEST_F(BillEntryTest, AMonthsBillEnteredAtTheKeyboard)
{
    frmTelephoneExp* s = startNewBill();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Telephone Expense"));
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(s->CmNew->text(), QStringLiteral("Save - F5"));
    // The first bill takes the series' first number, TLE0001, before anything is saved.
    EXPECT_EQ(s->LbSerialNo->text(), QStringLiteral("TLE0001"));
    EXPECT_EQ(focused(), s->TxProviderCode);

    fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
    // An empty search with Return takes the first provider, PSP1 AIRLINK.
    QTest::keyClick(s->TxProviderCode, Qt::Key_F1);
    EXPECT_EQ(s->TxProviderCode->text(), QStringLiteral("PSP1"));
    EXPECT_EQ(s->TxProviderName->text(), QStringLiteral("AIRLINK"));
    // The offscreen platform does not give the main window back its activation
    // when the pick list closes, as a desktop does.
    fx::activate(main_);
    QTest::keyClick(s->TxProviderCode, Qt::Key_Return);
    // Focus can sit on the date box's inner line edit, hence the ancestor test.
    ASSERT_TRUE(s->DtMonth->isAncestorOf(focused()) || focused() == s->DtMonth);
    s->DtMonth->setDate(QDate(2026, 11, 1));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(s->DtEntryDate->isAncestorOf(focused()) || focused() == s->DtEntryDate);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), s->Lines->TxMove);
    EXPECT_TRUE(s->Lines->TxMove->isVisible());

    // Line 1: number by F1, bill code, amount, sort.
    pickNumber(s, QStringLiteral("Meera"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    typeInto(s->Lines->TxMove, QStringLiteral("880001"));
    typeInto(s->Lines->TxMove, QStringLiteral("500"));
    // The deduction column comes out at 200.00 for an amount of 500 on this number, before the
    // sort is typed.
    EXPECT_EQ(s->Lines->cell(1, static_cast<int>(BillColumn::SalDed)), QStringLiteral("200.00"));
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("500.00"));
    typeInto(s->Lines->TxMove, QStringLiteral("1"));
    // Line 2: a number whose bill is not deducted.
    pickNumber(s, QStringLiteral("Anil"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    typeInto(s->Lines->TxMove, QStringLiteral("880002"));
    typeInto(s->Lines->TxMove, QStringLiteral("150.5"));
    typeInto(s->Lines->TxMove, QStringLiteral("2"));
    // The grand total adds the two amounts: 500 + 150.5 = 650.50, shown with two decimals.
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("650.50"));
    // Enter on the empty number of line 3: on to the remarks, then to Save.
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    ASSERT_EQ(focused(), s->TxRemarks);
    typeInto(s->TxRemarks, QStringLiteral("November's bill"));
    ASSERT_EQ(focused(), s->CmNew);
    QTest::keyClick(focused(), Qt::Key_Return);

    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(header(QStringLiteral("tel_bill_amt"), QStringLiteral("TLE0001")), QStringLiteral("650.50"));
    EXPECT_EQ(header(QStringLiteral("tel_bill_month"), QStringLiteral("TLE0001")), QStringLiteral("2026-11-01"));
    EXPECT_EQ(header(QStringLiteral("tel_remarks"), QStringLiteral("TLE0001")), QStringLiteral("November's bill"));
    EXPECT_EQ(lines(QStringLiteral("TLE0001")), 2);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT trans_deduct_amt FROM %1.acc_tel_exp_trans WHERE trans_tel_no='9447000001'")
                             .arg(fx::kYearDb)),
              QStringLiteral("200.00"));
    // The save used TLE0001 and moved the series on to TLE0002.
    EXPECT_EQ(series(), QStringLiteral("TLE0002"));
    // The codes come back as typed.
    ASSERT_TRUE(s->LoadBill(QStringLiteral("TLE0001")));
    EXPECT_EQ(s->Lines->cell(1, static_cast<int>(BillColumn::BillNo)), QStringLiteral("880001"));
    EXPECT_EQ(s->Lines->cell(1, static_cast<int>(BillColumn::Sort)), QStringLiteral("1"));
    // The keys still work: F2 starts the next bill.
    QTest::keyClick(focused(), Qt::Key_F2);
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(s->LbSerialNo->text(), QStringLiteral("TLE0002"));
}

TEST_F(BillEntryTest, ShownEditedThenFinalised)
{
    // The header is stored on the 15th. The screen still shows the 1st of the month, and its
    // total, 340, is set by hand to match the lines: 300 + 40.
    fx::addBillHeader(QStringLiteral("TLE0007"), QStringLiteral("PSP1"), QDate(2026, 10, 15));
    fx::addBillLine(QStringLiteral("TLE0007"), QStringLiteral("9447000001"), 300);
    fx::addBillLine(QStringLiteral("TLE0007"), QStringLiteral("9447000002"), 40);
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_sub_code='501' WHERE trans_tel_no='9447000001'")
                 .arg(fx::kYearDb));
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp_trans SET trans_sub_code='502' WHERE trans_tel_no='9447000002'")
                 .arg(fx::kYearDb));
    fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET tel_bill_amt=340").arg(fx::kYearDb));
    auto* list = screens::show<frmTelephoneExpenseList>();
    // lastRow counts the heading row, so one stored bill gives 2.
    ASSERT_EQ(list->lastRow, 2);
    emit list->FbTelephone->rowDoubleClicked(2);
    frmTelephoneExp* s = screens::find<frmTelephoneExp>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(s->LbSerialNo->text(), QStringLiteral("TLE0007"));
    EXPECT_EQ(s->TxProviderName->text(), QStringLiteral("AIRLINK"));
    EXPECT_EQ(s->DtMonth->date(), QDate(2026, 10, 1));
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("340.00"));
    EXPECT_EQ(s->Lines->lines().size(), 2);
    EXPECT_TRUE(s->CmEdit->isEnabled());
    EXPECT_TRUE(s->CmFinalise->isEnabled());

    // Edit, drop the second line, save: the stored lines are replaced.
    QTest::keyClick(focused() ? focused() : s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    EXPECT_FALSE(s->CmEdit->isEnabled());
    EXPECT_FALSE(s->CmFinalise->isEnabled());
    s->Lines->curRow = 2;
    s->Lines->curCol = 1;
    s->Lines->PlaceEditor();
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(lines(QStringLiteral("TLE0007")), 1);
    EXPECT_EQ(header(QStringLiteral("tel_bill_amt"), QStringLiteral("TLE0007")), QStringLiteral("300.00"));

    // Edit given up with Cancel: the bill is shown as stored again, so that
    // what Finalise locks is what is on the screen.
    const QString remarks = s->TxRemarks->text();
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    s->TxRemarks->setText(QStringLiteral("changed, then given up"));
    s->Lines->curRow = 1;
    s->Lines->curCol = 1;
    s->Lines->PlaceEditor();
    // Both lines are now removed on screen. The Cancel below, answered Yes, must bring back the
    // one stored line and the stored remarks.
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(s->Lines->lines().size(), 0);
    ui().answers = {true};
    QTest::keyClick(s, Qt::Key_F8);
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Discard the bill being entered?"));
    EXPECT_TRUE(ui().questions[0].defaultNo);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(s->TxRemarks->text(), remarks);
    EXPECT_EQ(s->Lines->lines().size(), 1);
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("300.00"));
    EXPECT_EQ(lines(QStringLiteral("TLE0007")), 1);

    // Finalise asks first, No being the default.
    ui().reset();
    // No is queued, so the first finalise leaves tel_finalise at 0; a second one answered Yes sets
    // it to 1.
    ui().answers = {false};
    s->finalise();
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text,
              QStringLiteral("Finalise TLE0007? A finalised bill can no longer be changed."));
    EXPECT_TRUE(ui().questions[0].defaultNo);
    EXPECT_EQ(header(QStringLiteral("tel_finalise"), QStringLiteral("TLE0007")), QStringLiteral("0"));
    ui().answers = {true};
    s->finalise();
    EXPECT_EQ(header(QStringLiteral("tel_finalise"), QStringLiteral("TLE0007")), QStringLiteral("1"));
    EXPECT_EQ(s->LbFinalise->text(), QStringLiteral("Finalised"));
    EXPECT_FALSE(s->CmEdit->isEnabled());
    EXPECT_FALSE(s->CmFinalise->isEnabled());
    // F3 on a finalised bill does not start an edit.
    QTest::keyClick(s, Qt::Key_F3);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    // Shown again later: still finalised.
    ASSERT_TRUE(s->LoadBill(QStringLiteral("TLE0007")));
    EXPECT_EQ(s->LbFinalise->text(), QStringLiteral("Finalised"));
    EXPECT_FALSE(s->CmEdit->isEnabled());
}

TEST_F(BillEntryTest, SaveNeedsAProviderAndAnotherProviderDropsTheLines)
{
    frmTelephoneExp* s = startNewBill();
    // F5 with no provider stores nothing and shows a Critical message.
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select The Event.   "));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);

    ui().reset();
    s->TxProviderCode->setText(QStringLiteral("PSP1"));
    s->Lines->startLines();
    pickNumber(s, QStringLiteral("Meera"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    typeInto(s->Lines->TxMove, QStringLiteral("880001"));
    typeInto(s->Lines->TxMove, QStringLiteral("500"));
    ASSERT_EQ(s->TxGrandTotal->text(), QStringLiteral("500.00"));
    // A new provider code clears the lines, and the total falls back to 0.00.
    s->TxProviderCode->setText(QStringLiteral("PSP2"));
    EXPECT_TRUE(s->Lines->lines().isEmpty());
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("0.00"));
}

TEST_F(BillEntryTest, ACodeTypedOverTheProviderOrANumberTypedInALineIsNotSaved)
{
    // A provider code typed, not chosen: no known provider, nothing stored.
    frmTelephoneExp* s = startNewBill();
    // Typing a code without picking it gives the same refusal as no provider, with focus left on
    // the provider box.
    QTest::keyClicks(s->TxProviderCode, QStringLiteral("XYZ"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select The Event.   "));
    EXPECT_EQ(focused(), s->TxProviderCode);
    EXPECT_EQ(s->mode(), EntryMode::Adding);

    // A number typed in line 2 (in the master, but not chosen): the save is
    // refused and the editor goes to that line; the chosen line 1 stays.
    ui().reset();
    s->TxProviderCode->clear();
    fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
    QTest::keyClick(s->TxProviderCode, Qt::Key_F1);
    fx::activate(main_);
    s->DtMonth->setDate(QDate(2026, 11, 1));
    s->Lines->startLines();
    pickNumber(s, QStringLiteral("Meera"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    typeInto(s->Lines->TxMove, QStringLiteral("880001"));
    typeInto(s->Lines->TxMove, QStringLiteral("500"));
    typeInto(s->Lines->TxMove, QStringLiteral("1"));
    // The number is typed, not picked. It is refused at once, and the Down key moves off the line
    // before the save is tried.
    typeInto(s->Lines->TxMove, QStringLiteral("9447000002"));
    ASSERT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Down);
    ui().reset();
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(std::make_pair(s->Lines->curRow, s->Lines->curCol), std::make_pair(2, 1));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);
    // The refused save did not use up the bill number.
    EXPECT_EQ(series(), QStringLiteral("TLE0001"));

    // Chosen from the list instead, the bill is saved with both lines.
    ui().reset();
    pickNumber(s, QStringLiteral("Anil"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
    // The "0.00" the typed number left in its code is typed over.
    s->Lines->TxMove->selectAll();
    typeInto(s->Lines->TxMove, QStringLiteral("880002"));
    typeInto(s->Lines->TxMove, QStringLiteral("150"));
    typeInto(s->Lines->TxMove, QStringLiteral("2"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    EXPECT_EQ(lines(QStringLiteral("TLE0001")), 2);
}

TEST_F(BillEntryTest, ANumberOfAnEventIsNotSavedAndAClosedYearChangesNothing)
{
    // An event expense row already holds TLE0001, the number the new bill would get, so the save
    // reports an existing entry and stores nothing.
    fx::exec(QStringLiteral("INSERT INTO %1.acc_eventexp (event_slno, comp_code, unit_code) VALUES ('TLE0001','QZ','TVM')").arg(fx::kYearDb));
    frmTelephoneExp* s = startNewBill();
    fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->TxtSearch, Qt::Key_Return); });
    QTest::keyClick(s->TxProviderCode, Qt::Key_F1);
    fx::activate(main_);
    s->DtMonth->setDate(QDate(2026, 11, 1));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("The Same Entry Already Exists.   "));
    EXPECT_EQ(s->mode(), EntryMode::Adding);
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);
    EXPECT_EQ(series(), QStringLiteral("TLE0001"));

    ui().answers = {true};
    QTest::keyClick(s, Qt::Key_F8);
    ui().reset();
    // With the session's year not the default year, F2 refuses to start a bill and the screen
    // stays in Viewing.
    session().finYearIsDefault = false;
    QTest::keyClick(s, Qt::Key_F2);
    EXPECT_EQ(ui().onlyMessage(), kNotThisYear);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
}

TEST_F(BillEntryTest, ModesSetCaptionsAndButtons)
{
    fx::addBillHeader(QStringLiteral("TLE0007"), QStringLiteral("PSP1"), QDate(2026, 10, 1));
    frmTelephoneExp* s = screens::show<frmTelephoneExp>();
    struct Case {
        bool loadStored;
        EntryMode mode;
        const char* caption;
        bool fields, edit, finalise, cancel, close;
    };
    // Each case starts from Viewing and optionally loads the stored bill before switching mode.
    // The first case has nothing loaded, so Edit and Finalise stay off even in Viewing.
    const Case cases[] = {
        {false, EntryMode::Viewing, "New - F2", false, false, false, false, true},  // nothing stored shown
        {true, EntryMode::Viewing, "New - F2", false, true, true, false, true},
        {true, EntryMode::Editing, "Save - F5", true, false, false, true, false},
        {true, EntryMode::Adding, "Save - F5", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        s->setMode(EntryMode::Viewing);
        if (c.loadStored) {
            ASSERT_TRUE(s->LoadBill(QStringLiteral("TLE0007")));
        }
        s->setMode(c.mode);
        EXPECT_EQ(s->CmNew->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(s->TxProviderCode->isEnabled(), c.fields);
        EXPECT_EQ(s->TxRemarks->isEnabled(), c.fields);
        EXPECT_EQ(s->CmEdit->isEnabled(), c.edit);
        EXPECT_EQ(s->CmFinalise->isEnabled(), c.finalise);
        EXPECT_EQ(s->CmCancel->isEnabled(), c.cancel);
        EXPECT_EQ(s->CmClose->isEnabled(), c.close);
        EXPECT_EQ(s->isEdit, c.mode == EntryMode::Editing);
        EXPECT_EQ(s->Lines->isEntering(), c.mode != EntryMode::Viewing);
    }
}

// ------------------------------------------------ A number billed again in a month

TEST_F(BillEntryTest, ANumberInAnotherBillOfTheMonthIsAskedAboutAtEnter)
{
    // TLE0009 is in the same month and with the same provider. Dated the 20th, it still counts for
    // November.
    addOtherBill(QStringLiteral("TLE0009"), QStringLiteral("PSP1"), QDate(2026, 11, 20), QStringLiteral("9447000001"));
    // Bills that do not count: another month, another provider.
    addOtherBill(QStringLiteral("TLE0010"), QStringLiteral("PSP1"), QDate(2026, 10, 1), QStringLiteral("9447000002"));
    addOtherBill(QStringLiteral("TLE0011"), QStringLiteral("PSP2"), QDate(2026, 11, 1), QStringLiteral("9447000002"));
    const QString question = QStringLiteral("9447000001 is already billed in TLE0009 for Nov-2026. Bill it again?");
    // Yes keeps Meera's line, so two lines are saved. No clears it before Anil's line is entered,
    // so only Anil's is saved.
    const struct {
        const char* name;
        bool yes;
        int linesSaved;
    } cases[] = {{"Yes keeps the line", true, 2}, {"No empties it", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmTelephoneExp* s = startBillOf(QDate(2026, 11, 1));
        const QString billNo = s->LbSerialNo->text();
        ui().reset();
        pickNumber(s, QStringLiteral("Meera"));
        // The answer is queued just before the Return that ends the number cell, because that is
        // where the question is asked.
        ui().answers.push_back(c.yes);
        QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
        ASSERT_EQ(ui().questions.size(), 1u);
        EXPECT_EQ(ui().questions[0].text, question);
        EXPECT_EQ(ui().questions[0].icon, MessageIcon::Question);
        EXPECT_TRUE(ui().messages.empty());
        if (c.yes) {
            EXPECT_EQ(s->Lines->cell(1, static_cast<int>(BillColumn::PhoneNo)), QStringLiteral("9447000001"));
            EXPECT_EQ(editorCell(s), std::make_pair(1, static_cast<int>(BillColumn::BillNo)));
            typeInto(s->Lines->TxMove, QStringLiteral("880001"));
            typeInto(s->Lines->TxMove, QStringLiteral("500"));
            typeInto(s->Lines->TxMove, QStringLiteral("1"));
        } else {
            // As if the number had never been chosen.
            EXPECT_EQ(s->Lines->row(1), BillLine{});
            EXPECT_EQ(editorCell(s), std::make_pair(1, static_cast<int>(BillColumn::PhoneNo)));
            EXPECT_EQ(s->Lines->TxMove->text(), QString());
            EXPECT_EQ(focused(), s->Lines->TxMove);
        }
        // Anil's number is in bills of another month and another provider only: no question.
        enterLine(s, QStringLiteral("Anil"), QStringLiteral("880002"), QStringLiteral("150"), QStringLiteral("2"));
        // Saved without asking again what was answered at Enter.
        QTest::keyClick(s, Qt::Key_F5);
        // Still one question: the save does not ask again about the line already answered at
        // Enter.
        EXPECT_EQ(ui().questions.size(), 1u);
        EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        EXPECT_EQ(s->mode(), EntryMode::Viewing);
        EXPECT_EQ(lines(billNo), c.linesSaved);
        // The saved bill's header is removed before the next case starts its own bill.
        dropBill(billNo);
    }
}

TEST_F(BillEntryTest, TheLinesAreLookedForInTheMonthsOtherBillsAtSave)
{
    // The bill being edited is no other bill: its own lines ask nothing.
    addOtherBill(QStringLiteral("TLE0009"), QStringLiteral("PSP1"), QDate(2026, 11, 20), QStringLiteral("9447000001"));
    frmTelephoneExp* s = screens::show<frmTelephoneExp>();
    // Editing TLE0009 itself: its own line matches no other bill, so the save asks nothing.
    ASSERT_TRUE(s->LoadBill(QStringLiteral("TLE0009")));
    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Viewing);

    // Lines entered for December, then the month put right to November,
    // where TLE0009 has Meera's number already.
    const QString question = QStringLiteral("9447000001 is already billed in TLE0009 for Nov-2026. Bill it again?");
    const struct {
        const char* name;
        bool yes;
    } cases[] = {{"Yes saves the bill", true}, {"No empties the line and stops the save", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        s = startBillOf(QDate(2026, 12, 1));
        const QString billNo = s->LbSerialNo->text();
        enterLine(s, QStringLiteral("Anil"), QStringLiteral("880002"), QStringLiteral("150"), QStringLiteral("1"));
        enterLine(s, QStringLiteral("Meera"), QStringLiteral("880001"), QStringLiteral("500"), QStringLiteral("2"));
        ASSERT_TRUE(ui().questions.empty());
        // The month is changed only after both lines were entered for December, so no question was
        // asked at Enter. The check at F5 is the only one that can find TLE0009.
        s->DtMonth->setDate(QDate(2026, 11, 1));
        ui().reset();
        ui().answers.push_back(c.yes);
        QTest::keyClick(s, Qt::Key_F5);
        ASSERT_EQ(ui().questions.size(), 1u);
        EXPECT_EQ(ui().questions[0].text, question);
        EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        if (c.yes) {
            EXPECT_EQ(s->mode(), EntryMode::Viewing);
            EXPECT_EQ(lines(billNo), 2);
            EXPECT_EQ(header(QStringLiteral("tel_bill_month"), billNo), QStringLiteral("2026-11-01"));
            dropBill(billNo);
            continue;
        }
        // Nothing stored; the emptied line in sight, the editor on it.
        EXPECT_EQ(s->mode(), EntryMode::Adding);
        EXPECT_EQ(header(QStringLiteral("tel_bill_no"), billNo), QString());
        EXPECT_EQ(s->Lines->row(2), BillLine{});
        EXPECT_EQ(s->Lines->lines().size(), 1);
        EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("150.00"));
        EXPECT_EQ(editorCell(s), std::make_pair(2, static_cast<int>(BillColumn::PhoneNo)));
        EXPECT_EQ(focused(), s->Lines->TxMove);
        // Saved as it now stands.
        ui().reset();
        // A second F5 saves the single remaining line without asking.
        QTest::keyClick(s, Qt::Key_F5);
        EXPECT_TRUE(ui().questions.empty());
        EXPECT_EQ(s->mode(), EntryMode::Viewing);
        EXPECT_EQ(lines(billNo), 1);
        dropBill(billNo);
    }
}

// ------------------------------------------------ What a bill's cells may hold

TEST_F(BillEntryTest, ABlankBillCodeOrSortIsRefusedAtSaveWithTheEditorOnIt)
{
    const int billNoColumn = static_cast<int>(BillColumn::BillNo), sortColumn = static_cast<int>(BillColumn::Sort);
    const struct {
        const char* name;
        int blank;  // the column left blank
    } cases[] = {{"bill code", billNoColumn}, {"sort", sortColumn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmTelephoneExp* s = startBillOf(QDate(2026, 11, 1));
        pickNumber(s, QStringLiteral("Meera"));
        QTest::keyClick(s->Lines->TxMove, Qt::Key_Return);
        // For the bill-code case, the editor is moved straight to the amount, so the code cell is
        // never visited. For the sort case, the sort is simply never typed.
        if (c.blank == billNoColumn) {
            // Past the code with a click on the amount; then amount and sort.
            s->Lines->curCol = static_cast<int>(BillColumn::BillAmt);
            s->Lines->PlaceEditor();
            typeInto(s->Lines->TxMove, QStringLiteral("500"));
            typeInto(s->Lines->TxMove, QStringLiteral("1"));
        } else {
            typeInto(s->Lines->TxMove, QStringLiteral("880001"));
            typeInto(s->Lines->TxMove, QStringLiteral("500"));
        }
        ASSERT_TRUE(s->Lines->cell(1, c.blank).isEmpty());
        ui().reset();
        QTest::keyClick(s, Qt::Key_F5);
        EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Enter the Details Properly.  "));
        EXPECT_EQ(s->mode(), EntryMode::Adding);
        EXPECT_EQ(editorCell(s), std::make_pair(1, c.blank));
        EXPECT_EQ(focused(), s->Lines->TxMove);
        EXPECT_TRUE(s->Lines->TxMove->isVisible());
        EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);
    }
}

TEST_F(BillEntryTest, ABillCodeOfTwentyDigitsIsStoredAsTyped)
{
    frmTelephoneExp* s = startBillOf(QDate(2026, 11, 1));
    // The code is stored as the same text, not turned into a number, so all twenty digits and the
    // decimals remain.
    enterLine(s, QStringLiteral("Meera"), QStringLiteral("12345678901234567890.12"), QStringLiteral("500"),
              QStringLiteral("1"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT trans_bill_code FROM %1.acc_tel_exp_trans").arg(fx::kYearDb)),
              QStringLiteral("12345678901234567890.12"));
}

TEST_F(BillEntryTest, ABillMonthOutsideTheOpenYearIsRefusedAtSave)
{
    const struct {
        QDate month;
        bool saved;
    } cases[] = {
        {QDate(2026, 2, 28), false}, {QDate(2026, 3, 31), false}, {QDate(2026, 4, 1), true},
        {QDate(2027, 3, 31), true},  {QDate(2027, 4, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        frmTelephoneExp* s = startBillOf(c.month);
        const QString billNo = s->LbSerialNo->text();
        ui().reset();
        // These bills have no lines; with an in-year month they still save.
        QTest::keyClick(s, Qt::Key_F5);
        if (c.saved) {
            EXPECT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
            EXPECT_EQ(header(QStringLiteral("tel_bill_month"), billNo),
                      QDate(c.month.year(), c.month.month(), 1).toString(Qt::ISODate));
            continue;
        }
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text,
                  QStringLiteral("The bill month %1 is not in the financial year (Apr-2026 to Mar-2027): choose a "
                                 "month of the year.   ")
                      .arg(dates::monthNamesLocale().toString(c.month, QStringLiteral("MMM-yyyy"))));
        EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
        // After the refusal, focus returns to the month box or its inner editor.
        EXPECT_TRUE(s->DtMonth->isAncestorOf(focused()) || focused() == s->DtMonth);
        EXPECT_EQ(s->mode(), EntryMode::Adding);
        EXPECT_EQ(header(QStringLiteral("tel_bill_no"), billNo), QString());
    }
}

// The month box holds a whole date; whatever its day, a bill is stored
// under the first of its month, when it is new as when it is edited.
TEST_F(BillEntryTest, ABillIsStoredUnderTheFirstOfItsMonthWhateverDayThePickerHolds)
{
    const struct {
        QDate picked;
        QDate editedTo;
    } cases[] = {
        {QDate(2026, 10, 17), QDate(2026, 12, 31)},
        {QDate(2026, 4, 1), QDate(2027, 2, 28)},
        {QDate(2027, 3, 31), QDate(2026, 5, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString());
        frmTelephoneExp* s = startBillOf(c.picked);
        // The box shows only the month and year in the locale's month names, whatever its day.
        EXPECT_EQ(s->DtMonth->text(), dates::monthNamesLocale().toString(c.picked, QStringLiteral("MMM-yyyy")));
        const QString billNo = s->LbSerialNo->text();
        enterLine(s, QStringLiteral("Meera"), QStringLiteral("880001"), QStringLiteral("500"), QStringLiteral("1"));
        ui().reset();
        QTest::keyClick(s, Qt::Key_F5);
        ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        ASSERT_EQ(s->mode(), EntryMode::Viewing);
        EXPECT_EQ(header(QStringLiteral("tel_bill_month"), billNo),
                  QDate(c.picked.year(), c.picked.month(), 1).toString(Qt::ISODate));

        QTest::keyClick(s, Qt::Key_F3);
        ASSERT_EQ(s->mode(), EntryMode::Editing);
        s->DtMonth->setDate(c.editedTo);
        QTest::keyClick(s, Qt::Key_F5);
        ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        // After the edit the month is again stored on the 1st: 2026-12-31 becomes 2026-12-01.
        EXPECT_EQ(header(QStringLiteral("tel_bill_month"), billNo),
                  QDate(c.editedTo.year(), c.editedTo.month(), 1).toString(Qt::ISODate));
        dropBill(billNo);
    }
}

namespace {
// What another workstation does to a stored bill: loads it, changes its
// remarks and saves it, through the program's own store on a connection of
// its own.
void changeOnOtherWorkstation(const QString& billNo, const QString& remarks)
{
    // The ASSERT inside the lambda returns only from the lambda, not from the calling test.
    fx::asOtherWorkstation([&] {
        StoredBill theirs = *bill_store::loadBill(billNo);
        theirs.header.tel_remarks = remarks;
        ASSERT_EQ(bill_store::updateBill(theirs.header, theirs.lines), bill_store::UpdateResult::Saved);
    });
}

// "HH:mm" of the bill's last change as stored.
QString storedChangeTime(const QString& billNo)
{
    // Takes the first five characters of the stored time, as they appear in the refusal messages.
    return header(QStringLiteral("modified_time"), billNo).left(5);
}
}  // namespace

TEST_F(BillEntryTest, TwoClerksEditingOneBillTheSecondSaveWritesNothingAndSaysWhoSavedFirst)
{
    // The bill is saved once, so the edit below starts from a stored version.
    frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
    enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("300"), QStringLiteral("1"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(s->mode(), EntryMode::Viewing);
    const QString billNo = s->LbSerialNo->text();

    QTest::keyClick(s, Qt::Key_F3);
    ASSERT_EQ(s->mode(), EntryMode::Editing);
    s->TxRemarks->setText(QStringLiteral("mine"));
    // The other save happens between this screen's F3 and F5, so at F5 the stored bill is newer
    // than the one this screen opened.
    changeOnOtherWorkstation(billNo, QStringLiteral("theirs"));

    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("This bill was changed on another workstation by ravi at ") + storedChangeTime(billNo)
                  + QStringLiteral(" after you opened it. Your changes are still on the screen and were not saved. "
                                   "Press Cancel to see the stored bill."));
    // The refused save keeps the screen in Editing, keeps the typed remarks, and leaves the other
    // workstation's remarks and the one line stored.
    EXPECT_EQ(s->mode(), EntryMode::Editing);
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("mine"));
    EXPECT_EQ(header(QStringLiteral("tel_remarks"), billNo), QStringLiteral("theirs"));
    EXPECT_EQ(lines(billNo), 1);

    // Cancel shows the stored bill; an edit from there is saved.
    ui().reset();
    ui().answers = {true};
    QTest::keyClick(s, Qt::Key_F8);
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("theirs"));
    QTest::keyClick(s, Qt::Key_F3);
    s->TxRemarks->setText(QStringLiteral("theirs and mine"));
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(header(QStringLiteral("tel_remarks"), billNo), QStringLiteral("theirs and mine"));
    // row_version reads 2 after the other workstation's save and the save after Cancel; the
    // refused save in between did not change it.
    EXPECT_EQ(header(QStringLiteral("row_version"), billNo), QStringLiteral("2"));
}

TEST_F(BillEntryTest, FinaliseOfABillChangedSinceItWasShownIsRefusedAndTheStoredBillShown)
{
    fx::addBillHeader(QStringLiteral("TLE0007"), QStringLiteral("PSP1"), QDate(2026, 10, 1));
    frmTelephoneExp* s = screens::show<frmTelephoneExp>();
    ASSERT_TRUE(s->LoadBill(QStringLiteral("TLE0007")));
    // The bill was shown before it was changed elsewhere, so the first finalise must be refused.
    changeOnOtherWorkstation(QStringLiteral("TLE0007"), QStringLiteral("changed elsewhere"));

    ui().answers = {true};
    s->finalise();
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("This bill was changed on another workstation by ravi at ")
                  + storedChangeTime(QStringLiteral("TLE0007"))
                  + QStringLiteral(" after you opened it. It was not finalised; the stored bill is shown now."));
    EXPECT_EQ(header(QStringLiteral("tel_finalise"), QStringLiteral("TLE0007")), QStringLiteral("0"));
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("changed elsewhere"));
    // The refusal reloads the stored bill: the new remarks are shown, and no finalised mark.
    EXPECT_TRUE(s->LbFinalise->text().isEmpty());

    // What is shown now can be finalised.
    ui().reset();
    ui().answers = {true};
    s->finalise();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(header(QStringLiteral("tel_finalise"), QStringLiteral("TLE0007")), QStringLiteral("1"));
}

// Every way out of a bill being entered asks first, with No as the answer
// that keeps it.
TEST_F(BillEntryTest, EveryWayOutOfAnUnsavedBillAsksFirst)
{
    struct Way {
        const char* name;
        std::function<void(frmTelephoneExp*)> leave;
        // Only the toolbar Exit asks its own exit question first; its queued Yes lets the discard
        // question follow.
        std::deque<bool> beforeTheQuestion;  // answers to questions asked first ("Are you sure you want to exit?")
        // Menu and toolbar Exit end the program through requestEnd when answered Yes. Closing the
        // main window leaves ended false.
        bool ends;                           // Yes ends the program
    };
    const std::vector<Way> ways = {
        // A click on the frame's close button takes the keyboard to the frame first.
        {"close button",
         [](frmTelephoneExp* s) {
             // The frame is the sub-window holding the screen. It gets focus before close, as a
             // click on its button would give.
             auto* frame = qobject_cast<QMdiSubWindow*>(s->parentWidget());
             frame->setFocus();
             frame->close();
         },
         {},
         false},
        {"Esc", [](frmTelephoneExp* s) { QTest::keyClick(s->TxRemarks, Qt::Key_Escape); }, {}, false},
        {"Cancel", [](frmTelephoneExp* s) { QTest::keyClick(s->TxRemarks, Qt::Key_F8); }, {}, false},
        {"menu Exit", [this](frmTelephoneExp*) { main_->mnuExit->trigger(); }, {}, true},
        {"toolbar Exit", [this](frmTelephoneExp*) { main_->toolButtonClicked(16); }, {true}, true},
        // Closing the last window ends the program by itself.
        {"main window closed", [this](frmTelephoneExp*) { main_->close(); }, {}, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
        enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("777"), QStringLiteral("1"));
        s->TxRemarks->setFocus();
        ui().reset();

        // No: everything typed stays.
        ui().answers = way.beforeTheQuestion;
        ui().answers.push_back(false);
        way.leave(s);
        ASSERT_EQ(screens::find<frmTelephoneExp>(), s);
        EXPECT_EQ(s->mode(), EntryMode::Adding);
        EXPECT_EQ(s->Lines->lines().size(), 1);
        EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("777.00"));
        EXPECT_FALSE(ui().ended);
        ASSERT_FALSE(ui().questions.empty());
        EXPECT_EQ(ui().questions.back().text, QStringLiteral("Discard the bill being entered?"));
        EXPECT_TRUE(ui().questions.back().defaultNo);
        EXPECT_TRUE(ui().answers.empty());
        // The keyboard is still the bill's: its keys go on working.
        EXPECT_TRUE(s->isAncestorOf(QApplication::focusWidget()))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

        // Yes: the bill is given up, and nothing was stored.
        ui().answers = way.beforeTheQuestion;
        ui().answers.push_back(true);
        // The same way out is taken again, now answered Yes. The deferred deletes are flushed so
        // that a closed screen is really gone before find looks for it.
        way.leave(s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmTelephoneExp* after = screens::find<frmTelephoneExp>();
        // A way that keeps the screen open leaves it in Viewing with its serial, lines and total
        // cleared.
        EXPECT_TRUE(after == nullptr || after->mode() == EntryMode::Viewing);
        // A bill given up is not left on the screen as if it were stored.
        if (after) {
            EXPECT_TRUE(after->LbSerialNo->text().isEmpty());
            EXPECT_TRUE(after->Lines->lines().isEmpty());
            EXPECT_EQ(after->TxGrandTotal->text(), QStringLiteral("0.00"));
        }
        EXPECT_EQ(ui().ended, way.ends);
        EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp").arg(fx::kYearDb)), 0);
        // The program would end here; the next case starts from the main window again.
        ui().ended = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_ = screens::get<frmMain>();
        main_->show();
        fx::activate(main_);
    }
}

TEST_F(BillEntryTest, AnUntouchedNewBillAndAViewedBillCloseWithoutAQuestion)
{
    frmTelephoneExp* s = startNewBill();
    ASSERT_EQ(s->mode(), EntryMode::Adding);
    // An untouched new bill leaves Adding on Escape without a question. A second Escape, in
    // Viewing, closes the screen.
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    QTest::keyClick(s, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmTelephoneExp>(), nullptr);
    EXPECT_TRUE(ui().questions.empty());
}

// Moving the cell editor over stored values is no typing; a value typed into
// it and not yet entered is.
TEST_F(BillEntryTest, OnlyTypingCountsAsUnsavedWorkInTheLines)
{
    frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
    enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("300"), QStringLiteral("1"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(s->mode(), EntryMode::Viewing);

    QTest::keyClick(s, Qt::Key_F3);
    s->Lines->curRow = 1;
    s->Lines->curCol = static_cast<int>(BillColumn::BillAmt);
    s->Lines->PlaceEditor();
    ASSERT_EQ(s->Lines->TxMove->text(), QStringLiteral("300.00"));
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Down);
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Up);
    QTest::keyClick(s, Qt::Key_F8);
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(s->mode(), EntryMode::Viewing);

    QTest::keyClick(s, Qt::Key_F3);
    s->Lines->curRow = 1;
    s->Lines->curCol = static_cast<int>(BillColumn::BillNo);
    s->Lines->PlaceEditor();
    // The editor selects its cell on arrival, so one key replaces the code. That single typed key
    // is enough for Cancel to ask, and No keeps Editing.
    QTest::keyClicks(s->Lines->TxMove, QStringLiteral("9"));  // replaces the selected "11"
    ASSERT_EQ(s->Lines->TxMove->text(), QStringLiteral("9"));
    ui().answers = {false};
    QTest::keyClick(s, Qt::Key_F8);
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(s->mode(), EntryMode::Editing);
}

// With the server away, a save says so once, whatever the cell editor held,
// keeps the bill on the screen, and saves it once the server is back.
TEST_F(BillEntryTest, ASaveWhileTheServerIsAwaySaysSoOnceAndWorksWhenItIsBack)
{
    frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
    enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("720"), QStringLiteral("1"));
    ASSERT_EQ(s->Lines->curRow, 2);
    ASSERT_EQ(fx::stopServer(), QString());
    QTest::keyClick(s->Lines->TxMove, Qt::Key_F5);
    // Queued events are handled before the messages are copied. The server is started again before
    // any ASSERT, so a failing check cannot leave it down for later tests.
    QCoreApplication::processEvents();
    const std::vector<ShownMessage> shown = ui().messages;
    ASSERT_EQ(fx::startServerAgain(), QString());
    ASSERT_EQ(shown.size(), 1u) << shown.back().text.toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("The connection to the database server was lost. Nothing was saved; try again."));
    EXPECT_EQ(s->mode(), EntryMode::Adding);

    ui().reset();
    QTest::keyClick(s->Lines->TxMove, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    // The retried save stores the whole amount, 720.00, under TLE0001.
    EXPECT_EQ(header(QStringLiteral("tel_bill_amt"), QStringLiteral("TLE0001")), QStringLiteral("720.00"));
}

// The list of bills follows the entry screen: a bill saved, edited or
// finalised there is shown as stored, current and in view.
TEST_F(BillEntryTest, TheBillListShowsWhatTheEntryScreenSaved)
{
    fx::addBillHeader(QStringLiteral("TLE0000"), QStringLiteral("PSP1"), QDate(2026, 9, 1));
    frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
    auto* list = screens::find<frmTelephoneExpenseList>();
    ASSERT_NE(list, nullptr);
    // TLE0000 gives the list a heading and one bill, so lastRow is 2 before the save.
    ASSERT_EQ(list->lastRow, 2);
    enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("300"), QStringLiteral("1"));
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(list->lastRow, 3);
    // currentIndex is 0-based, so row index 2 is list row 3: the new bill, selected.
    EXPECT_EQ(list->FbTelephone->currentIndex().row() + 1, 3);
    EXPECT_EQ(list->FbTelephone->text(3, frmTelephoneExpenseList::BillNoColumn), QStringLiteral("TLE0001"));

    QTest::keyClick(s, Qt::Key_F3);
    s->TxRemarks->setText(QStringLiteral("corrected"));
    QTest::keyClick(s, Qt::Key_F5);
    // The edit updates the remarks in list row 3, and that row stays current.
    EXPECT_EQ(list->FbTelephone->text(3, frmTelephoneExpenseList::RemarksColumn), QStringLiteral("corrected"));
    EXPECT_EQ(list->FbTelephone->currentIndex().row() + 1, 3);
}

// Tab runs through the bill as a clerk expects: from the entry date into the
// lines' editor, along the line, and out of the last line into Remarks;
// Shift+Tab from the first number goes back to the entry date.
TEST_F(BillEntryTest, TabRunsFromTheDateThroughTheLinesToTheRemarks)
{
    frmTelephoneExp* s = startBillOf(QDate(2026, 10, 1));
    enterLine(s, QStringLiteral("9447000001"), QStringLiteral("11"), QStringLiteral("300"), QStringLiteral("1"));
    s->DtEntryDate->setFocus(Qt::OtherFocusReason);
    // Tab steps through the date's day, month and year first.
    s->DtEntryDate->setCurrentSectionIndex(s->DtEntryDate->sectionCount() - 1);
    QTest::keyClick(s->DtEntryDate, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), s->Lines->TxMove) << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_TRUE(s->Lines->TxMove->isVisible());
    s->Lines->curRow = 1;
    s->Lines->curCol = static_cast<int>(BillColumn::PhoneNo);
    s->Lines->PlaceEditor();
    QTest::keyClick(s->Lines->TxMove, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), s->DtEntryDate);
    s->Lines->curRow = 1;
    s->Lines->curCol = static_cast<int>(BillColumn::BillNo);
    s->Lines->PlaceEditor();
    for (int tab = 0; tab < 3; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s->TxRemarks);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(s->Lines->lines().size(), 1);
}

// F2 with the unit's bill series holding no value says why no bill starts
// (a missing series is the start-up's "Error in Number Setup").
TEST_F(BillEntryTest, NewWithAnEmptyBillSeriesSaysWhy)
{
    // The series row is kept but emptied, so F2 gives this message rather than the start-up's
    // missing-series error.
    fx::exec(QStringLiteral("UPDATE %1.numbersetup SET no_value='' WHERE no_id='TLE_QZ_TVM'").arg(fx::kYearDb));
    frmTelephoneExp* s = startNewBill();
    // The screen still opens, but stays in Viewing.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("The bill numbers of this unit and company are not set up. Please ask the administrator.   "));
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
}

// An amount far above what the number's bills came to in the months before
// (here across two financial years) is marked in Bill Amt with the usual
// amount in its tooltip, and the save says so without stopping.
TEST_F(BillEntryTest, AnAmountFarAboveTheNumbersEarlierMonthsIsMarkedAndToldAtTheSave)
{
    // Meera's number has earlier bills of 400 (Feb-2026) and 420 (Mar-2026) in the old year, and
    // 380 (Apr-2026) in this one.
    fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-2026"), fx::kOldYearDb, false);
    fx::addBillHeader(QStringLiteral("OLD1"), QStringLiteral("PSP1"), QDate(2026, 2, 1), fx::kOldYearDb);
    fx::addBillLine(QStringLiteral("OLD1"), QStringLiteral("9447000001"), 400, fx::kOldYearDb);
    fx::addBillHeader(QStringLiteral("OLD2"), QStringLiteral("PSP1"), QDate(2026, 3, 1), fx::kOldYearDb);
    fx::addBillLine(QStringLiteral("OLD2"), QStringLiteral("9447000001"), 420, fx::kOldYearDb);
    fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 4, 1));
    fx::addBillLine(QStringLiteral("TB01"), QStringLiteral("9447000001"), 380);

    frmTelephoneExp* s = startBillOf(QDate(2026, 5, 1));
    enterLine(s, QStringLiteral("Meera"), QStringLiteral("11"), QStringLiteral("1200"), QStringLiteral("1"));
    enterLine(s, QStringLiteral("Anil"), QStringLiteral("12"), QStringLiteral("5000"), QStringLiteral("2"));
    const QAbstractItemModel* lines = s->Lines->GrTelephone->model();
    const QModelIndex high = lines->index(0, static_cast<int>(BillColumn::BillAmt));
    const QModelIndex first = lines->index(1, static_cast<int>(BillColumn::BillAmt));
    EXPECT_TRUE(high.data(Qt::BackgroundRole).isValid());
    // The median of 380, 400 and 420 is 400, and 1200 / 400 gives the 3.00 in the tooltip.
    EXPECT_EQ(high.data(Qt::ToolTipRole).toString(),
              QStringLiteral("Usual for this number: 400.00, the median of Apr-2026, Mar-2026 and Feb-2026; this line "
                             "is 3.00 times that."));
    // A number's first bill is compared with nothing.
    EXPECT_FALSE(first.data(Qt::BackgroundRole).isValid());

    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    // The save still goes through, to Viewing, with a single message counting the one marked line.
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("1 line of this bill is more than its number's usual amount of the earlier months (marked "
                             "in Bill Amt; its tooltip gives the usual amount).   "));

    // The stored bill shown again is marked as well.
    s->LoadBill(s->LbSerialNo->text());
    // After LoadBill the same line is marked again, so the mark is worked out for a stored bill as
    // well.
    EXPECT_TRUE(lines->index(0, static_cast<int>(BillColumn::BillAmt)).data(Qt::BackgroundRole).isValid());
}
