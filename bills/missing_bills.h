#pragma once
// The active numbers of a provider and service type that have no line in any
// bill of a month: the bills still to be entered. Exported to a workbook.
#include "core/screens.h"

class CodeField;
class QDateEdit;
class QLineEdit;
class QPushButton;
class ReportSheet;

class frmrptMissingBills : public Screen {
    Q_OBJECT
public:
    // The sheet's columns, from 1.
    enum Column { PhoneColumn = 1, NameColumn, LastColumn = NameColumn };
    // Rows 1 to 5 hold the heading block; the numbers start below it.
    static constexpr int kHeadingRows = 5;
    static constexpr int kSheetRows = 250;

    frmrptMissingBills();

    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QLineEdit* TxServiceTypeCode;
    QLineEdit* TxServiceTypeName;
    QDateEdit* DtFrom;
    ReportSheet* FBBrs;
    QPushButton* CmShow;
    QPushButton* CmExcel;
    QPushButton* CmClose;

    CodeField* ProviderField;
    CodeField* ServiceTypeField;

    int lastRow = kHeadingRows;

    // Show: a fresh heading block, the choices checked, then the numbers.
    void showReport();
    void exportReport();
    // The file name the save dialog proposes: title, unit and month.
    QString defaultFileName() const;

private:
    void drawHeading();
    void ShowMissingBills();
};
