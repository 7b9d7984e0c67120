/*
 * Tests the financial-year screen: how it lists the years, how it switches the session to a chosen
 * year, and when it refuses. SetUp stores three year rows: the default year, an older year in the
 * old-year database, and a year with no unit. It then logs in as admin and shows the main window.
 * switchTo picks a grid row by its period text, queues the answer to the confirmation and presses
 * Enter. Each test then checks the session fields, the connection's database through a server
 * query, and the screens registry, after running deferred deletions.
 */
#include "access/financial_year.h"
#include "access/main_window.h"
#include "bills/bill_entry.h"
#include "bills/bill_list.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "fixtures.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Asks the server which database the connection uses, so a test checks the connection itself and
// not only the session fields.
QString currentDatabase() { return db().query(QStringLiteral("Select database()")).text(0); }

// Runs pending deferred deletions, so a screen that closed itself is really gone before
// screens::find looks for it.
void closeDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class FinancialYearTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();  // 2026-2027, the default year
        // The older year points at the old-year database and is not the default, so switching to
        // it changes both the database and the default flag.
        fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-2026"), fx::kOldYearDb, false);
        // A year row without a unit cannot be chosen.
        fx::addFinYear(QDate(2024, 4, 1), QDate(2025, 3, 31), QStringLiteral("2024-2025"), fx::kOldYearDb, false,
                       QString());
        // The user name given here is the one that appears in the main window title and status
        // text checked after a switch.
        fx::enterSession(1, QStringLiteral("admin"));
        // The main window must be open, since a switch rewrites its title and status text.
        screens::show<frmMain>();
    }

    // Chooses the grid row of a period and presses Enter in the grid.
    frmFinancialYear* switchTo(const QString& period, bool answer = true)
    {
        // Every matching row becomes current in turn, so with duplicate periods the last one is
        // chosen. If nothing matches, the current row stays where the screen put it.
        auto* screen = screens::show<frmFinancialYear>();
        for (int row = 0; row < screen->GrUnit->rowCount(); ++row)
            if (screen->GrUnit->item(row, frmFinancialYear::PeriodColumn)->text() == period)
                screen->GrUnit->setCurrentCell(row, frmFinancialYear::PeriodColumn);
        // The queued answer replies to the confirmation question; false declines the switch.
        ui().answers = {answer};
        QTest::keyClick(screen->GrUnit, Qt::Key_Return);
        return screen;
    }
};

TEST_F(FinancialYearTest, ListsTheYearsByDateWithTheDefaultCurrentAndRed)
{
    auto* screen = screens::show<frmFinancialYear>();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral(" Financial Year"));
    // Rows come sorted by start date, so the year without a unit is first and the default year is
    // last, at row 2.
    ASSERT_EQ(screen->GrUnit->rowCount(), 3);
    const char* periods[] = {"2024-2025", "2025-2026", "2026-2027"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(screen->GrUnit->item(row, 1)->text(), QString::fromLatin1(periods[row]));
    // Column 2 holds the start date as day, short month name and four-digit year.
    EXPECT_EQ(screen->GrUnit->item(2, 2)->text(), QStringLiteral("01-Apr-2026"));
    EXPECT_EQ(screen->GrUnit->currentRow(), 2);
    EXPECT_EQ(screen->GrUnit->item(2, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(screen->GrUnit->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    // The red shows on the current row, too, as drawn.
    const QRect cell = screen->GrUnit->visualRect(screen->GrUnit->model()->index(2, 1));
    const QImage drawn = screen->GrUnit->viewport()->grab(cell).toImage();
    bool redDrawn = false;
    for (int y = 0; y < drawn.height() && !redDrawn; ++y)
        for (int x = 0; x < drawn.width() && !redDrawn; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            redDrawn = c.red() > 180 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(redDrawn);
    // Of the columns 0 to 4, only the period column, 1, stays visible.
    for (int c : {0, 2, 3, 4})
        EXPECT_TRUE(screen->GrUnit->isColumnHidden(c));
}

TEST_F(FinancialYearTest, SwitchingMakesTheYearCurrentForTheSessionTheWindowAndTheConnection)
{
    // One confirmation that names the period; on yes, the session takes every field from the
    // chosen row.
    switchTo(QStringLiteral("2025-2026"));
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text,
              QStringLiteral("Do you want to change the Financial Year to \n             2025-2026"));
    const auto& s = session();
    EXPECT_EQ(s.finYearFrom, QDate(2025, 4, 1));
    EXPECT_EQ(s.finYearTo, QDate(2026, 3, 31));
    EXPECT_EQ(s.finYearPeriod, QStringLiteral("2025-2026"));
    EXPECT_EQ(s.finYearDbName, fx::kOldYearDb);
    EXPECT_FALSE(s.finYearIsDefault);
    EXPECT_EQ(currentDatabase(), fx::kOldYearDb);
    frmMain* main = screens::find<frmMain>();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quillbase Ledgerwise +    Quillzeta Industries    Thiruvananthapuram"
                                                  "            [User : admin ]     [Financial Year 01-Apr-2025 - "
                                                  "31-Mar-2026]"));
    EXPECT_EQ(main->statusText(), QStringLiteral("Quillbase Ledgerwise +  Quillzeta Industries    Thiruvananthapuram"
                                                 "  [User : admin ]     [Financial Year 01-Apr-2025 - 31-Mar-2026]"));
    // The year screen closes itself after a switch, so it is only gone once deferred deletions
    // have run.
    closeDeleted();
    EXPECT_EQ(screens::find<frmFinancialYear>(), nullptr);

    // A year that is not the default refuses changes.
    ui().reset();
    // Pressing New on a bill list while a non-default year is current gives only the kNotThisYear
    // message.
    auto* bills = screens::show<frmTelephoneExpenseList>();
    QTest::mouseClick(bills->CmNew, Qt::LeftButton);
    EXPECT_EQ(ui().onlyMessage(), kNotThisYear);
}

TEST_F(FinancialYearTest, CancelAnEmptyUnitAndEscChangeNothing)
{
    // Declining keeps the session, the connection and the year screen as they were.
    auto* screen = switchTo(QStringLiteral("2025-2026"), false);
    EXPECT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
    EXPECT_EQ(currentDatabase(), fx::kYearDb);
    EXPECT_NE(screens::find<frmFinancialYear>(), nullptr);

    ui().reset();
    // Enter on a row whose unit is empty asks nothing and leaves the period as it was.
    screen->GrUnit->setCurrentCell(0, 1);  // 2024-2025 has no unit
    QTest::keyClick(screen->GrUnit, Qt::Key_Return);
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(session().finYearPeriod, QStringLiteral("2026-2027"));

    // Escape closes the screen without touching the session.
    QTest::keyClick(screen->GrUnit, Qt::Key_Escape);
    closeDeleted();
    EXPECT_EQ(screens::find<frmFinancialYear>(), nullptr);
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
}

// A year removed on another workstation after the list was shown: the clerk
// is told, the session stays, and the list shows the years as they are now.
TEST_F(FinancialYearTest, AYearRemovedMeanwhileIsSaidAndTheListIsReadAgain)
{
    auto* screen = screens::show<frmFinancialYear>();
    // The row is deleted on the server after the grid was filled, so the grid still shows it.
    fx::exec(QStringLiteral("DELETE FROM corvina.ac_fin_year WHERE ac_period='2025-2026'"));
    // Each item is checked for null before its text is read.
    for (int row = 0; row < screen->GrUnit->rowCount(); ++row)
        if (screen->GrUnit->item(row, frmFinancialYear::PeriodColumn)
            && screen->GrUnit->item(row, frmFinancialYear::PeriodColumn)->text() == QStringLiteral("2025-2026"))
            screen->GrUnit->setCurrentCell(row, frmFinancialYear::PeriodColumn);
    ui().answers = {true};
    QTest::keyClick(screen->GrUnit, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("This financial year is no longer in the list; it was changed on another workstation.   "));
    EXPECT_EQ(session().finYearPeriod, QStringLiteral("2026-2027"));
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
    QStringList periods;
    // After the message the grid has been filled again; only rows with a period text are
    // collected, leaving the two years that remain.
    for (int row = 0; row < screen->GrUnit->rowCount(); ++row)
        if (auto* item = screen->GrUnit->item(row, frmFinancialYear::PeriodColumn); item && !item->text().isEmpty())
            periods << item->text();
    EXPECT_EQ(periods, (QStringList{QStringLiteral("2024-2025"), QStringLiteral("2026-2027")}));
}

TEST_F(FinancialYearTest, TheLastRowOfTheSameDatesWins)
{
    // A second row with the older year's dates, but pointing at the default database and marked as
    // the default. Choosing the older period then yields this later row.
    fx::addFinYear(QDate(2025, 4, 1), QDate(2026, 3, 31), QStringLiteral("2025-26 again"), fx::kYearDb, true);
    switchTo(QStringLiteral("2025-2026"));
    // The server returns them in the order stored: the later row counts.
    EXPECT_EQ(session().finYearPeriod, QStringLiteral("2025-26 again"));
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
    EXPECT_TRUE(session().finYearIsDefault);
}

TEST_F(FinancialYearTest, ABillOfTheChosenYearIsShownNotTheStartUpYearsOfTheSameNumber)
{
    fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
    fx::addProvider(QStringLiteral("PSP2"), QStringLiteral("STATE TELECOM"));
    // The same bill number exists in both year databases with different providers, so the provider
    // name shows which database was read.
    fx::addBillHeader(QStringLiteral("TB0001"), QStringLiteral("PSP1"), QDate(2026, 5, 1), fx::kYearDb);
    fx::addBillHeader(QStringLiteral("TB0001"), QStringLiteral("PSP2"), QDate(2025, 5, 1), fx::kOldYearDb);
    switchTo(QStringLiteral("2025-2026"));
    closeDeleted();
    auto* entry = screens::show<frmTelephoneExp>();
    ASSERT_TRUE(entry->LoadBill(QStringLiteral("TB0001")));
    EXPECT_EQ(entry->TxProviderName->text(), QStringLiteral("STATE TELECOM"));
    // A statement that names no database reads the chosen year too.
    EXPECT_EQ(db().query(QStringLiteral("Select tel_prov_code from acc_tel_exp where tel_bill_no='TB0001'")).text(0),
              QStringLiteral("PSP2"));
}

// The server kills the connection, and the next query must reconnect into the chosen year's
// database. A different connection id proves that a reconnect really happened.
TEST_F(FinancialYearTest, AConnectionOpenedAgainKeepsTheChosenYear)
{
    switchTo(QStringLiteral("2025-2026"));
    const QString id = db().query(QStringLiteral("Select connection_id()")).text(0);
    fx::exec(QStringLiteral("KILL CONNECTION ?"), {id.toLongLong()});
    EXPECT_EQ(currentDatabase(), fx::kOldYearDb);
    EXPECT_NE(db().query(QStringLiteral("Select connection_id()")).text(0), id);
}

TEST_F(FinancialYearTest, TheMenuOpensItOnlyWhenNoOtherScreenIsOpen)
{
    frmMain* main = screens::find<frmMain>();
    screens::show<frmTelephoneExpenseList>();
    // With a bill list open, the menu gives only the close-all message and opens no year screen.
    main->mnuChangeFY->trigger();
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Close All forms and try again!!!!"));
    EXPECT_EQ(screens::find<frmFinancialYear>(), nullptr);
    screens::destroyAll();
    closeDeleted();
    ui().reset();
    // destroyAll also removed the main window, so it is shown again before its menu is triggered.
    screens::show<frmMain>()->mnuChangeFY->trigger();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmFinancialYear>(), nullptr);
}

TEST_F(FinancialYearTest, AScreenOpenedMeanwhileStopsTheSwitch)
{
    auto* screen = screens::show<frmFinancialYear>();
    // A bill opened while the year list stays open would go on with the old year.
    screens::show<frmTelephoneExpenseList>();
    for (int row = 0; row < screen->GrUnit->rowCount(); ++row)
        if (screen->GrUnit->item(row, frmFinancialYear::PeriodColumn)->text() == QStringLiteral("2025-2026"))
            screen->GrUnit->setCurrentCell(row, frmFinancialYear::PeriodColumn);
    // The switch button checks again for other open screens, so no confirmation is asked and the
    // year stays.
    QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Close All forms and try again!!!!"));
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
    EXPECT_EQ(currentDatabase(), fx::kYearDb);
}
