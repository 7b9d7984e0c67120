#include "masters/telephone_master.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/entry_filters.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "masters/employee_query.h"
#include "masters/pick_list.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QDate kFirstIssueDate(2009, 12, 24);
const QDate kIssueDateWhenMissing(2009, 12, 1);

QComboBox* yesNo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}
}  // namespace

frmTelNoMaster::frmTelNoMaster()
{
    setWindowTitle(QStringLiteral("Telephone Number Master"));
    QLabel* title = makeTitle(this, QStringLiteral("Telephone Number Master"));

    TxCode = makeBox(this, "TxCode", 20);
    TxCode->setReadOnly(true);
    TxTelNo = makeBox(this, "TxTelNo", 30);
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName", 100);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName", 100);
    TxSubCode = makeBox(this, "TxSubCode", 100);
    TxSubscriber = makeBox(this, "TxSubscriber", 100);
    TxEmpCode = makeBox(this, "TxEmpCode", 30);
    TxDeptName = makeBox(this, "TxDeptName", 100);
    TxDesigName = makeBox(this, "TxDesigName", 100);
    TxUnitName = makeBox(this, "TxUnitName", 100);
    TxCompany = makeBox(this, "TxCompany", 100);
    TxRemarks = makeBox(this, "TxRemarks", 255);
    TxAcNo = makeBox(this, "TxAcNo", 40);
    TxStdCode = makeBox(this, "TxStdCode", 10);
    TxShortCode = makeBox(this, "TxShortCode", 10);
    CbOutgoing = yesNo(this, "CbOutgoing");
    CbDeduct = yesNo(this, "CbDeduct");
    TxCug = makeBox(this, "TxCug", 12);
    TxAllowance = makeBox(this, "TxAllowance", 12);
    DtIssueDate = new QDateEdit(kFirstIssueDate, this);
    DtIssueDate->setObjectName(QStringLiteral("DtIssueDate"));
    DtIssueDate->setDisplayFormat(QString::fromLatin1(dates::kShortFormat));
    DtIssueDate->setCalendarPopup(true);
    TxReturnDate = makeBox(this, "TxReturnDate", 20);
    TxReturnDate->setReadOnly(true);
    LbDis = new QLabel(this);
    LbDis->setObjectName(QStringLiteral("LbDis"));
    LbDis->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmDisconnect = makeButton(this, "CmDisconnect", QStringLiteral("Disconnect - F6"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    for (QLineEdit* name : {TxProviderName, TxServiceTypeName, TxSubscriber, TxEmpCode, TxDeptName, TxDesigName,
                            TxUnitName, TxCompany})
        name->setReadOnly(true);
    AmountBox::attach(TxCug);
    AmountBox::attach(TxAllowance);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(title, row++, 0, 1, 4);
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr, QWidget* third = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        if (!second) {
            grid->addWidget(first, row, 1, 1, 3);
        } else if (!third) {
            grid->addWidget(first, row, 1);
            grid->addWidget(second, row, 2, 1, 2);
        } else {
            grid->addWidget(first, row, 1);
            grid->addWidget(second, row, 2);
            grid->addWidget(third, row, 3);
        }
        ++row;
    };
    line(QStringLiteral(" Code"), TxCode);
    line(QStringLiteral("Telephone No:"), TxTelNo);
    line(QStringLiteral("Provider"), TxProviderCode, TxProviderName);
    line(QStringLiteral("Service Type"), TxServiceTypeCode, TxServiceTypeName);
    line(QStringLiteral("Subscriber"), TxSubCode, TxSubscriber, TxEmpCode);
    line(QStringLiteral("Department"), TxDeptName);
    line(QStringLiteral("Designation"), TxDesigName);
    line(QStringLiteral("Unit"), TxUnitName);
    line(QStringLiteral("Company"), TxCompany);
    line(QStringLiteral("Remarks"), TxRemarks);
    line(QStringLiteral("A/C No"), TxAcNo);
    line(QStringLiteral("STD Code"), TxStdCode);
    line(QStringLiteral("Short Code"), TxShortCode);
    line(QStringLiteral("Outgoing"), CbOutgoing);
    line(QStringLiteral("Deduct Salary"), CbDeduct);
    line(QStringLiteral("CUG"), TxCug);
    line(QStringLiteral("Allowance"), TxAllowance);
    line(QStringLiteral("Issue Date"), DtIssueDate);
    line(QStringLiteral("Return Date"), TxReturnDate);
    grid->addWidget(LbDis, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmNew, CmEdit, CmDisconnect, CmCancel, CmClose})
        buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 4);
    grid->setColumnMinimumWidth(1, 130);
    grid->setColumnMinimumWidth(2, 230);
    grid->setColumnMinimumWidth(3, 90);

    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setProperty("selectAllOnFocus", true);

    // A changed code no longer belongs to the names shown beside it.
    connect(TxProviderCode, &QLineEdit::textChanged, TxProviderName, &QLineEdit::clear);
    connect(TxServiceTypeCode, &QLineEdit::textChanged, TxServiceTypeName, &QLineEdit::clear);
    connect(TxSubCode, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit* name : {TxSubscriber, TxEmpCode, TxDeptName, TxDesigName, TxUnitName, TxCompany})
            name->clear();
    });
    connect(CbDeduct, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == 1) {
            TxCug->setText(QStringLiteral("0.00"));
            TxAllowance->setText(QStringLiteral("0.00"));
        }
    });
    connect(CmNew, &QPushButton::clicked, this, &frmTelNoMaster::newOrSave);
    connect(CmEdit, &QPushButton::clicked, this, &frmTelNoMaster::edit);
    connect(CmDisconnect, &QPushButton::clicked, this, &frmTelNoMaster::disconnectNumber);
    connect(CmCancel, &QPushButton::clicked, this, &frmTelNoMaster::cancel);
    connect(CmClose, &QPushButton::clicked, this, &frmTelNoMaster::closeScreen);

    for (QComboBox* combo : {CbOutgoing, CbDeduct}) {
        combo->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        combo->setCurrentIndex(-1);
    }
    TxCug->setText(QStringLiteral("0.00"));
    TxAllowance->setText(QStringLiteral("0.00"));
    if (!session().openRecordKey.isEmpty())
        LoadNumber(session().openRecordKey);
}

bool frmTelNoMaster::isEntering() const { return CmNew->text() == kSaveCaption; }

QList<QWidget*> frmTelNoMaster::entryFields() const
{
    return {TxCode,      TxTelNo,    TxProviderCode, TxProviderName, TxServiceTypeCode, TxServiceTypeName,
            TxSubCode,   TxSubscriber, TxEmpCode,    TxDeptName,     TxDesigName,       TxUnitName,
            TxCompany,   TxRemarks,  TxAcNo,         TxStdCode,      TxShortCode,       CbOutgoing,
            CbDeduct,    TxCug,      TxAllowance,    DtIssueDate,    TxReturnDate};
}

void frmTelNoMaster::LoadNumber(const QString& key)
{
    static const QString load = QStringLiteral(
        "Select corvina.acc_telnomaster.*,za0910.hr_employee.*,prov_name,ser_name,dept_name,desig_name,unit_name,comp_name "
        "from corvina.acc_telnomaster Left Outer Join za0910.hr_employee on emp_slno=corvina.acc_telnomaster.tel_sub_code "
        "Left Outer Join corvina.acc_ph_ser_prov on prov_code=tel_provider_code  Left Outer Join corvina.acc_ph_ser_type "
        "on ser_code=tel_service_code Left Outer Join za0910.hr_department on emp_dept_code=dept_code Left Outer Join "
        "za0910.hr_designation on emp_desig_code=desig_code Left Outer join corvina.unitmaster on "
        "unitmaster.unit_code=za0910.hr_employee.emp_unit_code Left Outer join  acc_companymaster on "
        "acc_companymaster.comp_code= za0910.hr_employee.comp_code  Where tel_slno=? and "
        "corvina.acc_telnomaster.comp_code=?");
    Recordset rs = db().query(load, {key, session().compCode});
    if (rs.eof())
        return;
    TxCode->setText(rs.text(QStringLiteral("tel_slno")));
    TxTelNo->setText(rs.text(QStringLiteral("tel_no")));
    TxProviderCode->setText(rs.text(QStringLiteral("tel_provider_code")));
    TxProviderName->setText(rs.text(QStringLiteral("prov_name")));
    TxServiceTypeCode->setText(rs.text(QStringLiteral("tel_service_code")));
    TxServiceTypeName->setText(rs.text(QStringLiteral("ser_name")));
    TxSubCode->setText(rs.text(QStringLiteral("tel_sub_code")));
    TxSubscriber->setText(rs.text(QStringLiteral("emp_name")));
    TxEmpCode->setText(rs.text(QStringLiteral("emp_code_char")) + rs.text(QStringLiteral("emp_code")));
    TxDeptName->setText(rs.text(QStringLiteral("dept_name")));
    TxDesigName->setText(rs.text(QStringLiteral("desig_name")));
    TxUnitName->setText(rs.text(QStringLiteral("unit_name")));
    TxCompany->setText(rs.text(QStringLiteral("comp_name")));
    TxRemarks->setText(rs.text(QStringLiteral("tel_remarks")));
    TxAcNo->setText(rs.text(QStringLiteral("tel_ac_code")));
    TxStdCode->setText(rs.text(QStringLiteral("tel_std_code")));
    TxShortCode->setText(rs.text(QStringLiteral("tel_short_code")));
    CbOutgoing->setCurrentIndex(static_cast<int>(std::clamp(rs.integer(QStringLiteral("tel_outgoing")), -1LL, 1LL)));
    CbDeduct->setCurrentIndex(static_cast<int>(std::clamp(rs.integer(QStringLiteral("tel_deduct_sal")), -1LL, 1LL)));
    TxCug->setText(amountText(rs.number(QStringLiteral("tel_cug"))));
    TxAllowance->setText(amountText(rs.number(QStringLiteral("tel_allowance"))));
    const QDate issued = rs.date(QStringLiteral("tel_issue_date"));
    DtIssueDate->setDate(issued.isValid() ? issued : kIssueDateWhenMissing);
    TxReturnDate->setText(dates::shortDate(rs.date(QStringLiteral("tel_return_date"))));
    // A number in use shows no disconnection left over from the number shown before.
    if (rs.integer(QStringLiteral("tel_status")) == 1)
        LbDis->setText(QStringLiteral("Disconnected on ")
                       + rs.date(QStringLiteral("tel_cancel_date")).toString(QStringLiteral("dd-MM-yyyy")));
    else
        LbDis->clear();
}

void frmTelNoMaster::ClearFields()
{
    for (QLineEdit* edit : {TxCode, TxProviderCode, TxServiceTypeCode, TxAcNo, TxTelNo, TxStdCode, TxSubCode, TxRemarks,
                            TxShortCode})
        edit->clear();
    TxCug->setText(QStringLiteral("0.00"));
    TxAllowance->setText(QStringLiteral("0.00"));
    CbOutgoing->setCurrentIndex(-1);
    CbDeduct->setCurrentIndex(-1);
    LbDis->clear();
}

void frmTelNoMaster::SetEntryMode(bool flag)
{
    for (QWidget* field : entryFields())
        field->setEnabled(flag);
    if (LbDis->text().isEmpty()) {
        CmEdit->setEnabled(!flag);
        CmClose->setEnabled(!flag);
        CmCancel->setEnabled(flag);
        CmNew->setText(flag ? kSaveCaption : kNewCaption);
    } else {
        for (QPushButton* b : {CmEdit, CmNew, CmCancel, CmDisconnect})
            b->setEnabled(false);
    }
}

void frmTelNoMaster::newOrSave()
{
    if (!yearOpenForChanges())
        return;
    if (!isEntering()) {
        CmNew->setText(kSaveCaption);
        ClearFields();
        TxCode->setText(GetNumber(telephoneSeries(session().compCode, session().unitCode)));
        SetEntryMode(true);
        TxTelNo->setFocus();
        return;
    }
    if (TxProviderCode->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("Please Enter the Vehicle Type.  "));
        TxProviderCode->setFocus();
        return;
    }
    if (isEdit) {
        if (UpdateRecord()) {
            isEdit = false;
            SetEntryMode(false);
        }
        return;
    }
    if (InsertRecord())
        SetEntryMode(false);
}

bool frmTelNoMaster::InsertRecord()
{
    auto& s = session();
    {
        Recordset same = db().query(
            QStringLiteral("Select * from corvina.acc_telnomaster Where tel_slno=? and comp_code=? and unit_code=?"),
            {TxCode->text(), s.compCode, s.unitCode});
        if (!same.eof()) {
            showInfo(QStringLiteral("The Same Record Already Exists.   "));
            TxCode->setFocus();
            return false;
        }
    }
    {
        Recordset active = db().query(QStringLiteral("Select * from corvina.acc_telnomaster Where tel_no=? and tel_status=0"),
                                      {TxTelNo->text()});
        if (!active.eof()) {
            showInfo(QStringLiteral("The Same Record Already Exists.   "));
            TxTelNo->setFocus();
            return false;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    return saveInTransaction(db(), [&] {
        db().execute(
            QStringLiteral("Insert into corvina.acc_telnomaster(unit_code,comp_code,tel_slno,tel_ac_code,tel_no,tel_std_code,"
                           "tel_short_code,tel_provider_code,tel_service_code,tel_sub_code,tel_remarks,tel_outgoing,"
                           "tel_deduct_sal,tel_cug,tel_allowance,tel_issue_date,created_by,created_date,created_time) "
                           "Values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {s.unitCode, s.compCode, TxCode->text().trimmed(), TxAcNo->text().trimmed(), TxTelNo->text().trimmed(),
             TxStdCode->text().trimmed(), TxShortCode->text().trimmed(), TxProviderCode->text().trimmed(),
             TxServiceTypeCode->text().trimmed(), TxSubCode->text().trimmed(), TxRemarks->text().trimmed(),
             CbOutgoing->currentIndex(), CbDeduct->currentIndex(), amountText(amountValue(TxCug->text())),
             amountText(amountValue(TxAllowance->text())), DtIssueDate->date(), sessionUserNumber(),
             dates::auditDate(now.date()), dates::auditTime(now.time())});
        AdvanceSeries(QStringLiteral("corvina"), telephoneSeries(s.compCode, s.unitCode), TxCode->text());
    });
}

bool frmTelNoMaster::UpdateRecord()
{
    auto& s = session();
    const QDateTime now = QDateTime::currentDateTime();
    return saveInTransaction(db(), [&] {
        db().execute(
            QStringLiteral("Update corvina.acc_telnomaster Set tel_ac_code=?,tel_no=?,tel_std_code=?,tel_short_code=?,"
                           "tel_provider_code=?,tel_service_code=?,tel_sub_code=?,tel_issue_date=? ,tel_outgoing=?,"
                           "tel_deduct_sal=?,tel_cug=?,tel_allowance=?,tel_remarks=?, modified_by=?,modified_date=?,"
                           "modified_time=? Where  tel_slno=? and unit_code=? and comp_code=?"),
            {TxAcNo->text().trimmed(), TxTelNo->text().trimmed(), TxStdCode->text().trimmed(),
             TxShortCode->text().trimmed(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed(),
             TxSubCode->text().trimmed(), DtIssueDate->date(), CbOutgoing->currentIndex(), CbDeduct->currentIndex(),
             amountText(amountValue(TxCug->text())), amountText(amountValue(TxAllowance->text())),
             TxRemarks->text().trimmed(), sessionUserNumber(), dates::auditDate(now.date()),
             dates::auditTime(now.time()), TxCode->text().trimmed(), s.unitCode, s.compCode});
    });
}

void frmTelNoMaster::edit()
{
    if (!yearOpenForChanges())
        return;
    const long long user = sessionUserNumber();
    if (user != 1 && user != 18)
        return;
    isEdit = true;
    SetEntryMode(true);
}

void frmTelNoMaster::disconnectNumber()
{
    if (!yearOpenForChanges())
        return;
    if (!askYesNo(QStringLiteral("Are you sure you want to Disconnect"), programTitle(), MessageIcon::Information))
        return;
    // Only the number in use is disconnected; earlier disconnections keep their dates.
    db().execute(QStringLiteral("Update corvina.acc_telnomaster set tel_status=1,tel_cancel_date=? where tel_no=? and "
                                "tel_status=0"),
                 {dates::sqlDate(QDate::currentDate()), TxTelNo->text().trimmed()});
    LbDis->setText(QStringLiteral("Disconnected"));
}

void frmTelNoMaster::cancel()
{
    isEdit = false;
    SetEntryMode(false);
}

void frmTelNoMaster::pickSubscriber()
{
    const QString& company = session().compCode;
    PickListRequest list;
    list.query = kEmployeePickQuery;
    list.params = {company, company};
    const QString typed = TxSubCode->text().trimmed();
    if (!typed.isEmpty()) {
        list.query += QStringLiteral(" Where emp_name like ? and emp_disable=0 order by emp_name");
        list.params << QStringLiteral("%") + typed + QStringLiteral("%");
    } else {
        list.query += QStringLiteral(" where emp_disable=0 order by emp_name");
    }
    list.displayFields = 7;
    list.caption = QStringLiteral("Provider");
    list.formWidth = 14000;
    list.widths = {1000, 3000, 2000, 3000, 3000, 2000, 0, 0, 0, 0, 0};
    list.headings[0] = QStringLiteral("Code");
    list.headings[1] = QStringLiteral("Name");
    pickInto(list, {{TxSubCode, 7}, {TxEmpCode, 1}, {TxSubscriber, 2}, {TxDeptName, 3}, {TxDesigName, 4},
                    {TxCompany, 5}, {TxUnitName, 6}});
}

bool frmTelNoMaster::previewKey(QKeyEvent* event, QWidget* target)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_F5:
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
    case Qt::Key_F1:
        if (target == TxProviderCode)
            pickProvider(TxProviderCode, TxProviderName, true);
        else if (target == TxServiceTypeCode)
            pickServiceType(TxServiceTypeCode, TxServiceTypeName, true);
        else if (target == TxSubCode)
            pickSubscriber();
        else
            return false;
        return true;
    default:
        break;
    }
    if (!isEnterKey(key))
        return false;

    auto moveTo = [](QWidget* next) {
        next->setFocus();
        return true;
    };
    if (target == TxTelNo)
        return moveTo(TxProviderCode);
    if (target == TxProviderCode)
        return TxProviderCode->text().isEmpty() || moveTo(TxServiceTypeCode);
    if (target == TxServiceTypeCode)
        return moveTo(TxSubCode);
    if (target == TxSubCode && TxSubCode->text().isEmpty()) {
        showCritical(QStringLiteral("Please Select the Subscriber.   "));
        return true;
    }
    if (target == TxSubCode || target == TxSubscriber)
        return TxSubscriber->text().isEmpty() || moveTo(TxRemarks);
    if (target == TxServiceTypeName || target == TxRemarks)
        return moveTo(TxAcNo);
    if (target == TxAcNo)
        return moveTo(TxStdCode);
    if (target == TxStdCode)
        return moveTo(TxShortCode);
    if (target == TxShortCode)
        return moveTo(CbOutgoing);
    if (target == CbOutgoing)
        return CbOutgoing->currentIndex() < 0 || moveTo(CbDeduct);
    if (target == CbDeduct)
        return CbDeduct->currentIndex() < 0 || moveTo(TxCug);
    if (target == TxCug)
        return moveTo(TxAllowance);
    if (target == TxAllowance)
        return moveTo(DtIssueDate);
    if (target == DtIssueDate || DtIssueDate->isAncestorOf(target))
        return moveTo(CmNew);
    if (target == TxDeptName)
        return moveTo(TxDesigName);
    if (target == TxDesigName)
        return moveTo(TxUnitName);
    if (target == TxUnitName || target == TxReturnDate)
        return moveTo(CmNew);
    return false;
}
