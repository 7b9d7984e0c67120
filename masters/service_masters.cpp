#include "masters/service_masters.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "reports/report_sheet.h"
#include "reports/sheet_styles.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


ServiceMasterScreen::ServiceMasterScreen(const MasterKind& kind) : kind_(kind)
{
    setWindowTitle(kind_.title);
    LbTitle = makeTitle(this, kind_.title);
    TxCode = makeBox(this, "TxCode", 20);
    TxCode->setReadOnly(true);
    TxName = makeBox(this, "TxName", 100);
    FbService = new ReportSheet(this);
    FbService->setObjectName(QStringLiteral("FbService"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(LbTitle, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Service Code"), this), 1, 0);
    layout->addWidget(TxCode, 1, 1);
    layout->addWidget(new QLabel(kind_.nameCaption, this), 2, 0);
    layout->addWidget(TxName, 2, 1);
    layout->addWidget(FbService, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmNew, CmEdit, CmCancel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 4, 0, 1, 2);
    FbService->setMinimumSize(460, 300);
    TxCode->setMaximumWidth(160);

    selectAllOnFocus({TxName});
    connect(CmNew, &QPushButton::clicked, this, &ServiceMasterScreen::newOrSave);
    connect(CmEdit, &QPushButton::clicked, this, &ServiceMasterScreen::edit);
    connect(CmCancel, &QPushButton::clicked, this, &ServiceMasterScreen::cancel);
    connect(CmClose, &QPushButton::clicked, this, &ServiceMasterScreen::closeScreen);
    connect(FbService, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int row = index.row() + 1;
        // The heading row and the rows below the list hold no record.
        if (row < 2 || row > listRow)
            return;
        TxCode->setText(FbService->text(row, 2));
        TxName->setText(FbService->text(row, 1));
    });

    FbService->setLastColumn(2);
    FbService->setSheetColumnWidth(1, 19000);
    FbService->setSheetColumnWidth(2, 0);
    FbService->setText(1, 1, QStringLiteral("Service"));
    FbService->setText(1, 2, QStringLiteral("Service Code"));
    FbService->setRowStyle(1, 1, 2, sheetstyles::heading(8, QStringLiteral("Arial")));
    FillList();
}

QString ServiceMasterScreen::storedName() const
{
    const QString name = TxName->text().trimmed();
    return kind_.upperCaseNames ? name.toUpper() : name;
}

void ServiceMasterScreen::FillList()
{
    listRow = 1;
    FbService->beginFill();
    Recordset rs = db().query(QStringLiteral("Select * from corvina.") + kind_.table
                              + QStringLiteral(" where cancel_flag=0 order by ") + kind_.nameColumn);
    const SheetStyle style = sheetstyles::body(8, false, QStringLiteral("Arial"));
    for (; !rs.eof(); rs.next()) {
        ++listRow;
        FbService->setText(listRow, 1, rs.text(kind_.nameColumn));
        FbService->setText(listRow, 2, rs.text(kind_.codeColumn));
        FbService->setStyle(listRow, 1, style);
    }
    FbService->endFill();
}

void ServiceMasterScreen::SetEntryMode(bool flag)
{
    TxCode->setEnabled(flag);
    TxName->setEnabled(flag);
    CmCancel->setEnabled(flag);
    CmEdit->setEnabled(!flag);
    CmClose->setEnabled(!flag);
    FbService->setEnabled(!flag);
    CmNew->setText(flag ? kSaveCaption : kNewCaption);
}

void ServiceMasterScreen::ClearFields()
{
    TxCode->clear();
    TxName->clear();
}

bool ServiceMasterScreen::InsertRecord()
{
    auto& s = session();
    {
        // The name is compared as it will be stored.
        Recordset same = db().query(QStringLiteral("Select * from corvina.") + kind_.table + QStringLiteral(" Where ")
                                        + kind_.nameColumn + QStringLiteral("=? and comp_code=?"),
                                    {storedName(), s.compCode});
        if (!same.eof()) {
            showInfo(QStringLiteral("The Same Service Already Exists.   "));
            TxCode->setFocus();
            return false;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    return saveInTransaction(db(), [&] {
        db().execute(QStringLiteral("Insert into corvina.") + kind_.table + QStringLiteral("(unit_code, comp_code, ")
                         + kind_.codeColumn + QStringLiteral(", ") + kind_.nameColumn
                         + QStringLiteral(", created_by, created_date, created_time) Values(?,?,?,?,?,?,?)"),
                     {s.unitCode, s.compCode, TxCode->text().trimmed(), storedName(), sessionUserNumber(),
                      dates::auditDate(now.date()), dates::auditTime(now.time())});
        AdvanceSeries(QStringLiteral("corvina"), kind_.seriesPrefix + s.compCode + QStringLiteral("_TVM"),
                      TxCode->text());
    });
}

bool ServiceMasterScreen::UpdateRecord()
{
    auto& s = session();
    const QDateTime now = QDateTime::currentDateTime();
    return saveInTransaction(db(), [&] {
        db().execute(QStringLiteral("Update corvina.") + kind_.table + QStringLiteral(" Set ") + kind_.nameColumn
                         + QStringLiteral("=?,modified_by=?,modified_date=?,modified_time=? Where  ") + kind_.codeColumn
                         + QStringLiteral("=? and unit_code=? and comp_code=?"),
                     {storedName(), sessionUserNumber(), dates::auditDate(now.date()), dates::auditTime(now.time()),
                      TxCode->text().trimmed(), s.unitCode, s.compCode});
    });
}

void ServiceMasterScreen::newOrSave()
{
    if (CmNew->text() == kNewCaption) {
        CmNew->setText(kSaveCaption);
        ClearFields();
        TxCode->setText(GetNumber(kind_.seriesPrefix + session().compCode + QStringLiteral("_TVM")));
        SetEntryMode(true);
        TxName->setFocus();
        FillList();
        return;
    }
    if (TxName->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("Please Enter the Service Name.  "));
        TxName->setFocus();
        return;
    }
    if (isEdit) {
        if (UpdateRecord()) {
            isEdit = false;
            SetEntryMode(false);
            FillList();
        }
        return;
    }
    if (InsertRecord()) {
        SetEntryMode(false);
        FillList();
    } else {
        FbService->setEnabled(true);
    }
}

void ServiceMasterScreen::edit()
{
    isEdit = true;
    SetEntryMode(true);
}

void ServiceMasterScreen::cancel()
{
    isEdit = false;
    SetEntryMode(false);
}

bool ServiceMasterScreen::previewKey(QKeyEvent* event, QWidget* target)
{
    switch (event->key()) {
    case Qt::Key_F2:
        newOrSave();
        return true;
    case Qt::Key_F5:
        if (CmNew->text() == kSaveCaption)
            newOrSave();
        return true;
    case Qt::Key_F3:
        edit();
        return true;
    case Qt::Key_F8:
        cancel();
        return true;
    case Qt::Key_F9:
        closeScreen();
        return true;
    default:
        break;
    }
    if (target == TxName && isEnterKey(event->key())) {
        if (TxName->text().trimmed().isEmpty())
            showInfo(QStringLiteral("Please Enter the Service.   "));
        else
            CmNew->setFocus();
        return true;
    }
    return false;
}

frmPhoneServiceProvider::frmPhoneServiceProvider()
    : ServiceMasterScreen({QStringLiteral("Service Provider"), QStringLiteral("Service Provider"),
                           QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code"), QStringLiteral("prov_name"),
                           QStringLiteral("PSP_"), true})
{
}

frmPhoneTypeMaster::frmPhoneTypeMaster()
    : ServiceMasterScreen({QStringLiteral("Service Type"), QStringLiteral("Service Name"), QStringLiteral("acc_ph_ser_type"),
                           QStringLiteral("ser_code"), QStringLiteral("ser_name"), QStringLiteral("PSR_"), false})
{
}
