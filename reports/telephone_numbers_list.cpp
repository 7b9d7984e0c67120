#include "reports/telephone_numbers_list.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "masters/employee_query.h"
#include "masters/pick_list.h"
#include "masters/telephone_master.h"
#include "reports/report_sheet.h"
#include "reports/sheet_styles.h"
#include "reports/sheet_export.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kLastColumn = 9;

}  // namespace

frmTelephoneNumbersList::frmTelephoneNumbersList()
{
    setWindowTitle(QStringLiteral("Telephone Numbers"));
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName");
    TxProviderName->setReadOnly(true);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName");
    TxServiceTypeName->setReadOnly(true);
    TxSearch = makeBox(this, "TxSearch");
    ChPrivate = makeTick(this, "ChPrivate", QStringLiteral("Private"));
    ChPublic = makeTick(this, "ChPublic", QStringLiteral("Public"));
    ChDis = makeTick(this, "ChDis", QStringLiteral("Disconnected"));
    CbDeduct = makeTick(this, "CbDeduct", QStringLiteral("Deduct Salary"));
    FbEvent = new ReportSheet(this);
    FbEvent->setObjectName(QStringLiteral("FbEvent"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmView = makeButton(this, "CmView", QStringLiteral("View - F3"));
    CmDisable = makeButton(this, "CmDisable", QStringLiteral("Disable - F6"));
    CmExcel = makeButton(this, "CmExcel", QStringLiteral("Excel - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Provider"), this), 0, 0);
    layout->addWidget(TxProviderCode, 0, 1);
    layout->addWidget(TxProviderName, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Service Type"), this), 1, 0);
    layout->addWidget(TxServiceTypeCode, 1, 1);
    layout->addWidget(TxServiceTypeName, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Search"), this), 2, 0);
    layout->addWidget(TxSearch, 2, 1, 1, 2);
    auto* ticks = new QHBoxLayout;
    for (QCheckBox* c : {ChPrivate, ChPublic, ChDis, CbDeduct})
        ticks->addWidget(c);
    ticks->addStretch();
    layout->addLayout(ticks, 3, 0, 1, 3);
    layout->addWidget(FbEvent, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmNew, CmView, CmDisable, CmExcel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 5, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    TxProviderCode->setMaximumWidth(140);
    TxServiceTypeCode->setMaximumWidth(140);
    FbEvent->setMinimumSize(900, 380);
    selectAllOnFocus({TxProviderCode, TxProviderName, TxServiceTypeCode, TxServiceTypeName, TxSearch});

    connect(TxProviderCode, &QLineEdit::textChanged, TxProviderName, &QLineEdit::clear);
    connect(TxServiceTypeCode, &QLineEdit::textChanged, TxServiceTypeName, &QLineEdit::clear);
    connect(TxSearch, &QLineEdit::textChanged, this, &frmTelephoneNumbersList::Fill);
    for (QCheckBox* c : {ChPrivate, ChPublic, ChDis, CbDeduct})
        connect(c, &QCheckBox::clicked, this, &frmTelephoneNumbersList::Fill);
    connect(CmNew, &QPushButton::clicked, this, &frmTelephoneNumbersList::newNumber);
    // Disabling numbers is not offered here; outside the open year the button says why.
    connect(CmDisable, &QPushButton::clicked, this, [] {
        if (!session().finYearIsDefault)
            yearOpenForChanges();
    });
    connect(CmExcel, &QPushButton::clicked, this, &frmTelephoneNumbersList::exportList);
    connect(CmClose, &QPushButton::clicked, this, &frmTelephoneNumbersList::closeScreen);
    connect(FbEvent, &ReportSheet::rowDoubleClicked, this, &frmTelephoneNumbersList::openRow);

    static const char* const headings[kLastColumn] = {"Sl.No", "Phone No", "Subscriber", "Designation", "Department",
                                                      "Unit", "Serial No", "Issue Date", "Return Date"};
    static const int widths[kLastColumn] = {1200, 4250, 5000, 8000, 4000, 5500, 0, 3200, 3200};
    FbEvent->setLastColumn(kLastColumn);
    for (int c = 1; c <= kLastColumn; ++c) {
        FbEvent->setSheetColumnWidth(c, widths[c - 1]);
        FbEvent->setText(1, c, QString::fromLatin1(headings[c - 1]));
    }
    FbEvent->setRowStyle(1, 1, kLastColumn, sheetstyles::heading());

    const bool administrator = sessionUserNumber() == 1;
    ChPrivate->setVisible(administrator);
    ChPublic->setVisible(administrator);
    Fill();
}

void frmTelephoneNumbersList::Fill()
{
    FbEvent->beginFill();
    FbEvent->clearRows(2, std::max(2, FbEvent->usedRows()));
    lastRow = 1;

    const auto& s = session();
    const QString year = checkedName(s.finYearDbName);
    QString sql = QStringLiteral(
                      "Select acc_telnomaster.*,emp_name,desig_name,dept_name,unit_name from corvina.acc_telnomaster Left "
                      "Outer Join za0910.hr_employee on za0910.hr_employee.emp_slno=acc_telnomaster.tel_sub_code")
                      + kEmployeeDeptJoin + QStringLiteral("Left "
                      "Outer Join %1.acc_companymaster on %1.acc_companymaster.comp_code=za0910.hr_employee.comp_code Left "
                      "Outer Join  corvina.unitmaster on corvina.unitmaster.unit_code=za0910.hr_employee.emp_unit_code where "
                      "1=1 ")
                      .arg(year);
    Params params{s.compCode, s.compCode};
    const QString search = TxSearch->text().trimmed();
    if (!TxSearch->text().isEmpty()) {
        sql += QStringLiteral(" and (emp_name like ? or tel_no like ? or dept_name like ? or unit_name like ? or "
                              "desig_name like ? or dept_name like ?) ");
        const QString pattern = QStringLiteral("%") + search + QStringLiteral("%");
        for (int i = 0; i < 6; ++i)
            params << pattern;
    }
    if (!TxProviderCode->text().isEmpty()) {
        sql += QStringLiteral(" and tel_provider_code=?");
        params << TxProviderCode->text().trimmed();
    }
    if (!TxServiceTypeCode->text().isEmpty()) {
        sql += QStringLiteral(" and tel_service_code=?");
        params << TxServiceTypeCode->text().trimmed();
    }
    if (ChPrivate->isChecked() && !ChPublic->isChecked())
        sql += QStringLiteral(" and tel_flag=1");
    else if (!(ChPrivate->isChecked() && ChPublic->isChecked()))
        sql += QStringLiteral(" and tel_flag=0");
    sql += ChDis->isChecked() ? QStringLiteral(" and tel_status=1 ") : QStringLiteral(" and tel_status=0 ");
    // "Deduct Salary" ticked: the numbers whose bill is deducted from the salary.
    if (CbDeduct->isChecked())
        sql += QStringLiteral(" and tel_deduct_sal=0 ");

    Recordset rs = db().query(sql, params);
    const SheetStyle left = sheetstyles::body(8, true);
    const SheetStyle plain = sheetstyles::body(8, false);
    for (; !rs.eof(); rs.next()) {
        ++lastRow;
        FbEvent->setText(lastRow, 1, QString::number(lastRow - 1));
        FbEvent->setText(lastRow, 2, rs.text(QStringLiteral("tel_no")));
        FbEvent->setText(lastRow, 3, rs.text(QStringLiteral("emp_name")));
        FbEvent->setText(lastRow, 4, rs.text(QStringLiteral("desig_name")));
        FbEvent->setText(lastRow, 5, rs.text(QStringLiteral("dept_name")));
        FbEvent->setText(lastRow, 6, rs.text(QStringLiteral("unit_name")));
        FbEvent->setText(lastRow, 7, rs.text(QStringLiteral("tel_slno")));
        FbEvent->setText(lastRow, 8, dates::shortDate(rs.date(QStringLiteral("tel_issue_date"))));
        FbEvent->setText(lastRow, 9, dates::shortDate(rs.date(QStringLiteral("tel_cancel_date"))));
        FbEvent->setRowStyle(lastRow, 1, 6, left);
        FbEvent->setRowStyle(lastRow, 7, kLastColumn, plain);
    }
    FbEvent->endFill();
}

void frmTelephoneNumbersList::newNumber()
{
    if (!yearOpenForChanges())
        return;
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    if (!master->isEntering())
        master->newOrSave();
}

void frmTelephoneNumbersList::openRow(int row)
{
    if (row < 2 || FbEvent->text(row, 1).isEmpty())
        return;
    const QString key = FbEvent->text(row, 7);
    session().openRecordKey = key;
    const bool wasOpen = screens::find<frmTelNoMaster>() != nullptr;
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    // A number being entered there is not thrown away for another one.
    if (master->isEntering())
        return;
    if (wasOpen)
        master->LoadNumber(key);
    master->cancel();
}

void frmTelephoneNumbersList::exportList()
{
    exportSheetGuarded(*FbEvent, lastRow > 1, windowTitle());
}

bool frmTelephoneNumbersList::previewKey(QKeyEvent* event, QWidget* target)
{
    switch (event->key()) {
    case Qt::Key_F5:
        Fill();
        return true;
    case Qt::Key_F2:
        newNumber();
        return true;
    case Qt::Key_F11:
        exportList();
        return true;
    case Qt::Key_F9:
        closeScreen();
        return true;
    case Qt::Key_F3:
    case Qt::Key_F6:
        return true;
    case Qt::Key_F1:
        if (target == TxProviderCode) {
            pickProvider(TxProviderCode, TxProviderName, false);
            return true;
        }
        if (target == TxServiceTypeCode) {
            pickServiceType(TxServiceTypeCode, TxServiceTypeName, false);
            return true;
        }
        return false;
    default:
        break;
    }
    if (isEnterKey(event->key())) {
        if (target == TxProviderCode) {
            if (!TxProviderCode->text().isEmpty())
                TxServiceTypeCode->setFocus();
            return true;
        }
        if (target == TxServiceTypeCode) {
            ChPublic->setFocus();
            return true;
        }
    }
    return false;
}
