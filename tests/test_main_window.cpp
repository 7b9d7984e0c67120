/*
 * Exercises the main window in a session entered after the standard fixture data and access to
 * unit KCH are in place: menu and toolbar captions, title and status text, when the unit, year and
 * company screens open or are refused, how exit asks first, and how screens inside the MDI area
 * are placed and hand back the keyboard. Each test opens the window through screens::show, which
 * brings back an open screen rather than making a second one, so the count in subWindowList tells
 * whether a command opened anything new. Messages, questions, answers and the end of the program
 * are read from or fed through ui().
 */
#include "access/change_company.h"
#include "access/financial_year.h"
#include "access/main_window.h"
#include "access/unit_switch.h"
#include "masters/service_masters.h"
#include "reports/telephone_numbers_list.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

// A screen of some other kind, open inside the main window.
class OtherScreen : public Screen {
    Q_OBJECT
public:
    // The fixed size keeps the frame well inside a 1000 by 700 window, so the centring test has
    // room on every side.
    OtherScreen() { resize(300, 200); }
};

// A screen with two boxes, the second holding the focus when the screen
// was left.
class TwoBoxScreen : public Screen {
    Q_OBJECT
public:
    TwoBoxScreen()
    {
        // The layout is parented to the screen, and the boxes already exist here because member
        // initialisers run before the constructor body.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
    }
    // The first box is there so that getting the second back proves focus returned where it was
    // left, not to the first focusable child.
    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
};

namespace {
// Matched whole, so any change to the wording or the run of exclamation marks must change here
// too.
const QString kCloseAll = QStringLiteral("Close All forms and try again!!!!");
}  // namespace

class MainWindowTest : public ProgramTest {
protected:
    // Enters the session only after the standard data and the unit access exist, so each test
    // starts logged in with no screen open.
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addUnitAccess(1, QStringLiteral("KCH"));
        fx::enterSession();
    }
    frmMain* open() { return screens::show<frmMain>(); }
};

// The bar is compared as one list, so order and each ampersand count.
TEST_F(MainWindowTest, MenusAsTheUsersKnowThem)
{
    frmMain* main = open();
    QStringList menus;
    for (QAction* a : main->menuBar()->actions())
        menus << a->text();
    // Every menu has an Alt letter of its own.
    EXPECT_EQ(menus,
              (QStringList{"&Transactions", "&Reports", "T&ools", "&Administration", "&Window", "&Help", "E&xit"}));
    // Separators become "-" so the expected lists show where each one falls.
    auto captions = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    EXPECT_EQ(captions(main->mnuTransactions), (QStringList{"Service Type Master", "Service Provider", "Telephone Numbers",
                                                             "Telephone Expenses", "Generate Voucher"}));
    EXPECT_EQ(captions(main->mnuReports),
              (QStringList{"Bank Statement", "Salary Deduction Statement", "Missing Bills", "Unusual Bills",
                           "Numbers by Holder", "Month at a Glance", "Trend Charts"}));
    EXPECT_EQ(captions(main->mnuTools), (QStringList{"Change Unit", "Change Financial Year", "Change Password", "-",
                                                      "Update Software", "-", "CUG Numbers", "Repost"}));
    EXPECT_EQ(captions(main->mnuAdministration),
              (QStringList{"User Groups", "Create User", "Unusual Bill Thresholds"}));
    // With no screen open the Window menu lists none.
    emit main->mnuWindow->aboutToShow();
    // The Window menu is filled on aboutToShow, so the signal is emitted by hand first; with
    // nothing open, the trailing separator has no window entries after it.
    EXPECT_EQ(captions(main->mnuWindow),
              (QStringList{"&Cascade", "&Tile", "Close &All", "-", "&Next Window", "&Previous Window", "-"}));
    EXPECT_EQ(captions(main->mnuHelp), (QStringList{"&Keyboard", "&About Corvina"}));
    EXPECT_EQ(main->mnuChangeUnit->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(main->mnuChangeFY->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
}

TEST_F(MainWindowTest, ToolbarButtonsByNumber)
{
    frmMain* main = open();
    // Buttons are numbered from 1, so 16 is the last one, Exit.
    EXPECT_EQ(main->tblMain->actions().size(), 16);
    EXPECT_EQ(main->toolButton(10)->text(), QStringLiteral("Telephone"));
    EXPECT_EQ(main->toolButton(12)->text(), QStringLiteral("Change Financial Year"));
    EXPECT_EQ(main->toolButton(13)->text(), QStringLiteral("Change Company"));
    EXPECT_EQ(main->toolButton(14)->text(), QStringLiteral("Change Unit"));
    EXPECT_EQ(main->toolButton(16)->text(), QStringLiteral("Exit"));
    // The number streamed after a failure names the button without an icon.
    for (int n = 1; n <= 16; ++n)
        EXPECT_FALSE(main->toolButton(n)->icon().isNull()) << n;
}

TEST_F(MainWindowTest, TitleAndStatusOnOpening)
{
    frmMain* main = open();
    // Title and status differ: only the title carries the [Local] tag, and their runs of spaces
    // differ too, so both strings are exact.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quillbase Ledgerwise +   [Local]  Quillzeta Industries    "
                                                  "Thiruvananthapuram            [User : admin ]     [Financial Year "
                                                  "01-Apr-2026 - 31-Mar-2027]"));
    EXPECT_EQ(main->statusText(), QStringLiteral("Quillbase Ledgerwise +  Quillzeta Industries    Thiruvananthapuram  "
                                                 "[User : admin ]     [Financial Year 01-Apr-2026 - 31-Mar-2027]"));
}

TEST_F(MainWindowTest, NetworkServerTitleAndTheUnitsOwnYearDates)
{
    // The unit's default year gives the dates shown.
    fx::exec(QStringLiteral("UPDATE corvina.ac_fin_year SET ac_from_date='2026-01-01', ac_to_date='2026-12-31'"));
    // A network address drops the [Local] tag from the title.
    session().serverAddress = QStringLiteral("10.0.0.9");
    frmMain* main = open();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quillbase Ledgerwise +     Quillzeta Industries    Thiruvananthapuram"
                                                  "            [User : admin ]     [Financial Year 01-Jan-2026 - 31-Dec-2026]"));
    // Opening the window writes the year it chose back into the session.
    EXPECT_EQ(session().finYearFrom, QDate(2026, 1, 1));
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
}

TEST_F(MainWindowTest, ButtonFourteenOpensTheUnitSwitchWhenNothingElseIsOpen)
{
    frmMain* main = open();
    main->toolButton(14)->trigger();
    EXPECT_TRUE(ui().messages.empty());
    frmSwitch* unitSwitch = screens::find<frmSwitch>();
    ASSERT_NE(unitSwitch, nullptr);
    // The switch opens inside an MDI sub-window, not as a window of its own.
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(unitSwitch->parentWidget()) != nullptr);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);

    // A second time brings the same screen back.
    screens::show<frmSwitch>();
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, ButtonsTwelveAndThirteenOpenTheYearAndTheCompanyChoice)
{
    frmMain* main = open();
    const struct {
        const char* what;
        QAction* action;
        // Returning QWidget lets one lambda type find either screen class.
        std::function<QWidget*()> find;
    } commands[] = {
        {"button 12", main->toolButton(12), [] { return screens::find<frmFinancialYear>(); }},
        {"menu Change Financial Year", main->mnuChangeFY, [] { return screens::find<frmFinancialYear>(); }},
        {"button 13", main->toolButton(13), [] { return screens::find<frmChangeCompany>(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        c.action->trigger();
        EXPECT_TRUE(ui().messages.empty());
        QWidget* opened = c.find();
        ASSERT_NE(opened, nullptr);
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(opened->parentWidget()), nullptr);
        EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
        ASSERT_TRUE(qobject_cast<Screen*>(opened)->closeScreen());
        // Closing only schedules deletion, so pending deferred deletes are run before find is
        // checked; without this find would still see the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(c.find(), nullptr);
        // Leaving the choice ends nothing.
        EXPECT_FALSE(ui().ended);
    }
}

TEST_F(MainWindowTest, SwitchesRefusedWhileAnotherScreenIsOpen)
{
    frmMain* main = open();
    screens::show<OtherScreen>();
    const struct {
        const char* what;
        QAction* action;
    } commands[] = {{"menu Change Unit", main->mnuChangeUnit},
                    {"menu Change Financial Year", main->mnuChangeFY},
                    {"button 12", main->toolButton(12)},
                    {"button 13", main->toolButton(13)},
                    {"button 14", main->toolButton(14)}};
    for (const auto& c : commands) {
        // Clearing the record before each command lets onlyMessage see just that command's
        // message.
        ui().reset();
        c.action->trigger();
        EXPECT_EQ(ui().onlyMessage(), kCloseAll) << c.what;
        EXPECT_EQ(screens::find<frmSwitch>(), nullptr) << c.what;
    }
    // Hidden still counts as open.
    screens::find<OtherScreen>()->parentWidget()->hide();
    ui().reset();
    main->mnuChangeUnit->trigger();
    EXPECT_EQ(ui().onlyMessage(), kCloseAll);
}

TEST_F(MainWindowTest, ExitButtonAsksWithTheCompanyAsCaption)
{
    frmMain* main = open();
    // Each answer replies to one question in turn; false keeps the program running and the window
    // visible.
    ui().answers = {false};
    main->toolButton(16)->trigger();
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(ui().questions[0].caption, QStringLiteral("Quillzeta Industries"));
    EXPECT_EQ(ui().questions[0].icon, MessageIcon::Question);
    EXPECT_FALSE(ui().ended);
    EXPECT_TRUE(main->isVisible());

    ui().answers = {true};
    EXPECT_NO_THROW(main->toolButton(16)->trigger());
    EXPECT_TRUE(ui().ended);
}

TEST_F(MainWindowTest, ExitMenuEndsWithoutAQuestion)
{
    frmMain* main = open();
    EXPECT_NO_THROW(main->mnuExit->trigger());
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_TRUE(ui().ended);
}

TEST_F(MainWindowTest, TransactionsMenuOpensTheMastersAndTheNumbers)
{
    frmMain* main = open();
    main->mnuServiceProvider->trigger();
    main->mnuPhoneType->trigger();
    main->mnuTelephoneNos->trigger();
    main->mnuServiceProvider->trigger();  // already open: brought back, not opened twice
    EXPECT_NE(screens::find<frmPhoneServiceProvider>(), nullptr);
    EXPECT_NE(screens::find<frmPhoneTypeMaster>(), nullptr);
    EXPECT_NE(screens::find<frmTelephoneNumbersList>(), nullptr);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 3);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(MainWindowTest, ScreensOpenInTheMiddle)
{
    frmMain* main = open();
    main->resize(1000, 700);
    // Lets the resize reach the MDI viewport before the screen is placed against it.
    QCoreApplication::processEvents();
    OtherScreen* other = screens::show<OtherScreen>();
    auto* frame = qobject_cast<QMdiSubWindow*>(other->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QSize inner = main->mdiArea->viewport()->size();
    // Integer halves of the free space: a 300-wide frame in a 980-wide viewport would sit at x
    // 340.
    EXPECT_EQ(frame->x(), (inner.width() - frame->width()) / 2);
    EXPECT_EQ(frame->y(), (inner.height() - frame->height()) / 2);
}

// A screen closed gives the keyboard back to the screen under it, where
// the clerk left it.
TEST_F(MainWindowTest, AClosedScreenGivesTheFocusBackWhereItWas)
{
    frmMain* main = open();
    main->resize(1000, 700);
    // Activating the window lets focus changes take effect on the offscreen platform.
    main->activateWindow();
    auto* under = screens::show<TwoBoxScreen>();
    QCoreApplication::processEvents();
    under->second->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), under->second);
    // Opened by a key, as Enter on a list opens the screen behind a row.
    OtherScreen* over = nullptr;
    // Opening the screen from returnPressed reproduces a screen opened by a key, and the new box
    // takes the focus so it truly leaves the second box.
    QObject::connect(under->second, &QLineEdit::returnPressed, under, [&] {
        over = screens::show<OtherScreen>();
        (new QLineEdit(over))->setFocus();
    });
    QTest::keyClick(under->second, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(over, nullptr);
    ASSERT_NE(QApplication::focusWidget(), under->second);
    over->closeScreen();
    // Waiting lets the close, the reactivation of the screen below and the focus move all run.
    QTest::qWait(50);
    EXPECT_EQ(main->mdiArea->activeSubWindow(), under->parentWidget());
    EXPECT_EQ(QApplication::focusWidget(), under->second);
}

#include "test_main_window.moc"
