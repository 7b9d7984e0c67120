/*
 * Lists the units the session's user may open, in their priority order, and makes the chosen one
 * the session's unit. The grid holds the unit code in its first column, given width 0, and the
 * name beside it. Enter in the grid, a double-click or the Switch button all lead to switchUnit,
 * which asks for confirmation, writes the code and name into the session, rewrites the main
 * window's title and status text from the session and closes the screen. Escape closes without any
 * change.
 */
#include "access/unit_switch.h"

#include "access/main_window.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/grid.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

frmSwitch::frmSwitch()
{
    setWindowTitle(QStringLiteral("Change Unit"));
    GrUnit = new QTableWidget(this);
    GrUnit->setObjectName(QStringLiteral("GrUnit"));
    CmSwitch = makeButton(this, "CmSwitch", QStringLiteral("Switch"));
    layOutChoiceScreen(this, GrUnit, {CmSwitch});

    setupGrid(GrUnit, {0, 2450});
    GrUnit->setMinimumHeight(180);
    Recordset rs = db().query(
        QStringLiteral("Select unitaccess.unit_code,unit_name from corvina.unitmaster inner join corvina.unitaccess on "
                       "unitaccess.unit_code=unitmaster.unit_code where unitaccess.user_id=? and unit_app_acc=0 order by "
                       "unit_priority"),
        {session().userId});
    // The grid grows one row per record; with no records it stays empty and switchUnit finds no
    // current row.
    for (int row = 0; !rs.eof(); rs.next(), ++row) {
        GrUnit->setRowCount(row + 1);
        setCellText(GrUnit, row, CodeCell, rs.text(0));
        setCellText(GrUnit, row, NameCell, rs.text(1));
    }
    // The first row, the unit of highest priority, is made current, so Enter at once switches to
    // it.
    if (GrUnit->rowCount() > 0)
        GrUnit->setCurrentCell(0, NameCell);
    // Tab leaves the list for the buttons; moving the current row with it
    // would make Enter ask for another entry than the one chosen.
    GrUnit->setTabKeyNavigation(false);
    // Focus given to the screen lands in the grid, where Enter is taken as the choice.
    setFocusProxy(GrUnit);

    connect(CmSwitch, &QPushButton::clicked, this, guardedSlot([this] { switchUnit(); }));
    connect(GrUnit, &QTableWidget::cellDoubleClicked, this, guardedSlot([this] { switchUnit(); }));
}

bool frmSwitch::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() == Qt::Key_Escape) {
        closeScreen();
        return true;
    }
    // Enter counts only when the grid, or a widget inside it, has focus; elsewhere it is left to
    // the focused widget, such as a button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (target == GrUnit || GrUnit->isAncestorOf(target))) {
        switchUnit();
        return true;
    }
    return false;
}

void frmSwitch::switchUnit()
{
    const int row = GrUnit->currentRow();
    const QString code = cellText(GrUnit, row, CodeCell);
    // A blank row or no current row does nothing, not even the question.
    if (row < 0 || code.isEmpty())
        return;
    if (!askOkCancel(QStringLiteral("Do you want to change the unit... "), programTitle(), MessageIcon::Information))
        return;
    // The session is changed before the title and status text are built, since both are read back
    // from it.
    auto& s = session();
    s.unitCode = code;
    s.unitName = cellText(GrUnit, row, NameCell);
    // With no main window found, only the session changes.
    if (frmMain* main = screens::find<frmMain>()) {
        if (s.userType)
            main->setWindowTitle(QStringLiteral("QuillBase Ledgerwise +    ") + s.compName + QStringLiteral("    ") + s.unitName
                                 + QStringLiteral(" * [Current User : ") + s.userName + QStringLiteral(" ] * "));
        else
            main->setWindowTitle(QStringLiteral("QuillBase Ledgerwise +    ") + s.compName + QStringLiteral("    ")
                                 + s.unitName + QStringLiteral(" "));
        main->setStatusText(frmMain::sessionStatusText());
    }
    closeScreen();
}
