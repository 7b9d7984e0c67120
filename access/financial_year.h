#pragma once
#include "core/screens.h"

class QPushButton;
class QTableWidget;

// Makes another financial year the current one of the session: its dates,
// period and database, which the connection then uses by default.
class frmFinancialYear : public Screen {
    Q_OBJECT
public:
    // The grid's columns: only the period is shown.
    enum Column { UnitColumn = 0, PeriodColumn, FromColumn, ToColumn, DefaultColumn };

    frmFinancialYear();

    QTableWidget* GrUnit;
    QPushButton* CmSwitch;

    void switchYear();

protected:
    // The years of the table, the default one current and in red.
    void loadYears();
    bool previewKey(QKeyEvent* event, QWidget* target) override;
};
