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
    // The breakdowns by provider and service type: the names, then the figure.
    enum PairColumn { PairProvider = 0, PairServiceType, PairFigure };

    frmMonthOverview();

    QDateEdit* DtMonth;
    QTableWidget* GrProviders;
    QPushButton* CmMissing;    // "Numbers in use without a bill in <month>: N"
    QTableWidget* GrMissing;   // those numbers by provider and service type
    QPushButton* CmUnusual;    // "Unusual lines: N"
    QPushButton* CmDeduction;  // "Salary deduction: X"
    QTableWidget* GrDeduction; // the deduction by provider and service type
    QPushButton* CmShow;
    QPushButton* CmClose;

    int missingNumbers = 0;
    int unusualLines = 0;

    void showOverview();
    // The screens behind the figures, for the month shown: the bill list at
    // the provider's first bill of the month; Missing Bills and the salary
    // statement for the provider and service type of the current row of
    // their breakdown, shown at once.
    void openBills();
    void openMissing();
    void openUnusual();
    void openDeduction();
};
