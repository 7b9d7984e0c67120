// Renders the screens with the demo data into PNG files, so that a person can
// look at them without a display:  corvina_screenshots [output folder]
#include "access/change_password.h"
#include "access/change_company.h"
#include "access/financial_year.h"
#include "access/help_windows.h"
#include "access/login.h"
#include "access/main_window.h"
#include "access/unit_switch.h"
#include "access/user_details.h"
#include "bills/bill_entry.h"
#include "bills/bill_list.h"
#include "bills/missing_bills.h"
#include "widgets/report_sheet.h"
#include "widgets/pick_list.h"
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

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include "core/application.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/splash.h"
#include "core/startup.h"
#include "fixtures.h"
#include "scripted_platform.h"
#include "test_server.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

namespace {
// Folder that every PNG goes into. main sets it once, from the first argument, before the first
// call to save.
QString outputFolder;

// Pending events are handled before grab() so that layouts, repaints and deferred work queued by
// the previous step reach the widget first. The file is folder/name.png, for example
// screenshots/splash.png, and its path is printed on stdout, one path per line.
void save(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
}
}  // namespace

int main(int argc, char** argv)
{
    // The temporary home lasts until main returns, so whatever is written under it goes with it.
    // useOffscreenHome runs before the application object is constructed; keep that order.
    QTemporaryDir home;
    useOffscreenHome(home.path());
    CorvinaApplication app(argc, argv);
    // The screen openers must be registered before any screens::show, find or get below.
    registerScreenOpeners();
    // With no argument the folder is "screenshots", relative to the working folder. mkpath makes
    // any missing parent folders and does nothing when the folder already exists.
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outputFolder);

    TestServer server;
    // Two year databases are served. If the server does not start, main returns 1 before any
    // screen is opened.
    if (!server.startForTools({QStringLiteral("acc2526"), QStringLiteral("acc2627")}, true))
        return 1;
    auto& ui = scripted();
    // Eight Yes answers are queued for the questions asked during start-up and the steps below. A
    // question beyond them gets false from the scripted platform.
    ui.answers = {true, true, true, true, true, true, true, true};

    if (runStartup() != StartupResult::Ready) {
        // The reason printed is the text of the last message shown, or an empty string when none
        // was shown.
        std::fprintf(stderr, "start-up failed: %s\n",
                     ui.messages.empty() ? "" : ui.messages.back().text.toLocal8Bit().constData());
        return 1;
    }
    auto* splash = screens::find<frmSplash>();
    // The splash timer is stopped so that the splash stays put while it is photographed. The
    // twenty tick() calls then stand in for the timer.
    splash->Timer1->stop();
    save(splash, QStringLiteral("splash"));
    for (int i = 0; i < 20; ++i)
        splash->tick();

    auto* login = screens::find<frmLogin>();
    // The name and password are filled in before the picture, so the login shot shows them typed.
    // checkLogin then goes on as if the user had confirmed.
    login->TxtUserName->setText(QStringLiteral("admin"));
    login->TxtPassword->setText(QStringLiteral("admin123"));
    save(login, QStringLiteral("login"));
    login->checkLogin();

    auto* company = screens::find<frmChangeCompany>();
    save(company, QStringLiteral("change_company"));
    company->logOn();

    // showNormal comes before resize, because a maximised window keeps the maximised size until it
    // is restored.
    auto* main = screens::find<frmMain>();
    // The main window as on a 1366x768 display.
    main->showNormal();
    main->resize(1366, 768);
    save(main, QStringLiteral("main_window"));
    // frmSwitch opens inside the main window, so the picture is of the whole frame.
    screens::show<frmSwitch>();
    save(main, QStringLiteral("main_window_change_unit"));
    screens::find<frmSwitch>()->closeScreen();
    // Flushing the deferred deletes destroys, here and now, any screen that closeScreen scheduled
    // for deletion, so that it is gone before the next screen opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* provider = screens::show<frmPhoneServiceProvider>();
    save(provider, QStringLiteral("service_provider"));
    provider->closeScreen();
    auto* type = screens::show<frmPhoneTypeMaster>();
    // newOrSave on a freshly opened type master photographs its new-entry state, as the file name
    // says.
    type->newOrSave();
    save(type, QStringLiteral("service_type_new"));
    type->closeScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* list = screens::show<frmTelephoneNumbersList>();
    fx::waitForFill();  // the list as it shows once loaded
    // Tiling places every open child side by side, so the main-window shot shows the list next to
    // the others still open.
    main->mdiArea->tileSubWindows();
    save(main, QStringLiteral("telephone_numbers"));
    save(list, QStringLiteral("telephone_numbers_list"));
    // Row 3 of the list is opened, and the master it brings up is then looked up by type.
    list->openRow(3);
    auto* master = screens::find<frmTelNoMaster>();
    save(master, QStringLiteral("telephone_master"));

    // The subscriber pick list, photographed while it is open.
    master->edit();
    master->TxSubCode->setText(QStringLiteral("an"));
    // The timer is armed before F1 because the pick list is open while the key is being handled.
    // The lambda types a search into it, photographs it and closes it; when no list is current it
    // does nothing. Only after that does keyClick return, and the master is photographed with the
    // pick.
    QTimer::singleShot(50, [] {
        if (auto* popup = frmListView::current()) {
            popup->TxtSearch->setText(QStringLiteral("Beena"));
            save(popup, QStringLiteral("pick_list_subscriber"));
            popup->close();
        }
    });
    QTest::keyClick(master->TxSubCode, Qt::Key_F1);
    save(master, QStringLiteral("telephone_master_picked"));

    // The month after the last demo bills: every mobile of the provider is missing.
    auto* missing = screens::show<frmrptMissingBills>();
    // Codes and names are written straight into both boxes, so no pick list is involved.
    // showReport reads them as they stand.
    missing->TxProviderCode->setText(QStringLiteral("PSPTVM0000001"));
    missing->TxProviderName->setText(QStringLiteral("AIRLINK MOBILE"));
    missing->TxServiceTypeCode->setText(QStringLiteral("PSRTVM0000002"));
    missing->TxServiceTypeName->setText(QStringLiteral("Mobile Postpaid"));
    missing->DtFrom->setDate(QDate(2026, 12, 1));
    missing->showReport();
    save(missing, QStringLiteral("missing_bills"));

    // The bills of the demo year, and the first of them shown.
    auto* bills = screens::show<frmTelephoneExpenseList>();
    save(bills, QStringLiteral("bill_list"));
    // lastRow counts the heading row too: one stored bill gives 2, so row 2 is the first bill. The
    // entry screen is photographed only if the double click opened one.
    if (bills->lastRow > 1) {
        emit bills->FbTelephone->rowDoubleClicked(2);
        if (auto* entry = screens::find<frmTelephoneExp>())
            save(entry, QStringLiteral("bill_entry"));
    }

    // The closed user group's members, all of them.
    auto* cug = screens::show<frmCUGBSNL>();
    // fillMembers is called directly so that the picture holds every member without any search
    // being typed.
    cug->fillMembers();
    save(cug, QStringLiteral("cug_list"));

    // The demo's October statements of the mobile provider.
    for (StatementScreen* statement : std::initializer_list<StatementScreen*>{
             screens::show<frmrptTelSalStatementfrm>(), screens::show<frmrptTelBankSummary>()}) {
        statement->DtFrom->setDate(QDate(2026, 10, 1));
        statement->TxProviderCode->setText(QStringLiteral("PSPTVM0000001"));
        statement->TxProviderName->setText(QStringLiteral("AIRLINK MOBILE"));
        statement->TxServiceTypeCode->setText(QStringLiteral("PSRTVM0000002"));
        statement->TxServiceTypeName->setText(QStringLiteral("Mobile Postpaid"));
        statement->showStatement();
        fx::waitForFill();
        save(statement, statement->objectName());
    }

    // Each child screen inside the main window at its starting size and
    // maximised on a 1366x768 display, to see that it fits with its buttons.
    screens::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first member of each pair only names the file: bill_list at 1366x728 gives
    // fit_bill_list_1366x728.png.
    const std::pair<const char*, QSize> sizes[] = {{"1100x720", QSize(1100, 720)}, {"1366x728", QSize(1366, 728)}};
    const std::pair<const char*, std::function<QWidget*()>> children[] = {
        {"service_provider", [] { return screens::show<frmPhoneServiceProvider>(); }},
        {"telephone_numbers_list", [] { return screens::show<frmTelephoneNumbersList>(); }},
        {"telephone_master", [] { return screens::show<frmTelNoMaster>(); }},
        {"missing_bills", [] { return screens::show<frmrptMissingBills>(); }},
        {"bill_list", [] { return screens::show<frmTelephoneExpenseList>(); }},
        {"bill_entry", [] { return screens::show<frmTelephoneExp>(); }},
        {"cug_list", [] { return screens::show<frmCUGBSNL>(); }},
        {"salary_statement", [] { return screens::show<frmrptTelSalStatementfrm>(); }},
        {"bank_summary", [] { return screens::show<frmrptTelBankSummary>(); }},
        {"change_password", [] { return screens::show<frmChangePassword>(); }},
        {"user_details", [] { return screens::show<frmUserDetails>(); }},
        {"unusual_bills", [] { return screens::show<frmrptUnusualBills>(); }},
        {"numbers_by_holder", [] { return screens::show<frmrptNumbersByHolder>(); }},
        {"month_overview", [] { return screens::show<frmMonthOverview>(); }},
        {"trend_charts", [] { return screens::show<frmTrendCharts>(); }},
    };
    // Fifteen children at two sizes make thirty pictures. The frame is resized before each child
    // opens, so the child's starting size is taken against that frame.
    for (const auto& [sizeName, size] : sizes) {
        for (const auto& [name, open] : children) {
            // get is asked again in every round, because destroyAll at the end of the round before
            // takes the main window down with the rest.
            frmMain* frame = screens::get<frmMain>();
            frame->resize(size);
            frame->show();
            open();
            QCoreApplication::processEvents();
            save(frame, QStringLiteral("fit_%1_%2").arg(QString::fromLatin1(name), QString::fromLatin1(sizeName)));
            screens::destroyAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The screens not shown above, each on its own in the main window.
    const std::pair<const char*, std::function<QWidget*()>> others[] = {
        {"financial_year", [] { return screens::show<frmFinancialYear>(); }},
        {"change_password", [] { return screens::show<frmChangePassword>(); }},
        {"user_details", [] { return screens::show<frmUserDetails>(); }},
        {"keyboard", [] { return screens::show<frmKeyboard>(); }},
        {"about", [] { return screens::show<frmAbout>(); }},
        {"change_company_from_toolbar", [] { return screens::show<frmChangeCompany>(); }},
    };
    // Each of these six screens is saved twice: once alone under its name, and once inside its
    // frame under main_ and its name.
    for (const auto& [name, open] : others) {
        frmMain* frame = screens::get<frmMain>();
        frame->resize(1366, 768);
        frame->show();
        QWidget* screen = open();
        QCoreApplication::processEvents();
        save(screen, QString::fromLatin1(name));
        save(frame, QStringLiteral("main_%1").arg(QString::fromLatin1(name)));
        screens::destroyAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The numbers list maximised, and a master opened over it from the menu:
    // maximised too. Then the Window menu as it opens.
    {
        frmMain* frame = screens::get<frmMain>();
        frame->resize(1366, 768);
        frame->show();
        frame->mnuTelephoneNos->trigger();
        // The list's parent widget is its MDI sub-window. Maximising that sub-window is what makes
        // the next child open over a maximised list.
        qobject_cast<QMdiSubWindow*>(screens::find<frmTelephoneNumbersList>()->parentWidget())->showMaximized();
        QCoreApplication::processEvents();
        save(frame, QStringLiteral("maximised_list"));
        frame->mnuServiceProvider->trigger();
        QCoreApplication::processEvents();
        save(frame, QStringLiteral("maximised_provider_over_list"));
        // The popup is placed under the Window entry of the menu bar. actionGeometry gives that
        // entry's rectangle in menu-bar coordinates, and its bottom-left corner is mapped to the
        // screen.
        frame->mnuWindow->popup(frame->menuBar()->mapToGlobal(frame->menuBar()->actionGeometry(frame->mnuWindow->menuAction()).bottomLeft()));
        QCoreApplication::processEvents();
        save(frame->mnuWindow, QStringLiteral("window_menu"));
        // The menu is closed before destroyAll so that no popup outlives its frame.
        frame->mnuWindow->close();
        screens::destroyAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every message shown during the run goes to stderr, so it can be read afterwards even though
    // main still returns 0.
    for (const auto& m : ui.messages)
        std::fprintf(stderr, "message: %s\n", m.text.toLocal8Bit().constData());
    // Teardown runs in this order: the screens, then the session, then the server they used.
    screens::destroyAll();
    resetSession();
    server.stop();
    return 0;
}
