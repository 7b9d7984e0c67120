#pragma once
// The bank statement summary of a month: the bills of one provider and
// service type, one line per number with its employee, unit, account and bill
// number and amount, and their total; it goes with the payment of the bills.
#include "reports/statement_screen.h"
#include "reports/statement_rows.h"

struct RowBlock;

class frmrptTelBankSummary : public StatementScreen {
    Q_OBJECT
public:
    // The sheet's columns, from 1.
    enum Column {
        SlNoColumn = 1, PhoneColumn, NameColumn, UnitColumn, AccountColumn, BillNoColumn, AmountColumn, MarkerColumn,
        LastColumn = MarkerColumn
    };

    frmrptTelBankSummary();

protected:
    void fill() override;

private:
    void addLines(const RowBlock& lines);
    SummedRows lines_;  // the numbers' sums as the lines arrive
};
