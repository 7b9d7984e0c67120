#pragma once
// The month at a glance for the unit and company: each provider's bills
// entered and finalised, the numbers still without a bill, the unusual
// lines and the salary deduction. Each figure opens the screen behind it.
#include "core/screens.h"

class QDateEdit;
class QPushButton;
class QTableWidget;

class frmMonthOverview : public Screen {
    Q_OBJECT
public:
    enum ProviderColumn { ProviderName = 0, BillsColumn, FinalisedColumn, TotalColumn };

    frmMonthOverview();

    QDateEdit* DtMonth;
    QTableWidget* GrProviders;
    QPushButton* CmMissing;    // "Numbers without a bill: N"
    QPushButton* CmUnusual;    // "Unusual lines: N"
    QPushButton* CmDeduction;  // "Salary deduction: X"
    QPushButton* CmShow;
    QPushButton* CmClose;

    int missingNumbers = 0;
    int unusualLines = 0;

    void showOverview();
    // The screens behind the figures, for the month shown.
    void openBills();
    void openMissing();
    void openUnusual();
    void openDeduction();
};
