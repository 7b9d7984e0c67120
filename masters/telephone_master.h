#pragma once
// The register of telephone numbers: issue a number to an employee with its
// provider, service type, deduct-from-salary choice, CUG amount and allowance;
// edit it; disconnect it.
#include "core/entry.h"
#include "masters/number_history.h"
#include "core/screens.h"

#include <functional>

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class frmTelNoMaster : public Screen {
    Q_OBJECT
public:
    frmTelNoMaster();

    QLineEdit* TxCode;
    QLineEdit* TxTelNo;
    QTableWidget* GrHistory;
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
    QPushButton* CmTrend;
    QPushButton* CmClose;

    bool isEdit = false;

    // Trend (F7) charts the bills of the number shown: the program hands it
    // the number.
    static void setTrendOpener(std::function<void(const QString& number)> open);
    void showTrend();

    void newOrSave();
    void edit();
    void disconnectNumber();
    void cancel();
    // Shows the number whose tel_slno is key; a number that cannot be shown
    // empties the fields, says so (when report is set) and gives false.
    bool LoadNumber(const QString& key, bool report = true);
    bool isEntering() const { return ::isEntering(mode_); }
    void setMode(EntryMode mode);
    EntryMode mode() const { return mode_; }
    // The shown record as loaded or saved: none, in use, or disconnected.
    bool hasRecord() const { return !recordUnit_.isEmpty(); }
    bool isDisconnected() const { return disconnected_; }

protected:
    QString discardQuestion() const override { return QStringLiteral("Discard the telephone number being entered?"); }
    bool isEnteringRecord() const override { return isEntering(); }
    void cancelEntry() override { cancel(); }
    bool previewKey(QKeyEvent* event, QWidget* target) override;

private:
    void ClearFields();
    bool InsertRecord();
    bool UpdateRecord();
    // After a commit a cluster refused: whether the shown number stands as
    // this session's change at `now` made it (of the session's unit, or of unit).
    bool storedAsChangedNow(const QDateTime& now, const QString& unit = {}) const;
    // The subscriber, CUG, allowance and deduct flag as the screen shows them.
    number_history::Holding shownHolding() const;
    void showHistory(const QVector<number_history::Period>& periods);
    void refreshHistory();
    bool subscriberIsKnown();
    void pickSubscriber();
    void showDisconnection(const QDate& day);
    QList<QWidget*> entryFields() const;
    void reportNotWritten(const QString& rest, const QString& gone);

    EntryMode mode_ = EntryMode::Viewing;
    QString recordUnit_;         // unit of the shown record; empty: none shown
    bool disconnected_ = false;
    int version_ = 0;            // of the shown record as loaded
};
