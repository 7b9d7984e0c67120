#pragma once
// The telephone bills of the unit and company in the financial year, one row
// a bill; the way into the bill entry screen (New, or a double-click to look
// at a bill) and to a workbook of the list.
#include "core/screens.h"

#include <functional>

class QPushButton;
class ReportSheet;

class frmTelephoneExpenseList : public Screen {
    Q_OBJECT
public:
    frmTelephoneExpenseList();

    // The sheet's columns.
    enum Column { BillNoColumn = 1, ProviderColumn, MonthColumn, TotalColumn, RemarksColumn };

    ReportSheet* FbTelephone;
    QPushButton* CmNew;
    QPushButton* CmExcel;
    QPushButton* CmClose;

    int lastRow = 1;

    void FillBillList();
    void newBill();
    void openRow(int row);
    // Makes the row of that bill current and scrolls it into view.
    void showBill(const QString& billNo);
    void exportList();

    // How the list reaches the bill entry screen: a new bill, or the bill of
    // a number for viewing. Set by the main window, which knows the screens.
    static void setBillEntry(std::function<void()> startNew, std::function<void(const QString&)> show);

protected:
    // Enter on a bill of the list opens it, as a double-click does.
    bool previewKey(QKeyEvent* event, QWidget* target) override;

private:
    void openCurrentRow();
};
