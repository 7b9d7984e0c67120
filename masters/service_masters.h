#pragma once
// The two code lists every telephone number refers to: service providers and
// service types. One screen serves both; what differs is in MasterKind.
#include "core/entry.h"
#include "core/screens.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class ReportSheet;

struct MasterKind {
    QString title;          // window title and title label
    QString nameCaption;    // caption beside the name
    QString noun;           // "service provider": what one record is called in messages
    QString table;          // corvina.<table>
    QString codeColumn;
    QString nameColumn;
    QString (*series)(const QString& compCode);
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

    // The list's columns: the name shown, the code hidden.
    enum Column { NameColumn = 1, CodeColumn = 2 };

    bool isEdit = false;
    int listRow = 1;

    void newOrSave();
    void edit();
    void cancel();
    void setMode(EntryMode mode);
    EntryMode mode() const { return mode_; }

protected:
    QString discardQuestion() const override
    {
        return QStringLiteral("Discard the ") + kind_.noun + QStringLiteral(" being entered?");
    }
    bool isEnteringRecord() const override { return isEntering(mode_); }
    void cancelEntry() override { cancel(); }

private:
    void FillList();
    // Shows the stored record of the code in TxCode with its version; false
    // when there is none.
    bool ShowStored();
    void ClearFields();
    bool InsertRecord();
    bool UpdateRecord();
    QString storedName() const;

    MasterKind kind_;
    EntryMode mode_ = EntryMode::Viewing;
    QHash<QString, int> listVersions_;  // code -> version, as the list was filled
    int version_ = 0;                   // of the record shown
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
