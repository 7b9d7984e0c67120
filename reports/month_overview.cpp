#include "reports/month_overview.h"

#include "bills/bill_list.h"
#include "bills/bill_month.h"
#include "bills/missing_bills.h"
#include "bills/salary_deduction.h"
#include "bills/unusual_store.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/session_context.h"
#include "reports/salary_statement.h"
#include "reports/unusual_bills.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmMonthOverview"), QStringLiteral("Month at a Glance"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
     }});

// %1 is the year's database.
const QString kBillsSql = QStringLiteral(
    "Select prov_name,count(*),sum(tel_finalise=1),sum(tel_bill_amt) from %1.acc_tel_exp Left Join "
    "corvina.acc_ph_ser_prov on prov_code=tel_prov_code Where acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? "
    "and tel_bill_month>=? and tel_bill_month<? group by tel_prov_code,prov_name order by prov_name");
// The company's numbers in use without a line in any bill of the month.
const QString kMissingSql = QStringLiteral(
    "Select count(*) from corvina.acc_telnomaster Where tel_status=0 and comp_code=? and tel_no not in (Select "
    "trans_tel_no from %1.acc_tel_exp_trans Inner Join %1.acc_tel_exp on trans_bill_no=tel_bill_no Where "
    "tel_bill_month>=? and tel_bill_month<?)");
const QString kDeductionSql = QStringLiteral(
    "Select sum(trans_deduct_amt) from %1.acc_tel_exp_trans Inner Join %1.acc_tel_exp on trans_bill_no=tel_bill_no "
    "Where acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? and tel_bill_month>=? and tel_bill_month<?");
}  // namespace

frmMonthOverview::frmMonthOverview()
{
    setWindowTitle(QStringLiteral("Month at a Glance"));
    QLabel* title = makeTitle(this, QStringLiteral("Month at a Glance"));
    DtMonth = makeMonthBox(this, "DtMonth", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    GrProviders = new QTableWidget(0, 4, this);
    GrProviders->setObjectName(QStringLiteral("GrProviders"));
    GrProviders->setHorizontalHeaderLabels(
        {QStringLiteral("Provider"), QStringLiteral("Bills"), QStringLiteral("Finalised"), QStringLiteral("Total")});
    GrProviders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrProviders->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrProviders->verticalHeader()->hide();
    GrProviders->horizontalHeader()->setSectionResizeMode(ProviderName, QHeaderView::Stretch);
    GrProviders->setMinimumSize(520, 180);
    // Tab leaves the list for the figures below it.
    GrProviders->setTabKeyNavigation(false);
    CmMissing = makeButton(this, "CmMissing", QString());
    CmUnusual = makeButton(this, "CmUnusual", QString());
    CmDeduction = makeButton(this, "CmDeduction", QString());
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show - F5"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Month"), this));
    head->addWidget(DtMonth);
    head->addStretch();
    layout->addLayout(head);
    layout->addWidget(new QLabel(QStringLiteral("Bills entered, by provider (Enter opens the bills)"), this));
    layout->addWidget(GrProviders, 1);
    for (QPushButton* figure : {CmMissing, CmUnusual, CmDeduction}) {
        figure->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 8px; }"));
        layout->addWidget(figure);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmShow);
    buttons->addWidget(CmClose);
    layout->addLayout(buttons);

    setEnterOrder({{DtMonth, CmShow}});
    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showOverview(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmMonthOverview::closeScreen);
    connect(CmMissing, &QPushButton::clicked, this, guardedSlot([this] { openMissing(); }));
    connect(CmUnusual, &QPushButton::clicked, this, guardedSlot([this] { openUnusual(); }));
    connect(CmDeduction, &QPushButton::clicked, this, guardedSlot([this] { openDeduction(); }));
    connect(GrProviders, &QTableWidget::cellActivated, this, [this] { guarded([this] { openBills(); }); });
    // The figures are always those of the month shown.
    connect(DtMonth, &QDateEdit::dateChanged, this, [this] { guarded([this] { showOverview(); }); });
    setFunctionKeys({
        {Qt::Key_F5, [this] { showOverview(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    guarded([this] { showOverview(); });
}

void frmMonthOverview::showOverview()
{
    const auto& s = session();
    const QDate month(DtMonth->date().year(), DtMonth->date().month(), 1);
    const QDate next = month.addMonths(1);
    const QString year = checkedName(s.finYearDbName);
    GrProviders->setRowCount(0);
    {
        Recordset rs = db().query(kBillsSql.arg(year), {s.unitCode, s.compCode, month, next});
        for (int row = 0; !rs.eof(); rs.next(), ++row) {
            GrProviders->setRowCount(row + 1);
            const QStringList cells = {rs.text(0), rs.text(1), rs.text(2), cellAmountText(rs.text(3))};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                if (c != ProviderName)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                GrProviders->setItem(row, c, item);
            }
        }
    }
    missingNumbers = static_cast<int>(
        db().query(kMissingSql.arg(year), {s.compCode, month, next}).integer(0));
    unusualLines = static_cast<int>(unusual_store::unusualLinesOf(month).size());
    const QString deduction =
        cellAmountText(db().query(kDeductionSql.arg(year), {s.unitCode, s.compCode, month, next}).text(0));
    CmMissing->setText(QStringLiteral("Numbers in use without a bill in %1: %2").arg(billMonthText(month)).arg(missingNumbers));
    CmUnusual->setText(QStringLiteral("Unusual lines: %1").arg(unusualLines));
    CmDeduction->setText(QStringLiteral("Salary deduction: %1").arg(deduction));
}

void frmMonthOverview::openBills() { screens::show<frmTelephoneExpenseList>(); }

void frmMonthOverview::openMissing()
{
    auto* report = screens::show<frmrptMissingBills>();
    report->DtFrom->setDate(DtMonth->date());
    report->TxProviderCode->setFocus();
}

void frmMonthOverview::openUnusual()
{
    auto* report = screens::show<frmrptUnusualBills>();
    report->DtFrom->setDate(DtMonth->date());
    report->TxProviderCode->clear();
    report->showReport();
}

void frmMonthOverview::openDeduction()
{
    auto* statement = screens::show<frmrptTelSalStatementfrm>();
    statement->DtFrom->setDate(DtMonth->date());
    statement->TxProviderCode->setFocus();
}
