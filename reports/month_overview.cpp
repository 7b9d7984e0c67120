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
    "Select prov_name,count(*),sum(tel_finalise=1),sum(tel_bill_amt),tel_prov_code,min(tel_bill_no) from "
    "%1.acc_tel_exp Left Join corvina.acc_ph_ser_prov on prov_code=tel_prov_code Where acc_tel_exp.unit_code=? and "
    "acc_tel_exp.comp_code=? and tel_bill_month>=? and tel_bill_month<? group by tel_prov_code,prov_name order by "
    "prov_name");
// The company's numbers in use without a line in any bill of the month, by
// provider and service type, as Missing Bills lists them.
const QString kMissingSql = QStringLiteral(
    "Select prov_name,ser_name,count(*),tel_provider_code,tel_service_code from corvina.acc_telnomaster Left Join "
    "corvina.acc_ph_ser_prov on prov_code=tel_provider_code Left Join corvina.acc_ph_ser_type on "
    "ser_code=tel_service_code Where tel_status=0 and acc_telnomaster.comp_code=? and tel_no not in (Select "
    "trans_tel_no from %1.acc_tel_exp_trans Inner Join %1.acc_tel_exp on trans_bill_no=tel_bill_no Where "
    "tel_bill_month>=? and tel_bill_month<?) group by tel_provider_code,prov_name,tel_service_code,ser_name order by "
    "prov_name,ser_name");
// The salary deduction of the unit's bills of the month, by the bill's
// provider and the service type the number master gives the line's number and
// employee, as the salary statement finds them. Each line counts once: of two
// master rows of its number and employee, the one in use gives the type, as it
// gives the statement its account. Lines the master does not list that way
// have no service type.
const QString kDeductionSql = QStringLiteral(
    "Select prov_name,ser_name,sum(trans_deduct_amt),tel_prov_code,line_service from (Select "
    "trans_deduct_amt,tel_prov_code,(Select tel_service_code from corvina.acc_telnomaster Where tel_no=trans_tel_no "
    "and tel_sub_code=trans_sub_code order by tel_status limit 1) as line_service from %1.acc_tel_exp_trans Inner Join "
    "%1.acc_tel_exp on trans_bill_no=tel_bill_no Where acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? and "
    "tel_bill_month>=? and tel_bill_month<?) as billed Left Join corvina.acc_ph_ser_prov on prov_code=tel_prov_code Left "
    "Join corvina.acc_ph_ser_type on ser_code=line_service group by tel_prov_code,prov_name,line_service,ser_name "
    "order by prov_name,ser_name");

// Where a row keeps the codes behind its names.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kSecondCodeRole = Qt::UserRole + 1;

QTableWidget* makeList(QWidget* parent, const char* name, const QStringList& headings, int height)
{
    auto* list = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHorizontalHeaderLabels(headings);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    // Rows as close as the text allows: a list shows its providers unscrolled.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 8);
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setMinimumSize(520, height);
    // Tab leaves the list for what follows it.
    list->setTabKeyNavigation(false);
    return list;
}

// One row of a list: the texts, right-aligned from column rightFrom on, and
// the codes behind it on the first cell.
void addRow(QTableWidget* list, const QStringList& cells, int rightFrom, const QString& code,
            const QString& secondCode = {})
{
    const int row = list->rowCount();
    list->setRowCount(row + 1);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c >= rightFrom)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->setItem(row, c, item);
    }
    list->item(row, 0)->setData(kCodeRole, code);
    list->item(row, 0)->setData(kSecondCodeRole, secondCode);
}

// The row the figure's button stands for: the current one, else the first.
int chosenRow(const QTableWidget* list)
{
    if (list->rowCount() == 0)
        return -1;
    return list->currentRow() >= 0 ? list->currentRow() : 0;
}

// A name missing from its master shows as its code.
QString nameOr(const QString& name, const QString& code)
{
    return name.trimmed().isEmpty() ? code.trimmed() : name;
}
}  // namespace

frmMonthOverview::frmMonthOverview()
{
    setWindowTitle(QStringLiteral("Month at a Glance"));
    QLabel* title = makeTitle(this, QStringLiteral("Month at a Glance"));
    DtMonth = makeMonthBox(this, "DtMonth", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    GrProviders = makeList(this, "GrProviders",
                           {QStringLiteral("Provider"), QStringLiteral("Bills"), QStringLiteral("Finalised"),
                            QStringLiteral("Total")},
                           120);
    const QStringList pairHeadings = {QStringLiteral("Provider"), QStringLiteral("Service Type")};
    GrMissing = makeList(this, "GrMissing", pairHeadings + QStringList{QStringLiteral("Numbers")}, 100);
    GrDeduction = makeList(this, "GrDeduction", pairHeadings + QStringList{QStringLiteral("Deduction")}, 100);
    for (QTableWidget* pairs : {GrMissing, GrDeduction})
        pairs->horizontalHeader()->setSectionResizeMode(PairServiceType, QHeaderView::Stretch);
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
    for (QPushButton* figure : {CmMissing, CmUnusual, CmDeduction})
        figure->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 8px; }"));
    layout->addWidget(CmMissing);
    layout->addWidget(GrMissing, 1);
    layout->addWidget(CmUnusual);
    layout->addWidget(CmDeduction);
    layout->addWidget(GrDeduction, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmShow);
    buttons->addWidget(CmClose);
    layout->addLayout(buttons);

    // Tab goes down the screen as it reads.
    QWidget* previous = DtMonth;
    for (QWidget* next : std::initializer_list<QWidget*>{GrProviders, CmMissing, GrMissing, CmUnusual, CmDeduction,
                                                        GrDeduction, CmShow, CmClose}) {
        setTabOrder(previous, next);
        previous = next;
    }
    GrMissing->setToolTip(QStringLiteral("Enter shows Missing Bills for the provider and service type"));
    GrDeduction->setToolTip(QStringLiteral("Enter shows the salary statement for the provider and service type"));
    setEnterOrder({{DtMonth, CmShow}});
    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showOverview(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmMonthOverview::closeScreen);
    connect(CmMissing, &QPushButton::clicked, this, guardedSlot([this] { openMissing(); }));
    connect(CmUnusual, &QPushButton::clicked, this, guardedSlot([this] { openUnusual(); }));
    connect(CmDeduction, &QPushButton::clicked, this, guardedSlot([this] { openDeduction(); }));
    connect(GrProviders, &QTableWidget::cellActivated, this, [this] { guarded([this] { openBills(); }); });
    connect(GrMissing, &QTableWidget::cellActivated, this, [this] { guarded([this] { openMissing(); }); });
    connect(GrDeduction, &QTableWidget::cellActivated, this, [this] { guarded([this] { openDeduction(); }); });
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
    for (QTableWidget* list : {GrProviders, GrMissing, GrDeduction})
        list->setRowCount(0);
    // Until they are read, no figure stands for the month (none from another
    // month, nor one the server could not give).
    const QString unread = QStringLiteral("(not read)");
    missingNumbers = 0;
    unusualLines = 0;
    CmMissing->setText(QStringLiteral("Numbers in use without a bill in %1: %2").arg(billMonthText(month), unread));
    CmUnusual->setText(QStringLiteral("Unusual lines: %1").arg(unread));
    CmDeduction->setText(QStringLiteral("Salary deduction: %1").arg(unread));
    for (Recordset rs = db().query(kBillsSql.arg(year), {s.unitCode, s.compCode, month, next}); !rs.eof(); rs.next())
        addRow(GrProviders, {nameOr(rs.text(0), rs.text(4)), rs.text(1), rs.text(2), cellAmountText(rs.text(3))}, 1,
               rs.text(4).trimmed(), rs.text(5).trimmed());
    for (Recordset rs = db().query(kMissingSql.arg(year), {s.compCode, month, next}); !rs.eof(); rs.next()) {
        missingNumbers += static_cast<int>(rs.integer(2));
        addRow(GrMissing, {nameOr(rs.text(0), rs.text(3)), nameOr(rs.text(1), rs.text(4)), rs.text(2)}, PairFigure,
               rs.text(3).trimmed(), rs.text(4).trimmed());
    }
    unusualLines = static_cast<int>(unusual_store::unusualLinesOf(month).size());
    Cents deductionCents = 0;
    for (Recordset rs = db().query(kDeductionSql.arg(year), {s.unitCode, s.compCode, month, next}); !rs.eof();
         rs.next()) {
        deductionCents += cellCents(rs.text(2));
        addRow(GrDeduction,
               {nameOr(rs.text(0), rs.text(3)), rs.isNull(4) ? QStringLiteral("(not in the number master)")
                                                            : nameOr(rs.text(1), rs.text(4)),
                cellAmountText(rs.text(2))},
               PairFigure, rs.text(3).trimmed(), rs.isNull(4) ? QString() : rs.text(4).trimmed());
    }
    // The row a figure's button opens is in sight.
    for (QTableWidget* list : {GrProviders, GrMissing, GrDeduction})
        if (list->rowCount() > 0)
            list->setCurrentCell(0, 0);
    CmMissing->setText(QStringLiteral("Numbers in use without a bill in %1: %2").arg(billMonthText(month)).arg(missingNumbers));
    CmUnusual->setText(QStringLiteral("Unusual lines: %1").arg(unusualLines));
    CmDeduction->setText(QStringLiteral("Salary deduction: %1").arg(centsText(deductionCents)));
}

void frmMonthOverview::openBills()
{
    const int row = chosenRow(GrProviders);
    auto* list = screens::show<frmTelephoneExpenseList>();
    if (row >= 0)
        list->showBill(GrProviders->item(row, ProviderName)->data(kSecondCodeRole).toString());
}

namespace {
// Fills a report's month, provider and service type from a row of a
// breakdown; false when the clerk still has a choice to make (no row, or a
// row without a service type), with the focus on it.
template <class Report>
bool choosePair(Report* report, const QDate& month, const QTableWidget* list, int row)
{
    report->DtFrom->setDate(month);
    if (row < 0) {
        report->TxProviderCode->setFocus();
        return false;
    }
    const QTableWidgetItem* first = list->item(row, frmMonthOverview::PairProvider);
    report->TxProviderCode->setText(first->data(kCodeRole).toString());
    report->TxProviderName->setText(first->text());
    const QString serviceType = first->data(kSecondCodeRole).toString();
    report->TxServiceTypeCode->setText(serviceType);
    if (serviceType.isEmpty()) {
        report->TxServiceTypeName->clear();
        report->TxServiceTypeCode->setFocus();
        return false;
    }
    report->TxServiceTypeName->setText(list->item(row, frmMonthOverview::PairServiceType)->text());
    return true;
}
}  // namespace

void frmMonthOverview::openMissing()
{
    const int row = chosenRow(GrMissing);
    auto* report = screens::show<frmrptMissingBills>();
    if (choosePair(report, DtMonth->date(), GrMissing, row))
        report->showReport();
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
    const int row = chosenRow(GrDeduction);
    auto* statement = screens::show<frmrptTelSalStatementfrm>();
    // Lines of numbers the master does not list have no service type: no
    // statement holds them, and the clerk chooses one.
    if (choosePair(statement, DtMonth->date(), GrDeduction, row))
        statement->showStatement();
}
