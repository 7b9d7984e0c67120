#include "reports/bank_summary.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/session_context.h"
#include "reports/report_sheet.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One line per number of the month's bills of a provider whose number master
// row has the service type, whatever employee that row now lists. The
// grouping leaves the choice of line to the server (its default SQL mode).
// %1 is the financial-year database.
const QString kSummarySql = QStringLiteral(
    "Select acc_tel_exp.*,acc_tel_exp_trans.*,emp_name,unit_name,tel_ac_code from %1.acc_tel_exp Inner Join "
    "%1.acc_tel_exp_trans on acc_tel_exp.tel_bill_no=acc_tel_exp_trans.trans_bill_no Inner  Join "
    "za0910.hr_employee on emp_slno=trans_sub_code Inner Join corvina.acc_telnomaster on tel_no=trans_tel_no Left "
    "Join corvina.unitmaster on unitmaster.unit_code=emp_unit_code Where month(tel_bill_month)=? and "
    "year(tel_bill_month)=? and tel_prov_code=? and tel_service_code=? group by tel_no  order by trans_slno");

}  // namespace

frmrptTelBankSummary::frmrptTelBankSummary()
    : StatementScreen(QStringLiteral("Telephone - Bank Statement"), QStringLiteral("Bank Statement"),
                      QStringLiteral("Service Type"),
                      {{"Sl No", 1500}, {"Phone No", 4000}, {"Name", 7000}, {"Unit", 6000}, {"Account No", 3000},
                       {"Bill No", 3000}, {"Amount", 3000}, {"", 0}},
                      MarkerColumn, kBankSummaryPrint)
{
    setObjectName(QStringLiteral("frmrptTelBankSummary"));
    setEnterOrder({
        {DtFrom, TxProviderCode},
        {TxProviderCode, CmShow, [this] { return !TxProviderCode->text().isEmpty(); }},
        {TxServiceTypeCode, CmShow},
    });
    setUpSheet();
}

void frmrptTelBankSummary::fill()
{
    Recordset rs = db().query(kSummarySql.arg(checkedName(session().finYearDbName)),
                              {month(), year(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed()});
    const int telNo = rs.column(QStringLiteral("trans_tel_no")), name = rs.column(QStringLiteral("emp_name")),
              unit = rs.column(QStringLiteral("unit_name")), account = rs.column(QStringLiteral("tel_ac_code")),
              billNo = rs.column(QStringLiteral("trans_bill_code")), amount = rs.column(QStringLiteral("trans_bill_amt"));
    int serial = 1;
    Cents total = 0;
    for (; !rs.eof(); rs.next()) {
        ++lastRow;
        const Cents billCents = cellCents(rs.text(amount));
        FBook->setText(lastRow, SlNoColumn, QString::number(serial++));
        FBook->setText(lastRow, PhoneColumn, rs.text(telNo));
        FBook->setText(lastRow, NameColumn, rs.text(name));
        FBook->setText(lastRow, UnitColumn, rs.text(unit));
        FBook->setText(lastRow, AccountColumn, rs.text(account));
        // Stored as a number: shown as the clerk typed it, "880004" rather than "880004.00".
        FBook->setText(lastRow, BillNoColumn, plainNumberText(rs.text(billNo)));
        FBook->setNumber(lastRow, AmountColumn, billCents / 100.0);
        total += billCents;
        FBook->setText(lastRow, MarkerColumn, QStringLiteral("n"));
        styleDataRow(lastRow);
    }
    const int totalRow = addSeparatorAndTotal();
    FBook->setNumber(totalRow, AmountColumn, total / 100.0);
    FBook->setSheetRows(lastRow + 5);
}
