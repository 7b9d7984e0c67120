#pragma once
// The salary deduction statement of a month: for one provider and service
// type, each number billed in the month with its employee, bill amount,
// allowance, the part cut from the salary and the company's share.
#include "reports/statement_screen.h"
#include "reports/statement_rows.h"

struct RowBlock;

class frmrptTelSalStatementfrm : public StatementScreen {
    Q_OBJECT
public:
    // The sheet's columns, from 1.
    enum Column {
        SlNoColumn = 1, PhoneColumn, NameColumn, EmpCodeColumn, AccountColumn, BillAmtColumn, AllowanceColumn,
        CutSalColumn, CompPayColumn, DepartmentColumn, CompanyColumn, MarkerColumn, UnitColumn,
        LastColumn = UnitColumn
    };

    frmrptTelSalStatementfrm();

    QLineEdit* TxCompCode;
    QLineEdit* TxCompName;
    QLineEdit* TxSearch;

protected:
    void fill() override;

private:
    void addLines(const RowBlock& lines);
    void writeAmounts(int index);

    SummedRows lines_;  // the rows' sums as the lines arrive
};
