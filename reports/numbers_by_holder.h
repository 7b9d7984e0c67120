#pragma once
// Every number an employee held, with the periods, from the numbers'
// history: of use when someone leaves. Exported to a workbook.
#include "core/screens.h"

class QLineEdit;
class QPushButton;
class ReportSheet;

class frmrptNumbersByHolder : public Screen {
    Q_OBJECT
public:
    // The sheet's columns, from 1; titles in rows 1 to 2, headings in row 3.
    enum Column { NumberColumn = 1, FromColumn, ToColumn, UnitColumn, CugColumn, AllowanceColumn, DeductColumn,
                  LastColumn = DeductColumn };
    static constexpr int kHeadingRow = 3;

    frmrptNumbersByHolder();

    QLineEdit* TxEmpSlno;  // the employee's serial (tel_sub_code)
    QLineEdit* TxEmpName;
    ReportSheet* FBook;
    QPushButton* CmShow;
    QPushButton* CmExport;
    QPushButton* CmClose;

    int lastRow = kHeadingRow;

    void pickEmployee();
    void showReport();
    void exportReport();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;

private:
    void setUpSheet();
};
