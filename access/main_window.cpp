/*
 * Builds the program's main window: an MDI area that holds the other screens, the menus, a
 * sixteen-button toolbar, and a status bar with session text, passing news and the server in use.
 * wireActions joins each menu item and button to what it opens, and disables those with nothing to
 * run. Screens open into the area handed to screens::setMainArea. The constructor reads the unit's
 * default financial year into the shared session before it builds the title and status text from
 * it. The destructor withdraws the area and the server notice. registerScreenOpeners gives the
 * login, number master and bill list their ways to open other screens.
 */
#include "access/main_window.h"

#include <QCloseEvent>

#include "access/change_password.h"
#include "access/login.h"
#include "access/user_details.h"
#include "bills/bill_entry.h"
#include "bills/bill_list.h"
#include "access/change_company.h"
#include "access/financial_year.h"
#include "access/help_windows.h"
#include "access/unit_switch.h"
#include "bills/missing_bills.h"
#include "masters/service_masters.h"
#include "masters/telephone_master.h"
#include "reports/bank_summary.h"
#include "reports/cug_list.h"
#include "reports/salary_statement.h"
#include "reports/month_overview.h"
#include "reports/numbers_by_holder.h"
#include "reports/trend_charts.h"
#include "reports/unusual_bills.h"
#include "access/unusual_thresholds.h"
#include "reports/telephone_numbers_list.h"
#include "core/dates.h"
#include "core/database.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/screens.h"
#include "core/session_context.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <vector>

// Formats the session's financial-year dates with dates::shortDate for the title and the status
// text. It reads whatever dates the session holds when it is called.
QString frmMain::financialYearText()
{
    const auto& s = session();
    return QStringLiteral("     [Financial Year ") + dates::shortDate(s.finYearFrom) + QStringLiteral(" - ")
        + dates::shortDate(s.finYearTo) + QStringLiteral("]");
}

namespace {

// Toolbar texts and pictures; what each does (or that it does nothing here)
// is in the table of wireActions().
struct ToolButtonInfo {
    const char* text;
    QStyle::StandardPixmap picture;
};
// Entry n-1 is toolbar button n, the number that toolButton() and the table in wireActions() use.
const ToolButtonInfo kToolButtons[16] = {
    {"Receipts", QStyle::SP_FileDialogNewFolder},  {"Payments", QStyle::SP_FileDialogStart},
    {"Journal", QStyle::SP_FileDialogDetailedView}, {"Ledger", QStyle::SP_FileDialogContentsView},
    {"Day Book", QStyle::SP_FileDialogListView},   {"Cash Book", QStyle::SP_DriveHDIcon},
    {"Bank Book", QStyle::SP_DriveNetIcon},        {"Trial Balance", QStyle::SP_FileDialogInfoView},
    {"Vouchers", QStyle::SP_FileIcon},             {"Telephone", QStyle::SP_ComputerIcon},
    {"Stores", QStyle::SP_DirIcon},                {"Change Financial Year", QStyle::SP_BrowserReload},
    {"Change Company", QStyle::SP_DirHomeIcon},     {"Change Unit", QStyle::SP_ArrowRight},
    {"Calculator", QStyle::SP_DesktopIcon},        {"Exit", QStyle::SP_DialogCloseButton},
};
}  // namespace

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    // The window is deleted when it closes; the destructor then withdraws the area and the server
    // notice.
    setAttribute(Qt::WA_DeleteOnClose);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(0x5a, 0x6e, 0x82));
    // Windows that do not fit (tiled, or moved aside) are scrolled to: without
    // scroll bars the area would make the main window grow past the display
    // to hold them.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    // Screens opened through screens::show go into this area from now on.
    screens::setMainArea(mdiArea);

    // Each menu and action gets an object name, so it can be found by name; the window list relies
    // on this to pick out its own entries.
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    mnuTransactions = menu("mnuTransactions", QStringLiteral("&Transactions"));
    mnuPhoneType = item(mnuTransactions, "mnuPhoneType", QStringLiteral("Service Type Master"));
    mnuServiceProvider = item(mnuTransactions, "mnuServiceProvider", QStringLiteral("Service Provider"));
    mnuTelephoneNos = item(mnuTransactions, "mnuTelephoneNos", QStringLiteral("Telephone Numbers"));
    mnuTelephoneExp = item(mnuTransactions, "mnuTelephoneExp", QStringLiteral("Telephone Expenses"));
    muGenerateVoucherPh = item(mnuTransactions, "muGenerateVoucherPh", QStringLiteral("Generate Voucher"));

    mnuReports = menu("mnuReports", QStringLiteral("&Reports"));
    mnuTelBankStmt = item(mnuReports, "mnuTelBankStmt", QStringLiteral("Bank Statement"));
    mnuSalaryDeduction = item(mnuReports, "mnuSalaryDeduction", QStringLiteral("Salary Deduction Statement"));
    mnuMissingBills = item(mnuReports, "mnuMissingBills", QStringLiteral("Missing Bills"));
    mnuUnusualBills = item(mnuReports, "mnuUnusualBills", QStringLiteral("Unusual Bills"));
    mnuNumbersByHolder = item(mnuReports, "mnuNumbersByHolder", QStringLiteral("Numbers by Holder"));
    mnuMonthOverview = item(mnuReports, "mnuMonthOverview", QStringLiteral("Month at a Glance"));
    mnuTrendCharts = item(mnuReports, "mnuTrendCharts", QStringLiteral("Trend Charts"));

    // Alt+T opens Transactions: Tools takes its O.
    mnuTools = menu("mnuTools", QStringLiteral("T&ools"));
    mnuChangeUnit = item(mnuTools, "mnuChangeUnit", QStringLiteral("Change Unit"));
    mnuChangeUnit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuChangeFY = item(mnuTools, "mnuChangeFY", QStringLiteral("Change Financial Year"));
    mnuChangeFY->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuChangePwd = item(mnuTools, "mnuChangePwd", QStringLiteral("Change Password"));
    mnuTools->addSeparator()->setObjectName(QStringLiteral("mnuToolsDash1"));
    mnuUpdateDash = item(mnuTools, "mnuUpdateDash", QStringLiteral("Update Software"));
    mnuTools->addSeparator()->setObjectName(QStringLiteral("mnuUpdate"));
    mnuCUGNumbers = item(mnuTools, "mnuCUGNumbers", QStringLiteral("CUG Numbers"));
    mnuRepostNew = item(mnuTools, "mnuRepostNew", QStringLiteral("Repost"));

    mnuAdministration = menu("mnuAdministration", QStringLiteral("&Administration"));
    mnuUserGroup = item(mnuAdministration, "mnuUserGroup", QStringLiteral("User Groups"));
    mnuCreateUser = item(mnuAdministration, "mnuCreateUser", QStringLiteral("Create User"));
    mnuUnusualThresholds = item(mnuAdministration, "mnuUnusualThresholds", QStringLiteral("Unusual Bill Thresholds"));

    mnuWindow = menu("mnuWindow", QStringLiteral("&Window"));
    mnuCascade = item(mnuWindow, "mnuCascade", QStringLiteral("&Cascade"));
    mnuTile = item(mnuWindow, "mnuTile", QStringLiteral("&Tile"));
    mnuCloseAll = item(mnuWindow, "mnuCloseAll", QStringLiteral("Close &All"));
    mnuWindow->addSeparator();
    mnuNextWindow = item(mnuWindow, "mnuNextWindow", QStringLiteral("&Next Window"));
    mnuNextWindow->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    mnuPreviousWindow = item(mnuWindow, "mnuPreviousWindow", QStringLiteral("&Previous Window"));
    mnuPreviousWindow->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    // This separator marks where the list of open screens begins. fillWindowList hides it when
    // there are none.
    windowListStart_ = mnuWindow->addSeparator();
    windowListStart_->setObjectName(QStringLiteral("mnuWindowList"));
    // The list of open screens is rebuilt each time the Window menu is about to show, so it never
    // lags behind.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::fillWindowList);

    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    mnuKeyboard = item(mnuHelp, "mnuKeyboard", QStringLiteral("&Keyboard"));
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&About Corvina"));
    // Exit sits directly on the menu bar as an action, not inside a menu.
    mnuExit = menuBar()->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    tblMain = addToolBar(QStringLiteral("tblMain"));
    tblMain->setObjectName(QStringLiteral("tblMain"));
    tblMain->setMovable(false);
    tblMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tblMain->setIconSize(QSize(24, 24));
    // Buttons are numbered from 1, and their object names run from tblMainButton1 to
    // tblMainButton16.
    for (int number = 1; number <= 16; ++number) {
        const auto& info = kToolButtons[number - 1];
        QAction* button = tblMain->addAction(style()->standardIcon(info.picture), QString::fromLatin1(info.text));
        button->setObjectName(QStringLiteral("tblMainButton%1").arg(number));
        toolButtons_.push_back(button);
    }
    // This runs after the toolbar is filled: toolButton(n) returns null for a button not yet
    // added.
    wireActions();

    SBar = statusBar();
    SBar->setObjectName(QStringLiteral("SBar"));
    statusPanel1 = new QLabel(this);
    statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    SBar->addWidget(statusPanel1, 1);
    // What just happened shows on the left for a while; the session's text stays on the right.
    statusNews = new QLabel(this);
    statusNews->setObjectName(QStringLiteral("statusNews"));
    SBar->insertWidget(0, statusNews, 2);
    // Each announcement restarts the single-shot timer, so the latest news stays for fifteen
    // seconds and is then cleared.
    newsTimer_.setSingleShot(true);
    newsTimer_.setInterval(15000);
    connect(&newsTimer_, &QTimer::timeout, statusNews, &QLabel::clear);
    // The database server in use: of a cluster, the one the connection went to last.
    statusServer = new QLabel(this);
    statusServer->setObjectName(QStringLiteral("statusServer"));
    SBar->addPermanentWidget(statusServer);
    // The database keeps this callback. The QPointer makes a notice that arrives after the label
    // is gone do nothing, and an empty server name clears the label.
    const auto showServer = [label = QPointer<QLabel>(statusServer)](const QString& server) {
        if (label)
            label->setText(server.isEmpty() ? QString() : QStringLiteral("Server ") + server);
    };
    showServer(db().serverInUse());
    db().setServerNotice(showServer);
    connect(&screenNews(), &ScreenNews::announced, this, [this](const QString& text) {
        statusNews->setText(text);
        newsTimer_.start();
    });

    // Opening: the dates of the unit's default year, then title and status text.
    auto& s = session();
    {
        Recordset rs = db().query(
            QStringLiteral("Select * from corvina.ac_fin_year where unit_code=? and ac_default=1 "), {s.unitCode});
        // Without a default year row for the unit, the session keeps whatever dates it already
        // held.
        if (!rs.eof()) {
            s.finYearFrom = rs.date(QStringLiteral("ac_from_date"));
            s.finYearTo = rs.date(QStringLiteral("ac_to_date"));
        }
    }
    // "[Local]" appears in the title only when the server address is exactly 127.0.0.1.
    const QString head = s.serverAddress == QLatin1String("127.0.0.1")
        ? QStringLiteral("Quillbase Ledgerwise +   [Local]  ")
        : QStringLiteral("Quillbase Ledgerwise +     ");
    setWindowTitle(head + s.compName + QStringLiteral("    ") + s.unitName + QStringLiteral("            [User : ")
                   + s.userName + QStringLiteral(" ]") + financialYearText());
    setStatusText(sessionStatusText());
    resize(1100, 720);
}

frmMain::~frmMain()
{
    screens::setMainArea(nullptr);
    db().setServerNotice({});
}

// Numbers are 1-based. Any number outside 1 to 16 gives null through QList::value.
QAction* frmMain::toolButton(int number) const { return toolButtons_.value(number - 1); }

void frmMain::toolButtonClicked(int number)
{
    // Triggering the action runs whatever wireActions connected to it. A disabled action does
    // nothing.
    if (QAction* button = toolButton(number))
        button->trigger();
}

QString frmMain::notInThisProgram(const QString& caption)
{
    // Removes mnemonic ampersands, so "E&xit" gives "Exit is not part of this program".
    return QString(caption).remove(QLatin1Char('&')) + QStringLiteral(" is not part of this program");
}

void frmMain::fillWindowList()
{
    // Entries from the last time the menu was shown are removed before the current screens are
    // listed.
    for (QAction* old : windowListItems()) {
        mnuWindow->removeAction(old);
        old->deleteLater();
    }
    const QMdiSubWindow* current = mdiArea->currentSubWindow();
    int number = 0;
    // Sub-windows without a widget are skipped and not numbered. The first nine entries get the
    // mnemonics &1 to &9, so the fourth screen, titled "Ledger", reads "&4 Ledger".
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        QWidget* screen = sub->widget();
        if (!screen)
            continue;
        ++number;
        const QString title = screen->windowTitle().trimmed();
        QAction* entry = mnuWindow->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title) : title);
        entry->setObjectName(QStringLiteral("mnuWindowScreen"));
        entry->setCheckable(true);
        entry->setChecked(sub == current);
        // The entry keeps a QPointer, so choosing it after its screen has closed does nothing.
        QPointer<QWidget> target = screen;
        connect(entry, &QAction::triggered, this, guardedSlot([target] {
                    if (target)
                        screens::present(target);
                }));
    }
    windowListStart_->setVisible(number > 0);
}

QList<QAction*> frmMain::windowListItems() const
{
    QList<QAction*> items;
    for (QAction* a : mnuWindow->actions())
        if (a->objectName() == QLatin1String("mnuWindowScreen"))
            items << a;
    return items;
}

// Every menu item and toolbar button with what it does: one row each, a menu
// item and the toolbar button that does the same in the same row. Each runs
// in the action guard. A row without anything to run is a command of the
// suite that this program has not: shown disabled, and its tip says so.
void frmMain::wireActions()
{
    // Changing unit, year or company opens its screen only when no other screen is open. Otherwise
    // openWindowsCheck shows its message.
    auto switchUnit = [this] {
        if (openWindowsCheck())
            screens::show<frmSwitch>();
    };
    // Every screen is closed first, each asking about its unsaved work; one
    // that stays open keeps the program running.
    auto exitAsking = [] {
        if (screens::closeAllAsking())
            endProgram();
    };
    // The toolbar's Exit asks yes or no first. The menu bar's Exit goes straight to closing the
    // screens.
    auto askExit = [exitAsking] {
        if (askYesNo(QStringLiteral("Are you sure you want to exit?"), session().compName, MessageIcon::Question))
            exitAsking();
    };
    struct Command {
        std::vector<QAction*> actions;
        std::function<void()> run;
    };
    // An empty function: rows that carry it are disabled instead of connected.
    const std::function<void()> none;
    const std::vector<Command> table = {
        {{mnuPhoneType}, [] { screens::show<frmPhoneTypeMaster>(); }},
        {{mnuServiceProvider}, [] { screens::show<frmPhoneServiceProvider>(); }},
        {{mnuTelephoneNos}, [] { screens::show<frmTelephoneNumbersList>(); }},
        {{mnuTelephoneExp, toolButton(10)}, [] { screens::show<frmTelephoneExpenseList>(); }},
        {{mnuMissingBills}, [] { screens::show<frmrptMissingBills>(); }},
        {{mnuUnusualBills}, [] { screens::show<frmrptUnusualBills>(); }},
        {{mnuNumbersByHolder}, [] { screens::show<frmrptNumbersByHolder>(); }},
        {{mnuMonthOverview}, [] { screens::show<frmMonthOverview>(); }},
        {{mnuTrendCharts}, [] { screens::show<frmTrendCharts>(); }},
        {{mnuTelBankStmt}, [] { screens::show<frmrptTelBankSummary>(); }},
        {{mnuSalaryDeduction}, [] { screens::show<frmrptTelSalStatementfrm>(); }},
        {{mnuCUGNumbers}, [] { screens::show<frmCUGBSNL>(); }},
        {{mnuChangePwd}, [] { screens::show<frmChangePassword>(); }},
        {{mnuCreateUser}, [] { frmUserDetails::openForAdministrator(); }},
        {{mnuUnusualThresholds}, [] { frmUnusualThresholds::openForAdministrator(); }},
        {{mnuChangeUnit, toolButton(14)}, switchUnit},
        {{mnuChangeFY, toolButton(12)}, [this] {
             if (openWindowsCheck())
                 screens::show<frmFinancialYear>();
         }},
        {{toolButton(13)}, [this] {
             if (openWindowsCheck())
                 screens::show<frmChangeCompany>();
         }},
        {{mnuCascade}, [this] { mdiArea->cascadeSubWindows(); }},
        {{mnuTile}, [this] { mdiArea->tileSubWindows(); }},
        // Each screen with unsaved work asks first; one that stays keeps the rest open.
        {{mnuCloseAll}, [] { screens::closeAllAsking(); }},
        {{mnuNextWindow}, [this] { mdiArea->activateNextSubWindow(); }},
        {{mnuPreviousWindow}, [this] { mdiArea->activatePreviousSubWindow(); }},
        {{mnuKeyboard}, [] { screens::show<frmKeyboard>(); }},
        {{mnuAbout}, [] { screens::show<frmAbout>(); }},
        {{mnuExit}, exitAsking},
        {{toolButton(16)}, askExit},
        {{muGenerateVoucherPh}, none},
        {{mnuUpdateDash}, none},
        {{mnuRepostNew}, none},
        {{mnuUserGroup}, none},
        {{toolButton(1), toolButton(2), toolButton(3), toolButton(4), toolButton(5), toolButton(6), toolButton(7),
          toolButton(8), toolButton(9), toolButton(11), toolButton(15)},
         none},
    };
    for (const Command& command : table) {
        for (QAction* action : command.actions) {
            // A row with a function connects each of its actions through guardedSlot. A row
            // without one gets disabled actions whose tool tip and status tip both carry the
            // notInThisProgram text.
            if (command.run) {
                connect(action, &QAction::triggered, this, guardedSlot(command.run));
                continue;
            }
            action->setEnabled(false);
            action->setToolTip(notInThisProgram(action->text()));
            action->setStatusTip(notInThisProgram(action->text()));
            // Toolbar buttons without an action here show only their picture, to keep the bar short.
            if (auto* tool = qobject_cast<QToolButton*>(tblMain->widgetForAction(action)))
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    // The menus show the tips of their items: why an item is disabled.
    for (QMenu* m : {mnuTransactions, mnuReports, mnuTools, mnuAdministration, mnuWindow, mnuHelp})
        m->setToolTipsVisible(true);
}

void registerScreenOpeners()
{
    // The login screen is registered by name, so it can be opened through screens::setOpener
    // without this file being included.
    screens::setOpener(QStringLiteral("frmLogin"), [] { screens::show<frmLogin>(); });
    // The number master's Trend: the chart of the number shown.
    frmTelNoMaster::setTrendOpener(
        [](const QString& number) { frmTrendCharts::openFor(number); });
    // The bill list opens the bill entry for a new bill, or to show one.
    frmTelephoneExpenseList::setBillEntry(
        [] {
            // New bill: if the entry screen is already entering a bill, it is left as it is;
            // otherwise newOrSave runs.
            frmTelephoneExp* entry = screens::show<frmTelephoneExp>();
            if (!entry->isEntering())
                entry->newOrSave();
        },
        [](const QString& billNo) {
            // This is read before show, which opens the screen when it is not there yet.
            const bool wasOpen = screens::find<frmTelephoneExp>() != nullptr;
            frmTelephoneExp* entry = screens::show<frmTelephoneExp>();
            // A bill being entered there is not thrown away for another one.
            if (entry->isEntering())
                return;
            // A screen just opened has loaded the bill already; it is loaded
            // again only to say why it could not be shown.
            if (wasOpen || !entry->hasStoredBill())
                entry->LoadBill(billNo);
            entry->cancel();
        });
}

bool frmMain::openWindowsCheck()
{
    // Any screen open beside the main window blocks the change and shows a message.
    if (screens::anyOpenBesideMain()) {
        showInfo(QStringLiteral("Close All forms and try again!!!!"));
        return false;
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    bool may = true;
    // When the platform has already asked to end, the screens are not asked. Otherwise
    // closeAllAsking runs guarded, and a screen that stays open cancels the close.
    if (!platform().endRequested())
        guarded([&] { may = screens::closeAllAsking(); });
    if (!may) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The left panel holds the session text; statusNews takes the passing announcements.
void frmMain::setStatusText(const QString& text) { statusPanel1->setText(text); }
QString frmMain::statusText() const { return statusPanel1->text(); }

// Repeats the title's company, unit, user and year for the status panel.
QString frmMain::sessionStatusText()
{
    const auto& s = session();
    return QStringLiteral("Quillbase Ledgerwise +  ") + s.compName + QStringLiteral("    ") + s.unitName
        + QStringLiteral("  [User : ") + s.userName + QStringLiteral(" ]") + financialYearText();
}
