// The child windows of the main window: maximised together, the Window menu
// and its keys, the Help windows, and the tips of commands and keys.
#include "access/help_windows.h"
#include "access/main_window.h"
#include "access/change_password.h"
#include "access/user_details.h"
#include "bills/bill_entry.h"
#include "bills/bill_lines_grid.h"
#include "bills/missing_bills.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "masters/service_masters.h"
#include "masters/telephone_master.h"
#include "reports/cug_list.h"
#include "reports/salary_statement.h"
#include "reports/telephone_numbers_list.h"
#include "widgets/report_sheet.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <functional>

// A screen of the tests' own, with a key table that leaves out one of the
// keys it binds.
class KeyedScreen : public Screen {
    Q_OBJECT
public:
    // Binds F5 and F6 with setFunctionKeys, but the table registered below lists only F5 and a
    // pick key on TxCode. The test of key tables checks that the unlisted F6 does not act and is
    // reported as a mismatch. The button's object name CmGo and the field's TxCode are the control
    // names the table refers to, which is how their tips are found.
    KeyedScreen()
    {
        setWindowTitle(QStringLiteral("Keyed"));
        auto* go = new QPushButton(QStringLiteral("Go - F5"), this);
        go->setObjectName(QStringLiteral("CmGo"));
        auto* code = new QLineEdit(this);
        code->setObjectName(QStringLiteral("TxCode"));
        // goes counts F5 presses and strays counts F6 presses; with F6 left out of the table,
        // strays is expected to stay at 0.
        setFunctionKeys({{Qt::Key_F5, [this] { ++goes; }}, {Qt::Key_F6, [this] { ++strays; }}});
        resize(300, 200);
    }
    int goes = 0;
    int strays = 0;
};

namespace {
// Registered at static initialisation, so the table exists before any test shows the screen. The
// reference is kept only so that the call runs; nothing reads it. The first entry ties F5 to the
// label Go and the control CmGo; pickKey gives TxCode the tip text "Pick a code".
[[maybe_unused]] const ScreenKeyTable& kKeyedScreenKeys =
    screens::registerKeys({QStringLiteral("KeyedScreen"), QStringLiteral("Keyed"),
                           {{Qt::Key_F5, {}, QStringLiteral("Go"), QStringLiteral("CmGo")},
                            screens::pickKey(QStringLiteral("TxCode"), QStringLiteral("Pick a code"))}});

// Asks the control for its tooltip as the mouse resting on it does.
QString tipShownFor(QWidget* control)
{
    // Hiding first keeps a tip still visible from an earlier call from being read as this
    // control's. The result is empty when the control shows no tip.
    QToolTip::hideText();
    const QPoint at = control->rect().center();
    // The event carries the control's centre both in its own coordinates and mapped to global
    // ones, as a real hover would.
    QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
}  // namespace

class WindowsTest : public ProgramTest {
protected:
    // Each test starts signed in as user 1, "admin", with the main window shown. The main window
    // is resized to 1100x720 so that the area's size, and the geometry checks that depend on it,
    // are fixed. Setup fails if the main window cannot be made active.
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSP_QZ_TVM"), QStringLiteral("PSPTVM0000001"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSR_QZ_TVM"), QStringLiteral("PSRTVM0000001"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TLTVM000001"));
        fx::enterSession(1, QStringLiteral("admin"));
        main = screens::show<frmMain>();
        main->resize(1100, 720);
        ASSERT_TRUE(fx::activate(main));
    }

    // Gives null when the screen's parent is not a sub-window, for example when the screen opened
    // as a window of its own.
    static QMdiSubWindow* frameOf(QWidget* screen) { return qobject_cast<QMdiSubWindow*>(screen->parentWidget()); }
    // The viewport's rectangle in its own coordinates, which is where sub-window geometry lies. It
    // stands for the whole area in the maximised and containment checks.
    QRect inner() const { return QRect(QPoint(0, 0), main->mdiArea->viewport()->size()); }
    QMdiSubWindow* current() const { return main->mdiArea->currentSubWindow(); }

    frmMain* main = nullptr;
};

// ------------------------------------------------------------ maximised

struct MaximisedCase {
    // Shown by SCOPED_TRACE so that a failure names its case.
    const char* name;
    // Opens what is open before the list is maximised.
    std::function<void(frmMain*)> before;
    // Opens (or brings back) the screen while the list is maximised.
    std::function<QWidget*(frmMain*)> open;
};

TEST_F(WindowsTest, AScreenOpenedOverAMaximisedOneIsMaximisedToo)
{
    // Three cases: a screen opened from the menu for the first time; the same menu item triggered
    // again for a screen that the case's before step already opened; and F2 in the numbers list's
    // FbEvent, which opens the number master.
    const MaximisedCase cases[] = {
        {"from the menu", [](frmMain*) {},
         [](frmMain* m) {
             m->mnuServiceProvider->trigger();
             return screens::find<frmPhoneServiceProvider>();
         }},
        {"brought back from the menu", [](frmMain* m) { m->mnuServiceProvider->trigger(); },
         [](frmMain* m) {
             m->mnuServiceProvider->trigger();
             return screens::find<frmPhoneServiceProvider>();
         }},
        {"from the list with F2",  [](frmMain*) {},
         [](frmMain*) {
             QTest::keyClick(screens::find<frmTelephoneNumbersList>()->FbEvent, Qt::Key_F2);
             return screens::find<frmTelNoMaster>();
         }},
    };
    for (const MaximisedCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(main);
        // The list is opened after before has run, so it is the window that gets maximised even
        // when another screen is already open.
        main->mnuTelephoneNos->trigger();
        auto* list = screens::find<frmTelephoneNumbersList>();
        ASSERT_NE(list, nullptr);
        frameOf(list)->showMaximized();
        // Lets the maximise settle before the next screen opens, so the new screen sees a
        // maximised current window.
        QCoreApplication::processEvents();

        QWidget* screen = c.open(main);
        QCoreApplication::processEvents();
        ASSERT_NE(screen, nullptr);
        QMdiSubWindow* frame = frameOf(screen);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isMaximized());
        // A maximised frame covers the whole viewport.
        EXPECT_EQ(frame->geometry(), inner());
        EXPECT_EQ(current(), frame);
        // The screen fills its window, not a panel over the list.
        EXPECT_TRUE(frame->isAncestorOf(screen));
        EXPECT_EQ(screen->window(), main);
        // Allows 20 pixels for the frame's borders; a screen shown as a panel over the list would
        // be far narrower.
        EXPECT_GE(screen->width(), inner().width() - 20);

        // Restored, it takes the size it opens at, in the middle.
        frame->showNormal();
        // Restoring the window must drop the maximised size for the size the screen opens at.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->size(), screens::openingSize(frame));
        EXPECT_TRUE(inner().contains(frame->geometry()));

        // Closing everything and flushing deferred deletes starts the next case with an empty
        // area; without the flush, find could still return the closing screens.
        screens::closeAllAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With the list left at its normal size, the provider screen keeps its own opening size, narrower
// than the area.
TEST_F(WindowsTest, WithNoMaximisedScreenANewOneOpensAtItsOwnSize)
{
    main->mnuTelephoneNos->trigger();
    main->mnuServiceProvider->trigger();
    QMdiSubWindow* frame = frameOf(screens::find<frmPhoneServiceProvider>());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->size(), screens::openingSize(frame));
    EXPECT_LT(frame->width(), inner().width());
}

// ------------------------------------------------------------ Window menu

TEST_F(WindowsTest, WindowMenuListsTheOpenScreensAndActivatesTheOneChosen)
{
    main->mnuServiceProvider->trigger();
    main->mnuPhoneType->trigger();
    main->mnuTelephoneNos->trigger();
    // aboutToShow is emitted by hand because the Window menu's items are rebuilt from it. A
    // checked item, the active window, gets " *". Items follow opening order and are numbered &1,
    // &2, &3.
    auto listed = [this] {
        emit main->mnuWindow->aboutToShow();
        QStringList texts;
        for (QAction* a : main->windowListItems())
            texts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return texts;
    };
    EXPECT_EQ(listed(), (QStringList{"&1 Service Provider", "&2 Service Type", "&3 Telephone Numbers *"}));
    for (QAction* a : main->windowListItems())
        EXPECT_TRUE(a->isCheckable());

    // Choosing item 1 makes the provider screen the current window and moves the check mark to it.
    main->windowListItems().at(0)->trigger();
    EXPECT_EQ(current(), frameOf(screens::find<frmPhoneServiceProvider>()));
    EXPECT_EQ(listed(), (QStringList{"&1 Service Provider *", "&2 Service Type", "&3 Telephone Numbers"}));

    // A hidden one is shown again when chosen.
    frameOf(screens::find<frmPhoneTypeMaster>())->hide();
    // The list is rebuilt after the hide, so item 1 (0-based) still stands for the service type
    // screen.
    emit main->mnuWindow->aboutToShow();
    main->windowListItems().at(1)->trigger();
    EXPECT_TRUE(frameOf(screens::find<frmPhoneTypeMaster>())->isVisible());
    EXPECT_EQ(current(), frameOf(screens::find<frmPhoneTypeMaster>()));

    // Closed screens leave the list.
    screens::closeAllAsking();
    // Flushing deferred deletes makes the closed frames actually go before the menu is rebuilt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listed().isEmpty());
}

struct TileCase {
    const char* name;
    // Pointers to the main window's menu actions, triggered in this order to open the screens.
    std::vector<QAction* frmMain::*> open;
    bool tilesInside;  // every window's smallest size fits a tile
};

TEST_F(WindowsTest, TileAndCascadeArrangeTheWindowsAndLeaveTheMainWindowsSize)
{
    // The first case opens two small screens. The second opens four, including the Keyboard help
    // and the CUG list, where not every window's smallest size fits a tile. The ASSERT on fits
    // keeps each case true to what it claims.
    const TileCase cases[] = {
        {"two screens side by side", {&frmMain::mnuServiceProvider, &frmMain::mnuChangePwd}, true},
        {"screens larger than a tile",
         {&frmMain::mnuTelephoneNos, &frmMain::mnuServiceProvider, &frmMain::mnuKeyboard, &frmMain::mnuCUGNumbers}, false},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (QAction* frmMain::*item : c.open)
            (main->*item)->trigger();
        const QList<QMdiSubWindow*> frames = main->mdiArea->subWindowList();
        ASSERT_EQ(frames.size(), static_cast<qsizetype>(c.open.size()));
        const QSize before = main->size();
        // The tiles of a square grid, and whether each window's smallest size fits one.
        const int columns = static_cast<int>(std::ceil(std::sqrt(double(frames.size()))));
        const int rows = static_cast<int>((frames.size() + columns - 1) / columns);
        const QSize tile(inner().width() / columns, inner().height() / rows);
        bool fits = true;
        for (QMdiSubWindow* frame : frames)
            fits = fits && tile.expandedTo(frame->minimumSizeHint()) == tile;
        ASSERT_EQ(fits, c.tilesInside);

        main->mnuTile->trigger();
        QCoreApplication::processEvents();
        // The area scrolls to the windows that do not fit; the main window
        // never grows past the display for them.
        EXPECT_EQ(main->size(), before);
        // Tiled windows must never overlap. They all lie inside the area exactly when every window
        // fits a tile.
        bool allInside = true;
        for (int i = 0; i < frames.size(); ++i) {
            allInside = allInside && inner().contains(frames[i]->geometry());
            for (int j = i + 1; j < frames.size(); ++j)
                EXPECT_FALSE(frames[i]->geometry().intersects(frames[j]->geometry())) << i << " " << j;
        }
        EXPECT_EQ(allInside, c.tilesInside);
        screens::closeAllAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Cascading three screens must keep every frame inside the area.
TEST_F(WindowsTest, CascadeStepsTheWindowsInsideTheArea)
{
    main->mnuServiceProvider->trigger();
    main->mnuPhoneType->trigger();
    main->mnuChangePwd->trigger();
    const QList<QMdiSubWindow*> frames = main->mdiArea->subWindowList();
    ASSERT_EQ(frames.size(), 3);

    main->mnuCascade->trigger();
    QCoreApplication::processEvents();
    QList<QPoint> corners;
    for (QMdiSubWindow* frame : frames) {
        EXPECT_TRUE(inner().contains(frame->geometry()));
        corners << frame->pos();
    }
    // Each window a step below and to the right of another.
    std::sort(corners.begin(), corners.end(), [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
    for (int i = 1; i < corners.size(); ++i) {
        EXPECT_GT(corners[i].x(), corners[i - 1].x());
        EXPECT_GT(corners[i].y(), corners[i - 1].y());
    }
}

TEST_F(WindowsTest, CloseAllAsksAboutUnsavedWorkFirst)
{
    // F2 starts a new provider entry, and the typed name gives it unsaved work. The numbers list
    // has none, so only one question is expected.
    auto* provider = screens::show<frmPhoneServiceProvider>();
    main->mnuTelephoneNos->trigger();
    QTest::keyClick(provider, Qt::Key_F2);
    provider->TxName->setText(QStringLiteral("FIBRENET"));

    // No: every screen stays as it was.
    ui().answers = {false};
    main->mnuCloseAll->trigger();
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Discard the service provider being entered?"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(screens::find<frmPhoneServiceProvider>(), nullptr);
    EXPECT_NE(screens::find<frmTelephoneNumbersList>(), nullptr);
    // Answering No keeps the typed text as well as the windows.
    EXPECT_EQ(provider->TxName->text(), QStringLiteral("FIBRENET"));

    // Yes: all of them close; nothing was saved.
    ui().reset();
    ui().answers = {true};
    main->mnuCloseAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui().questions.size(), 1u);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    // No provider row exists, so closing discarded the entry without saving. ended false shows
    // that the program itself did not end.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.acc_ph_ser_prov")), 0);
    EXPECT_FALSE(ui().ended);
}

struct StepKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int step;  // +1 the next window, -1 the one before
};

// Four keys in each of four places with focus gives sixteen checks. The places cover a list, a
// sheet, a line edit and a grid inside a bill, none of which may consume the key.
TEST_F(WindowsTest, CtrlF6AndCtrlTabGoToTheNextWindowWhereverTheFocusIs)
{
    auto* provider = screens::show<frmPhoneServiceProvider>();
    auto* list = screens::show<frmTelephoneNumbersList>();
    auto* bill = screens::show<frmTelephoneExp>();
    const QList<QMdiSubWindow*> frames = main->mdiArea->subWindowList();
    ASSERT_EQ(frames.size(), 3);

    const StepKey keys[] = {
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, +1},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, +1},
        {"Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
    };
    const struct {
        const char* name;
        QWidget* screen;
        QWidget* control;
    } places[] = {
        {"the provider list", provider, provider->FbService},
        {"the numbers sheet", list, list->FbEvent},
        {"the search box", list, list->TxSearch},
        {"the bill's lines", bill, bill->Lines->GrTelephone},
    };
    for (const auto& place : places) {
        for (const StepKey& k : keys) {
            SCOPED_TRACE(std::string(k.name) + " in " + place.name);
            QMdiSubWindow* from = frameOf(place.screen);
            main->mdiArea->setActiveSubWindow(from);
            place.control->setFocus();
            QCoreApplication::processEvents();
            // Guards the premise that the key reaches the intended control and not whichever
            // widget happened to hold focus.
            ASSERT_EQ(QApplication::focusWidget(), place.control);
            const int at = static_cast<int>(frames.indexOf(from));
            QTest::keyClick(place.control, k.key, k.modifiers);
            QCoreApplication::processEvents();
            // frames is taken once, in the area's order, and the step wraps around. From index 0
            // with step -1 the expected window is (0 - 1 + 3) % 3 = 2, the last one.
            EXPECT_EQ(current(), frames[(at + k.step + frames.size()) % frames.size()]);
        }
    }
    // Stepping between windows must not put up any message.
    EXPECT_TRUE(ui().messages.empty());
}

// ------------------------------------------------------------ commands of other programs

TEST_F(WindowsTest, CommandsOfOtherProgramsAreDisabledAndSaySo)
{
    std::vector<QAction*> others = {main->muGenerateVoucherPh, main->mnuUpdateDash, main->mnuRepostNew,
                                    main->mnuUserGroup};
    // The toolbar buttons at these positions belong with the disabled commands; the positions
    // checked at the end must stay enabled.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15})
        others.push_back(main->toolButton(n));
    for (QAction* action : others) {
        // Accelerator ampersands are removed so that the caption matches the tip text, for example
        // "&Repost" becomes "Repost".
        const QString caption = QString(action->text()).remove(QLatin1Char('&'));
        SCOPED_TRACE(caption.toStdString());
        const QString tip = caption + QStringLiteral(" is not part of this program");
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->toolTip(), tip);
        EXPECT_EQ(action->statusTip(), tip);
        auto* tool = qobject_cast<QToolButton*>(main->tblMain->widgetForAction(action));
        // Commands with no toolbar button get only the action checks.
        if (!tool)
            continue;
        // A disabled toolbar button still shows its tip, and the status bar says it.
        EXPECT_FALSE(tool->isEnabled());
        EXPECT_EQ(tipShownFor(tool), tip);
        // A synthetic enter event stands in for the mouse moving onto the button, which is what
        // puts the tip in the status bar even though the button is disabled.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), tool->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(tool, &enter);
        EXPECT_EQ(main->statusBar()->currentMessage(), tip);
    }
    // Every other command acts.
    for (QAction* top : main->menuBar()->actions()) {
        // A top-level action with no menu is checked as a command itself.
        const QList<QAction*> items = top->menu() ? top->menu()->actions() : QList<QAction*>{top};
        for (QAction* item : items) {
            if (!item->isSeparator() && std::find(others.begin(), others.end(), item) == others.end()) {
                EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
            }
        }
    }
    for (int n : {10, 12, 13, 14, 16})
        EXPECT_TRUE(main->toolButton(n)->isEnabled()) << n;
}

// ------------------------------------------------------------ keys, their table and tips

TEST_F(WindowsTest, OnlyTheKeysOfTheTableActAndTheTipsComeFromIt)
{
    auto* keyed = screens::show<KeyedScreen>();
    QTest::keyClick(keyed, Qt::Key_F5);
    QTest::keyClick(keyed, Qt::Key_F6);
    EXPECT_EQ(keyed->goes, 1);
    EXPECT_EQ(keyed->strays, 0);
    // F6, bound in code but missing from the table, is the one mismatch reported.
    EXPECT_EQ(keyed->keyTableMismatch(), QStringList{QStringLiteral("F6 bound, not in the table")});
    // Tips are built as "label (key)" from the table, not from the button's caption "Go - F5".
    EXPECT_EQ(keyed->findChild<QPushButton*>(QStringLiteral("CmGo"))->toolTip(), QStringLiteral("Go (F5)"));
    EXPECT_EQ(keyed->findChild<QLineEdit*>(QStringLiteral("TxCode"))->statusTip(), QStringLiteral("Pick a code (F1)"));
}

struct TipCase {
    const char* screen;
    std::function<Screen*()> open;
    const char* control;
    const char* tip;
};

TEST_F(WindowsTest, ButtonsAndFieldsNameTheirKeys)
{
    // Several keys on one control are joined with " / ", each given as "label (key)", as in the
    // bill-entry grid.
    const TipCase cases[] = {
        {"provider", [] { return screens::show<frmPhoneServiceProvider>(); }, "CmNew", "New (F2)"},
        {"provider", [] { return screens::show<frmPhoneServiceProvider>(); }, "CmEdit", "Edit (F3)"},
        {"provider", [] { return screens::show<frmPhoneServiceProvider>(); }, "CmCancel", "Cancel (F8)"},
        {"service type", [] { return screens::show<frmPhoneTypeMaster>(); }, "CmClose", "Close (F9)"},
        {"number master", [] { return screens::show<frmTelNoMaster>(); }, "TxProviderCode", "Pick a provider (F1)"},
        {"number master", [] { return screens::show<frmTelNoMaster>(); }, "TxServiceTypeCode", "Pick a service type (F1)"},
        {"number master", [] { return screens::show<frmTelNoMaster>(); }, "TxSubCode", "Pick a subscriber (F1)"},
        {"numbers", [] { return screens::show<frmTelephoneNumbersList>(); }, "CmExcel", "Excel (F11)"},
        {"missing bills", [] { return screens::show<frmrptMissingBills>(); }, "CmShow", "Show (F5)"},
        {"salary statement", [] { return screens::show<frmrptTelSalStatementfrm>(); }, "CmPrint", "Print (F6)"},
        {"salary statement", [] { return screens::show<frmrptTelSalStatementfrm>(); }, "TxCompCode", "Pick a company (F1)"},
        {"CUG list", [] { return screens::show<frmCUGBSNL>(); }, "cmdLoad", "View All (F5)"},
        {"users", [] { return screens::show<frmUserDetails>(); }, "TxUserGroup", "Pick a user group (F1)"},
        {"change password", [] { return screens::show<frmChangePassword>(); }, "CmAccept", "Accept (F5)"},
        {"bill entry", [] { return screens::show<frmTelephoneExp>(); }, "GrTelephone",
         "Pick one of the provider's numbers (F1) / Remove the line (Shift+Del) / Line above (Up) / Line below (Down)"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.control);
        Screen* screen = c.open();
        // Controls are found by object name, the same names the key tables use.
        auto* control = screen->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(control->statusTip(), QString::fromUtf8(c.tip));
    }
}

TEST_F(WindowsTest, ATipFollowsTheCaptionOfItsButton)
{
    auto* provider = screens::show<frmPhoneServiceProvider>();
    ASSERT_TRUE(fx::activate(provider));
    EXPECT_EQ(tipShownFor(provider->CmNew), QStringLiteral("New (F2)"));
    // F2 starts an entry and changes CmNew's caption to "Save - F5"; the tip and status tip must
    // follow the caption.
    QTest::keyClick(provider, Qt::Key_F2);
    ASSERT_EQ(provider->CmNew->text(), QStringLiteral("Save - F5"));
    EXPECT_EQ(tipShownFor(provider->CmNew), QStringLiteral("Save (F5)"));
    EXPECT_EQ(provider->CmNew->statusTip(), QStringLiteral("Save (F5)"));
    // F8, the Cancel key, ends the entry begun with F2 before the test finishes.
    QTest::keyClick(provider, Qt::Key_F8);
}

// ------------------------------------------------------------ Help

TEST_F(WindowsTest, KeyboardWindowListsEveryScreensKeysFromTheirTables)
{
    main->mnuKeyboard->trigger();
    auto* keyboard = screens::find<frmKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(frameOf(keyboard), nullptr);
    EXPECT_EQ(keyboard->windowTitle(), QStringLiteral("Keyboard"));

    // The first two headings are fixed; after them comes one heading for each registered table,
    // including this file's "Keyed".
    const QStringList headings = keyboard->headings();
    EXPECT_EQ(headings.mid(0, 2), (QStringList{"Every screen", "Main window"}));
    for (const ScreenKeyTable* table : screens::keyTables())
        EXPECT_TRUE(headings.contains(table->title)) << table->title.toStdString();
    for (const char* screen : {"Service Provider", "Telephone Number Master", "Telephone Expense", "Telephone Numbers",
                               "Telephone - Salary Statement", "CUG List - Vodafone", "User Details", "Change Password"})
        EXPECT_TRUE(headings.contains(QString::fromLatin1(screen))) << screen;

    // Each line is "key\tdescription", in table order. The description is the table's text or,
    // when there is none, the button's label.
    EXPECT_EQ(keyboard->keysUnder(QStringLiteral("Service Provider")),
              (QStringList{"F2\tNew", "F5\tSaves the entry; while none is being made, fills the list again",
                           "F3\tEdit", "F8\tCancel", "F9\tClose"}));
    EXPECT_EQ(keyboard->keysUnder(QStringLiteral("Telephone Numbers")),
              (QStringList{"F5\tFill the list again", "F2\tNew number", "F11\tExcel", "F9\tClose",
                           "F3\tShows the chosen number in the number master",
                           "F6\tDisconnects the chosen number, in the number master (asks first)",
                           "F7\tCharts the bills of the chosen number over the last 24 months",
                           "F1\tPick a provider", "F1\tPick a service type"}));
    const QStringList mainKeys = keyboard->keysUnder(QStringLiteral("Main window"));
    // Several keys for one menu command share a line, joined with ", ".
    for (const char* line : {"Ctrl+N\tTools > Change Unit", "Ctrl+Y\tTools > Change Financial Year",
                             "Ctrl+F6, Ctrl+Tab\tWindow > Next Window",
                             "Ctrl+Shift+F6, Ctrl+Shift+Tab\tWindow > Previous Window"})
        EXPECT_TRUE(mainKeys.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(keyboard->keysUnder(QStringLiteral("Every screen")).contains(QStringLiteral(
        "Esc\tCancels the entry being made (asking first about what was typed); else closes the screen")));
}

TEST_F(WindowsTest, AboutShowsTheVersionTheServerAndTheSettingsFile)
{
    main->mnuAbout->trigger();
    auto* about = screens::find<frmAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_NE(frameOf(about), nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Corvina"));
    // The version must be dotted numbers, such as 2.4 or 2.4.1, and equal programVersion().
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)*$")).match(about->LbVersion->text()).hasMatch())
        << about->LbVersion->text().toStdString();
    EXPECT_EQ(about->LbVersion->text(), frmAbout::programVersion());
    EXPECT_EQ(about->LbServer->text(), QStringLiteral("127.0.0.1, port %1").arg(fx::serverPort()));
    EXPECT_EQ(about->LbServerVersion->text(), fx::scalar(QStringLiteral("SELECT VERSION()")));
    EXPECT_TRUE(about->LbServerVersion->text().contains(QStringLiteral("MariaDB")));
    // The path shown is the one QSettings gives for the organisation and application names passed
    // here.
    EXPECT_EQ(about->LbSettings->text(), QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")).fileName());
    QTest::mouseClick(about->CmClose, Qt::LeftButton);
    // The close button deletes the window later, so deferred deletes are flushed before checking
    // that the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmAbout>(), nullptr);
}

#include "test_windows.moc"

