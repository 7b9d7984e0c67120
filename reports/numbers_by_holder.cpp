/*
 * Lists on a sheet every number an employee held, with its period, unit, CUG, allowance and deduct
 * flag, read from the numbers' history, and exports that sheet as a workbook. The employee is
 * typed or picked with F1 on the code box, and the pick fills the code and the name together.
 * Editing the code clears the name, and Show will not run without both. setUpSheet empties the
 * sheet, writes the titles and headings and sets lastRow back to the heading row; showReport then
 * adds one row per period below it, and export is told whether any row lies below the headings.
 */
#include "reports/numbers_by_holder.h"

#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "masters/employee_query.h"
#include "masters/number_history.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmrptNumbersByHolder"), QStringLiteral("Numbers by Holder"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
         {Qt::Key_F11, {}, QStringLiteral("Export"), QStringLiteral("CmExport")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
         screens::pickKey(QStringLiteral("TxEmpSlno"), QStringLiteral("Pick an employee")),
     }});
}  // namespace

frmrptNumbersByHolder::frmrptNumbersByHolder()
{
    setWindowTitle(QStringLiteral("Numbers by Holder"));
    TxEmpSlno = makeBox(this, "TxEmpSlno", 20);
    TxEmpName = makeBox(this, "TxEmpName");
    TxEmpName->setReadOnly(true);
    FBook = new ReportSheet(this);
    FBook->setObjectName(QStringLiteral("FBook"));
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show - F5"));
    CmExport = makeButton(this, "CmExport", QStringLiteral("Export - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Employee"), this), 0, 0);
    layout->addWidget(TxEmpSlno, 0, 1);
    layout->addWidget(TxEmpName, 0, 2);
    layout->addWidget(FBook, 1, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmShow, CmExport, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    TxEmpSlno->setMaximumWidth(140);
    FBook->setMinimumSize(640, 300);
    FBook->setShowGrid(false);
    FBook->horizontalHeader()->hide();
    FBook->verticalHeader()->hide();
    selectAllOnFocus({TxEmpSlno});
    setEnterOrder({{TxEmpSlno, CmShow}});
    // Another code is another employee: the name goes with it.
    connect(TxEmpSlno, &QLineEdit::textEdited, TxEmpName, &QLineEdit::clear);
    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showReport(); }));
    connect(CmExport, &QPushButton::clicked, this, guardedSlot([this] { exportReport(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmrptNumbersByHolder::closeScreen);
    setFunctionKeys({
        {Qt::Key_F5, [this] { showReport(); }},
        {Qt::Key_F11, [this] { exportReport(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    setUpSheet();
}

// Only F1 in the employee code box is taken here, and it opens the pick list; every other key or
// widget returns false.
bool frmrptNumbersByHolder::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() != Qt::Key_F1 || target != TxEmpSlno)
        return false;
    pickEmployee();
    return true;
}

// The third argument asks for employees who have left as well.
void frmrptNumbersByHolder::pickEmployee()
{
    // Employees who have left too: their numbers are what is looked for.
    PickListRequest list = employeePickRequest(session().compCode, TxEmpSlno->text(), true);
    list.caption = QStringLiteral("Employee");
    // The pick fills the code and the name together, which is the pair showReport checks for.
    pickInto(list, {{TxEmpSlno, 7}, {TxEmpName, 2}});
}

void frmrptNumbersByHolder::setUpSheet()
{
    FBook->beginFill();
    FBook->clearAll();
    FBook->setLastColumn(LastColumn);
    // Columns count from 1, so a width is read at c - 1: NumberColumn (1) takes 3800 and
    // DeductColumn (7) takes 1800, one width for each of the seven columns.
    const int widths[] = {3800, 3000, 3000, 2400, 2600, 2600, 1800};
    for (int c = NumberColumn; c <= LastColumn; ++c)
        FBook->setSheetColumnWidth(c, widths[c - 1]);
    FBook->setText(1, NumberColumn, session().compName);
    FBook->setRowStyle(1, NumberColumn, LastColumn, sheetstyles::title(14, false));
    // Until an employee is picked the title reads "Numbers held by ...".
    FBook->setText(2, NumberColumn,
                   QStringLiteral("Numbers held by ") + (TxEmpName->text().isEmpty() ? QStringLiteral("...") : TxEmpName->text()));
    FBook->setRowStyle(2, NumberColumn, LastColumn, sheetstyles::title(10, false));
    // setSpan counts rows and columns from 0, so sheet rows 1 and 2 are passed as 0 and 1, and
    // each title spans all LastColumn columns.
    for (int row = 1; row <= 2; ++row)
        FBook->setSpan(row - 1, 0, 1, LastColumn);
    const char* headings[] = {"Number", "From", "To", "Unit", "CUG", "Allowance", "Deduct"};
    for (int c = NumberColumn; c <= LastColumn; ++c)
        FBook->setText(kHeadingRow, c, QString::fromLatin1(headings[c - 1]));
    FBook->setRowStyle(kHeadingRow, NumberColumn, LastColumn, sheetstyles::heading(8));
    FBook->endFill();
    // Rows are added from row 4 on, and an empty report leaves lastRow at 3.
    lastRow = kHeadingRow;
}

void frmrptNumbersByHolder::showReport()
{
    // A code typed without a pick has no name, since textEdited cleared it, so it stops here. The
    // sheet is emptied first, so no earlier employee's rows stay on it.
    if (TxEmpSlno->text().trimmed().isEmpty() || TxEmpName->text().isEmpty()) {
        setUpSheet();
        showCritical(QStringLiteral("Please select the employee (F1).   "));
        TxEmpSlno->setFocus();
        return;
    }
    // Each Show starts from a fresh sheet, so rows never pile onto an earlier run.
    setUpSheet();
    const QVector<number_history::Period> periods = number_history::periodsOfHolder(TxEmpSlno->text());
    SheetStyle body = sheetstyles::body(8, true);
    SheetStyle money = sheetstyles::body(8);
    money.numberFormat = QStringLiteral("0.00");
    FBook->beginFill();
    for (const number_history::Period& p : periods) {
        ++lastRow;
        FBook->setText(lastRow, NumberColumn, p.telNo);
        FBook->setDate(lastRow, FromColumn, p.from);
        // A period with no valid end date is the one still held.
        if (p.to.isValid())
            FBook->setDate(lastRow, ToColumn, p.to);
        else
            FBook->setText(lastRow, ToColumn, QStringLiteral("still held"));
        FBook->setText(lastRow, UnitColumn, p.unit);
        FBook->setNumber(lastRow, CugColumn, amountValue(p.holding.cug));
        FBook->setNumber(lastRow, AllowanceColumn, amountValue(p.holding.allowance));
        // A deduct value of 0 shows "Yes"; any other value shows "No".
        FBook->setText(lastRow, DeductColumn, p.holding.deduct == 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        FBook->setRowStyle(lastRow, NumberColumn, LastColumn, body);
        // The money style is set after the row style so that the CUG and allowance cells keep the
        // "0.00" format.
        FBook->setStyle(lastRow, CugColumn, money);
        FBook->setStyle(lastRow, AllowanceColumn, money);
    }
    FBook->endFill();
    // With no periods, the titles and headings stay on the sheet and the clerk is told why it is
    // empty.
    if (periods.isEmpty())
        showInfo(TxEmpName->text() + QStringLiteral(" held no number since the history of numbers was kept.   "));
}

void frmrptNumbersByHolder::exportReport()
{
    // The export title carries the employee's name, and the file is based on "NumbersByHolder".
    exportSheetGuarded(*FBook, lastRow > kHeadingRow, workbookExport(QStringLiteral("NumbersByHolder")),
                       QStringLiteral("Numbers by Holder ") + TxEmpName->text());
}
