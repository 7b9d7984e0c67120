#pragma once
// The unusual lines of a month's bills, of one provider or of all: each line
// whose amount is more than its number's usual (the median of its earlier
// months) by the company's thresholds, with the holder, the usual amount and
// how many times it the line is. Exported to a workbook and printed through
// the print file as the statements are.
#include "core/screens.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class ReportSheet;

class frmrptUnusualBills : public Screen {
    Q_OBJECT
public:
    // The sheet's columns, from 1; the last is the print file's row marker.
    enum Column {
        ProviderColumn = 1, NumberColumn, NameColumn, BillColumn, AmountColumn, MedianColumn, TimesColumn,
        MarkerColumn, LastColumn = MarkerColumn
    };
    // Titles in rows 1 to 3, headings in row 4; the lines start below.
    static constexpr int kHeadingRow = 4;

    frmrptUnusualBills();

    QDateEdit* DtFrom;
    QLineEdit* TxProviderCode;  // empty: every provider
    QLineEdit* TxProviderName;
    ReportSheet* FBook;
    QPushButton* CmShow;
    QPushButton* CmPrint;
    QPushButton* CmExport;
    QPushButton* CmClose;

    // The last filled row; kHeadingRow while the sheet holds no line.
    int lastRow = kHeadingRow;

    void showReport();
    void printReport();
    void exportReport();
    QString defaultFileName() const;

private:
    void setUpSheet();
    bool shown_ = false;
};
