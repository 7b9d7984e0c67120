#pragma once
// The preview of a provider's bill file for the bill being entered: the file
// read, its columns mapped, every row matched to a number in use or listed
// with the reason it is not, the totals reconciled with the invoice; Accept
// puts the matched lines on the bill, which the clerk then saves as any other.
#include "bills/bill_file.h"
#include "bills/bill_import.h"
#include "bills/bill_import_store.h"
#include "core/screens.h"

#include <QDate>
#include <QPointer>
#include <atomic>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class PreviewList;
class QTableView;
class frmTelephoneExp;

class frmBillImport : public Screen {
    Q_OBJECT
public:
    frmBillImport();

    // Takes up the bill being entered on that screen: its provider and
    // month. A file read for another provider or month is put aside.
    void startFor(frmTelephoneExp* entry);

    QLabel* LbBill;
    QLineEdit* TxFile;
    QComboBox* CbSheet;
    QSpinBox* SpHeaderRow;  // 0: the file has no headings
    QComboBox* CbNumber;
    QComboBox* CbAmount;
    QComboBox* CbCode;      // the first choice is "(none)"
    QLineEdit* TxInvoiceTotal;
    QLabel* LbReconcile;
    QLabel* LbStatus;
    QTabWidget* Tabs;
    QTableView* GrMatched;
    QTableView* GrUnmatched;
    QTableView* GrWithoutLine;
    QLabel* LbFileTotal;
    QLabel* LbMatchedTotal;
    QLabel* LbUnmatchedTotal;
    QLabel* LbDeduction;
    QLabel* LbCompanyShare;
    QProgressBar* PbReading;
    QPushButton* CmChoose;
    QPushButton* CmAccept;
    QPushButton* CmExport;
    QPushButton* CmStop;
    QPushButton* CmClose;

    // Reads the file (the sheet chosen, else the first), maps and matches
    // it. A file that cannot be read is said so and changes nothing.
    bool readFile(const QString& path, int sheet = 0);
    void chooseFile();
    void accept();
    void exportNotBilled();
    // Stops a reading under way.
    void stopReading() { stop_ = true; }

    const std::optional<bill_import::Preview>& preview() const { return preview_; }
    const bill_import::Mapping& mapping() const { return mapping_; }
    bool isReading() const { return reading_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setReading(bool reading);
    void fillChoices();
    void takeChoices();
    void buildPreview();
    void setAsideBilledElsewhere();
    void showPreview();
    void showReconciliation();
    void clearPreview();
    QString fileName() const;

    PreviewList* matchedList_;
    PreviewList* notBilledList_;
    PreviewList* withoutLineList_;
    QPointer<frmTelephoneExp> entry_;
    QString provider_;
    QString providerName_;
    QDate month_;
    QString billNo_;
    std::optional<bill_import::NumberDirectory> numbers_;
    bill_import_store::StoredHeadings stored_;
    bill_file::Table table_;
    QString path_;
    QString sha_;
    QString readNote_;      // what the reading of the file found
    QString noDataReason_;  // why the file under the chosen columns gives no preview
    bill_import::Mapping mapping_;
    std::optional<bill_import::Preview> preview_;
    std::atomic<bool> stop_{false};
    bool reading_ = false;
    bool closeAfterReading_ = false;
    bool filling_ = false;  // the choices are being filled: their signals mean nothing
};
