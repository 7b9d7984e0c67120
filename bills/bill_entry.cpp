#include "bills/bill_entry.h"
#include <QTableView>

#include "bills/bill_import.h"
#include "bills/bill_import_screen.h"
#include "bills/bill_lines_grid.h"
#include "bills/bill_month.h"
#include "bills/bill_store.h"
#include "core/database.h"
#include "core/error_log.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "widgets/code_field.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFinalised = QStringLiteral("Finalised");
const QString kSelectProvider = QStringLiteral("Please Select The Event.   ");
const QString kSameEntry = QStringLiteral("The Same Entry Already Exists.   ");
const QString kBillNotShown = QStringLiteral("There is no bill of this number in this unit and company.   ");
const QString kFinalisedMeanwhile =
    QStringLiteral("The bill was finalised meanwhile and can no longer be changed; it was not saved.   ");
const QString kBill = QStringLiteral("bill");
QString unusualLinesText(int count)
{
    if (count == 1)
        return QStringLiteral("1 line of this bill is more than its number's usual amount of the earlier months "
                              "(marked in Bill Amt; its tooltip gives the usual amount).   ");
    return QStringLiteral("%1 lines of this bill are more than their numbers' usual amounts of the earlier months "
                          "(marked in Bill Amt; the tooltips give the usual amounts).   ")
        .arg(count);
}
const QString kNoBillSeries =
    QStringLiteral("The bill numbers of this unit and company are not set up. Please ask the administrator.   ");
}  // namespace

namespace {
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmTelephoneExp"), QStringLiteral("Telephone Expense"),
     screens::entryKeys({
         screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider")),
         {Qt::Key_F1, {}, QStringLiteral("Pick one of the provider's numbers"), QStringLiteral("GrTelephone"), true,
          QStringLiteral("In a line's number: picks one of the provider's numbers in use")},
         {Qt::Key_Delete, Qt::ShiftModifier, QStringLiteral("Remove the line"), QStringLiteral("GrTelephone"), true},
         {Qt::Key_Up, {}, QStringLiteral("Line above"), QStringLiteral("GrTelephone"), true},
         {Qt::Key_Down, {}, QStringLiteral("Line below"), QStringLiteral("GrTelephone"), true},
         {Qt::Key_F7, {}, QStringLiteral("Import the provider's bill file"), QStringLiteral("CmImport"), false,
          QStringLiteral("Reads the provider's bill file, shows what matches, and puts the matched lines on the bill")},
     })});
}  // namespace

frmTelephoneExp::frmTelephoneExp()
{
    setWindowTitle(QStringLiteral("Telephone Expense"));
    QLabel* heading = makeTitle(this, QStringLiteral("Telephone Expense"));
    LbSerialNo = new QLabel(this);
    LbSerialNo->setObjectName(QStringLiteral("LbSerialNo"));
    LbSerialNo->setMinimumWidth(140);
    LbSerialNo->setFrameShape(QFrame::Panel);
    LbSerialNo->setFrameShadow(QFrame::Sunken);
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName", 100);
    TxProviderName->setReadOnly(true);
    DtMonth = makeMonthBox(this, "DtMonth", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    DtEntryDate = makeDateBox(this, "DtEntryDate", QDate::currentDate());
    TxRemarks = makeBox(this, "TxRemarks", 255);
    TxGrandTotal = makeBox(this, "TxGrandTotal", 20);
    TxGrandTotal->setAlignment(Qt::AlignRight);
    TxGrandTotal->setReadOnly(true);
    LbFinalise = new QLabel(this);
    LbFinalise->setObjectName(QStringLiteral("LbFinalise"));
    LbFinalise->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    Lines = new BillLinesGrid(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    // The cell editor counts as unsaved work only with typing of its own:
    // moved over the cells it shows their values without changing anything.
    Lines->TxMove->setProperty("notEntry", true);
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmFinalise = makeButton(this, "CmFinalise", QStringLiteral("Finalise"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));
    CmImport = makeButton(this, "CmImport", QStringLiteral("Import - F7"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Serial No"), this), 0, 0);
    head->addWidget(LbSerialNo, 0, 1);
    head->addWidget(LbFinalise, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("Provider"), this), 1, 0);
    head->addWidget(TxProviderCode, 1, 1);
    head->addWidget(TxProviderName, 1, 2, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Month"), this), 2, 0);
    head->addWidget(DtMonth, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Entry Date "), this), 2, 3);
    head->addWidget(DtEntryDate, 2, 4);
    head->setColumnStretch(2, 1);
    layout->addLayout(head);
    layout->addWidget(Lines, 1);
    auto* foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("Remarks"), this), 0, 0);
    foot->addWidget(TxRemarks, 0, 1);
    foot->addWidget(new QLabel(QStringLiteral("Grand Total"), this), 0, 2);
    foot->addWidget(TxGrandTotal, 0, 3);
    foot->setColumnStretch(1, 1);
    layout->addLayout(foot);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmImport);
    buttons->addStretch();
    for (QPushButton* b : {CmNew, CmEdit, CmFinalise, CmCancel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    selectAllOnFocus({TxProviderCode, TxRemarks});

    // Every provider's bill: cancelled providers may still have bills to enter.
    new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, false);
    // A bill's lines belong to its provider: another provider starts them anew.
    connect(TxProviderCode, &QLineEdit::textChanged, this, [this] {
        Lines->clear();
        Lines->setProviderCode(TxProviderCode->text());
    });
    connect(Lines, &BillLinesGrid::grandTotalChanged, TxGrandTotal, &QLineEdit::setText);
    Lines->setBillMonthSource([this] {
        return BillMonth{TxProviderCode->text(), DtMonth->date(), isEdit ? LbSerialNo->text() : QString()};
    });
    // Tab runs down the screen: the dates, the lines, the remarks.
    QWidget::setTabOrder(DtEntryDate, Lines->GrTelephone);
    QWidget::setTabOrder(Lines->GrTelephone, TxRemarks);
    connect(Lines, &BillLinesGrid::linesFinished, this, [this] { TxRemarks->setFocus(Qt::TabFocusReason); });
    connect(Lines, &BillLinesGrid::leftBackwards, this, [this] { DtEntryDate->setFocus(Qt::BacktabFocusReason); });
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newOrSave(); }));
    connect(CmEdit, &QPushButton::clicked, this, guardedSlot([this] { edit(); }));
    connect(CmFinalise, &QPushButton::clicked, this, guardedSlot([this] { finalise(); }));
    connect(CmCancel, &QPushButton::clicked, this, guardedSlot([this] { cancel(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmTelephoneExp::closeScreen);
    connect(CmImport, &QPushButton::clicked, this, guardedSlot([this] { importFile(); }));

    setFunctionKeys({
        {Qt::Key_F2, [this] { newOrSave(); }},
        {Qt::Key_F5, [this] { newOrSave(); }},
        {Qt::Key_F3, [this] {
             if (CmEdit->isEnabled())
                 edit();
         }},
        {Qt::Key_F8, [this] { cancel(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
        {Qt::Key_F7, [this] { importFile(); }},
    });
    setEnterOrder({
        {TxProviderCode, DtMonth, [this] { return !TxProviderCode->text().isEmpty(); }},
        {DtMonth, DtEntryDate},
        {DtEntryDate, DtEntryDate,
         [this] {
             // The lines begin at the first number.
             Lines->startLines();
             return false;
         }},
        {TxRemarks, CmNew},
    });

    TxGrandTotal->setText(QStringLiteral("0.00"));
    setMode(EntryMode::Viewing);
    // The key may be left over from elsewhere (the login keeps the user's
    // administrator mark there): the list loads the bill it opens again and
    // hears of a failure then.
    if (!session().openRecordKey.isEmpty())
        guarded([this] { LoadBill(session().openRecordKey, false); });
}

void frmTelephoneExp::setMode(EntryMode mode)
{
    const bool began = ::isEntering(mode) && !::isEntering(mode_);
    mode_ = mode;
    isEdit = mode == EntryMode::Editing;
    const bool entering = ::isEntering(mode);
    for (QWidget* field : std::initializer_list<QWidget*>{TxProviderCode, TxProviderName, DtMonth, DtEntryDate,
                                                          TxRemarks, TxGrandTotal})
        field->setEnabled(entering);
    Lines->setEntering(entering);
    // Only a stored bill that is not finalised can be edited or finalised, and
    // not while something is being entered.
    const bool changeable = !entering && stored_ && !finalised_;
    CmEdit->setEnabled(changeable);
    CmFinalise->setEnabled(changeable);
    CmClose->setEnabled(!entering);
    CmCancel->setEnabled(entering);
    CmImport->setEnabled(entering);
    CmNew->setText(entering ? kSaveCaption : kNewCaption);
    LbFinalise->setText(finalised_ ? kFinalised : QString());
    settleFocus(entering ? static_cast<QWidget*>(TxProviderCode) : CmNew);
    if (began)
        markEntryClean();
}

QString frmTelephoneExp::entrySnapshot() const
{
    QString picture = Screen::entrySnapshot();
    if (Lines->editorHoldsTyping())
        picture += Lines->TxMove->text();
    picture += QChar(0x1d);
    for (BillLine line : Lines->rows()) {
        for (int c = 1; c < kBillColumnCount; ++c)
            if (const QString* cell = billCell(line, static_cast<BillColumn>(c)))
                picture += *cell + QChar(0x1f);
        picture += QChar(0x1e);
    }
    return picture;
}


void frmTelephoneExp::ClearBill()
{
    const QDate today = QDate::currentDate();
    DtMonth->setDate(QDate(today.year(), today.month(), 1));
    DtEntryDate->setDate(today);
    TxProviderCode->clear();
    TxProviderName->clear();
    finalised_ = false;
    LbFinalise->clear();
    fileSha256_.clear();
    Lines->clear();
    TxRemarks->clear();
    TxGrandTotal->setText(QStringLiteral("0.00"));
}

bool frmTelephoneExp::LoadBill(const QString& billNo, bool report)
{
    const std::optional<StoredBill> bill = bill_store::loadBill(billNo.trimmed());
    if (!bill) {
        ClearBill();
        LbSerialNo->clear();
        stored_ = false;
        setMode(mode_);
        if (report)
            showInfo(kBillNotShown);
        return false;
    }
    const BillHeader& h = bill->header;
    LbSerialNo->setText(h.tel_bill_no);
    TxProviderCode->setText(h.tel_prov_code);  // empties the lines and the name
    TxProviderName->setText(h.prov_name);
    DtMonth->setDate(QDate(h.tel_bill_month.year(), h.tel_bill_month.month(), 1));
    DtEntryDate->setDate(h.tel_entry_date.isValid() ? h.tel_entry_date : QDate::currentDate());
    TxRemarks->setText(h.tel_remarks);
    Lines->loadLines(bill->lines);
    // The stored total is shown, not one worked out again.
    TxGrandTotal->setText(h.tel_bill_amt);
    stored_ = true;
    finalised_ = h.tel_finalise;
    version_ = h.row_version;
    fileSha256_ = h.tel_file_sha256;
    setMode(mode_);
    return true;
}

namespace {
BillHeader headerOf(const frmTelephoneExp& s)
{
    BillHeader h;
    h.tel_bill_no = s.LbSerialNo->text().trimmed();
    h.tel_prov_code = s.TxProviderCode->text().trimmed();
    h.tel_bill_month = s.DtMonth->date();
    h.tel_entry_date = s.DtEntryDate->date();
    h.tel_remarks = s.TxRemarks->text().trimmed();
    h.tel_bill_amt = s.TxGrandTotal->text();
    h.row_version = s.storedVersion();
    h.tel_file_sha256 = s.importedFile();
    return h;
}
}  // namespace

bool frmTelephoneExp::SaveNewBill()
{
    bill_store::InsertResult result;
    try {
        result = bill_store::insertBill(headerOf(*this), Lines->lines());
    } catch (const DbError& e) {
        showDbError(e);
        return false;
    }
    if (result.entryExists) {
        showInfo(kSameEntry);
        TxProviderCode->setFocus();
        return false;
    }
    if (result.billNo != LbSerialNo->text().trimmed()) {
        LbSerialNo->setText(result.billNo);
        showInfo(savedUnderText(result.billNo));
    }
    stored_ = true;
    version_ = 0;
    return true;
}

bool frmTelephoneExp::UpdateBill()
{
    bill_store::UpdateResult result;
    ChangeStamp changedBy;
    try {
        result = bill_store::updateBill(headerOf(*this), Lines->lines(), &changedBy);
    } catch (const DbError& e) {
        showDbError(e);
        return false;
    }
    switch (result) {
    case bill_store::UpdateResult::Saved:
        ++version_;
        return true;
    case bill_store::UpdateResult::Changed:
        // Nothing was written and the clerk's input stays on the screen.
        showInfo(changedElsewhereText(kBill, changedBy, keptOnScreenText(kBill)));
        return false;
    case bill_store::UpdateResult::Missing:
        showInfo(kNotSaved);
        return false;
    case bill_store::UpdateResult::Finalised:
        showInfo(kFinalisedMeanwhile);
        return false;
    }
    return false;
}

void frmTelephoneExp::newOrSave()
{
    if (!yearOpenForChanges())
        return;
    if (!isEntering()) {
        // Nothing changes until the next number has been read.
        const QString number = GetYearNumber(billSeries(session().compCode, session().unitCode));
        if (number.trimmed().isEmpty()) {
            showInfo(kNoBillSeries);
            return;
        }
        stored_ = false;
        ClearBill();
        LbSerialNo->setText(number);
        setMode(EntryMode::Adding);
        TxProviderCode->setFocus();
        prepareSaveAhead();
        return;
    }
    if (!CheckProviderAndMonth())
        return;
    // A number typed rather than chosen has no subscriber: the line would be
    // stored without its employee and amounts. A number that another bill of
    // the provider has for the month is billed again only when the clerk says so.
    if (!Lines->CheckLinesComplete() || !Lines->CheckBilledElsewhere())
        return;
    if (LbSerialNo->text().trimmed().isEmpty()) {
        showInfo(kNoCode);
        return;
    }
    const bool saved = mode_ == EntryMode::Editing ? UpdateBill() : SaveNewBill();
    if (saved) {
        setMode(EntryMode::Viewing);
        const QString billNo = LbSerialNo->text().trimmed();
        emit screenNews().recordSaved(QStringLiteral("bill"), billNo);
        announce(QStringLiteral("Bill ") + billNo + QStringLiteral(" saved"));
        // Told, not stopped: the amounts may well be right.
        if (const int unusual = Lines->unusualCount(); unusual > 0)
            showInfo(unusualLinesText(unusual));
    }
}

void frmTelephoneExp::edit()
{
    if (!yearOpenForChanges())
        return;
    if (isEntering()) {
        showInfo(kFinishEntryFirst);
        return;
    }
    // A number without a stored bill, or a finalised bill, cannot be edited.
    if (!stored_ || finalised_)
        return;
    // The edit starts from the bill as stored now, which another workstation
    // may have changed since it was shown.
    if (!LoadBill(LbSerialNo->text()) || finalised_)
        return;
    setMode(EntryMode::Editing);
    prepareSaveAhead();
}

void frmTelephoneExp::prepareSaveAhead()
{
    // Only to make the save lean: when it fails, the save prepares what it needs.
    try {
        bill_store::prepareSave();
    } catch (const DbError& e) {
        error_log::write(e);
    }
}

void frmTelephoneExp::finalise()
{
    if (!yearOpenForChanges())
        return;
    if (isEntering() || !stored_ || finalised_)
        return;
    const QString billNo = LbSerialNo->text().trimmed();
    if (!askYesNoDefaultNo(QStringLiteral("Finalise ") + billNo
                           + QStringLiteral("? A finalised bill can no longer be changed.")))
        return;
    ChangeStamp changedBy;
    switch (bill_store::finaliseBill(billNo, version_, &changedBy)) {
    case bill_store::UpdateResult::Saved:
        ++version_;
        finalised_ = true;
        setMode(EntryMode::Viewing);
        emit screenNews().recordSaved(QStringLiteral("bill"), billNo);
        announce(QStringLiteral("Bill ") + billNo + QStringLiteral(" finalised"));
        return;
    case bill_store::UpdateResult::Missing:
        showInfo(kBillNotShown);
        return;
    case bill_store::UpdateResult::Finalised:
    case bill_store::UpdateResult::Changed:
        // What the clerk saw is not what is stored: the stored bill is shown
        // and nothing is finalised unseen.
        showInfo(changedElsewhereText(kBill, changedBy,
                                      QStringLiteral("It was not finalised; the stored bill is shown now.")));
        LoadBill(billNo, false);
        return;
    }
}

bool frmTelephoneExp::CheckProviderAndMonth()
{
    // The provider's name comes with a provider chosen from its list (or a
    // stored bill): a code typed over it names no known provider, and a bill
    // of such a code would be stored and never listed.
    if (TxProviderCode->text().isEmpty() || TxProviderName->text().isEmpty()) {
        showCritical(kSelectProvider);
        TxProviderCode->setFocus();
        return false;
    }
    // The year's database holds the bills of the year's months only.
    if (!monthInYear(DtMonth->date(), session().finYearFrom, session().finYearTo)) {
        showCritical(monthOutsideYearText(DtMonth->date(), session().finYearFrom, session().finYearTo));
        DtMonth->setFocus();
        return false;
    }
    return true;
}

void frmTelephoneExp::importFile()
{
    if (!isEntering()) {
        showInfo(QStringLiteral("A file is imported into a bill being entered: press New (F2) or Edit (F3) first."));
        return;
    }
    if (!CheckProviderAndMonth())
        return;
    screens::show<frmBillImport>()->startFor(this);
}

bool frmTelephoneExp::acceptsImport(const QString& provider, const QDate& month) const
{
    const QDate shown = DtMonth->date();
    return isEntering() && TxProviderCode->text().trimmed() == provider && shown.year() == month.year()
        && shown.month() == month.month();
}

void frmTelephoneExp::takeImport(const QVector<BillLine>& lines, bool replace, const QString& remark,
                                 const QString& sha256)
{
    QVector<BillLine> all = replace ? QVector<BillLine>() : Lines->lines();
    all += lines;
    Lines->loadLines(all);
    Lines->ComputeGrandTotal();
    TxRemarks->setText(bill_import::remarksWith(TxRemarks->text(), remark));
    fileSha256_ = sha256;
}

void frmTelephoneExp::cancel()
{
    if (!mayDiscardEntry())
        return;
    const bool editingStored = mode_ == EntryMode::Editing && stored_;
    const bool adding = mode_ == EntryMode::Adding;
    setMode(EntryMode::Viewing);
    // An edit given up: the bill is shown as stored again, so that the screen
    // (and what Finalise would lock) is what was saved.
    if (editingStored)
        LoadBill(LbSerialNo->text(), false);
    // A new bill given up leaves nothing on the screen that could pass for a
    // stored one.
    if (adding) {
        ClearBill();
        LbSerialNo->clear();
        stored_ = false;
        setMode(EntryMode::Viewing);
    }
}

