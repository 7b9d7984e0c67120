/*
 * Lists the telephone numbers of the register in a sheet, one row per number with its holder,
 * designation, department, unit, issue date and return date. The list is filtered by provider,
 * service type, search text and tick boxes. Any change of a filter calls Fill, which builds the
 * query with positional parameters and hands it to a SlicedFill. The SlicedFill calls back addRows
 * for each block of rows, or clearList on a restart or failure. Row 1 holds the headings and the
 * data runs from row 2 to lastRow, which every row-based action checks. View, Disable and a double
 * click go through openRow, which hands the hidden key column's serial to the number master; Trend
 * opens the chart of the row's phone number, and Excel exports the sheet only once a fill is
 * whole.
 */
#include "reports/telephone_numbers_list.h"

#include "reports/trend_charts.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "widgets/code_field.h"
#include "widgets/search_box.h"
#include "masters/employee_query.h"
#include "masters/telephone_master.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_styles.h"
#include "widgets/sheet_export.h"
#include "widgets/sliced_fill.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The sheet's last column, the return date; the headings, the heading style and the fill all stop
// at it.
constexpr int kLastColumn = frmTelephoneNumbersList::LastColumn;
// The first look of a fill: more rows than the sheet shows at once.
constexpr int kFirstLookRows = 60;
// The columns the list shows, in the order of the rows handed over.
enum Field { TelNo, EmpName, DesigName, DeptName, UnitName, TelSlno, Issued, Cancelled };
}  // namespace

namespace {
// Registers the screen's keys with their captions and the buttons they stand for; F3, F6 and F7
// carry a description, and the two pick keys belong to the provider and service type code boxes.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmTelephoneNumbersList"), QStringLiteral("Telephone Numbers"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Fill the list again")},
         {Qt::Key_F2, {}, QStringLiteral("New number"), QStringLiteral("CmNew")},
         {Qt::Key_F11, {}, QStringLiteral("Excel"), QStringLiteral("CmExcel")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
         {Qt::Key_F3, {}, QStringLiteral("View"), QStringLiteral("CmView"), false,
          QStringLiteral("Shows the chosen number in the number master")},
         {Qt::Key_F6, {}, QStringLiteral("Disable"), QStringLiteral("CmDisable"), false,
          QStringLiteral("Disconnects the chosen number, in the number master (asks first)")},
         {Qt::Key_F7, {}, QStringLiteral("Trend"), QStringLiteral("CmTrend"), false,
          QStringLiteral("Charts the bills of the chosen number over the last 24 months")},
         screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider")),
         screens::pickKey(QStringLiteral("TxServiceTypeCode"), QStringLiteral("Pick a service type")),
     }});
}  // namespace

frmTelephoneNumbersList::frmTelephoneNumbersList()
{
    setWindowTitle(QStringLiteral("Telephone Numbers"));
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    // The name boxes are read-only; each is paired with its code box in a CodeField further down.
    TxProviderName = makeBox(this, "TxProviderName");
    TxProviderName->setReadOnly(true);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName");
    TxServiceTypeName->setReadOnly(true);
    TxSearch = makeBox(this, "TxSearch");
    ChPrivate = makeTick(this, "ChPrivate", QStringLiteral("Private"));
    ChPublic = makeTick(this, "ChPublic", QStringLiteral("Public"));
    ChDis = makeTick(this, "ChDis", QStringLiteral("Disconnected"));
    CbDeduct = makeTick(this, "CbDeduct", QStringLiteral("Deduct Salary"));
    FbEvent = new ReportSheet(this);
    FbEvent->setObjectName(QStringLiteral("FbEvent"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmView = makeButton(this, "CmView", QStringLiteral("View - F3"));
    CmDisable = makeButton(this, "CmDisable", QStringLiteral("Disable - F6"));
    CmTrend = makeButton(this, "CmTrend", QStringLiteral("Trend - F7"));
    CmExcel = makeButton(this, "CmExcel", QStringLiteral("Excel - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Provider"), this), 0, 0);
    layout->addWidget(TxProviderCode, 0, 1);
    layout->addWidget(TxProviderName, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Service Type"), this), 1, 0);
    layout->addWidget(TxServiceTypeCode, 1, 1);
    layout->addWidget(TxServiceTypeName, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Search"), this), 2, 0);
    // The search box spans both the code and the name columns.
    layout->addWidget(TxSearch, 2, 1, 1, 2);
    auto* ticks = new QHBoxLayout;
    for (QCheckBox* c : {ChPrivate, ChPublic, ChDis, CbDeduct})
        ticks->addWidget(c);
    ticks->addStretch();
    layout->addLayout(ticks, 3, 0, 1, 3);
    layout->addWidget(FbEvent, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmNew, CmView, CmDisable, CmTrend, CmExcel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 5, 0, 1, 3);
    // Column 2, holding the name boxes, takes all spare width, while the code boxes are capped at
    // 140 pixels below.
    layout->setColumnStretch(2, 1);
    TxProviderCode->setMaximumWidth(140);
    TxServiceTypeCode->setMaximumWidth(140);
    FbEvent->setMinimumSize(900, 380);
    selectAllOnFocus({TxProviderCode, TxProviderName, TxServiceTypeCode, TxServiceTypeName, TxSearch});
    // Each key runs the same method as its button.
    setFunctionKeys({
        {Qt::Key_F5, [this] { Fill(); }},
        {Qt::Key_F2, [this] { newNumber(); }},
        {Qt::Key_F11, [this] { exportList(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
        // The keys of View and Disable, which do nothing.
        {Qt::Key_F3, [this] { viewCurrent(); }},
        {Qt::Key_F6, [this] { disableCurrent(); }},
        {Qt::Key_F7, [this] { trendOfCurrent(); }},
    });
    // Enter moves from the provider code to the service type code only while a provider code is
    // typed, and from the service type code on to the Public tick.
    setEnterOrder({
        {TxProviderCode, TxServiceTypeCode, [this] { return !TxProviderCode->text().isEmpty(); }},
        {TxServiceTypeCode, ChPublic},
    });

    // Each CodeField ties a code box to the name box beside it and to its code list.
    ProviderField = new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, false);
    ServiceTypeField = new CodeField(TxServiceTypeCode, TxServiceTypeName, CodeList::ServiceType, false);

    // The fill runner draws into FbEvent; Fill starts and cancels it, and exportList asks it
    // whether the list is whole.
    loading_ = new SlicedFill(FbEvent);
    // Typing in the search box restarts this timer instead of filling at once; Fill stops it, so a
    // fill started another way is not followed by a second one.
    refill_ = refillAsTyped(TxSearch, [this] { Fill(); });
    // Each tick refills the list at once, through guardedSlot.
    for (QCheckBox* c : {ChPrivate, ChPublic, ChDis, CbDeduct})
        connect(c, &QCheckBox::clicked, this, guardedSlot([this] { Fill(); }));
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newNumber(); }));
    connect(CmView, &QPushButton::clicked, this, guardedSlot([this] { viewCurrent(); }));
    connect(CmDisable, &QPushButton::clicked, this, guardedSlot([this] { disableCurrent(); }));
    connect(CmTrend, &QPushButton::clicked, this, guardedSlot([this] { trendOfCurrent(); }));
    connect(CmExcel, &QPushButton::clicked, this, guardedSlot([this] { exportList(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmTelephoneNumbersList::closeScreen);
    // A double click passes the sheet row to openRow, which turns away the heading and empty rows.
    connect(FbEvent, &ReportSheet::rowDoubleClicked, this, [this](int row) { guarded([this, row] { openRow(row); }); });

    struct Heading {
        Column column;
        const char* text;
        int width;
    };
    // Widths are in the sheet's own units; the key column's width of 0 keeps the serial out of
    // sight while openRow and disableCurrent still read it.
    static const Heading headings[] = {
        {SerialColumn, "Sl.No", 1200},           {PhoneColumn, "Phone No", 4250},
        {SubscriberColumn, "Subscriber", 5000},  {DesignationColumn, "Designation", 8000},
        {DepartmentColumn, "Department", 4000},  {UnitColumn, "Unit", 5500},
        {KeyColumn, "Serial No", 0},             {IssueDateColumn, "Issue Date", 3200},
        {ReturnDateColumn, "Return Date", 3200},
    };
    // Headings go in row 1, which is why clearList keeps that row and data starts at row 2.
    FbEvent->setLastColumn(kLastColumn);
    for (const Heading& h : headings) {
        FbEvent->setSheetColumnWidth(h.column, h.width);
        FbEvent->setText(1, h.column, QString::fromLatin1(h.text));
    }
    FbEvent->setRowStyle(1, SerialColumn, kLastColumn, sheetstyles::heading());

    // Only session user number 1 sees the Private and Public ticks; for anyone else both stay
    // unticked, so Fill lists only numbers with tel_flag 0.
    const bool administrator = sessionUserNumber() == 1;
    ChPrivate->setVisible(administrator);
    ChPublic->setVisible(administrator);
    // The first fill runs as the screen opens.
    Fill();
}

void frmTelephoneNumbersList::clearList()
{
    // Drops every data row and keeps the heading row; lastRow goes back to 1, so addRows numbers
    // the next rows from row 2 and serial 1.
    FbEvent->dropRowsFrom(2);
    lastRow = 1;
}

void frmTelephoneNumbersList::Fill()
{
    refill_->stop();  // this fill shows the latest text already
    // A fill still running is cancelled, so its rows cannot land in the new list.
    loading_->cancel();

    // Only the columns the list shows: a long list's time goes into carrying
    // and converting every value of every row.
    const auto& s = session();
    // The financial year's database name goes into the query text through %1, not as a parameter,
    // which is why it passes through checkedName first.
    const QString year = checkedName(s.finYearDbName);
    QString sql = QStringLiteral(
                      "Select tel_no,tel_slno,tel_issue_date,tel_cancel_date,emp_name,desig_name,dept_name,unit_name,"
                      "acc_telnomaster.unit_code as key_unit,acc_telnomaster.comp_code as key_company from "
                      "corvina.acc_telnomaster Left "
                      "Outer Join za0910.hr_employee on za0910.hr_employee.emp_slno=acc_telnomaster.tel_sub_code")
                      + kEmployeeDeptJoin + QStringLiteral("Left "
                      "Outer Join %1.acc_companymaster on %1.acc_companymaster.comp_code=za0910.hr_employee.comp_code Left "
                      "Outer Join  corvina.unitmaster on corvina.unitmaster.unit_code=za0910.hr_employee.emp_unit_code where "
                      "1=1 ")
                      .arg(year);
    // Parameters are positional: the two company codes lead, and each condition below appends its
    // values in the order its placeholders join the text.
    Params params{s.compCode, s.compCode};
    const QString search = TxSearch->text().trimmed();
    if (!TxSearch->text().isEmpty()) {
        sql += QStringLiteral(" and (emp_name like ? or tel_no like ? or dept_name like ? or unit_name like ? or "
                              "desig_name like ? or dept_name like ?) ");
        // Typing ram gives the pattern %ram%, which is bound once for each of the six like
        // placeholders.
        const QString pattern = QStringLiteral("%") + search + QStringLiteral("%");
        for (int i = 0; i < 6; ++i)
            params << pattern;
    }
    if (!TxProviderCode->text().isEmpty()) {
        sql += QStringLiteral(" and tel_provider_code=?");
        // The provider code is bound trimmed.
        params << TxProviderCode->text().trimmed();
    }
    if (!TxServiceTypeCode->text().isEmpty()) {
        sql += QStringLiteral(" and tel_service_code=?");
        params << TxServiceTypeCode->text().trimmed();
    }
    // Private alone lists tel_flag 1, and both ticked puts no condition on the flag; neither
    // ticked, or Public alone, lists tel_flag 0.
    if (ChPrivate->isChecked() && !ChPublic->isChecked())
        sql += QStringLiteral(" and tel_flag=1");
    else if (!(ChPrivate->isChecked() && ChPublic->isChecked()))
        sql += QStringLiteral(" and tel_flag=0");
    // Disconnected ticked lists only numbers with tel_status 1, and unticked only those with 0, so
    // the two kinds never share a list.
    sql += ChDis->isChecked() ? QStringLiteral(" and tel_status=1 ") : QStringLiteral(" and tel_status=0 ");
    // "Deduct Salary" ticked: the numbers whose bill is deducted from the salary.
    if (CbDeduct->isChecked())
        sql += QStringLiteral(" and tel_deduct_sal=0 ");

    BackgroundQuery::Request request;
    request.sql = sql;
    request.params = params;
    // The columns come back in this order, which the Field enum indexes: tel_no is 0 and
    // tel_cancel_date 7. The two key columns after them are not read by addRows.
    request.columns = {QStringLiteral("tel_no"),         QStringLiteral("emp_name"),        QStringLiteral("desig_name"),
                       QStringLiteral("dept_name"),      QStringLiteral("unit_name"),       QStringLiteral("tel_slno"),
                       QStringLiteral("tel_issue_date"), QStringLiteral("tel_cancel_date"), QStringLiteral("key_unit"),
                       QStringLiteral("key_company")};
    // In pieces in the order of the numbers' key (the order the table keeps
    // them in): the first piece is a screenful.
    request.keyExpressions = {QStringLiteral("acc_telnomaster.unit_code"), QStringLiteral("acc_telnomaster.comp_code"),
                              QStringLiteral("acc_telnomaster.tel_slno")};
    // The key columns name the select's aliases of the key expressions, in the same order.
    request.keyColumns = {QStringLiteral("key_unit"), QStringLiteral("key_company"), QStringLiteral("tel_slno")};
    // The first block asks for 60 rows, and the rest come in slices.
    request.firstLook = kFirstLookRows;
    // Both restart and failed empty the list, so a restarted fill does not repeat rows and a
    // failed one leaves none.
    loading_->start(std::move(request), {
        .rows = [this](const RowBlock& rows) { addRows(rows); },
        .restart = [this] { clearList(); },
        .finished = {},
        // No half list stays after a fault.
        .failed = [this](const DbError&) { clearList(); },
        .stopped = {},
    });
    // While the server starts on the new list, the old one goes.
    clearList();
}

// Serials carry on from lastRow, so a second block after a first block of 60 rows starts at serial
// 61.
void frmTelephoneNumbersList::addRows(const RowBlock& rows)
{
    // Many numbers share a date: each is read once.
    auto dateOf = [this](QByteArrayView stored) {
        // An empty stored date gives a null QDate without touching the cache.
        if (stored.isEmpty())
            return QDate();
        // The lookup wraps the block's bytes without copying; only a key not yet cached is stored
        // as its own copy, so the hash never refers to the block's memory.
        const QByteArray key = QByteArray::fromRawData(stored.data(), stored.size());
        auto it = shownDates_.constFind(key);
        if (it == shownDates_.constEnd())
            it = shownDates_.insert(QByteArray(stored.data(), stored.size()),
                                    QDate::fromString(QString::fromLatin1(key), QStringLiteral("yyyy-MM-dd")));
        return it.value();
    };
    // The three style indexes are looked up once per block, not per row.
    const int left = FbEvent->styleIndex(sheetstyles::body(8, true));
    const int plain = FbEvent->styleIndex(sheetstyles::body(8, false));
    SheetStyle dateStyle = sheetstyles::body(8, false);
    dateStyle.numberFormat = QStringLiteral("dd-mmm-yyyy");
    const int date = FbEvent->styleIndex(dateStyle);
    const SheetFill filling(*FbEvent);
    for (int r = 0; r < rows.rows(); ++r) {
        ++lastRow;
        // The last column first: the row gets its full width at once.
        FbEvent->setDate(lastRow, ReturnDateColumn, dateOf(rows.utf8(r, Cancelled)));
        // The serial is the row less the heading row: row 2 shows 1.
        FbEvent->setText(lastRow, SerialColumn, QString::number(lastRow - 1));
        FbEvent->setText(lastRow, PhoneColumn, rows.at(r, TelNo));
        FbEvent->setText(lastRow, SubscriberColumn, rows.at(r, EmpName));
        FbEvent->setText(lastRow, DesignationColumn, rows.at(r, DesigName));
        FbEvent->setText(lastRow, DepartmentColumn, rows.at(r, DeptName));
        FbEvent->setText(lastRow, UnitColumn, rows.at(r, UnitName));
        // The hidden key column keeps tel_slno, which openRow and disableCurrent read back.
        FbEvent->setText(lastRow, KeyColumn, rows.at(r, TelSlno));
        FbEvent->setDate(lastRow, IssueDateColumn, dateOf(rows.utf8(r, Issued)));
        // Styles go by column range: Serial through Unit, then the key column alone, then Issue
        // Date through Return Date with the dd-mmm-yyyy format.
        FbEvent->setRowStyleIndex(lastRow, SerialColumn, UnitColumn, left);
        FbEvent->setRowStyleIndex(lastRow, KeyColumn, KeyColumn, plain);
        FbEvent->setRowStyleIndex(lastRow, IssueDateColumn, ReturnDateColumn, date);
    }
}

void frmTelephoneNumbersList::newNumber()
{
    // Nothing happens when yearOpenForChanges refuses.
    if (!yearOpenForChanges())
        return;
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    // A master already entering a number is only brought up, without starting another one.
    if (!master->isEntering())
        master->newOrSave();
}

void frmTelephoneNumbersList::openRow(int row)
{
    // Row 1 and rows without a serial are the heading row or empty rows, and open nothing.
    if (row < 2 || FbEvent->text(row, SerialColumn).isEmpty())
        return;
    const QString key = FbEvent->text(row, KeyColumn);
    // The key is left in the session before the master is shown, and it is also passed to
    // LoadNumber below.
    session().openRecordKey = key;
    // Whether the master was open is checked before show, which may create it.
    const bool wasOpen = screens::find<frmTelNoMaster>() != nullptr;
    frmTelNoMaster* master = screens::show<frmTelNoMaster>();
    // A number being entered there is not thrown away for another one.
    if (master->isEntering())
        return;
    // A master just opened has loaded the number already; it is loaded again
    // only to say why it could not be shown.
    if (wasOpen || !master->hasRecord())
        master->LoadNumber(key);
    master->cancel();
}

namespace {
const QString kChooseNumber = QStringLiteral("Please choose a number in the list first.   ");
}  // namespace

void frmTelephoneNumbersList::viewCurrent()
{
    // currentIndex counts rows from 0 and the sheet from 1, hence the +1; no current cell gives 0,
    // which the range check turns away just like the heading row 1.
    const int row = FbEvent->currentIndex().isValid() ? FbEvent->currentIndex().row() + 1 : 0;
    // Rows past lastRow hold no number.
    if (row < 2 || row > lastRow) {
        showInfo(kChooseNumber);
        return;
    }
    openRow(row);
}

void frmTelephoneNumbersList::trendOfCurrent()
{
    // This uses the same row check as viewCurrent; the chart opens for the phone number, not for
    // the hidden key.
    const int row = FbEvent->currentIndex().isValid() ? FbEvent->currentIndex().row() + 1 : 0;
    if (row < 2 || row > lastRow) {
        showInfo(kChooseNumber);
        return;
    }
    frmTrendCharts::openFor(FbEvent->text(row, PhoneColumn));
}

void frmTelephoneNumbersList::disableCurrent()
{
    // The action is refused outright when yearOpenForChanges says no, before any row is checked.
    if (!yearOpenForChanges())
        return;
    const int row = FbEvent->currentIndex().isValid() ? FbEvent->currentIndex().row() + 1 : 0;
    if (row < 2 || row > lastRow) {
        showInfo(kChooseNumber);
        return;
    }
    // The key is read before openRow, so that afterwards the code can check that the master shows
    // this number.
    const QString key = FbEvent->text(row, KeyColumn).trimmed();
    openRow(row);
    // Only when the master shows this number (not a number being entered there).
    frmTelNoMaster* master = screens::find<frmTelNoMaster>();
    // A master that is entering a new number, or that shows another code, is left alone.
    if (!master || master->isEntering() || master->TxCode->text().trimmed() != key)
        return;
    master->disconnectNumber();
    // The list is refilled only when the master reports the number disconnected; the new fill
    // follows the tick boxes as they stand.
    if (master->isDisconnected())
        guarded([this] { Fill(); });
}

void frmTelephoneNumbersList::exportList()
{
    // Never half a list: not while it loads, nor one whose loading was stopped.
    if (loading_->refusesOutput())
        return;
    // A lastRow above 1 means there is at least one data row to export.
    exportSheetGuarded(*FbEvent, lastRow > 1, workbookExport(QStringLiteral("TelephoneNumbers")), windowTitle());
}

