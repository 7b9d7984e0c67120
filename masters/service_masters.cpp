/*
 * Builds one screen class for a code-and-name master table, given a MasterKind naming its title,
 * captions, table, columns, code series and whether names are upper-cased; the provider and
 * service type screens differ only in that kind. While viewing, the sheet lists the table's rows
 * and a click loads a row's code, name and version. New reads the next code from the series and
 * starts an entry; saving inserts under a code claimed inside a transaction, or updates only while
 * row_version still matches the version shown. setMode switches the controls between viewing and
 * entering, and the F keys call the buttons' methods.
 */
#include "masters/service_masters.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/record_version.h"
#include "core/session_context.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_styles.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// F5 saves an entry, and fills the list again while none is being made.
std::vector<ScreenKey> masterKeys()
{
    std::vector<ScreenKey> keys = screens::entryKeys();
    // Only the second key's description is replaced; the rest stay as screens::entryKeys gives
    // them.
    keys[1].more = QStringLiteral("Saves the entry; while none is being made, fills the list again");
    return keys;
}
// Registered when this file's statics are initialised, under the screen's class name, with the
// same key table for both screens.
[[maybe_unused]] const ScreenKeyTable& kProviderKeys =
    screens::registerKeys({QStringLiteral("frmPhoneServiceProvider"), QStringLiteral("Service Provider"), masterKeys()});
[[maybe_unused]] const ScreenKeyTable& kServiceTypeKeys =
    screens::registerKeys({QStringLiteral("frmPhoneTypeMaster"), QStringLiteral("Service Type"), masterKeys()});
}  // namespace

ServiceMasterScreen::ServiceMasterScreen(const MasterKind& kind) : kind_(kind)
{
    setWindowTitle(kind_.title);
    LbTitle = makeTitle(this, kind_.title);
    TxCode = makeBox(this, "TxCode", 20);
    // The code is only set from the series or the list; it cannot be typed.
    TxCode->setReadOnly(true);
    TxName = makeBox(this, "TxName", 100);
    FbService = new ReportSheet(this);
    FbService->setObjectName(QStringLiteral("FbService"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(LbTitle, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Service Code"), this), 1, 0);
    layout->addWidget(TxCode, 1, 1);
    layout->addWidget(new QLabel(kind_.nameCaption, this), 2, 0);
    layout->addWidget(TxName, 2, 1);
    layout->addWidget(FbService, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmNew, CmEdit, CmCancel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 4, 0, 1, 2);
    FbService->setMinimumSize(460, 300);
    TxCode->setMaximumWidth(160);

    selectAllOnFocus({TxName});
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newOrSave(); }));
    connect(CmEdit, &QPushButton::clicked, this, guardedSlot([this] { edit(); }));
    connect(CmCancel, &QPushButton::clicked, this, guardedSlot([this] { cancel(); }));
    connect(CmClose, &QPushButton::clicked, this, &ServiceMasterScreen::closeScreen);
    connect(FbService, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Model rows count from 0 and sheet rows from 1, with the headings in row 1, so the first
        // record is model row 1, sheet row 2.
        const int row = index.row() + 1;
        // The heading row and the rows below the list hold no record.
        if (row < 2 || row > listRow)
            return;
        TxCode->setText(FbService->text(row, CodeColumn));
        TxName->setText(FbService->text(row, NameColumn));
        // The version kept by the list fill is what a later update checks against row_version.
        version_ = listVersions_.value(TxCode->text());
    });
    setFunctionKeys({
        {Qt::Key_F2, [this] { newOrSave(); }},
        {Qt::Key_F5, [this] {
             // Save while entering; the list filled again while viewing.
             if (isEntering(mode_))
                 newOrSave();
             else
                 fillList();
         }},
        {Qt::Key_F3, [this] { edit(); }},
        {Qt::Key_F8, [this] { cancel(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // The check runs for TxName: an empty name shows the message and returns false.
    setEnterOrder({{TxName, CmNew, [this] {
                        if (!TxName->text().trimmed().isEmpty())
                            return true;
                        showInfo(QStringLiteral("Please Enter the Service.   "));
                        return false;
                    }}});

    FbService->setLastColumn(CodeColumn);
    FbService->setSheetColumnWidth(NameColumn, 19000);
    // Width 0 hides the code column while keeping the codes that the click handler reads.
    FbService->setSheetColumnWidth(CodeColumn, 0);
    FbService->setText(1, NameColumn, QStringLiteral("Service"));
    FbService->setText(1, CodeColumn, QStringLiteral("Service Code"));
    FbService->setRowStyle(1, NameColumn, CodeColumn, sheetstyles::heading(8, QStringLiteral("Arial")));
    // The screen opens viewing, with every control enabled as laid out.
    setListFill([this] { FillList(); });
    fillList();
}

QString ServiceMasterScreen::storedName() const
{
    const QString name = TxName->text().trimmed();
    // Example: with upperCaseNames, '  acme net ' is stored as 'ACME NET'; the provider screen
    // sets the flag, the service type screen keeps names as typed.
    return kind_.upperCaseNames ? name.toUpper() : name;
}

void ServiceMasterScreen::FillList()
{
    // Row 1 holds the headings, so after n records listRow is n + 1, the last row a click accepts.
    listRow = 1;
    FbService->beginFill();
    // Lists every row not cancelled, of any unit and company, by name.
    Recordset rs = db().query(QStringLiteral("Select * from corvina.") + kind_.table
                              + QStringLiteral(" where cancel_flag=0 order by ") + kind_.nameColumn);
    const int name = rs.indexOf(kind_.nameColumn);
    const int code = rs.indexOf(kind_.codeColumn);
    const int version = rs.column(QString::fromLatin1(kVersionColumn));
    listVersions_.clear();
    const SheetStyle style = sheetstyles::body(8, false, QStringLiteral("Arial"));
    for (; !rs.eof(); rs.next()) {
        ++listRow;
        FbService->setText(listRow, NameColumn, rs.text(name));
        FbService->setText(listRow, CodeColumn, rs.text(code));
        // A code seen on two rows keeps the later row's version.
        listVersions_.insert(rs.text(code), static_cast<int>(rs.integer(version)));
        FbService->setStyle(listRow, NameColumn, style);
    }
    FbService->endFill();
}

void ServiceMasterScreen::setMode(EntryMode mode)
{
    // True only on moving from viewing into adding or editing, so switching between entry modes
    // does not mark the entry clean again.
    const bool began = isEntering(mode) && !isEntering(mode_);
    mode_ = mode;
    const bool entering = isEntering(mode);
    isEdit = mode == EntryMode::Editing;
    TxCode->setEnabled(entering);
    TxName->setEnabled(entering);
    CmCancel->setEnabled(entering);
    CmEdit->setEnabled(!entering);
    CmClose->setEnabled(!entering);
    // While entering, the list, Edit and Close are disabled, so no click can load another record
    // over the entry.
    FbService->setEnabled(!entering);
    CmNew->setText(entering ? kSaveCaption : kNewCaption);
    settleFocus(entering ? static_cast<QWidget*>(TxName) : CmNew);
    if (began)
        markEntryClean();
}

bool ServiceMasterScreen::ShowStored()
{
    const auto& s = session();
    // Looks the code up within the session's unit and company; with no row it returns false and
    // leaves the fields and version_ as they were.
    Recordset rs = db().query(QStringLiteral("Select ") + kind_.nameColumn + QStringLiteral(", row_version from corvina.")
                                  + kind_.table + QStringLiteral(" Where ") + kind_.codeColumn
                                  + QStringLiteral("=? and unit_code=? and comp_code=?"),
                              {TxCode->text().trimmed(), s.unitCode, s.compCode});
    if (rs.eof())
        return false;
    TxName->setText(rs.text(0));
    version_ = static_cast<int>(rs.integer(1));
    return true;
}


void ServiceMasterScreen::ClearFields()
{
    TxCode->clear();
    TxName->clear();
}

bool ServiceMasterScreen::InsertRecord()
{
    auto& s = session();
    {
        // The name is compared as it will be stored.
        Recordset same = db().query(QStringLiteral("Select * from corvina.") + kind_.table + QStringLiteral(" Where ")
                                        + kind_.nameColumn + QStringLiteral("=? and comp_code=?"),
                                    {storedName(), s.compCode});
        // The check is by company only and includes cancelled rows, so a name used in any unit of
        // the company, cancelled or not, blocks the insert.
        if (!same.eof()) {
            showInfo(QStringLiteral("The Same Service Already Exists.   "));
            TxCode->setFocus();
            return false;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString series = kind_.series(s.compCode);
    QString code;
    const bool saved = saveInTransaction(db(), [&] {
        // The predicate tells ClaimCode whether a candidate is already taken anywhere in the
        // table, of any unit or company.
        code = ClaimCode(QStringLiteral("corvina"), series, TxCode->text(), [this](const QString& candidate) {
            return !GetScalar(QStringLiteral("Select 1 from corvina.") + kind_.table + QStringLiteral(" Where ")
                                  + kind_.codeColumn + QStringLiteral("=?"),
                              {candidate})
                        .isEmpty();
        });
        db().execute(QStringLiteral("Insert into corvina.") + kind_.table + QStringLiteral("(unit_code, comp_code, ")
                         + kind_.codeColumn + QStringLiteral(", ") + kind_.nameColumn
                         + QStringLiteral(", created_by, created_date, created_time) Values(?,?,?,?,?,?,?)"),
                     {s.unitCode, s.compCode, code, storedName(), sessionUserNumber(),
                      dates::auditDate(now.date()), dates::auditTime(now.time())});
        // The series moves on in the same transaction, after the row with the claimed code is in.
        AdvanceSeries(QStringLiteral("corvina"), series, code);
    }, {}, [&] {
        return standsAsStamped(QStringLiteral("corvina.") + kind_.table, kind_.codeColumn + QStringLiteral("=?"), {code},
                               Stamp::Created, now);
    });
    // When the shown code was taken meanwhile, the record is saved under the claimed one, which
    // replaces the shown code and is reported.
    if (saved && code != TxCode->text().trimmed()) {
        TxCode->setText(code);
        showInfo(savedUnderText(code));
    }
    return saved;
}

bool ServiceMasterScreen::UpdateRecord()
{
    auto& s = session();
    const QDateTime now = QDateTime::currentDateTime();
    long long changed = 0;
    const bool saved = saveInTransaction(db(), [&] {
        // Example: shown with version_ 4, the update matches only while row_version is still 4 and
        // sets it to 5; version_ then becomes 5, so a second save without reloading still matches.
        changed = db().execute(QStringLiteral("Update corvina.") + kind_.table + QStringLiteral(" Set ") + kind_.nameColumn
                                   + QStringLiteral("=?,modified_by=?,modified_date=?,modified_time=?,"
                                                    "row_version=row_version+1 Where  ")
                                   + kind_.codeColumn + QStringLiteral("=? and unit_code=? and comp_code=? and row_version=?"),
                               {storedName(), sessionUserNumber(), dates::auditDate(now.date()),
                                dates::auditTime(now.time()), TxCode->text().trimmed(), s.unitCode, s.compCode,
                                version_});
    }, {}, [&] {
        // With no row changed, the third callback returns false without calling standsAsStamped.
        return changed > 0
            && standsAsStamped(QStringLiteral("corvina.") + kind_.table,
                               kind_.codeColumn + QStringLiteral("=? and unit_code=? and comp_code=?"),
                               {TxCode->text().trimmed(), s.unitCode, s.compCode}, Stamp::Modified, now, version_ + 1);
    });
    if (saved && changed < 1) {
        // Gone from the unit, or saved by another workstation since it was
        // shown: nothing written, the input stays.
        showInfo(notWrittenText(QStringLiteral("corvina.") + kind_.table,
                                QStringLiteral("t.") + kind_.codeColumn + QStringLiteral("=? and t.unit_code=? and t.comp_code=?"),
                                {TxCode->text().trimmed(), s.unitCode, s.compCode}, kind_.noun,
                                keptOnScreenText(kind_.noun), kNotSaved));
        return false;
    }
    if (saved)
        ++version_;
    return saved;
}

void ServiceMasterScreen::newOrSave()
{
    // From viewing, New starts an entry; while entering, the same button saves.
    if (!isEntering(mode_)) {
        // Nothing changes until the next code has been read.
        const QString code = GetNumber(kind_.series(session().compCode));
        if (code.trimmed().isEmpty())
            return;
        ClearFields();
        TxCode->setText(code);
        setMode(EntryMode::Adding);
        FillList();
        return;
    }
    if (TxName->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("Please Enter the Service Name.  "));
        TxName->setFocus();
        return;
    }
    if (TxCode->text().trimmed().isEmpty()) {
        showInfo(kNoCode);
        return;
    }
    const bool saved = mode_ == EntryMode::Editing ? UpdateRecord() : InsertRecord();
    if (!saved) {
        // setMode disabled the list when the entry began; a failed insert enables it again while
        // the entry stays in adding.
        if (mode_ == EntryMode::Adding)
            FbService->setEnabled(true);
        return;
    }
    setMode(EntryMode::Viewing);
    FillList();
    // "Service provider PSPTVM0000003 saved"
    QString noun = kind_.noun;
    // Only the first letter is raised, so 'service type' is announced as 'Service type'; both
    // kinds give a non-empty noun.
    noun[0] = noun[0].toUpper();
    announce(noun + QLatin1Char(' ') + TxCode->text().trimmed() + QStringLiteral(" saved"));
}

void ServiceMasterScreen::edit()
{
    if (isEntering(mode_)) {
        showInfo(kFinishEntryFirst);
        return;
    }
    // The edit starts from the record as stored now.
    if (!TxCode->text().trimmed().isEmpty())
        ShowStored();
    // ShowStored's result is ignored: a record gone from the unit leaves the fields as shown,
    // editing still begins, and the later update writes nothing and reports it.
    setMode(EntryMode::Editing);
}

void ServiceMasterScreen::cancel()
{
    // mayDiscardEntry may stop the cancel, leaving the entry as it is.
    if (!mayDiscardEntry())
        return;
    const bool wasEditing = mode_ == EntryMode::Editing;
    // Cancelling an add leaves the typed name and the code read from the series on screen; only an
    // edit given up reloads.
    setMode(EntryMode::Viewing);
    // An edit given up shows the record as stored (another workstation's
    // change included).
    if (wasEditing && !TxCode->text().trimmed().isEmpty()) {
        ShowStored();
        FillList();
    }
}

// Service providers are kept in acc_ph_ser_prov under providerSeries, their names upper-cased.
frmPhoneServiceProvider::frmPhoneServiceProvider()
    : ServiceMasterScreen({QStringLiteral("Service Provider"), QStringLiteral("Service Provider"),
                           QStringLiteral("service provider"), QStringLiteral("acc_ph_ser_prov"), QStringLiteral("prov_code"), QStringLiteral("prov_name"),
                           &providerSeries, true})
{
}

// Service types are kept in acc_ph_ser_type under serviceTypeSeries, their names kept as typed.
frmPhoneTypeMaster::frmPhoneTypeMaster()
    : ServiceMasterScreen({QStringLiteral("Service Type"), QStringLiteral("Service Name"),
                           QStringLiteral("service type"), QStringLiteral("acc_ph_ser_type"),
                           QStringLiteral("ser_code"), QStringLiteral("ser_name"), &serviceTypeSeries, false})
{
}
