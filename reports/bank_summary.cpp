#include "reports/bank_summary.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/session_context.h"
#include "widgets/report_sheet.h"
#include "reports/statement_rows.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every line of the month's bills of a provider whose number master row has
// the service type, whatever employee that row now lists; the lines are added
// up per number here, not grouped by the server (one row's values would stand
// for all). A number's row stands where its first line does in the order of
// the lines' serial numbers; of the number master rows of a number, the one in
// use gives the account. %1 is the financial-year database.
const QString kSummarySql = QStringLiteral(
    "Select acc_tel_exp.*,acc_tel_exp_trans.*,emp_name,unit_name,tel_ac_code from %1.acc_tel_exp Inner Join "
    "%1.acc_tel_exp_trans on acc_tel_exp.tel_bill_no=acc_tel_exp_trans.trans_bill_no Inner  Join "
    "za0910.hr_employee on emp_slno=trans_sub_code Inner Join corvina.acc_telnomaster on tel_no=trans_tel_no Left "
    "Join corvina.unitmaster on unitmaster.unit_code=emp_unit_code Where month(tel_bill_month)=? and "
    "year(tel_bill_month)=? and tel_prov_code=? and tel_service_code=?  order by trans_slno,trans_id,tel_status");

}  // namespace

namespace {
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmrptTelBankSummary"), QStringLiteral("Telephone - Bank Statement"), statementKeys()});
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
        // As in the salary statement: the provider, then the service type.
        {TxProviderCode, TxServiceTypeCode, [this] { return !TxProviderCode->text().isEmpty(); }},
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
              billNo = rs.column(QStringLiteral("trans_bill_code")), amount = rs.column(QStringLiteral("trans_bill_amt")),
              lineId = rs.column(QStringLiteral("trans_id"));
    // A number's row shows its first line's employee and provider's bill number.
    struct Details {
        QString telNo, name, unit, account, billNo;
    };
    std::vector<Details> details;
    SummedRows rows;
    for (; !rs.eof(); rs.next()) {
        const SummedRows::Added added =
            rows.add(statementNumberKey(rs.text(telNo)), rs.text(lineId), cellCents(rs.text(amount)), 0, 0);
        if (added.isNew)
            details.push_back({rs.text(telNo), rs.text(name), rs.text(unit), rs.text(account), rs.text(billNo)});
    }
    int serial = 1;
    for (size_t i = 0; i < details.size(); ++i) {
        const Details& d = details[i];
        ++lastRow;
        FBook->setText(lastRow, SlNoColumn, QString::number(serial++));
        FBook->setText(lastRow, PhoneColumn, d.telNo);
        FBook->setText(lastRow, NameColumn, d.name);
        FBook->setText(lastRow, UnitColumn, d.unit);
        FBook->setText(lastRow, AccountColumn, d.account);
        // Stored as a number: shown as the clerk typed it, "880004" rather than "880004.00".
        FBook->setText(lastRow, BillNoColumn, plainNumberText(d.billNo));
        FBook->setNumber(lastRow, AmountColumn, rows.rows()[i].bill / 100.0);
        FBook->setText(lastRow, MarkerColumn, QStringLiteral("n"));
        styleDataRow(lastRow);
    }
    const int totalRow = addSeparatorAndTotal();
    FBook->setNumber(totalRow, AmountColumn, rows.total().bill / 100.0);
    FBook->setSheetRows(lastRow + 5);
}
