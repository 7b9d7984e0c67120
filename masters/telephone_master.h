#pragma once
// The register of telephone numbers: issue a number to an employee with its
// provider, service type, deduct-from-salary choice, CUG amount and allowance;
// edit it; disconnect it.
#include "core/screens.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmTelNoMaster : public Screen {
    Q_OBJECT
public:
    frmTelNoMaster();

    QLineEdit* TxCode;
    QLineEdit* TxTelNo;
    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QLineEdit* TxServiceTypeCode;
    QLineEdit* TxServiceTypeName;
    QLineEdit* TxSubCode;
    QLineEdit* TxSubscriber;
    QLineEdit* TxEmpCode;
    QLineEdit* TxDeptName;
    QLineEdit* TxDesigName;
    QLineEdit* TxUnitName;
    QLineEdit* TxCompany;
    QLineEdit* TxRemarks;
    QLineEdit* TxAcNo;
    QLineEdit* TxStdCode;
    QLineEdit* TxShortCode;
    QComboBox* CbOutgoing;
    QComboBox* CbDeduct;
    QLineEdit* TxCug;
    QLineEdit* TxAllowance;
    QDateEdit* DtIssueDate;
    QLineEdit* TxReturnDate;
    QLabel* LbDis;
    QPushButton* CmNew;
    QPushButton* CmEdit;
    QPushButton* CmDisconnect;
    QPushButton* CmCancel;
    QPushButton* CmClose;

    bool isEdit = false;

    void newOrSave();
    void edit();
    void disconnectNumber();
    void cancel();
    void LoadNumber(const QString& key);
    bool isEntering() const;

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;

private:
    void ClearFields();
    void SetEntryMode(bool flag);
    bool InsertRecord();
    bool UpdateRecord();
    void pickSubscriber();
    QList<QWidget*> entryFields() const;
};
