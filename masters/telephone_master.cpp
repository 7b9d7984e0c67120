/*
 * Maintains the company's telephone number records: the screen loads one record by its code, lets
 * the user add, edit or disconnect it, and shows who held the number over time. LoadNumber fills
 * every field from one joined query and sets recordUnit_, version_ and disconnected_. setMode,
 * edit, UpdateRecord and disconnectNumber then read these three members to decide what is allowed
 * and which stored row to touch. newOrSave both starts an entry and saves it: while viewing it
 * reads the next code and switches to Adding, and while entering it checks the fields and calls
 * InsertRecord or UpdateRecord. Each write runs in a transaction that matches row_version, and
 * success raises version_ by one so it stays equal to the stored value. History periods are
 * written with each save through number_history and read back by refreshHistory.
 */
#include "masters/telephone_master.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/error_log.h"
#include "masters/number_history.h"
#include "core/guard.h"
#include "widgets/code_field.h"
#include "core/entry_filters.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/record_version.h"
#include "core/session_context.h"
#include "masters/employee_query.h"
#include "widgets/pick_list.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {
const QString kSelectSubscriber = QStringLiteral("Please Select the Subscriber.   ");
const QString kSameRecord = QStringLiteral("The Same Record Already Exists.   ");
const QString kNumberNotShown = QStringLiteral("This number cannot be shown: it is not a number of this company.   ");
const QString kOtherUnitsNumber =
    QStringLiteral("This number belongs to another unit. It can be changed only by that unit.   ");
const QString kUnreadableAmount = QStringLiteral("Please Enter the amount as a number.   ");
const QString kNotDisconnected = QStringLiteral("The number was not disconnected: it is no longer in use here.   ");
const QString kNumberNoun = QStringLiteral("telephone number");
// Shown by the issue date box on a new screen; LoadNumber uses kIssueDateWhenMissing instead when
// a stored record has no valid issue date.
const QDate kFirstIssueDate(2009, 12, 24);
const QDate kIssueDateWhenMissing(2009, 12, 1);

// Builds an empty combo that has only its object name; the constructor adds its Yes and No items
// later and resets the selection to none (-1).
QComboBox* yesNo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}
}  // namespace

namespace {
// Registers this screen's key help once, at static initialisation: the common entry keys, F6 and
// F7, and a pick key for each of the three code boxes. The reference is kept only so that the call
// runs.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmTelNoMaster"), QStringLiteral("Telephone Number Master"),
     screens::entryKeys({{Qt::Key_F6, {}, QStringLiteral("Disconnect"), QStringLiteral("CmDisconnect"), false,
                          QStringLiteral("Disconnects the number shown (asks first)")},
                         {Qt::Key_F7, {}, QStringLiteral("Trend"), QStringLiteral("CmTrend"), false,
                          QStringLiteral("Charts the bills of the number shown over the last 24 months")},
                         screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider")),
                         screens::pickKey(QStringLiteral("TxServiceTypeCode"), QStringLiteral("Pick a service type")),
                         screens::pickKey(QStringLiteral("TxSubCode"), QStringLiteral("Pick a subscriber"))})});

// One opener shared by every telephone number screen, kept in a function-local static. It is empty
// until setTrendOpener stores one, and showTrend does nothing while it is empty.
std::function<void(const QString&)>& trendOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}
}  // namespace

frmTelNoMaster::frmTelNoMaster()
{
    setWindowTitle(QStringLiteral("Telephone Number Master"));
    QLabel* title = makeTitle(this, QStringLiteral("Telephone Number Master"));

    // TxCode is read-only because only code fills it, with a series code read by newOrSave or the
    // code of a loaded record.
    TxCode = makeBox(this, "TxCode", 20);
    TxCode->setReadOnly(true);
    TxTelNo = makeBox(this, "TxTelNo", 30);
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName", 100);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName", 100);
    TxSubCode = makeBox(this, "TxSubCode", 20);  // the column tel_sub_code
    TxSubscriber = makeBox(this, "TxSubscriber", 100);
    TxEmpCode = makeBox(this, "TxEmpCode", 30);
    TxDeptName = makeBox(this, "TxDeptName", 100);
    TxDesigName = makeBox(this, "TxDesigName", 100);
    TxUnitName = makeBox(this, "TxUnitName", 100);
    TxCompany = makeBox(this, "TxCompany", 100);
    TxRemarks = makeBox(this, "TxRemarks", 255);
    TxAcNo = makeBox(this, "TxAcNo", 40);
    TxStdCode = makeBox(this, "TxStdCode", 10);
    TxShortCode = makeBox(this, "TxShortCode", 10);
    CbOutgoing = yesNo(this, "CbOutgoing");
    CbDeduct = yesNo(this, "CbDeduct");
    TxCug = makeBox(this, "TxCug", 12);
    TxAllowance = makeBox(this, "TxAllowance", 12);
    DtIssueDate = makeDateBox(this, "DtIssueDate", kFirstIssueDate);
    DtIssueDate->setCalendarPopup(true);
    // Filled only by LoadNumber from the stored return date.
    TxReturnDate = makeBox(this, "TxReturnDate", 20);
    TxReturnDate->setReadOnly(true);
    // Bold red line that shows a disconnection; showDisconnection, disconnectNumber and
    // ClearFields set or clear it.
    LbDis = new QLabel(this);
    LbDis->setObjectName(QStringLiteral("LbDis"));
    LbDis->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmDisconnect = makeButton(this, "CmDisconnect", QStringLiteral("Disconnect - F6"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmTrend = makeButton(this, "CmTrend", QStringLiteral("Trend - F7"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    // These boxes come from joined tables or from the subscriber pick, so they are shown and never
    // typed into.
    for (QLineEdit* name : {TxProviderName, TxServiceTypeName, TxSubscriber, TxEmpCode, TxDeptName, TxDesigName,
                            TxUnitName, TxCompany})
        name->setReadOnly(true);
    AmountBox::attach(TxCug);
    AmountBox::attach(TxAllowance);

    // Two columns of fields, so that the screen and its buttons fit the main
    // window at its starting size.
    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 6);
    // Puts the caption in the given column and the fields after it, and widens the last field to
    // fill the span. The span is three grid columns on the left side and one on the right.
    auto place = [&](int row, int column, const QString& caption, std::initializer_list<QWidget*> fields) {
        grid->addWidget(new QLabel(caption, this), row, column);
        int at = column + 1;
        const int span = column == 0 ? 3 : 1;
        const int count = static_cast<int>(fields.size());
        for (QWidget* field : fields) {
            // Worked example on the left side (span 3): one field lands at column 1 with width 3.
            // With two fields, the first sits at column 1 with width 1 and the second at column 2
            // with width 2. Three fields get width 1 each.
            const int width = (at == column + count && count < span) ? span - count + 1 : 1;
            grid->addWidget(field, row, at, 1, width);
            at += width;
        }
    };
    place(1, 0, QStringLiteral(" Code"), {TxCode});
    place(2, 0, QStringLiteral("Telephone No:"), {TxTelNo});
    place(3, 0, QStringLiteral("Provider"), {TxProviderCode, TxProviderName});
    place(4, 0, QStringLiteral("Service Type"), {TxServiceTypeCode, TxServiceTypeName});
    place(5, 0, QStringLiteral("Subscriber"), {TxSubCode, TxSubscriber, TxEmpCode});
    place(6, 0, QStringLiteral("Department"), {TxDeptName});
    place(7, 0, QStringLiteral("Designation"), {TxDesigName});
    place(8, 0, QStringLiteral("Unit"), {TxUnitName});
    place(9, 0, QStringLiteral("Company"), {TxCompany});
    place(10, 0, QStringLiteral("Remarks"), {TxRemarks});
    place(1, 4, QStringLiteral("A/C No"), {TxAcNo});
    place(2, 4, QStringLiteral("STD Code"), {TxStdCode});
    place(3, 4, QStringLiteral("Short Code"), {TxShortCode});
    place(4, 4, QStringLiteral("Outgoing"), {CbOutgoing});
    place(5, 4, QStringLiteral("Deduct Salary"), {CbDeduct});
    place(6, 4, QStringLiteral("CUG"), {TxCug});
    place(7, 4, QStringLiteral("Allowance"), {TxAllowance});
    place(8, 4, QStringLiteral("Issue Date"), {DtIssueDate});
    place(9, 4, QStringLiteral("Return Date"), {TxReturnDate});
    // Row 11 spans the whole width so that the disconnection line sits under both field columns.
    grid->addWidget(LbDis, 11, 0, 1, 6);
    // Who held the number when, under the number.
    GrHistory = new QTableWidget(0, 7, this);
    GrHistory->setObjectName(QStringLiteral("GrHistory"));
    GrHistory->setHorizontalHeaderLabels({QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Holder"),
                                          QStringLiteral("CUG"), QStringLiteral("Allowance"), QStringLiteral("Deduct"),
                                          QStringLiteral("Changed by")});
    GrHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrHistory->verticalHeader()->hide();
    // Every column in sight: each as wide as its contents, the holder's name
    // taking what is left.
    GrHistory->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 2 is the holder's name; it takes the space the other columns, sized to their
    // contents, leave over.
    GrHistory->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Holds the list between six and nine text lines high, so the buttons below stay on screen.
    GrHistory->setMinimumHeight(GrHistory->fontMetrics().height() * 6);
    GrHistory->setMaximumHeight(GrHistory->fontMetrics().height() * 9);
    // With click focus only, Tab and the enter order pass over the list.
    GrHistory->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(new QLabel(QStringLiteral("History"), this), 12, 0);
    grid->addWidget(GrHistory, 12, 1, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmNew, CmEdit, CmDisconnect, CmCancel, CmTrend, CmClose})
        buttons->addWidget(b);
    grid->addLayout(buttons, 13, 0, 1, 6);
    grid->setColumnMinimumWidth(1, 120);
    grid->setColumnMinimumWidth(2, 210);
    grid->setColumnMinimumWidth(3, 90);
    grid->setColumnMinimumWidth(5, 140);
    grid->setColumnStretch(2, 1);

    // Must follow the creation of every box, because findChildren sees only the line edits that
    // already exist.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setProperty("selectAllOnFocus", true);

    // A changed code no longer belongs to the names shown beside it.
    new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, true);
    new CodeField(TxServiceTypeCode, TxServiceTypeName, CodeList::ServiceType, true);
    // Changing the subscriber code clears every holder detail beside it. Anything that fills these
    // boxes must therefore set TxSubCode first, as LoadNumber does.
    connect(TxSubCode, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit* name : {TxSubscriber, TxEmpCode, TxDeptName, TxDesigName, TxUnitName, TxCompany})
            name->clear();
    });
    // Index 1 is "No", given the item order added near the end of the constructor; choosing it
    // zeroes the CUG and allowance amounts.
    connect(CbDeduct, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == 1) {
            TxCug->setText(QStringLiteral("0.00"));
            TxAllowance->setText(QStringLiteral("0.00"));
        }
    });
    // The four entry actions go through guardedSlot; Close is connected directly.
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newOrSave(); }));
    connect(CmEdit, &QPushButton::clicked, this, guardedSlot([this] { edit(); }));
    connect(CmDisconnect, &QPushButton::clicked, this, guardedSlot([this] { disconnectNumber(); }));
    connect(CmCancel, &QPushButton::clicked, this, guardedSlot([this] { cancel(); }));
    connect(CmTrend, &QPushButton::clicked, this, guardedSlot([this] { showTrend(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmTelNoMaster::closeScreen);

    auto filled = [](QLineEdit* box) { return [box] { return !box->text().isEmpty(); }; };
    auto chosen = [](QComboBox* list) { return [list] { return list->currentIndex() >= 0; }; };
    // F2 and F5 both run newOrSave, so either key starts a new entry or saves the one in progress.
    setFunctionKeys({
        {Qt::Key_F2, [this] { newOrSave(); }},
        {Qt::Key_F5, [this] { newOrSave(); }},
        {Qt::Key_F3, [this] { edit(); }},
        {Qt::Key_F8, [this] { cancel(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
        // As its button says.
        {Qt::Key_F6, [this] { disconnectNumber(); }},
        {Qt::Key_F7, [this] { showTrend(); }},
    });
    // Each entry names a field, the field Enter moves to, and an optional test that must hold
    // before the move. Read-only boxes are listed too, so Enter still leaves them.
    setEnterOrder({
        {TxTelNo, TxProviderCode},
        {TxProviderCode, TxServiceTypeCode, filled(TxProviderCode)},
        {TxServiceTypeCode, TxSubCode},
        {TxSubCode, TxRemarks,
         [this] {
             // An empty subscriber code stops here with a message. A typed code moves on only once
             // its holder name has been filled in.
             if (TxSubCode->text().isEmpty()) {
                 showCritical(kSelectSubscriber);
                 return false;
             }
             return !TxSubscriber->text().isEmpty();
         }},
        {TxSubscriber, TxRemarks, filled(TxSubscriber)},
        {TxServiceTypeName, TxAcNo},
        {TxRemarks, TxAcNo},
        {TxAcNo, TxStdCode},
        {TxStdCode, TxShortCode},
        {TxShortCode, CbOutgoing},
        {CbOutgoing, CbDeduct, chosen(CbOutgoing)},
        {CbDeduct, TxCug, chosen(CbDeduct)},
        {TxCug, TxAllowance},
        {TxAllowance, DtIssueDate},
        {DtIssueDate, CmNew},
        {TxDeptName, TxDesigName},
        {TxDesigName, TxUnitName},
        {TxUnitName, CmNew},
        {TxReturnDate, CmNew},
    });

    // Both combos start with nothing chosen, so the chosen() tests in the enter order hold Enter
    // until a choice is made.
    for (QComboBox* combo : {CbOutgoing, CbDeduct}) {
        combo->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        combo->setCurrentIndex(-1);
    }
    // Amounts start as 0.00, the same values ClearFields restores.
    TxCug->setText(QStringLiteral("0.00"));
    TxAllowance->setText(QStringLiteral("0.00"));
    setMode(EntryMode::Viewing);
    // The key may be left over from elsewhere (the login keeps the user's
    // administrator mark there): a list that opens a number loads it again
    // and hears of a failure then.
    if (!session().openRecordKey.isEmpty())
        guarded([this] { LoadNumber(session().openRecordKey, false); });
}

// setMode enables or disables these widgets together, read-only name boxes included.
QList<QWidget*> frmTelNoMaster::entryFields() const
{
    return {TxCode,      TxTelNo,    TxProviderCode, TxProviderName, TxServiceTypeCode, TxServiceTypeName,
            TxSubCode,   TxSubscriber, TxEmpCode,    TxDeptName,     TxDesigName,       TxUnitName,
            TxCompany,   TxRemarks,  TxAcNo,         TxStdCode,      TxShortCode,       CbOutgoing,
            CbDeduct,    TxCug,      TxAllowance,    DtIssueDate,    TxReturnDate};
}

// Fills the screen from the stored record with this code, within the session's company only. It
// returns false when there is no such record, and shows a message only when report is true.
bool frmTelNoMaster::LoadNumber(const QString& key, bool report)
{
    static const QString load = QStringLiteral(
        "Select corvina.acc_telnomaster.*,za0910.hr_employee.*,prov_name,ser_name,dept_name,desig_name,unit_name,comp_name "
        "from corvina.acc_telnomaster Left Outer Join za0910.hr_employee on emp_slno=corvina.acc_telnomaster.tel_sub_code "
        "Left Outer Join corvina.acc_ph_ser_prov on prov_code=tel_provider_code  Left Outer Join corvina.acc_ph_ser_type "
        "on ser_code=tel_service_code Left Outer Join za0910.hr_department on emp_dept_code=dept_code Left Outer Join "
        "za0910.hr_designation on emp_desig_code=desig_code Left Outer join corvina.unitmaster on "
        "unitmaster.unit_code=za0910.hr_employee.emp_unit_code Left Outer join  acc_companymaster on "
        "acc_companymaster.comp_code= za0910.hr_employee.comp_code  Where tel_slno=? and "
        "corvina.acc_telnomaster.comp_code=?");
    // The query takes two parameters in order: the record code, then the session's company code.
    Recordset rs = db().query(load, {key, session().compCode});
    if (rs.eof()) {
        // Nothing is shown when the record is missing, and setMode(mode_) reapplies the button
        // states to the cleared screen without changing the mode.
        ClearFields();
        setMode(mode_);
        if (report)
            showInfo(kNumberNotShown);
        return false;
    }
    TxCode->setText(rs.text(QStringLiteral("tel_slno")));
    TxTelNo->setText(rs.text(QStringLiteral("tel_no")));
    TxProviderCode->setText(rs.text(QStringLiteral("tel_provider_code")));
    TxProviderName->setText(rs.text(QStringLiteral("prov_name")));
    TxServiceTypeCode->setText(rs.text(QStringLiteral("tel_service_code")));
    TxServiceTypeName->setText(rs.text(QStringLiteral("ser_name")));
    // The subscriber code is set before the holder boxes, because its change handler clears them.
    TxSubCode->setText(rs.text(QStringLiteral("tel_sub_code")));
    TxSubscriber->setText(rs.text(QStringLiteral("emp_name")));
    // The employee code is shown as its character prefix followed by its number.
    TxEmpCode->setText(rs.text(QStringLiteral("emp_code_char")) + rs.text(QStringLiteral("emp_code")));
    TxDeptName->setText(rs.text(QStringLiteral("dept_name")));
    TxDesigName->setText(rs.text(QStringLiteral("desig_name")));
    TxUnitName->setText(rs.text(QStringLiteral("unit_name")));
    TxCompany->setText(rs.text(QStringLiteral("comp_name")));
    TxRemarks->setText(rs.text(QStringLiteral("tel_remarks")));
    TxAcNo->setText(rs.text(QStringLiteral("tel_ac_code")));
    TxStdCode->setText(rs.text(QStringLiteral("tel_std_code")));
    TxShortCode->setText(rs.text(QStringLiteral("tel_short_code")));
    // The combos have two items, so values are clamped to -1..1: a stored 0 selects Yes, 1 selects
    // No, 5 becomes 1 and -3 becomes -1, which selects nothing.
    CbOutgoing->setCurrentIndex(static_cast<int>(std::clamp(rs.integer(QStringLiteral("tel_outgoing")), -1LL, 1LL)));
    CbDeduct->setCurrentIndex(static_cast<int>(std::clamp(rs.integer(QStringLiteral("tel_deduct_sal")), -1LL, 1LL)));
    TxCug->setText(amountText(rs.number(QStringLiteral("tel_cug"))));
    TxAllowance->setText(amountText(rs.number(QStringLiteral("tel_allowance"))));
    const QDate issued = rs.date(QStringLiteral("tel_issue_date"));
    DtIssueDate->setDate(issued.isValid() ? issued : kIssueDateWhenMissing);
    TxReturnDate->setText(dates::shortDate(rs.date(QStringLiteral("tel_return_date"))));
    recordUnit_ = rs.text(QStringLiteral("unit_code"));
    // Kept as the row version every later update and disconnect must match.
    version_ = static_cast<int>(rs.integer(QStringLiteral("row_version")));
    refreshHistory();
    // A number in use shows no disconnection left over from the number shown before.
    disconnected_ = rs.integer(QStringLiteral("tel_status")) == 1;
    if (disconnected_)
        showDisconnection(rs.date(QStringLiteral("tel_cancel_date")));
    else
        LbDis->clear();
    setMode(mode_);
    return true;
}

// Shows the disconnection day as dd-MM-yyyy when it is valid, and the bare word otherwise.
void frmTelNoMaster::showDisconnection(const QDate& day)
{
    LbDis->setText(day.isValid() ? QStringLiteral("Disconnected on ") + day.toString(QStringLiteral("dd-MM-yyyy"))
                                 : QStringLiteral("Disconnected"));
}

// Rebuilds the list with one row per period, in the order given, and replaces any rows shown
// before.
void frmTelNoMaster::showHistory(const QVector<number_history::Period>& periods)
{
    GrHistory->setRowCount(static_cast<int>(periods.size()));
    for (int row = 0; row < periods.size(); ++row) {
        const number_history::Period& p = periods[row];
        // An open period shows "now" as its end, and a holder with no name falls back to the
        // subscriber code. A deduct value of 0 reads "Yes", as combo index 0 does.
        const QStringList cells = {
            dates::shortDate(p.from),
            p.to.isValid() ? dates::shortDate(p.to) : QStringLiteral("now"),
            p.holderName.isEmpty() ? p.holding.subCode : p.holderName,
            p.holding.cug,
            p.holding.allowance,
            p.holding.deduct == 0 ? QStringLiteral("Yes") : QStringLiteral("No"),
            p.changedBy + QLatin1Char(' ') + dates::shortDate(p.changedOn),
        };
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 3 and 4 hold the CUG and allowance amounts.
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GrHistory->setItem(row, c, item);
        }
    }
}

// Empties the screen for a new entry or a missing record. It does not touch the issue date or
// version_, which the next load or save sets.
void frmTelNoMaster::ClearFields()
{
    GrHistory->setRowCount(0);
    // Clearing TxSubCode fires its change handler, which also empties the holder boxes.
    for (QLineEdit* edit : {TxCode, TxProviderCode, TxServiceTypeCode, TxAcNo, TxTelNo, TxStdCode, TxSubCode, TxRemarks,
                            TxShortCode})
        edit->clear();
    TxCug->setText(QStringLiteral("0.00"));
    TxAllowance->setText(QStringLiteral("0.00"));
    CbOutgoing->setCurrentIndex(-1);
    CbDeduct->setCurrentIndex(-1);
    LbDis->clear();
    // With no record unit, reportNotWritten falls back to the session's unit.
    recordUnit_.clear();
    disconnected_ = false;
}

// Switches between viewing and the two entry modes, and sets the enabled state of the fields and
// buttons, the Save or New caption, and the focus to match.
void frmTelNoMaster::setMode(EntryMode mode)
{
    // Worked out before mode_ is overwritten. It is true only when moving from viewing into Adding
    // or Editing, so markEntryClean runs once per entry.
    const bool began = ::isEntering(mode) && !::isEntering(mode_);
    mode_ = mode;
    isEdit = mode == EntryMode::Editing;
    const bool entering = ::isEntering(mode);
    for (QWidget* field : entryFields())
        field->setEnabled(entering);
    // A disconnected record leaves only Close usable, whatever the mode.
    if (!disconnected_) {
        CmEdit->setEnabled(!entering);
        CmClose->setEnabled(!entering);
        CmCancel->setEnabled(entering);
        CmNew->setEnabled(true);
        CmNew->setText(entering ? kSaveCaption : kNewCaption);
    } else {
        // A disconnected number can only be looked at.
        for (QPushButton* b : {CmEdit, CmNew, CmCancel})
            b->setEnabled(false);
        CmClose->setEnabled(true);
    }
    // Disconnect and Trend need a shown record and viewing mode; Disconnect also needs the number
    // still in use.
    CmDisconnect->setEnabled(!entering && hasRecord() && !disconnected_);
    CmTrend->setEnabled(!entering && hasRecord());
    if (entering)
        settleFocus(TxTelNo);
    else
        settleFocus(CmNew->isEnabled() ? CmNew : CmClose);
    if (began)
        markEntryClean();
}


// Why an update of the shown record wrote nothing: it left the unit and
// company, or another workstation saved it since it was loaded.
void frmTelNoMaster::reportNotWritten(const QString& rest, const QString& gone)
{
    // Looks up the stored row under the record's own unit, or the session's unit when none is
    // known, to tell which of the two reasons applies.
    const auto& s = session();
    showInfo(notWrittenText(QStringLiteral("corvina.acc_telnomaster"),
                            QStringLiteral("t.tel_slno=? and t.unit_code=? and t.comp_code=?"),
                            {TxCode->text().trimmed(), recordUnit_.isEmpty() ? s.unitCode : recordUnit_, s.compCode},
                            kNumberNoun, rest, gone));
}

// While viewing, starts an Adding entry under the next code of the unit's series. While entering,
// checks the fields in order and saves, then returns to viewing.
void frmTelNoMaster::newOrSave()
{
    if (!yearOpenForChanges())
        return;
    if (!isEntering()) {
        // Nothing changes until the next code has been read.
        const QString code = GetNumber(telephoneSeries(session().compCode, session().unitCode));
        if (code.trimmed().isEmpty())
            return;
        ClearFields();
        TxCode->setText(code);
        setMode(EntryMode::Adding);
        TxTelNo->setFocus();
        return;
    }
    // The checks run in this order, each stopping at the first failing field: provider, code, both
    // amounts, subscriber.
    if (TxProviderCode->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("Please Enter the Vehicle Type.  "));
        TxProviderCode->setFocus();
        return;
    }
    if (TxCode->text().trimmed().isEmpty()) {
        showInfo(kNoCode);
        return;
    }
    // Both amounts must read as numbers here, because InsertRecord, UpdateRecord and shownHolding
    // dereference readAmount without checking it again.
    for (QLineEdit* amount : {TxCug, TxAllowance}) {
        if (!readAmount(amount->text())) {
            showInfo(kUnreadableAmount);
            amount->setFocus();
            return;
        }
    }
    if (!subscriberIsKnown()) {
        showCritical(kSelectSubscriber);
        TxSubCode->setFocus();
        return;
    }
    // Stays in entry mode when the save fails, so the user can correct the fields and try again.
    const bool saved = mode_ == EntryMode::Editing ? UpdateRecord() : InsertRecord();
    if (!saved)
        return;
    setMode(EntryMode::Viewing);
    announce(QStringLiteral("Telephone number ") + TxTelNo->text().trimmed() + QStringLiteral(" saved"));
}

// A subscriber code must be an employee's; an empty one leaves the number
// without a subscriber.
bool frmTelNoMaster::subscriberIsKnown()
{
    // A non-empty answer from GetScalar means the employee row exists.
    const QString code = TxSubCode->text().trimmed();
    return code.isEmpty()
        || !GetScalar(QStringLiteral("Select 1 from za0910.hr_employee where emp_slno=?"), {code}).isEmpty();
}

namespace {
// The database's refusal of a second number in use reads as the screen's own message.
QString describeSaveError(const DbError& error)
{
    // Every other database error gives an empty string.
    return error.message().contains(QLatin1String("Duplicate entry")) ? kSameRecord : QString();
}
}  // namespace

// Inserts the shown number as a new record of the session's unit and company. It returns false
// when the number is already in use or the transaction fails.
bool frmTelNoMaster::InsertRecord()
{
    auto& s = session();
    // The number is compared as it will be stored.
    const QString number = TxTelNo->text().trimmed();
    {
        // The check matches numbers in use (status 0) without limiting them by company or unit. A
        // disconnected number may therefore be entered again.
        Recordset active = db().query(QStringLiteral("Select * from corvina.acc_telnomaster Where tel_no=? and tel_status=0"),
                                      {number});
        if (!active.eof()) {
            showInfo(kSameRecord);
            TxTelNo->setFocus();
            return false;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString series = telephoneSeries(s.compCode, s.unitCode);
    QString code;
    const bool saved = saveInTransaction(
        db(),
        [&] {
            // The code shown may have been taken since it was read. ClaimCode gets a candidate the
            // predicate reports as free, and that code is the one stored.
            code = ClaimCode(QStringLiteral("corvina"), series, TxCode->text(), [&s](const QString& candidate) {
                return !GetScalar(QStringLiteral("Select 1 from corvina.acc_telnomaster Where tel_slno=? and comp_code=? "
                                                 "and unit_code=?"),
                                  {candidate, s.compCode, s.unitCode})
                            .isEmpty();
            });
            db().execute(
                QStringLiteral("Insert into corvina.acc_telnomaster(unit_code,comp_code,tel_slno,tel_ac_code,tel_no,"
                               "tel_std_code,tel_short_code,tel_provider_code,tel_service_code,tel_sub_code,tel_remarks,"
                               "tel_outgoing,tel_deduct_sal,tel_cug,tel_allowance,tel_issue_date,created_by,created_date,"
                               "created_time) Values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {s.unitCode, s.compCode, code, TxAcNo->text().trimmed(), number, TxStdCode->text().trimmed(),
                 TxShortCode->text().trimmed(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed(),
                 TxSubCode->text().trimmed(), TxRemarks->text().trimmed(), CbOutgoing->currentIndex(),
                 CbDeduct->currentIndex(), amountText(*readAmount(TxCug->text())),
                 amountText(*readAmount(TxAllowance->text())), DtIssueDate->date(), sessionUserNumber(),
                 dates::auditDate(now.date()), dates::auditTime(now.time())});
            // Opens the first history period with no earlier holding, starting on the issue date.
            number_history::record({s.unitCode, s.compCode, code}, number, std::nullopt, DtIssueDate->date(),
                                   shownHolding(), DtIssueDate->date());
            // Moves the series past the code just used, inside the same transaction as the insert.
            AdvanceSeries(QStringLiteral("corvina"), series, code);
        },
        describeSaveError,
        [&] {
            // Counts the save as done only if the row now carries the creation stamp of this
            // moment.
            return standsAsStamped(QStringLiteral("corvina.acc_telnomaster"),
                                   QStringLiteral("tel_slno=? and comp_code=? and unit_code=?"),
                                   {code, s.compCode, s.unitCode}, Stamp::Created, now);
        });
    if (!saved)
        return false;
    recordUnit_ = s.unitCode;
    disconnected_ = false;
    // When a different code was claimed, the screen switches to it and tells the user which code
    // was stored.
    if (code != TxCode->text().trimmed()) {
        TxCode->setText(code);
        showInfo(savedUnderText(code));
    }
    refreshHistory();
    return true;
}

// The holder details now on screen, in the order history expects: subscriber code, CUG, allowance,
// deduct index.
number_history::Holding frmTelNoMaster::shownHolding() const
{
    return {TxSubCode->text().trimmed(), amountText(*readAmount(TxCug->text())),
            amountText(*readAmount(TxAllowance->text())), CbDeduct->currentIndex()};
}

// Expects row_version to be version_ + 1. It must be called before the caller raises version_.
bool frmTelNoMaster::storedAsChangedNow(const QDateTime& now, const QString& unit) const
{
    return standsAsStamped(QStringLiteral("corvina.acc_telnomaster"),
                           QStringLiteral("tel_slno=? and unit_code=? and comp_code=?"),
                           {TxCode->text().trimmed(), unit.isEmpty() ? session().unitCode : unit, session().compCode},
                           Stamp::Modified, now, version_ + 1);
}

// Writes the shown fields over the stored record, but only while its row_version still equals
// version_. It returns false when nothing was written or the transaction fails.
bool frmTelNoMaster::UpdateRecord()
{
    auto& s = session();
    const QDateTime now = QDateTime::currentDateTime();
    long long changed = 0;
    const bool saved = saveInTransaction(
        db(),
        [&] {
            // What the number held before, for its history.
            std::optional<number_history::Holding> before;
            QDate since;
            {
                // Locks the row at the loaded version and reads its former holding. When the
                // version has moved, nothing is read and the update below matches no row either.
                Recordset stored = db().query(
                    QStringLiteral("Select tel_sub_code,tel_cug,tel_allowance,tel_deduct_sal,tel_issue_date from "
                                   "corvina.acc_telnomaster Where tel_slno=? and unit_code=? and comp_code=? and "
                                   "row_version=? for update"),
                    {TxCode->text().trimmed(), s.unitCode, s.compCode, version_});
                if (!stored.eof()) {
                    before = number_history::Holding{stored.text(0), stored.text(1), stored.text(2),
                                                     static_cast<int>(stored.integer(3))};
                    since = stored.date(4);
                }
            }
            // The version condition makes changed 0 when another workstation saved the record
            // after it was loaded.
            changed = db().execute(
                QStringLiteral("Update corvina.acc_telnomaster Set tel_ac_code=?,tel_no=?,tel_std_code=?,tel_short_code=?,"
                               "tel_provider_code=?,tel_service_code=?,tel_sub_code=?,tel_issue_date=? ,tel_outgoing=?,"
                               "tel_deduct_sal=?,tel_cug=?,tel_allowance=?,tel_remarks=?, modified_by=?,modified_date=?,"
                               "modified_time=?,row_version=row_version+1 Where  tel_slno=? and unit_code=? and "
                               "comp_code=? and row_version=?"),
                {TxAcNo->text().trimmed(), TxTelNo->text().trimmed(), TxStdCode->text().trimmed(),
                 TxShortCode->text().trimmed(), TxProviderCode->text().trimmed(), TxServiceTypeCode->text().trimmed(),
                 TxSubCode->text().trimmed(), DtIssueDate->date(), CbOutgoing->currentIndex(), CbDeduct->currentIndex(),
                 amountText(*readAmount(TxCug->text())), amountText(*readAmount(TxAllowance->text())),
                 TxRemarks->text().trimmed(), sessionUserNumber(), dates::auditDate(now.date()),
                 dates::auditTime(now.time()), TxCode->text().trimmed(), s.unitCode, s.compCode, version_});
            // A history period is recorded only when the row was written and its former holding
            // was read.
            if (changed > 0 && before)
                number_history::record({s.unitCode, s.compCode, TxCode->text().trimmed()}, TxTelNo->text().trimmed(),
                                       before, since, shownHolding(), now.date());
        },
        describeSaveError, [&] { return changed > 0 && storedAsChangedNow(now); });
    // A transaction that committed but wrote no row is reported, and the entry stays on screen.
    if (saved && changed < 1) {
        reportNotWritten(keptOnScreenText(kNumberNoun), kNotSaved);
        return false;
    }
    if (saved) {
        // Keeps version_ equal to the stored row_version for the next update or disconnect.
        ++version_;
        refreshHistory();
    }
    return saved;
}

void frmTelNoMaster::refreshHistory()
{
    // Only to show: a fault leaves the list as it was.
    try {
        // Reads the periods under the record's unit, so a number of another unit shows its own
        // history.
        showHistory(number_history::periods({recordUnit_, session().compCode, TxCode->text().trimmed()}));
    } catch (const DbError& e) {
        error_log::write(e);
    }
}

// Before entering Editing, checks that the year is open for changes, the user may edit numbers, no
// entry is in progress and the record belongs to this unit.
void frmTelNoMaster::edit()
{
    if (!yearOpenForChanges())
        return;
    if (!mayEditNumbers())
        return;
    if (isEntering()) {
        showInfo(kFinishEntryFirst);
        return;
    }
    // A number stored by another unit can be viewed here but not edited.
    if (hasRecord() && recordUnit_ != session().unitCode) {
        showInfo(kOtherUnitsNumber);
        return;
    }
    // The edit starts from the record as stored now.
    if (hasRecord() && (!LoadNumber(TxCode->text().trimmed()) || disconnected_))
        return;
    setMode(EntryMode::Editing);
}

// Marks the shown number as disconnected today, after asking. This happens only while viewing a
// record still in use.
void frmTelNoMaster::disconnectNumber()
{
    if (!yearOpenForChanges())
        return;
    // Only a shown number that is in use can be disconnected.
    if (isEntering() || !hasRecord() || disconnected_)
        return;
    if (!askYesNo(QStringLiteral("Are you sure you want to Disconnect"), programTitle(), MessageIcon::Information))
        return;
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    long long changed = 0;
    // Only the number as shown is disconnected: one saved meanwhile on
    // another workstation is shown again first.
    runTransaction(db(), [&] {
        // Matches the number, its status, code, unit, company and loaded version, so it changes
        // only the record exactly as shown.
        changed = db().execute(
            QStringLiteral("Update corvina.acc_telnomaster set tel_status=1,tel_cancel_date=?,modified_by=?,"
                           "modified_date=?,modified_time=?,row_version=row_version+1 where tel_no=? and "
                           "tel_status=0 and tel_slno=? and unit_code=? and comp_code=? and row_version=?"),
            {dates::sqlDate(today), sessionUserNumber(), dates::auditDate(now.date()), dates::auditTime(now.time()),
             TxTelNo->text().trimmed(), TxCode->text().trimmed(), recordUnit_, session().compCode, version_});
        // Closes the open history period on the same day as the disconnection.
        if (changed > 0)
            number_history::close({recordUnit_, session().compCode, TxCode->text().trimmed()}, today);
    }, [&] { return changed > 0 && storedAsChangedNow(now, recordUnit_); });
    // Nothing was written, so the reason is reported and the stored record is loaded again,
    // without a second message.
    if (changed < 1) {
        const QString code = TxCode->text().trimmed();
        reportNotWritten(QStringLiteral("It was not disconnected; the stored record is shown now."), kNotDisconnected);
        LoadNumber(code, false);
        return;
    }
    // The row was written, so version_ and the disconnection line are brought up to date here
    // instead of reloading.
    ++version_;
    LbDis->setText(QStringLiteral("Disconnected"));
    disconnected_ = true;
    refreshHistory();
    CmDisconnect->setEnabled(false);
}

// Gives up the entry after mayDiscardEntry agrees, and returns to viewing.
void frmTelNoMaster::cancel()
{
    if (!mayDiscardEntry())
        return;
    // Taken before setMode, which replaces mode_.
    const bool wasEditing = mode_ == EntryMode::Editing;
    setMode(EntryMode::Viewing);
    // An edit given up shows the record as stored (another workstation's
    // change included).
    if (wasEditing && hasRecord())
        LoadNumber(TxCode->text().trimmed(), false);
}

// Opens the employee list for this company, starting from the typed code, and copies the chosen
// row's columns into the subscriber boxes.
void frmTelNoMaster::pickSubscriber()
{
    PickListRequest list = employeePickRequest(session().compCode, TxSubCode->text(), false);
    list.caption = QStringLiteral("Provider");
    // TxSubCode is listed first; its change handler clears the holder boxes that the later pairs
    // fill.
    pickInto(list, {{TxSubCode, 7}, {TxEmpCode, 1}, {TxSubscriber, 2}, {TxDeptName, 3}, {TxDesigName, 4},
                    {TxCompany, 5}, {TxUnitName, 6}});
}

// F1 in the subscriber code box opens the pick list and consumes the key; every other key returns
// false.
bool frmTelNoMaster::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() != Qt::Key_F1 || target != TxSubCode)
        return false;
    pickSubscriber();
    return true;
}

// Replaces the opener shared by every telephone number screen.
void frmTelNoMaster::setTrendOpener(std::function<void(const QString& number)> open)
{
    trendOpener() = std::move(open);
}

// Passes the shown number to the stored opener; a missing opener means nothing happens.
void frmTelNoMaster::showTrend()
{
    if (isEntering() || !hasRecord()) {
        showInfo(QStringLiteral("Please show a number first: its chart is of the bills stored for it."));
        return;
    }
    if (trendOpener())
        trendOpener()(TxTelNo->text().trimmed());
}
