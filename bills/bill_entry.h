#pragma once
// The monthly bill of one service provider: the header (number, provider,
// month, entry date, remarks, grand total) and one line per telephone number
// with the part deducted from the salary. A saved bill can be shown, edited
// and finalised.
#include "core/entry.h"
#include "core/screens.h"

class BillLinesGrid;
struct BillLine;
class QDate;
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
    QPushButton* CmImport;

    bool isEdit = false;

    void newOrSave();
    void edit();
    void finalise();
    void cancel();
    // Opens the import of the provider's bill file for the bill being entered.
    void importFile();
    // The bill being entered is of that provider and month, so that lines read
    // for it may be put on it.
    bool acceptsImport(const QString& provider, const QDate& month) const;
    // Puts the lines of an imported file on the bill: in place of its lines,
    // or after them; the remark of the lines not billed goes into the remarks
    // and the file's checksum is stored with the bill when it is saved.
    void takeImport(const QVector<BillLine>& lines, bool replace, const QString& remark, const QString& sha256);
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
    // The checksum of the file the shown lines were imported from, if any.
    QString importedFile() const { return fileSha256_; }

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
    // A provider chosen from its list and a month of the open year; else
    // the clerk is told and the field gets the focus.
    bool CheckProviderAndMonth();

    EntryMode mode_ = EntryMode::Viewing;
    bool stored_ = false;
    bool finalised_ = false;
    int version_ = 0;  // of the stored bill as shown
    QString fileSha256_;  // the imported file of the bill's lines
};
