#pragma once
// The numbers of the register with the employee each is issued to, filtered
// by provider, service type, a search text and tick boxes; exported to a
// workbook; opens the number master for a new or a chosen number.
#include "core/screens.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class ReportSheet;

class frmTelephoneNumbersList : public Screen {
    Q_OBJECT
public:
    frmTelephoneNumbersList();

    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QLineEdit* TxServiceTypeCode;
    QLineEdit* TxServiceTypeName;
    QLineEdit* TxSearch;
    QCheckBox* ChPrivate;
    QCheckBox* ChPublic;
    QCheckBox* ChDis;
    QCheckBox* CbDeduct;
    ReportSheet* FbEvent;
    QPushButton* CmNew;
    QPushButton* CmView;
    QPushButton* CmDisable;
    QPushButton* CmExcel;
    QPushButton* CmClose;

    int lastRow = 1;

    void Fill();
    void newNumber();
    void openRow(int row);
    void exportList();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
};
