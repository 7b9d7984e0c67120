/*
 * A report screen that lists the active telephone numbers of one provider and service type that
 * have no bill line in a chosen month, each with the name of the employee it is assigned to. The
 * constructor builds the fields, the code lookups, the buttons and the keys, and then draws the
 * heading block. Show redraws the heading, checks that both codes have names, and appends one
 * sheet row per number below the heading, with lastRow tracking the last row written. Excel writes
 * the sheet as it stands to a workbook named after the title, the unit and the month.
 */
#include "bills/missing_bills.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "widgets/code_field.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A number counts as billed once any bill line of the year carries it in a
// bill of that month and year, whatever the bill's provider, unit or company.
// %1 is the financial-year database.
const QString kMissingNumbersSql = QStringLiteral(
    "SELECT tel_no,emp_name FROM corvina.acc_telnomaster Left Outer Join za0910.hr_employee on "
    "emp_slno=corvina.acc_telnomaster.tel_sub_code where tel_status=0 and tel_no not in (select trans_tel_no from "
    "%1.acc_tel_exp_trans Inner join %1.acc_tel_exp on trans_bill_no=tel_bill_no where month(tel_bill_month)=? and "
    "year(tel_bill_month)=? ) and tel_provider_code=? and tel_service_code=?");


}  // namespace

namespace {
// The screen's keys under its object name, with labels and the buttons they stand for, matching
// the function keys set in the constructor. The reference is kept only so that the registration
// call runs when the file's statics are initialised.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmrptMissingBills"), QStringLiteral("Missing Telephone Bills"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
         {Qt::Key_F11, {}, QStringLiteral("Excel"), QStringLiteral("CmExcel")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
         screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider")),
         screens::pickKey(QStringLiteral("TxServiceTypeCode"), QStringLiteral("Pick a service type")),
     }});
}  // namespace

frmrptMissingBills::frmrptMissingBills()
{
    setWindowTitle(QStringLiteral("Missing Telephone Bills"));
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName");
    TxProviderName->setReadOnly(true);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName");
    TxServiceTypeName->setReadOnly(true);
    // Starts on the current month; only the month and year are shown, and only they are used by
    // the query.
    DtFrom = makeMonthBox(this, "DtFrom", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    FBBrs = new ReportSheet(this);
    FBBrs->setObjectName(QStringLiteral("FBBrs"));
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show"));
    CmExcel = makeButton(this, "CmExcel", QStringLiteral("Excel"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Provider"), this), 0, 0);
    layout->addWidget(TxProviderCode, 0, 1);
    layout->addWidget(TxProviderName, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Service Type"), this), 1, 0);
    layout->addWidget(TxServiceTypeCode, 1, 1);
    layout->addWidget(TxServiceTypeName, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Month"), this), 2, 0);
    layout->addWidget(DtFrom, 2, 1);
    layout->addWidget(FBBrs, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmShow, CmExcel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 4, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    TxProviderCode->setMaximumWidth(140);
    TxServiceTypeCode->setMaximumWidth(140);
    FBBrs->setMinimumSize(560, 340);

    // A report, not a spreadsheet: no grid lines, no row or column headings.
    FBBrs->setShowGrid(false);
    FBBrs->horizontalHeader()->hide();
    FBBrs->verticalHeader()->hide();

    // Enter moves on from the provider code only once one is typed; from the service type it goes
    // to Show.
    selectAllOnFocus({TxProviderCode, TxServiceTypeCode});
    setEnterOrder({
        {TxProviderCode, TxServiceTypeCode, [this] { return !TxProviderCode->text().isEmpty(); }},
        {TxServiceTypeCode, CmShow},
    });
    // A new provider code keeps the name shown beside it; a new service type
    // code empties its name.
    ProviderField = new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, false, OnCodeChange::KeepName);
    ServiceTypeField = new CodeField(TxServiceTypeCode, TxServiceTypeName, CodeList::ServiceType, false);

    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showReport(); }));
    connect(CmExcel, &QPushButton::clicked, this, guardedSlot([this] { exportReport(); }));
    connect(CmClose, &QPushButton::clicked, this, guardedSlot([this] { closeScreen(); }));
    // The keys of the other reports: Show F5, to a workbook F11, Close F9.
    setFunctionKeys({
        {Qt::Key_F5, [this] { showReport(); }},
        {Qt::Key_F11, [this] { exportReport(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });

    // Drawn once here, so the titles show before the first Show.
    drawHeading();
}

void frmrptMissingBills::drawHeading()
{
    const auto& s = session();
    // clearAll removes the rows of any earlier report before the fixed heading rows are written
    // again.
    FBBrs->beginFill();
    FBBrs->clearAll();
    FBBrs->setSheetRows(kSheetRows);
    FBBrs->setLastColumn(LastColumn);
    FBBrs->setSheetColumnWidth(PhoneColumn, 4000);
    FBBrs->setSheetColumnWidth(NameColumn, 10500);

    // Rows 1 to 3 hold the company, the unit and the report's name; row 4 holds the plain,
    // non-bold column headings; row 5 is a low spacer row.
    FBBrs->setText(1, PhoneColumn, s.compName);
    FBBrs->setRowStyle(1, PhoneColumn, LastColumn, sheetstyles::title(14, false));
    FBBrs->setSheetRowHeight(1, 500);
    FBBrs->setText(2, PhoneColumn, GetUnitName(s.unitCode));
    FBBrs->setRowStyle(2, PhoneColumn, LastColumn, sheetstyles::title(10, false));
    FBBrs->setText(3, PhoneColumn, QStringLiteral("Missing Telephone Bills"));
    FBBrs->setRowStyle(3, PhoneColumn, LastColumn, sheetstyles::title(8, false));
    FBBrs->setSheetRowHeight(3, 300);

    SheetStyle headings = sheetstyles::heading(8, QStringLiteral("Arial"));
    headings.bold = false;
    FBBrs->setText(4, PhoneColumn, QStringLiteral("Phone Number "));
    FBBrs->setText(4, NameColumn, QStringLiteral("Name"));
    FBBrs->setRowStyle(4, PhoneColumn, LastColumn, headings);
    FBBrs->setSheetRowHeight(4, 300);
    FBBrs->setSheetRowHeight(5, 100);
    // The titles run on over the empty name column, as a spreadsheet shows them.
    for (int row = 1; row <= 3; ++row)
        FBBrs->setSpan(row - 1, PhoneColumn - 1, 1, LastColumn);
    FBBrs->endFill();
    // The data rows are appended after this row.
    lastRow = kHeadingRows;
}

void frmrptMissingBills::showReport()
{
    // The heading is redrawn first, so the rows of an earlier result are gone even when a choice
    // is missing.
    drawHeading();
    // The name boxes are checked, each with its message and its code box; the report runs only
    // when choicesMade returns true.
    if (choicesMade({{TxProviderName, QStringLiteral("Please select Provider"), TxProviderCode},
                     {TxServiceTypeName, QStringLiteral("Please select Service Type"), TxServiceTypeCode}}))
        ShowMissingBills();
}

void frmrptMissingBills::ShowMissingBills()
{
    lastRow = kHeadingRows;
    // The max keeps the range valid when only the heading is used, so that the end row is never
    // below the first.
    FBBrs->clearRows(kHeadingRows + 1, std::max(kHeadingRows + 1, FBBrs->usedRows()));

    // The day in the box is ignored: only its month and year are bound, as numbers.
    const QDate month = DtFrom->date();
    Recordset rs = db().query(kMissingNumbersSql.arg(checkedName(session().finYearDbName)),
                              {month.month(), month.year(), TxProviderCode->text().trimmed(),
                               TxServiceTypeCode->text().trimmed()});
    // With no numbers, the sheet keeps only its heading and the clerk gets a message.
    if (rs.eof()) {
        showCritical(QStringLiteral("No Records Found"));
        return;
    }
    const int telNo = rs.column(QStringLiteral("tel_no")), empName = rs.column(QStringLiteral("emp_name"));
    const SheetStyle body = sheetstyles::body(8, true, QStringLiteral("Arial"));
    const SheetFill filling(*FBBrs);
    for (; !rs.eof(); rs.next()) {
        // The first number goes to row kHeadingRows + 1, right below the heading.
        ++lastRow;
        FBBrs->setText(lastRow, PhoneColumn, rs.text(telNo));
        FBBrs->setText(lastRow, NameColumn, rs.text(empName));
        FBBrs->setRowStyle(lastRow, PhoneColumn, LastColumn, body);
    }
}

QString frmrptMissingBills::defaultFileName() const
{
    // The file name is the window title, the unit code and the month as "Dec-2026", each separated
    // by a space.
    return windowTitle() + QLatin1Char(' ') + session().unitCode + QLatin1Char(' ')
        + dates::monthNamesLocale().toString(DtFrom->date(), QStringLiteral("MMM-yyyy"));
}

void frmrptMissingBills::exportReport()
{
    // Exported whatever the sheet holds, the heading block at least.
    exportSheetGuarded(*FBBrs, true, workbookExport(QStringLiteral("MissingBills")), defaultFileName());
}
