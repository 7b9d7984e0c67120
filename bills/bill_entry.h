#pragma once
// The monthly bill of one service provider: the header (number, provider,
// month, entry date, remarks, grand total) and one line per telephone number
// with the part deducted from the salary. A saved bill can be shown, edited
// and finalised.
#include "core/entry.h"
#include "core/screens.h"

class BillLinesGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmTelephoneExp : public Screen {
    Q_OBJECT
public:
    frmTelephoneExp();

    QLabel* LbSerialNo;
    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QDateEdit* DtMonth;
    QDateEdit* DtEntryDate;
    QLineEdit* TxRemarks;
    QLineEdit* TxGrandTotal;
    QLabel* LbFinalise;
    BillLinesGrid* Lines;
    QPushButton* CmNew;
    QPushButton* CmEdit;
    QPushButton* CmFinalise;
    QPushButton* CmCancel;
    QPushButton* CmClose;

    bool isEdit = false;

    void newOrSave();
    void edit();
    void finalise();
    void cancel();
    // Shows the stored bill of that number; a number without a bill empties
    // the screen (and says so when report is set). False when none was found.
    bool LoadBill(const QString& billNo, bool report = true);

    void setMode(EntryMode mode);
    EntryMode mode() const { return mode_; }
    bool isEntering() const { return ::isEntering(mode_); }
    // The shown number has a stored bill (loaded or saved).
    bool hasStoredBill() const { return stored_; }
    bool isFinalised() const { return finalised_; }
    // The version of the stored bill as it is shown.
    int storedVersion() const { return version_; }

protected:
    QString discardQuestion() const override { return QStringLiteral("Discard the bill being entered?"); }
    bool isEnteringRecord() const override { return isEntering(); }
    QString entrySnapshot() const override;
    void cancelEntry() override { cancel(); }

private:
    void ClearBill();
    bool SaveNewBill();
    bool UpdateBill();
    void prepareSaveAhead();

    EntryMode mode_ = EntryMode::Viewing;
    bool stored_ = false;
    bool finalised_ = false;
    int version_ = 0;  // of the stored bill as shown
};
