#pragma once
// The two code lists every telephone number refers to: service providers and
// service types. One screen serves both; what differs is in MasterKind.
#include "core/screens.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ReportSheet;

struct MasterKind {
    QString title;          // window title and title label
    QString nameCaption;    // caption beside the name
    QString table;          // corvina.<table>
    QString codeColumn;
    QString nameColumn;
    QString seriesPrefix;   // "PSP_" / "PSR_"
    bool upperCaseNames;
};

class ServiceMasterScreen : public Screen {
    Q_OBJECT
public:
    explicit ServiceMasterScreen(const MasterKind& kind);

    QLabel* LbTitle;
    QLineEdit* TxCode;
    QLineEdit* TxName;
    ReportSheet* FbService;
    QPushButton* CmNew;
    QPushButton* CmEdit;
    QPushButton* CmCancel;
    QPushButton* CmClose;

    bool isEdit = false;
    int listRow = 1;

    void newOrSave();
    void edit();
    void cancel();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;

private:
    void FillList();
    void SetEntryMode(bool flag);
    void ClearFields();
    bool InsertRecord();
    bool UpdateRecord();
    QString storedName() const;

    MasterKind kind_;
};

class frmPhoneServiceProvider : public ServiceMasterScreen {
    Q_OBJECT
public:
    frmPhoneServiceProvider();
};

class frmPhoneTypeMaster : public ServiceMasterScreen {
    Q_OBJECT
public:
    frmPhoneTypeMaster();
};
