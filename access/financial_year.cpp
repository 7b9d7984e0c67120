/*
 * Shows the financial years of ac_fin_year and makes the chosen one the session's year. loadYears
 * fills the grid, making the default year current and its period red. switchYear refuses while
 * other screens are open and asks for confirmation. It then reads the year again by its from and
 * to dates and points the connection at its database. Only after that does it copy the dates,
 * period, database name and default flag into the session and refresh the main window's title and
 * status. If the year has gone in the meantime, the list is reloaded instead.
 */
#include "access/financial_year.h"

#include "access/main_window.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/dates.h"
#include "core/grid.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "core/settings.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {
// Shown when the chosen row's dates no longer match any row of the table.
const QString kYearGone =
    QStringLiteral("This financial year is no longer in the list; it was changed on another workstation.   ");
}  // namespace

frmFinancialYear::frmFinancialYear()
{
    setWindowTitle(QStringLiteral(" Financial Year"));
    GrUnit = new QTableWidget(this);
    GrUnit->setObjectName(QStringLiteral("GrUnit"));
    CmSwitch = makeButton(this, "CmSwitch", QStringLiteral("Switch"));
    layOutChoiceScreen(this, GrUnit, {CmSwitch});

    // Only the period column has a width; the other four stay at zero width and hold what
    // switchYear reads back.
    setupGrid(GrUnit, {0, 2800, 0, 0, 0});
    GrUnit->setMinimumHeight(180);
    loadYears();
    keepColoursWhenSelected(GrUnit);
    // Tab leaves the list for the button; Enter switches to the current year.
    GrUnit->setTabKeyNavigation(false);
    setFocusProxy(GrUnit);

    connect(CmSwitch, &QPushButton::clicked, this, guardedSlot([this] { switchYear(); }));
    connect(GrUnit, &QTableWidget::cellDoubleClicked, this, guardedSlot([this] { switchYear(); }));
}

void frmFinancialYear::loadYears()
{
    // clearContents empties the cells but keeps the row count, and the loop below only adds rows;
    // switchYear ignores any row whose unit is empty.
    GrUnit->clearContents();
    Recordset rs = db().query(QStringLiteral("Select * from corvina.ac_fin_year order by ac_from_date"));
    // Each column's position is looked up once by name, so the query's column order does not
    // matter.
    const int unit = rs.column(QStringLiteral("Unit_Code")), period = rs.column(QStringLiteral("ac_period")),
              from = rs.column(QStringLiteral("ac_from_date")), to = rs.column(QStringLiteral("ac_to_date")),
              isDefault = rs.column(QStringLiteral("ac_default"));
    for (int row = 0; !rs.eof(); rs.next(), ++row) {
        if (row >= GrUnit->rowCount())
            GrUnit->setRowCount(row + 1);
        setCellText(GrUnit, row, UnitColumn, rs.text(unit));
        setCellText(GrUnit, row, PeriodColumn, rs.text(period));
        setCellText(GrUnit, row, FromColumn, dates::shortDate(rs.date(from)));
        setCellText(GrUnit, row, ToColumn, dates::shortDate(rs.date(to)));
        setCellText(GrUnit, row, DefaultColumn, rs.text(isDefault));
        // When more than one row is marked default, each is painted red and the last one ends up
        // current.
        if (rs.text(isDefault) == QStringLiteral("1")) {
            GrUnit->setCurrentCell(row, PeriodColumn);
            GrUnit->item(row, PeriodColumn)->setForeground(QColor(255, 0, 0));
        }
    }
}

bool frmFinancialYear::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() == Qt::Key_Escape) {
        closeScreen();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (target == GrUnit || GrUnit->isAncestorOf(target))) {
        switchYear();
        return true;
    }
    return false;
}

void frmFinancialYear::switchYear()
{
    const int row = GrUnit->currentRow();
    if (row < 0 || cellText(GrUnit, row, UnitColumn).isEmpty())
        return;
    // A screen opened beside this one would go on with the year it was
    // opened in, and save into the other year's database.
    if (screens::anyOpenBesideMain(QString::fromLatin1(metaObject()->className()))) {
        showInfo(QStringLiteral("Close All forms and try again!!!!"));
        return;
    }
    // The period appears on a second line, indented by 13 spaces.
    if (!askOkCancel(QStringLiteral("Do you want to change the Financial Year to \n") + QString(13, QLatin1Char(' '))
                         + cellText(GrUnit, row, PeriodColumn),
                     programTitle(), MessageIcon::Information))
        return;
    // The dates are read back from the shortDate text in the grid, so the lookup relies on
    // fromShortDate reversing shortDate.
    const QDate from = dates::fromShortDate(cellText(GrUnit, row, FromColumn));
    const QDate to = dates::fromShortDate(cellText(GrUnit, row, ToColumn));
    QString period, database;
    bool isDefault = false;
    // Several rows of the same dates: the last one counts.
    Recordset rs = db().query(QStringLiteral("Select * from corvina.ac_fin_year where ac_from_date=? and ac_to_date=?"),
                              {from, to});
    const int periodColumn = rs.column(QStringLiteral("ac_period")), dbColumn = rs.column(QStringLiteral("ac_db_name")),
              defaultColumn = rs.column(QStringLiteral("ac_default"));
    bool found = false;
    for (; !rs.eof(); rs.next()) {
        found = true;
        period = rs.text(periodColumn);
        database = rs.text(dbColumn);
        isDefault = rs.text(defaultColumn) == QStringLiteral("1");
    }
    if (!found) {
        // Removed on another workstation since the list was shown.
        showInfo(kYearGone);
        loadYears();
        return;
    }
    // The year's database becomes the connection's own first, so that a
    // statement naming no database reads the year shown; a year whose
    // database cannot be reached leaves the session as it was.
    auto& s = session();
    db().useDatabase(checkedName(database), settings::serverChoices(s.serverAddress, database));
    // From here on the session names the new year; financialYearText and sessionStatusText below
    // read these fields.
    s.finYearFrom = from;
    s.finYearTo = to;
    s.finYearPeriod = period;
    s.finYearDbName = database;
    s.finYearIsDefault = isDefault;
    // With no main window open, only the connection and the session change.
    if (frmMain* main = screens::find<frmMain>()) {
        main->setWindowTitle(QStringLiteral("Quillbase Ledgerwise +    ") + s.compName + QStringLiteral("    ")
                             + s.unitName + QStringLiteral("            [User : ") + s.userName + QStringLiteral(" ]")
                             + frmMain::financialYearText());
        main->setStatusText(frmMain::sessionStatusText());
    }
    closeScreen();
}
