/*
 * Lists the telephone bills of the session's unit and company, read from the financial year's bill
 * table joined to provider names and ordered by bill number, and lets the clerk open a bill, start
 * a new one, refill or export. Row 1 of the sheet holds the headings and rows 2 to lastRow the
 * bills, and lastRow is recounted on every fill. Starting and opening a bill go only through the
 * two callbacks stored by setBillEntry. A bill saved in the entry screen makes the list refill and
 * select that bill.
 */
#include "bills/bill_list.h"
#include <QKeyEvent>

#include "core/database.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/session_context.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Callbacks into the bill entry screen; either may be empty, in which case new and open stop after
// their own checks.
struct BillEntry {
    std::function<void()> startNew;
    std::function<void(const QString&)> show;
};

// A function-local static, created on first use and shared by every instance of the list.
BillEntry& billEntry()
{
    static BillEntry entry;
    return entry;
}
}  // namespace

void frmTelephoneExpenseList::setBillEntry(std::function<void()> startNew, std::function<void(const QString&)> show)
{
    billEntry() = {std::move(startNew), std::move(show)};
}

namespace {
// Registers the screen's keys and their captions with screens::registerKeys during static
// initialisation; the returned reference is not used otherwise.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmTelephoneExpenseList"), QStringLiteral("Telephone Expense List"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Fill the list again")},
         {Qt::Key_F2, {}, QStringLiteral("New bill"), QStringLiteral("CmNew")},
         {Qt::Key_F3, {}, QStringLiteral("Open the bill"), {}, false,
          QStringLiteral("Shows the chosen bill in the bill entry (so do Enter and a double-click)")},
         {Qt::Key_F11, {}, QStringLiteral("Excel"), QStringLiteral("CmExcel")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
     }});
}  // namespace

frmTelephoneExpenseList::frmTelephoneExpenseList()
{
    setWindowTitle(QStringLiteral("Telephone Expense List"));
    QLabel* heading = makeTitle(this, QStringLiteral("Telephone Expense List"));
    FbTelephone = new ReportSheet(this);
    FbTelephone->setObjectName(QStringLiteral("FbTelephone"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmExcel = makeButton(this, "CmExcel", QStringLiteral("Excel - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(FbTelephone, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmNew, CmExcel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    FbTelephone->setMinimumSize(760, 300);

    // The function keys run the same actions as the buttons.
    setFunctionKeys({
        {Qt::Key_F5, [this] { fillList(); }},
        {Qt::Key_F2, [this] { newBill(); }},
        {Qt::Key_F3, [this] { openCurrentRow(); }},
        {Qt::Key_F11, [this] { exportList(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newBill(); }));
    connect(CmExcel, &QPushButton::clicked, this, guardedSlot([this] { exportList(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmTelephoneExpenseList::closeScreen);
    connect(FbTelephone, &ReportSheet::rowDoubleClicked, this, [this](int row) { guarded([this, row] { openRow(row); }); });

    struct Heading {
        Column column;
        const char* text;
        int width;
    };
    // Heading texts go into sheet row 1, with the widths set per column.
    static const Heading headings[] = {{BillNoColumn, "Serial No", 4000},
                                       {ProviderColumn, "Provider", 4000},
                                       {MonthColumn, "Month", 4250},
                                       {TotalColumn, "Grand Total", 2700},
                                       {RemarksColumn, "Remarks", 14050}};
    FbTelephone->setLastColumn(RemarksColumn);
    for (const Heading& h : headings) {
        FbTelephone->setSheetColumnWidth(h.column, h.width);
        FbTelephone->setText(1, h.column, QString::fromLatin1(h.text));
    }
    FbTelephone->setRowStyle(1, BillNoColumn, RemarksColumn, sheetstyles::heading(8, QStringLiteral("Arial")));
    setListFill([this] { FillBillList(); });
    fillList();
    // A bill saved, edited or finalised in the entry screen: the list shows
    // it as stored, current and in view.
    connect(&screenNews(), &ScreenNews::recordSaved, this, [this](const QString& kind, const QString& key) {
        // Only bill records matter, and a failed refill leaves the selection alone.
        if (kind != QLatin1String("bill") || !fillList())
            return;
        showBill(key);
    });
}

void frmTelephoneExpenseList::showBill(const QString& billNo)
{
    // Sheet rows and columns count from 1 and model indexes from 0, so a bill found in sheet row 5
    // becomes index row 4; when no row matches, the current row is unchanged.
    for (int row = 2; row <= lastRow; ++row) {
        if (FbTelephone->text(row, BillNoColumn) == billNo) {
            const QModelIndex index = FbTelephone->model()->index(row - 1, BillNoColumn - 1);
            FbTelephone->setCurrentIndex(index);
            FbTelephone->scrollTo(index);
            return;
        }
    }
}

void frmTelephoneExpenseList::FillBillList()
{
    const SheetFill filling(*FbTelephone);
    // Clears everything below the heading row, at least row 2, even if the sheet used fewer rows.
    FbTelephone->clearRows(2, std::max(2, FbTelephone->usedRows()));
    lastRow = 1;
    const auto& s = session();
    // The inner join leaves out bills whose provider code has no row in the provider table.
    Recordset rs = db().query(QStringLiteral("Select acc_tel_exp.*,prov_name from ") + checkedName(s.finYearDbName)
                                  + QStringLiteral(".acc_tel_exp Inner Join corvina.acc_ph_ser_prov on "
                                                   "acc_tel_exp.tel_prov_code=acc_ph_ser_prov.prov_code where "
                                                   "acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? order by tel_bill_no"),
                              {s.unitCode, s.compCode});
    // Column positions are looked up once, before reading records.
    const int billNo = rs.column(QStringLiteral("tel_bill_no"));
    const int provider = rs.column(QStringLiteral("prov_name"));
    const int month = rs.column(QStringLiteral("tel_bill_month"));
    const int total = rs.column(QStringLiteral("tel_bill_amt"));
    const int remarks = rs.column(QStringLiteral("tel_remarks"));
    SheetStyle body = sheetstyles::body(10, false, QStringLiteral("Arial"));
    SheetStyle amount = body;
    amount.numberFormat = QStringLiteral("0.00");
    // A bill is for a month: its month and year, as the entry screen shows it.
    SheetStyle monthStyle = body;
    monthStyle.numberFormat = QStringLiteral("mmm-yyyy");
    // Each record fills one row, so lastRow ends at 1 plus the bill count and stays 1 when there
    // are none.
    for (; !rs.eof(); rs.next()) {
        ++lastRow;
        FbTelephone->setText(lastRow, BillNoColumn, rs.text(billNo));
        FbTelephone->setText(lastRow, ProviderColumn, rs.text(provider));
        FbTelephone->setDate(lastRow, MonthColumn, rs.date(month));
        FbTelephone->setNumber(lastRow, TotalColumn, rs.number(total));
        FbTelephone->setText(lastRow, RemarksColumn, rs.text(remarks));
        FbTelephone->setRowStyle(lastRow, BillNoColumn, RemarksColumn, body);
        FbTelephone->setStyle(lastRow, TotalColumn, amount);
        FbTelephone->setStyle(lastRow, MonthColumn, monthStyle);
    }
}

void frmTelephoneExpenseList::newBill()
{
    // A new bill starts only when the year is open for changes.
    if (!yearOpenForChanges())
        return;
    if (billEntry().startNew)
        billEntry().startNew();
}

void frmTelephoneExpenseList::openRow(int row)
{
    // Only the rows of the list name a bill (not the heading row, nor the
    // empty rows below).
    if (row < 2 || row > lastRow)
        return;
    const QString key = FbTelephone->text(row, BillNoColumn);
    if (key.isEmpty())
        return;
    // The key goes into the session before the entry screen is asked to show it.
    session().openRecordKey = key;
    if (billEntry().show)
        billEntry().show(key);
}

void frmTelephoneExpenseList::openCurrentRow()
{
    const QModelIndex current = FbTelephone->currentIndex();
    // The current index is 0-based, so model row 1 opens sheet row 2, the first bill.
    if (current.isValid())
        openRow(current.row() + 1);
}

bool frmTelephoneExpenseList::previewKey(QKeyEvent* event, QWidget* target)
{
    // Enter on the sheet or any widget inside it opens the current bill and is consumed; other
    // keys and targets pass through.
    if (!isEnterKey(event->key()) || (target != FbTelephone && !FbTelephone->isAncestorOf(target)))
        return false;
    openCurrentRow();
    return true;
}

void frmTelephoneExpenseList::exportList()
{
    // The second argument is true only when at least one bill row was filled.
    exportSheetGuarded(*FbTelephone, lastRow > 1, workbookExport(QStringLiteral("TelephoneExpenseList")), windowTitle());
}

