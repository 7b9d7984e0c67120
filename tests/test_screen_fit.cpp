// Every child screen fits the main window's inner area, at the window's
// starting size and maximised on a small display, with all its buttons in sight.
#include "access/change_password.h"
#include "access/main_window.h"
#include "access/user_details.h"
#include "bills/bill_entry.h"
#include "bills/bill_list.h"
#include "bills/missing_bills.h"
#include "core/screens.h"
#include "fixtures.h"
#include "masters/service_masters.h"
#include "masters/telephone_master.h"
#include "reports/bank_summary.h"
#include "reports/cug_list.h"
#include "reports/salary_statement.h"
#include "reports/month_overview.h"
#include "reports/numbers_by_holder.h"
#include "reports/telephone_numbers_list.h"
#include "reports/trend_charts.h"
#include "reports/unusual_bills.h"
#include "widgets/report_sheet.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>

namespace {
// One screen to try: the class name used in the failure trace, and a factory that opens the screen
// and returns its widget.
struct FitCase {
    const char* screen;
    std::function<QWidget*()> open;
};

// A main-window size to test at, with a label for the failure trace.
struct WindowSize {
    const char* name;
    QSize size;
};
}  // namespace

// Each test starts from the standard fixture data plus three series, in a session entered as user
// 1, "admin".
class ScreenFitTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSP_QZ_TVM"), QStringLiteral("PSPTVM0000001"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("PSR_QZ_TVM"), QStringLiteral("PSRTVM0000001"));
        fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TLTVM000001"));
        fx::enterSession(1, QStringLiteral("admin"));
    }
};

// The outer loop runs over sizes, so every screen is tried at each size. A failed ASSERT returns
// from the whole test, not just the current case.
TEST_F(ScreenFitTest, EveryScreenAndItsButtonsFitTheInnerArea)
{
    const FitCase screensToTry[] = {
        {"frmPhoneServiceProvider", [] { return screens::show<frmPhoneServiceProvider>(); }},
        {"frmPhoneTypeMaster", [] { return screens::show<frmPhoneTypeMaster>(); }},
        {"frmTelephoneNumbersList", [] { return screens::show<frmTelephoneNumbersList>(); }},
        {"frmTelNoMaster", [] { return screens::show<frmTelNoMaster>(); }},
        {"frmrptMissingBills", [] { return screens::show<frmrptMissingBills>(); }},
        {"frmTelephoneExpenseList", [] { return screens::show<frmTelephoneExpenseList>(); }},
        {"frmTelephoneExp", [] { return screens::show<frmTelephoneExp>(); }},
        {"frmCUGBSNL", [] { return screens::show<frmCUGBSNL>(); }},
        {"frmrptTelSalStatementfrm", [] { return screens::show<frmrptTelSalStatementfrm>(); }},
        {"frmrptTelBankSummary", [] { return screens::show<frmrptTelBankSummary>(); }},
        {"frmChangePassword", [] { return screens::show<frmChangePassword>(); }},
        {"frmUserDetails", [] { return screens::show<frmUserDetails>(); }},
        {"frmrptUnusualBills", [] { return screens::show<frmrptUnusualBills>(); }},
        {"frmrptNumbersByHolder", [] { return screens::show<frmrptNumbersByHolder>(); }},
        {"frmMonthOverview", [] { return screens::show<frmMonthOverview>(); }},
        {"frmTrendCharts", [] { return screens::show<frmTrendCharts>(); }},
    };
    // The starting size of the main window, and maximised on 1366x768 (less a task bar).
    const WindowSize sizes[] = {{"starting size", QSize(1100, 720)}, {"maximised 1366x768", QSize(1366, 728)}};
    for (const WindowSize& size : sizes) {
        for (const FitCase& c : screensToTry) {
            SCOPED_TRACE(std::string(c.screen) + " at " + size.name);
            frmMain* main = screens::get<frmMain>();
            // The main window is sized and shown before the screen opens, so the screen is placed
            // against the area at this size.
            main->resize(size.size);
            main->show();
            QWidget* screen = c.open();
            // Lets pending show and layout events run, so geometries are settled before they are
            // measured.
            QCoreApplication::processEvents();
            // The screen must sit inside a QMdiSubWindow. The subwindow's geometry, not the
            // screen's own, is what has to fit.
            auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
            ASSERT_NE(sub, nullptr);
            // The rectangle has its origin at the viewport's top left, the same coordinates the
            // subwindow's geometry is given in.
            const QRect inner(QPoint(0, 0), main->mdiArea->viewport()->size());
            EXPECT_TRUE(inner.contains(sub->geometry()))
                << "window " << sub->geometry().width() << "x" << sub->geometry().height() << " in "
                << inner.width() << "x" << inner.height();
            for (QPushButton* button : screen->findChildren<QPushButton*>()) {
                // The button is mapped into viewport coordinates to compare it with inner; e.g. an
                // 80x24 button at (1050, 700) fails against a 1080x690 area.
                const QRect at(button->mapTo(main->mdiArea->viewport(), QPoint(0, 0)), button->size());
                // Visibility is checked relative to the screen, so a hidden button fails even when
                // its rectangle lies inside.
                EXPECT_TRUE(button->isVisibleTo(screen)) << button->objectName().toStdString();
                EXPECT_TRUE(inner.contains(at)) << button->objectName().toStdString();
            }
            // The keys it binds are those of its table, which names only its own controls.
            if (auto* own = qobject_cast<Screen*>(screen)) {
                // The table must exist before its mismatch list is read.
                ASSERT_NE(own->keyTable(), nullptr);
                // An empty list means the table names no control the screen lacks.
                EXPECT_EQ(own->keyTableMismatch(), QStringList());
                // A key printed on a button is bound on the screen to that button.
                static const QRegularExpression printedKey(QStringLiteral("\\bF(\\d{1,2})\\b"));
                for (QPushButton* button : screen->findChildren<QPushButton*>()) {
                    const QRegularExpressionMatch printed = printedKey.match(button->text());
                    if (!printed.hasMatch())
                        continue;
                    // Relies on Qt's F-key codes being consecutive; e.g. "F5" gives Key_F1 + 5 - 1
                    // = Key_F5.
                    const int key = Qt::Key_F1 + printed.captured(1).toInt() - 1;
                    bool bound = false;
                    // Counts as bound only when one entry pairs this key with this button's object
                    // name. The key bound to another control does not count.
                    for (const ScreenKey& k : own->keyTable()->keys)
                        bound = bound || (k.key == key && k.control == button->objectName());
                    EXPECT_TRUE(bound) << button->objectName().toStdString() << " \"" << button->text().toStdString()
                                       << "\"";
                }
            }
            // Closing every screen and flushing deferred deletes leaves the area empty, so the
            // next case does not start among leftover subwindows.
            screens::destroyAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A list screen to try: its name, a factory, and an accessor that picks the screen's ReportSheet
// out of the opened widget.
struct SheetCase {
    const char* screen;
    std::function<QWidget*()> open;
    std::function<ReportSheet*(QWidget*)> sheet;
};

// A list opens wide enough to show all its columns when the main window's
// inner area has the room; where it has not, it takes the whole width.
TEST_F(ScreenFitTest, ListsOpenShowingAllTheirColumnsWhereTheAreaAllows)
{
    // Each accessor static_casts to its screen's class, so it must match the factory in the same
    // entry.
    const SheetCase cases[] = {
        {"frmPhoneServiceProvider", [] { return screens::show<frmPhoneServiceProvider>(); },
         [](QWidget* s) { return static_cast<frmPhoneServiceProvider*>(s)->FbService; }},
        {"frmTelephoneNumbersList", [] { return screens::show<frmTelephoneNumbersList>(); },
         [](QWidget* s) { return static_cast<frmTelephoneNumbersList*>(s)->FbEvent; }},
        {"frmrptMissingBills", [] { return screens::show<frmrptMissingBills>(); },
         [](QWidget* s) { return static_cast<frmrptMissingBills*>(s)->FBBrs; }},
        {"frmTelephoneExpenseList", [] { return screens::show<frmTelephoneExpenseList>(); },
         [](QWidget* s) { return static_cast<frmTelephoneExpenseList*>(s)->FbTelephone; }},
        {"frmCUGBSNL", [] { return screens::show<frmCUGBSNL>(); },
         [](QWidget* s) { return static_cast<frmCUGBSNL*>(s)->FBook; }},
        {"frmrptTelSalStatementfrm", [] { return screens::show<frmrptTelSalStatementfrm>(); },
         [](QWidget* s) { return static_cast<frmrptTelSalStatementfrm*>(s)->FBook; }},
        {"frmrptTelBankSummary", [] { return screens::show<frmrptTelBankSummary>(); },
         [](QWidget* s) { return static_cast<frmrptTelBankSummary*>(s)->FBook; }},
    };
    const WindowSize sizes[] = {{"maximised 1366x768", QSize(1366, 728)}, {"starting size", QSize(1100, 720)}};
    // Every run increments exactly one of the two counters, one per branch below.
    int shownWhole = 0;
    int bounded = 0;
    for (const WindowSize& size : sizes) {
        for (const SheetCase& c : cases) {
            SCOPED_TRACE(std::string(c.screen) + " at " + size.name);
            frmMain* main = screens::get<frmMain>();
            main->resize(size.size);
            main->show();
            QWidget* screen = c.open();
            QCoreApplication::processEvents();
            auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
            ASSERT_NE(sub, nullptr);
            ReportSheet* sheet = c.sheet(screen);
            const QSize inner = main->mdiArea->viewport()->size();
            // The summed width of all header sections, i.e. the width needed to show every column.
            const int columns = sheet->horizontalHeader()->length();
            // The branch depends on whether the subwindow's preferred width fits; e.g. a hint of
            // 1250 against a viewport 1080 wide takes the else branch and must then be exactly
            // 1080 wide.
            if (sub->sizeHint().width() <= inner.width()) {
                // Every column in sight, without scrolling sideways.
                EXPECT_GE(sheet->viewport()->width(), columns);
                ++shownWhole;
            } else {
                // A list too wide for the area takes its full width, no more and no less.
                EXPECT_EQ(sub->width(), inner.width());
                ++bounded;
            }
            screens::destroyAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // At 1366x768 every list shows whole.
    EXPECT_GE(shownWhole, static_cast<int>(std::size(cases)));
    // Seven cases at two sizes make fourteen runs, each landing in exactly one branch.
    EXPECT_EQ(shownWhole + bounded, 2 * static_cast<int>(std::size(cases)));
}
