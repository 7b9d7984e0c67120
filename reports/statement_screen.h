#pragma once
// What the two month statements of a provider's bills share: the month,
// provider and service type, the sheet with its title block and column
// headings, Show with its two checks, Print through the print file and
// Export. Each statement adds its columns, its query and its rows.
#include "core/background_query.h"
#include "core/screens.h"
#include "reports/print_file.h"

#include <functional>
#include <vector>

class CodeField;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ReportSheet;
class Recordset;
class SlicedFill;

struct StatementColumn {
    const char* heading;
    int width;  // sheet units; 0 hides the column
};

// The keys of both statements: Show F5, Print F6, Export F11, Close F9 as
// their buttons name them, F1 in the provider and service type; then `more`.
std::vector<ScreenKey> statementKeys(std::vector<ScreenKey> more = {});

class StatementScreen : public Screen {
    Q_OBJECT
public:
    // Titles in rows 1 to 3, headings in row 4; the statement starts below.
    static constexpr int kHeadingRow = 4;

    QDateEdit* DtFrom;
    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QLineEdit* TxServiceTypeCode;
    QLineEdit* TxServiceTypeName;
    ReportSheet* FBook;
    QPushButton* CmShow;
    QPushButton* CmPrint;
    QPushButton* CmExport;
    QPushButton* CmClose;

    // The last filled row of the sheet; 4 while it holds the headings only.
    int lastRow = kHeadingRow;

    void showStatement();
    // A statement is on the sheet (Show ran with its choices made, and its
    // rows have all arrived).
    bool statementShown() const { return shown_; }
    // The statement's rows are still arriving (a long month).
    bool statementLoading() const;
    void printStatement();
    void exportStatement();
    // The file name the save dialog proposes: title, unit and the month
    // ("Telephone - Bank Statement TVM Dec-2026"); the workbook's folder is
    // remembered under the statement's words ("BankStatement").
    QString defaultFileName() const;
    // Clears the sheet and writes its titles and headings.
    void setUpSheet();

protected:
    // title: the window's; what: the words of the third title row ("Salary Statement");
    // serviceLabel: the service type's label.
    StatementScreen(const QString& title, const QString& what, const QString& serviceLabel,
                    std::vector<StatementColumn> columns, int markerColumn, const PrintLayout& print);

    // The fields row of the head where a statement adds its own fields.
    QGridLayout* head() const { return head_; }
    int markerColumn() const { return markerColumn_; }

    // The statement's rows from row 5 on, ending with its separator and total
    // rows. A fill that reads its rows through loadLines() is complete once
    // its total is written; one that does not is complete when fill() returns.
    virtual void fill() = 0;
    void statementComplete();
    // Reads the statement's lines in slices: each block goes to addLines as
    // it comes; once the last has come, writeTotal writes the total rows and
    // the statement is complete. A fault or Esc leaves no half statement.
    void loadLines(BackgroundQuery::Request request, std::function<void(const RowBlock&)> addLines,
                   std::function<void()> writeTotal);
    // One data row's style, and the total row's.
    void styleDataRow(int row);
    void styleTotalRow(int row);
    // The separator row, then the total row with "Total" under the numbers; the end in sight.
    int addSeparatorAndTotal();
    void scrollToEnd();

    // The month picked, as the statements' queries take it.
    int month() const;
    int year() const;

private:
    void writeTitle();

    QString what_;
    std::vector<StatementColumn> columns_;
    int markerColumn_;
    const PrintLayout& print_;
    QGridLayout* head_;
    SlicedFill* loading_;
    bool shown_ = false;
};
