/*
 * Lists the companies of the current financial year's database in priority order and logs the
 * session on to the chosen one. Whether a main window already exists sets the mode. At startup,
 * leaving or refusing ends the program; opened from the main window, leaving keeps the session's
 * company. logOn is the only path that changes state: it asks for confirmation, checks that
 * compaccess does not bar the user, stores the code and name in the session, retitles the main
 * window, and then either shows it maximized or announces the change.
 */
#include "access/change_company.h"

#include "access/main_window.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/grid.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

frmChangeCompany::frmChangeCompany()
{
    setWindowTitle(QStringLiteral("Change Company"));
    // This must be decided before the buttons are made, because it picks both the caption of
    // CmSwitch and the slot of CmClose below.
    switching_ = screens::find<frmMain>() != nullptr;
    GrCompany = new QTableWidget(this);
    GrCompany->setObjectName(QStringLiteral("GrCompany"));
    CmSwitch = makeButton(this, "CmSwitch", switching_ ? QStringLiteral("Switch") : QStringLiteral("Login"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close"));
    layOutChoiceScreen(this, GrCompany, {CmSwitch, CmClose});

    // The code column gets width 0, so only the name is seen while the code stays in the grid for
    // logOn to read.
    setupGrid(GrCompany, {0, 6000});
    Recordset rs = db().query(QStringLiteral("Select comp_code,comp_name from ") + checkedName(session().finYearDbName)
                              + QStringLiteral(".acc_companymaster order by comp_priority"));
    for (int row = 0; !rs.eof(); rs.next(), ++row) {
        // The grid grows by one row per record, so an empty table leaves zero rows and no current
        // cell.
        GrCompany->setRowCount(row + 1);
        setCellText(GrCompany, row, CodeCell, rs.text(0));
        setCellText(GrCompany, row, NameCell, rs.text(1));
    }
    if (GrCompany->rowCount() > 0)
        GrCompany->setCurrentCell(0, NameCell);
    GrCompany->setMinimumHeight(200);
    // Tab leaves the list for the buttons; moving the current row with it
    // would make Enter ask for another entry than the one chosen.
    GrCompany->setTabKeyNavigation(false);
    setFocusProxy(GrCompany);

    connect(CmSwitch, &QPushButton::clicked, this, guardedSlot([this] { logOn(); }));
    connect(GrCompany, &QTableWidget::cellDoubleClicked, this, guardedSlot([this] { logOn(); }));
    if (switching_)
        connect(CmClose, &QPushButton::clicked, this, &frmChangeCompany::closeScreen);
    else
        connect(CmClose, &QPushButton::clicked, this, [] { endProgram(); });
}

bool frmChangeCompany::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() == Qt::Key_Escape) {
        closeScreen();
        return true;
    }
    // Enter logs on only when the key comes from the grid or a widget inside it; on a button,
    // Enter is left to that button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (target == GrCompany || GrCompany->isAncestorOf(target))) {
        logOn();
        return true;
    }
    return false;
}

void frmChangeCompany::closeEvent(QCloseEvent* event)
{
    // Closing the company choice without logging on leaves no window: the program ends.
    if (!loggedOn_ && !switching_)
        platform().requestEnd();
    Screen::closeEvent(event);
}

void frmChangeCompany::logOn()
{
    const int row = GrCompany->currentRow();
    const QString code = cellText(GrCompany, row, CodeCell);
    // A grid with no rows gives row -1, and a row with an empty code has nothing to log on to;
    // either way nothing happens and the screen stays open.
    if (row < 0 || code.isEmpty())
        return;
    const QString name = cellText(GrCompany, row, NameCell);
    if (!askOkCancel(QStringLiteral("Do you want to Log On To ") + kCrLf + name, programTitle(), MessageIcon::Information)) {
        // From the main window Cancel keeps the company of the session.
        if (!switching_)
            endProgram();
        return;
    }

    auto& s = session();
    {
        // Any row for this user and company means the company is barred; the columns of the row
        // are never read.
        Recordset rs = db().query(QStringLiteral("Select * from corvina.compaccess where user_id=? and comp_code=?"),
                                  {s.userId, code});
        if (!rs.eof()) {
            // The user is told which company is barred, then the program ends
            // (from the main window, the session's company stays).
            showWarning(QStringLiteral("You are not allowed to work in ") + name
                        + QStringLiteral(". Please contact the system administrator.   "));
            if (!switching_)
                endProgram();
            return;
        }
    }
    // The session changes only after the question and the access check have both passed, so a
    // refusal leaves the earlier company in place.
    s.compCode = code;
    s.compName = name;

    // In both modes the main window's title and status are rewritten here; at startup the window
    // is shown only further down.
    frmMain* main = screens::get<frmMain>();
    // There are three titles. A nonzero user type adds the current user's name after a run of 47
    // spaces; otherwise the title marks whether the server is local.
    if (s.userType)
        main->setWindowTitle(QStringLiteral("Quill Base Ledgerwise     ") + s.compName + QStringLiteral("  ") + s.unitName
                             + QString(47, ' ') + QStringLiteral("*[Current User : ") + s.userName + QStringLiteral(" ]*"));
    else if (s.serverAddress == QLatin1String("127.0.0.1"))
        main->setWindowTitle(QStringLiteral("Quill Base Ledgerwise   [Local]  ") + s.compName + QStringLiteral("  ") + s.unitName);
    else
        main->setWindowTitle(QStringLiteral("Quill Base Ledgerwise +    ") + s.compName + QStringLiteral("  ") + s.unitName);
    main->setStatusText(frmMain::sessionStatusText());

    // This is set before closeScreen so that closeEvent does not end the program after a
    // successful logon at startup.
    loggedOn_ = true;
    if (switching_)
        announce(QStringLiteral("Company ") + name + QStringLiteral(" chosen"));
    else
        main->showMaximized();
    closeScreen();
}
