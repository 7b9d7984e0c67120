#include "reports/bank_summary.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/session_context.h"
#include "widgets/report_sheet.h"
#include "reports/statement_rows.h"
#include "core/background_query.h"

#include <algorithm>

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
    // The lines come in slices while the screen takes keys; a number's row is
    // written with its first line and its amount as its lines arrive, and the
    // total when the last has come.
    lines_ = SummedRows();
    BackgroundQuery::Request request;
    request.sql = kSummarySql.arg(checkedName(session().finYearDbName));
    request.params = {month(), year(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed()};
    request.columns = {QStringLiteral("trans_tel_no"),    QStringLiteral("emp_name"),       QStringLiteral("unit_name"),
                       QStringLiteral("tel_ac_code"),     QStringLiteral("trans_bill_code"), QStringLiteral("trans_bill_amt"),
                       QStringLiteral("trans_id")};
    loadLines(std::move(request), [this](const RowBlock& lines) { addLines(lines); }, [this] {
        const int totalRow = addSeparatorAndTotal();
        FBook->setNumber(totalRow, AmountColumn, lines_.total().bill / 100.0);
        FBook->setSheetRows(lastRow + 5);
    });
}

void frmrptTelBankSummary::addLines(const RowBlock& lines)
{
    enum Field { TelNo, Name, Unit, Account, BillNo, Amount, LineId };
    const SheetFill filling(*FBook);
    std::vector<int> touched;
    for (int r = 0; r < lines.rows(); ++r) {
        // A number's row shows its first line's employee and provider's bill number.
        const SummedRows::Added added = lines_.add(statementNumberKey(lines.at(r, TelNo)), lines.at(r, LineId),
                                                   cellCents(lines.at(r, Amount)), 0, 0);
        if (added.isNew) {
            lastRow = kHeadingRow + 1 + added.row;
            FBook->setText(lastRow, SlNoColumn, QString::number(added.row + 1));
            FBook->setText(lastRow, PhoneColumn, lines.at(r, TelNo));
            FBook->setText(lastRow, NameColumn, lines.at(r, Name));
            FBook->setText(lastRow, UnitColumn, lines.at(r, Unit));
            FBook->setText(lastRow, AccountColumn, lines.at(r, Account));
            // Stored as a number: shown as the clerk typed it, "880004" rather than "880004.00".
            FBook->setText(lastRow, BillNoColumn, plainNumberText(lines.at(r, BillNo)));
            FBook->setText(lastRow, MarkerColumn, QStringLiteral("n"));
            styleDataRow(lastRow);
        }
        touched.push_back(added.row);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const int row : touched)
        FBook->setNumber(kHeadingRow + 1 + row, AmountColumn, lines_.rows()[static_cast<size_t>(row)].bill / 100.0);
}
