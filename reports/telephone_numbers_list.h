#pragma once
// The numbers of the register with the employee each is issued to, filtered
// by provider, service type, a search text and tick boxes; exported to a
// workbook; opens the number master for a new or a chosen number.
#include "core/screens.h"

#include <QDate>
#include <QHash>

class CodeField;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class ReportSheet;
struct RowBlock;
class SlicedFill;

class frmTelephoneNumbersList : public Screen {
    Q_OBJECT
public:
    // The sheet's columns, from 1.
    enum Column {
        SerialColumn = 1,
        PhoneColumn,
        SubscriberColumn,
        DesignationColumn,
        DepartmentColumn,
        UnitColumn,
        KeyColumn,          // the number's serial, hidden: the key of the row
        IssueDateColumn,
        ReturnDateColumn,
        LastColumn = ReturnDateColumn
    };

    frmTelephoneNumbersList();

    QLineEdit* TxProviderCode;
    QLineEdit* TxProviderName;
    QLineEdit* TxServiceTypeCode;
    QLineEdit* TxServiceTypeName;
    QLineEdit* TxSearch;
    QCheckBox* ChPrivate;
    QCheckBox* ChPublic;
    QCheckBox* ChDis;
    QCheckBox* CbDeduct;
    ReportSheet* FbEvent;
    QPushButton* CmNew;
    QPushButton* CmView;
    QPushButton* CmDisable;
    QPushButton* CmTrend;
    QPushButton* CmExcel;
    QPushButton* CmClose;

    CodeField* ProviderField;
    CodeField* ServiceTypeField;

    int lastRow = 1;

    // Fills the list: the first screenful at once, the rest in slices while
    // the screen takes keys (a fill still running gives way to this one). A
    // search keystroke asks for a refill instead: the keys typed meanwhile are
    // taken together, and the list shows the last text.
    void Fill();
    // The list's fill, running or done.
    SlicedFill* loading() const { return loading_; }
    void newNumber();
    void openRow(int row);
    // View (F3): the current row's number in the number master.
    void viewCurrent();
    // Disable (F6): the current row's number in the number master, whose
    // Disconnect then asks and disconnects it.
    void disableCurrent();
    // Trend (F7): the chart of the current row's number.
    void trendOfCurrent();
    void exportList();

private:
    void addRows(const RowBlock& rows);
    void clearList();

    QTimer* refill_;
    SlicedFill* loading_;
    QHash<QByteArray, QDate> shownDates_;  // "yyyy-MM-dd" read once
};
