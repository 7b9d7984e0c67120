#include "reports/salary_statement.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "widgets/code_field.h"
#include "widgets/search_box.h"
#include "widgets/report_sheet.h"
#include "reports/statement_rows.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Every line of the month's bills of a provider, with the employee and the
// number master row that lists the number for that employee with the service
// type; the rows are added up per number and employee here, not grouped by
// the server (one row's values would stand for all). %1 is the
// financial-year database. A department code names a department of the
// employee's own company. The line's own company column has the same name as
// the employee's, hence the alias.
const QString kStatementSql = QStringLiteral(
    "Select acc_tel_exp_trans.*,emp_name,emp_code_char,emp_code,za0910.hr_employee.comp_code as emp_comp_code,emp_unit_code,"
    "tel_ac_code,dept_name,tel_status from %1.acc_tel_exp_trans Inner Join %1.acc_tel_exp on "
    "acc_tel_exp.tel_bill_no=acc_tel_exp_trans.trans_bill_no and (month(tel_bill_month)=? and "
    "year(tel_bill_month)=?)  Left Outer  Join za0910.hr_employee on emp_slno=trans_sub_code  Left Outer Join "
    "corvina.acc_telnomaster on tel_no=trans_tel_no and tel_sub_code=trans_sub_code   Left Outer Join "
    "za0910.hr_department on za0910.hr_department.dept_code=emp_dept_code and "
    "za0910.hr_department.comp_code=za0910.hr_employee.comp_code  Where tel_prov_code=? and tel_service_code=?");

}  // namespace

namespace {
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmrptTelSalStatementfrm"), QStringLiteral("Telephone - Salary Statement"),
     statementKeys({screens::pickKey(QStringLiteral("TxCompCode"), QStringLiteral("Pick a company"))})});
}  // namespace

frmrptTelSalStatementfrm::frmrptTelSalStatementfrm()
    : StatementScreen(QStringLiteral("Telephone - Salary Statement"), QStringLiteral("Salary Statement"),
                      QStringLiteral("Type"),
                      {{"Sl No", 1500}, {"Phone No", 3000}, {"Name", 6000}, {"Emp Code", 2500}, {"A/C No", 2500},
                       {"Bill Amt", 3000}, {"Allowance", 2500}, {"Cut Sal", 2500}, {"Comp Pay", 2500},
                       {"Department", 5000}, {"Company", 5000}, {"", 0}, {"Unit", 2500}},
                      MarkerColumn, kSalaryStatementPrint)
{
    setObjectName(QStringLiteral("frmrptTelSalStatementfrm"));
    TxCompCode = makeBox(this, "TxCompCode", 10);
    TxCompName = makeBox(this, "TxCompName");
    TxCompName->setReadOnly(true);
    TxSearch = makeBox(this, "TxSearch", 50);
    TxCompCode->setMaximumWidth(140);
    head()->addWidget(new QLabel(QStringLiteral("Company"), this), 3, 0);
    head()->addWidget(TxCompCode, 3, 1);
    head()->addWidget(TxCompName, 3, 2);
    head()->addWidget(new QLabel(QStringLiteral("Search"), this), 4, 0);
    head()->addWidget(TxSearch, 4, 1, 1, 2);
    new CodeField(TxCompCode, TxCompName, CodeList::Company, false);
    selectAllOnFocus({TxCompCode});
    TxCompName->setFocusPolicy(Qt::NoFocus);
    setTabOrder(TxServiceTypeCode, TxCompCode);
    setTabOrder(TxCompCode, TxSearch);
    setTabOrder(TxSearch, CmShow);

    setEnterOrder({
        {DtFrom, TxProviderCode},
        {TxProviderCode, TxServiceTypeCode, [this] { return !TxProviderCode->text().isEmpty(); }},
        {TxServiceTypeCode, TxCompCode},
        {TxCompCode, CmShow},
    });
    setUpSheet();
    // Once a statement is shown, it follows the search as it is typed.
    refillAsTyped(TxSearch, [this] {
        if (statementShown() || statementLoading())
            showStatement();
    });
}

void frmrptTelSalStatementfrm::fill()
{
    QString sql = kStatementSql.arg(checkedName(session().finYearDbName));
    Params params{month(), year(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed()};
    if (!TxCompCode->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and za0910.hr_employee.comp_code=?");
        params << TxCompCode->text().trimmed();
    }
    if (!TxSearch->text().isEmpty()) {
        sql += QStringLiteral(" and (emp_name like ? escape '!' or trans_tel_no like ? escape '!')");
        const QString pattern = containsPattern(TxSearch->text());
        params << pattern << pattern;
    }
    // A number's lines one after another; of two number master rows of the
    // same number and employee, the one in use gives the account.
    sql += QStringLiteral(" order by emp_code_char,emp_code,trans_tel_no,trans_sub_code,tel_status,trans_id");

    // The lines come in slices while the screen takes keys; each goes into
    // its row at once, and the total is written when the last has come.
    lines_ = SummedRows();
    BackgroundQuery::Request request;
    request.sql = sql;
    request.params = params;
    request.columns = {QStringLiteral("trans_tel_no"),  QStringLiteral("emp_name"),      QStringLiteral("emp_code_char"),
                       QStringLiteral("emp_code"),      QStringLiteral("tel_ac_code"),   QStringLiteral("trans_bill_amt"),
                       QStringLiteral("trans_cug"),     QStringLiteral("trans_deduct_amt"), QStringLiteral("dept_name"),
                       QStringLiteral("emp_comp_code"), QStringLiteral("emp_unit_code"), QStringLiteral("trans_sub_code"),
                       QStringLiteral("trans_id")};
    loadLines(std::move(request), [this](const RowBlock& lines) { addLines(lines); }, [this] {
        const SummedRow totals = lines_.total();
        const int total = addSeparatorAndTotal();
        FBook->setNumber(total, BillAmtColumn, totals.bill / 100.0);
        FBook->setNumber(total, AllowanceColumn, totals.cug / 100.0);
        FBook->setNumber(total, CutSalColumn, totals.cut / 100.0);
        FBook->setNumber(total, CompPayColumn, totals.companyPay / 100.0);
    });
}

void frmrptTelSalStatementfrm::writeAmounts(int index)
{
    const SummedRow& amounts = lines_.rows()[static_cast<size_t>(index)];
    const int row = kHeadingRow + 1 + index;
    FBook->setNumber(row, BillAmtColumn, amounts.bill / 100.0);
    FBook->setNumber(row, AllowanceColumn, amounts.cug / 100.0);
    FBook->setNumber(row, CutSalColumn, amounts.cut / 100.0);
    FBook->setNumber(row, CompPayColumn, amounts.companyPay / 100.0);
}

void frmrptTelSalStatementfrm::addLines(const RowBlock& lines)
{
    enum Field { TelNo, Name, CodeChar, Code, Account, Bill, Cug, Cut, Dept, Company, Unit, Employee, LineId };
    const SheetFill filling(*FBook);
    // A row's sums are written once for the lines of this block that went into it.
    std::vector<int> touched;
    int lastTouched = -1;
    for (int r = 0; r < lines.rows(); ++r) {
        // One row per number and employee: a salary cut is the employee's own,
        // so a number passed on to somebody else in the month keeps a row for each.
        const QString key = statementNumberKey(lines.at(r, TelNo)) + QLatin1Char('\n') + lines.at(r, Employee).trimmed();
        // In cents: the sums add what is stored, and a share is never a binary remainder.
        const SummedRows::Added added = lines_.add(key, lines.at(r, LineId), cellCents(lines.at(r, Bill)),
                                                   cellCents(lines.at(r, Cug)), cellCents(lines.at(r, Cut)));
        if (added.isNew) {
            lastRow = kHeadingRow + 1 + added.row;
            FBook->setText(lastRow, SlNoColumn, QString::number(added.row + 1));
            FBook->setText(lastRow, PhoneColumn, lines.at(r, TelNo));
            FBook->setText(lastRow, NameColumn, lines.at(r, Name));
            FBook->setText(lastRow, EmpCodeColumn, lines.at(r, CodeChar) + lines.at(r, Code));
            FBook->setText(lastRow, AccountColumn, lines.at(r, Account));
            FBook->setText(lastRow, DepartmentColumn, lines.at(r, Dept));
            FBook->setText(lastRow, CompanyColumn, lines.at(r, Company));
            FBook->setText(lastRow, MarkerColumn, QStringLiteral("n"));
            FBook->setText(lastRow, UnitColumn, lines.at(r, Unit));
            styleDataRow(lastRow);
        }
        if (added.row != lastTouched) {
            touched.push_back(added.row);
            lastTouched = added.row;
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const int row : touched)
        writeAmounts(row);
}
