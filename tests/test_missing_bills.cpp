/*
 * Tests the missing bills report, which lists active numbers of one provider and service type with
 * no bill line in the chosen month, as rows of number and holder name below a heading block on a
 * ReportSheet. SetUp builds two providers, two service types, two employees, eight numbers and
 * four bills; each test picks provider and service through the F1 pick list, sets the month, and
 * presses Show or F5, and listed reads back what the sheet holds. Further tests cover refusals
 * when a choice is missing, how editing a code affects its name, the Enter order, the Reports menu
 * entry, and the Excel export, checked by unzipping the saved workbook.
 */
#include "access/main_window.h"
#include "bills/missing_bills.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// "number:name" of every listed row, sorted: the rows come in the server's order.
QString listed(const frmrptMissingBills* screen)
{
    // Reading starts on the first row after the heading block and stops at lastRow, so with no
    // listed rows the result is an empty string; a number whose subscriber matches no employee
    // reads as "1004:".
    QStringList rows;
    for (int row = frmrptMissingBills::kHeadingRows + 1; row <= screen->lastRow; ++row)
        rows << screen->FBBrs->text(row, 1) + QLatin1Char(':') + screen->FBBrs->text(row, 2);
    rows.sort();
    return rows.join(QLatin1Char(','));
}

// Chooses the entry whose name starts with name from the field's pick list.
void pick(QLineEdit* code, const QString& name)
{
    // The handler is registered before F1 so it is waiting when the pick list opens; typing the
    // name into the search box and pressing Enter makes the choice.
    fx::onPickList([name](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, name);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    // F1 on a code field opens its pick list.
    QTest::keyClick(code, Qt::Key_F1);
}
}  // namespace

class MissingBillsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addServiceType(QStringLiteral("PSR2"), QStringLiteral("Landline"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        // Their slno values 1 and 2 are the subscribers numbers point to; subscriber 999 below
        // matches neither, so 1004 lists with an empty name.
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair")});
        fx::addEmployee({.slno = QStringLiteral("2"), .name = QStringLiteral("Anil Kumar")});
        // Mobile numbers of AIRLINK, and one each of the other provider and service type.
        const struct {
            const char* slno;
            const char* telNo;
            const char* provider;
            const char* service;
            const char* subscriber;
            // Status 1 is given only to 1005, which no case ever lists.
            int status;
        } numbers[] = {
            {"TL01", "1001", "PSP1", "PSR1", "1", 0},  {"TL02", "1002", "PSP1", "PSR1", "2", 0},
            {"TL03", "1003", "PSP1", "PSR1", "1", 0},  {"TL04", "1004", "PSP1", "PSR1", "999", 0},
            {"TL05", "1005", "PSP1", "PSR1", "1", 1},  {"TL06", "1006", "PSP1", "PSR2", "2", 0},
            {"TL07", "1007", "PSP2", "PSR1", "2", 0},  {"TL08", "1008", "PSP1", "PSR1", "2", 0},
        };
        // Every number gets provider, service type, subscriber and status, so each case can be
        // traced by hand against this table.
        for (const auto& n : numbers)
            fx::addNumber({.slno = QString::fromLatin1(n.slno), .telNo = QString::fromLatin1(n.telNo),
                           .provider = QString::fromLatin1(n.provider), .service = QString::fromLatin1(n.service),
                           .subscriber = QString::fromLatin1(n.subscriber), .status = n.status});
        // May 2026: 1001 on AIRLINK's bill, 1002 and 1006 on the other provider's.
        // 1003 was billed in May of the year before, 1008 in June.
        fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
        fx::addBillLine(QStringLiteral("TB01"), QStringLiteral("1001"), 250);
        fx::addBillHeader(QStringLiteral("TB02"), QStringLiteral("PSP2"), QDate(2026, 5, 20));
        // 1002 belongs to PSP1 yet is billed here on PSP2's bill, and the May case does not list
        // it, so a line on any provider's bill counts.
        fx::addBillLine(QStringLiteral("TB02"), QStringLiteral("1002"), 120);
        fx::addBillLine(QStringLiteral("TB02"), QStringLiteral("1006"), 80);
        fx::addBillHeader(QStringLiteral("TB03"), QStringLiteral("PSP1"), QDate(2025, 5, 1));
        fx::addBillLine(QStringLiteral("TB03"), QStringLiteral("1003"), 90);
        fx::addBillHeader(QStringLiteral("TB04"), QStringLiteral("PSP1"), QDate(2026, 6, 1));
        fx::addBillLine(QStringLiteral("TB04"), QStringLiteral("1008"), 60);
        fx::enterSession(1, QStringLiteral("admin"));
    }

    frmrptMissingBills* open() { return screens::show<frmrptMissingBills>(); }

    frmrptMissingBills* choose(const QString& provider, const QString& service, const QDate& month)
    {
        // Provider is picked before service type, and the month is set last; nothing is shown
        // until a test presses Show or F5.
        frmrptMissingBills* screen = open();
        pick(screen->TxProviderCode, provider);
        pick(screen->TxServiceTypeCode, service);
        screen->DtFrom->setDate(month);
        return screen;
    }

    // The sheet holds the heading block and nothing below it.
    void expectHeadingOnly(const frmrptMissingBills* screen)
    {
        // lastRow still counts the heading rows when nothing is listed, while usedRows is 4
        // because the fifth heading row stays empty.
        EXPECT_EQ(screen->lastRow, frmrptMissingBills::kHeadingRows);
        EXPECT_EQ(screen->FBBrs->usedRows(), 4);
        EXPECT_EQ(screen->FBBrs->text(3, 1), QStringLiteral("Missing Telephone Bills"));
        EXPECT_EQ(screen->FBBrs->text(4, 1), QStringLiteral("Phone Number "));
    }
};

TEST_F(MissingBillsTest, OpensWithTheHeadingBlock)
{
    frmrptMissingBills* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Missing Telephone Bills"));
    // The month picker: this month, month and year only.
    EXPECT_EQ(screen->DtFrom->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_EQ(screen->DtFrom->displayFormat(), QStringLiteral("MMM-yyyy"));
    EXPECT_EQ(screen->CmShow->text(), QStringLiteral("Show"));
    EXPECT_EQ(screen->CmExcel->text(), QStringLiteral("Excel"));
    EXPECT_EQ(screen->CmClose->text(), QStringLiteral("Close"));
    ReportSheet* sheet = screen->FBBrs;
    EXPECT_GE(sheet->sheetRows(), 250);
    EXPECT_EQ(sheet->lastColumn(), 2);
    EXPECT_EQ(sheet->sheetColumnWidth(1), 4000);
    EXPECT_EQ(sheet->sheetColumnWidth(2), 10500);
    expectHeadingOnly(screen);

    // Navy is checked only on the first three rows; row 4 is the column heading, with borders and
    // grey fill instead.
    const QColor navy(0, 0, 128);
    const struct {
        int row;
        QString text;
        QString font;
        int size;
        int height;
    } rows[] = {
        {1, QStringLiteral("Quillzeta Industries"), QStringLiteral("Book Antiqua"), 14, 500},
        {2, QStringLiteral("Thiruvananthapuram"), QStringLiteral("Book Antiqua"), 10, 300},
        {3, QStringLiteral("Missing Telephone Bills"), QStringLiteral("Book Antiqua"), 8, 300},
        {4, QStringLiteral("Phone Number "), QStringLiteral("Arial"), 8, 300},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(sheet->text(r.row, 1), r.text);
        EXPECT_EQ(sheet->style(r.row, 1).fontName, r.font);
        EXPECT_EQ(sheet->style(r.row, 1).fontSize, r.size);
        EXPECT_EQ(sheet->sheetRowHeight(r.row), r.height);
        if (r.row < 4) {
            EXPECT_EQ(sheet->style(r.row, 1).colour, navy);
        }
    }
    EXPECT_EQ(sheet->text(4, 2), QStringLiteral("Name"));
    for (int column : {1, 2}) {
        EXPECT_TRUE(sheet->style(4, column).borders);
        EXPECT_EQ(sheet->style(4, column).fill, QColor(0xC0, 0xC0, 0xC0));
    }
    // Row 5 is a short empty spacer between the heading and the rows.
    EXPECT_EQ(sheet->sheetRowHeight(5), 100);
    EXPECT_TRUE(sheet->text(5, 1).isEmpty());
}

struct MissingCase {
    const char* name;
    const char* provider;
    const char* service;
    QDate month;
    // Same format listed builds: sorted "number:name" pairs joined by commas.
    const char* rows;  // "" = none missing
};

// Combines the shared setup with one parameter per month case.
class MissingBillsCases : public MissingBillsTest, public ::testing::WithParamInterface<MissingCase> {};

// For the June case with PSP1 and mobile, the active numbers are 1001, 1002, 1003, 1004 and 1008;
// only 1008 has a June line, so four remain.
TEST_P(MissingBillsCases, ListTheActiveNumbersWithoutABillLineThatMonth)
{
    const MissingCase& c = GetParam();
    frmrptMissingBills* screen = choose(QString::fromLatin1(c.provider), QString::fromLatin1(c.service), c.month);
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_EQ(listed(screen), QString::fromLatin1(c.rows));
    // An empty expectation means a Critical "No Records Found" and the sheet left as heading only;
    // otherwise no message, and the last row is written in Arial.
    if (QString::fromLatin1(c.rows).isEmpty()) {
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].text, QStringLiteral("No Records Found"));
        EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
        expectHeadingOnly(screen);
    } else {
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_EQ(screen->FBBrs->style(screen->lastRow, 2).fontName, QStringLiteral("Arial"));
    }
}

// 1002 is billed on the other provider's bill, 1003 a year earlier, 1004's
// subscriber is not in the employee table, 1005 is disconnected.
INSTANTIATE_TEST_SUITE_P(
    Months, MissingBillsCases,
    ::testing::Values(
        MissingCase{"May", "AIR", "Mob", QDate(2026, 5, 14), "1003:Meera Nair,1004:,1008:Anil Kumar"},
        MissingCase{"June", "AIR", "Mob", QDate(2026, 6, 30), "1001:Meera Nair,1002:Anil Kumar,1003:Meera Nair,1004:"},
        MissingCase{"MayTheYearBefore", "AIR", "Mob", QDate(2025, 5, 1),
                    "1001:Meera Nair,1002:Anil Kumar,1004:,1008:Anil Kumar"},
        MissingCase{"OtherProvider", "STATE", "Mob", QDate(2026, 5, 1), "1007:Anil Kumar"},
        MissingCase{"EveryNumberBilled", "AIR", "Land", QDate(2026, 5, 1), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissingBillsTest, F5ShowsAndF9Closes)
{
    frmrptMissingBills* screen = choose(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 14));
    // F5 and F9 are sent to the month picker, so they act as screen shortcuts and not as keys of
    // one button.
    QTest::keyClick(screen->DtFrom, Qt::Key_F5);
    EXPECT_EQ(listed(screen), QStringLiteral("1003:Meera Nair,1004:,1008:Anil Kumar"));
    QTest::keyClick(screen->DtFrom, Qt::Key_F9);
    // F9 closes by deferred deletion, which must run before the screen disappears from find.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmrptMissingBills>(), nullptr);
}

TEST_F(MissingBillsTest, ASecondShowReplacesTheFirst)
{
    frmrptMissingBills* screen = choose(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    // Three rows under a five-row heading block give lastRow 8.
    ASSERT_EQ(screen->lastRow, 8);

    pick(screen->TxServiceTypeCode, QStringLiteral("Land"));
    screen->DtFrom->setDate(QDate(2026, 7, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_EQ(listed(screen), QStringLiteral("1006:Anil Kumar"));
    // One row under five heading rows gives 6, so rows 7 and 8 of the earlier show were cleared,
    // not left behind.
    EXPECT_EQ(screen->FBBrs->usedRows(), 6);
    EXPECT_EQ(screen->FBBrs->text(1, 1), QStringLiteral("Quillzeta Industries"));

    // A month without missing bills leaves the heading block alone.
    screen->DtFrom->setDate(QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    expectHeadingOnly(screen);
}

struct RefusalCase {
    const char* name;
    bool pickProvider;
    // Set after any pick, so a typed code can overwrite a picked one.
    const char* typedProvider;  // typed after any pick
    bool pickService;
    const char* typedService;
    const char* message;
    // The objectName of the widget expected to hold the focus after the refusal.
    const char* focus;
};

class MissingBillsRefusals : public MissingBillsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MissingBillsRefusals, AMissingChoiceIsNamedAndNothingIsListed)
{
    const RefusalCase& c = GetParam();
    frmrptMissingBills* screen = choose(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    // A successful show first proves the refusal also clears listed rows.
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    ASSERT_EQ(screen->lastRow, 8);

    for (QLineEdit* box : {screen->TxProviderCode, screen->TxProviderName, screen->TxServiceTypeCode,
                           screen->TxServiceTypeName})
        box->clear();
    if (c.pickProvider)
        pick(screen->TxProviderCode, QStringLiteral("AIR"));
    if (*c.typedProvider)
        screen->TxProviderCode->setText(QString::fromLatin1(c.typedProvider));
    if (c.pickService)
        pick(screen->TxServiceTypeCode, QStringLiteral("Mob"));
    if (*c.typedService)
        screen->TxServiceTypeCode->setText(QString::fromLatin1(c.typedService));
    ASSERT_TRUE(fx::activate(screen));
    // Focus starts on Close so the refusal's move to the named field can be seen.
    screen->CmClose->setFocus();
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);

    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The cases show that a code typed without a pick, or changed after one, is refused just like
    // no choice at all.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
    expectHeadingOnly(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MissingBillsRefusals,
    ::testing::Values(
        RefusalCase{"Nothing", false, "", false, "", "Please select Provider", "TxProviderCode"},
        RefusalCase{"ProviderCodeTyped", false, "PSP1", true, "", "Please select Provider", "TxProviderCode"},
        RefusalCase{"ProviderOnly", true, "", false, "", "Please select Service Type", "TxServiceTypeCode"},
        RefusalCase{"ServiceCodeTyped", true, "", false, "PSR1", "Please select Service Type", "TxServiceTypeCode"},
        RefusalCase{"ServiceCodeChangedAfterPick", true, "", true, "PSR2", "Please select Service Type",
                    "TxServiceTypeCode"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissingBillsTest, ANewProviderCodeKeepsTheNameAndANewServiceCodeEmptiesIt)
{
    frmrptMissingBills* screen = choose(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    EXPECT_EQ(screen->TxProviderCode->text(), QStringLiteral("PSP1"));
    EXPECT_EQ(screen->TxProviderName->text(), QStringLiteral("AIRLINK"));
    EXPECT_EQ(screen->TxServiceTypeName->text(), QStringLiteral("Mobile"));
    ASSERT_TRUE(fx::activate(screen));
    screen->TxProviderCode->setFocus();
    // The field selects its text on focus, so End moves the cursor off the selection before keys
    // would replace it.
    QCoreApplication::processEvents();  // the text is selected on focus
    QTest::keyClick(screen->TxProviderCode, Qt::Key_End);
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Backspace);
    // PSP1 becomes PSP2 while the provider name is left as it was.
    QTest::keyClick(screen->TxProviderCode, Qt::Key_2);
    EXPECT_EQ(screen->TxProviderCode->text(), QStringLiteral("PSP2"));
    EXPECT_EQ(screen->TxProviderName->text(), QStringLiteral("AIRLINK"));
    screen->TxServiceTypeCode->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(screen->TxServiceTypeCode, Qt::Key_End);
    QTest::keyClick(screen->TxServiceTypeCode, Qt::Key_2);
    // Appending to PSR1 gives PSR12 and empties the service name at once.
    EXPECT_EQ(screen->TxServiceTypeCode->text(), QStringLiteral("PSR12"));
    EXPECT_TRUE(screen->TxServiceTypeName->text().isEmpty());

    // The code typed counts: PSP2's mobiles, under the name still shown.
    pick(screen->TxServiceTypeCode, QStringLiteral("Mob"));
    // Repicking sets PSR1 again; with code PSP2 the only active mobile without a May line is 1007.
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_EQ(listed(screen), QStringLiteral("1007:Anil Kumar"));
}

TEST_F(MissingBillsTest, EnterMovesFromProviderToServiceTypeToShow)
{
    frmrptMissingBills* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxProviderCode->setFocus();
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Return);
    // Enter on an empty provider code keeps the focus there.
    EXPECT_EQ(QApplication::focusWidget(), screen->TxProviderCode);  // no code yet
    pick(screen->TxProviderCode, QStringLiteral("AIR"));
    // The pick list took the activation, so the screen is activated again before focus is set.
    ASSERT_TRUE(fx::activate(screen));  // back from the pick list
    screen->TxProviderCode->setFocus();
    QTest::keyClick(screen->TxProviderCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxServiceTypeCode);
    EXPECT_TRUE(screen->TxServiceTypeCode->text().isEmpty());
    // Enter on an empty service code still moves on to Show, with no message.
    QTest::keyClick(screen->TxServiceTypeCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->CmShow);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(MissingBillsTest, ReportsMenuOpensIt)
{
    frmMain* main = screens::show<frmMain>();
    main->mnuMissingBills->trigger();
    frmrptMissingBills* screen = screens::find<frmrptMissingBills>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // A second trigger brings back the open report, so one sub-window remains.
    main->mnuMissingBills->trigger();  // brought back, not opened twice
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
    QTest::mouseClick(screen->CmClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmrptMissingBills>(), nullptr);
}

// ---------------------------------------------------------------- Export

class MissingBillsExportTest : public MissingBillsTest {
protected:
    void SetUp() override
    {
        MissingBillsTest::SetUp();
        // Points the application folder at a throwaway directory for the export tests.
        ui().appFolder = appDir.path();
    }
    // The save dialog's first folder: the user's documents folder.
    static QString folder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    // Removed with the fixture, taking any written workbook with it.
    QTemporaryDir appDir;
};

TEST_F(MissingBillsExportTest, TheDialogProposesTitleUnitAndMonth)
{
    frmrptMissingBills* screen = open();
    screen->DtFrom->setDate(QDate(2026, 9, 5));
    session().unitCode = QStringLiteral("KCH");
    // A single empty file name answers the dialog with cancel.
    ui().saveFileNames = {QString()};  // cancel
    // Nothing shown yet: the export still offers the dialog.
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    // Title, unit code and month in MMM-yyyy make the proposed name.
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("Missing Telephone Bills KCH Sep-2026.xlsx"));
    EXPECT_EQ(ui().saveDialogs[0].folder, folder());
    // Cancelling leaves no message behind.
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(MissingBillsExportTest, TheWorkbookHoldsTheHeadingAndTheNumbers)
{
    frmrptMissingBills* screen = choose(QStringLiteral("AIR"), QStringLiteral("Mob"), QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    const QString file = appDir.filePath(QStringLiteral("missing.xlsx"));
    ui().saveFileNames = {file};
    QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
    EXPECT_TRUE(ui().messages.empty());
    ASSERT_TRUE(QFileInfo::exists(file));
    auto part = [&file](const char* name) {
        QProcess unzip;
        // unzip -p writes one member of the workbook to standard output; waitForFinished allows at
        // most ten seconds.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(name)});
        unzip.waitForFinished(10000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString sheet = part("xl/worksheets/sheet1.xml");
    // A text may be stored in the shared strings or inline in the sheet, so both are searched
    // together.
    const QString texts = part("xl/sharedStrings.xml") + sheet;
    for (const char* text : {"Quillzeta Industries", "Missing Telephone Bills", "Phone Number ", "1003", "Anil Kumar"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
    // Row heights in points: 500 twips for the company, 100 for the spacer.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"1\" ht=\"25\""))) << sheet.left(800).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"5\" ht=\"5\""))) << sheet.left(800).toStdString();
    // The heading font has to reach the workbook's styles part, not only the on-screen sheet.
    EXPECT_TRUE(part("xl/styles.xml").contains(QStringLiteral("Book Antiqua")));
}
