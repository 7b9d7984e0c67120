/*
 * Keeps the users of the session's unit: a grid lists those allowed to log in, and fields above it
 * add a user or change the chosen user's name and group. setMode moves the screen between Viewing,
 * Adding and Editing, enabling the fields and turning New into Save. The grid helpers count rows
 * from 1 with the heading as row 0, so cell and setCurrentRow step back one to the table's own
 * rows, which start at 0. A new user takes the number after the highest user_id; an edit is
 * written only while the row_version held in version_ still matches. Both saves are refused unless
 * mayManageUsers holds at that moment.
 */
#include "access/user_details.h"

#include "core/entry_filters.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/grid.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/record_version.h"
#include "core/passwords.h"
#include "core/session_context.h"
#include "widgets/pick_list.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kEnterUserName = QStringLiteral("Please Enter the usergroup.   ");
const QString kUserExists = QStringLiteral("User Already Exists.  May be in Other Units.   ");
const QString kUserNameExists = QStringLiteral("User Name Already Exists.   ");

// The grid starts this long (heading row included) and grows by a step
// whenever a user would not fit.
constexpr int kGridRows = 30;
constexpr int kGridStep = 10;

// Recognised by the error text; a clash on the user name and a clash on the new user number both
// arrive here.
bool isDuplicateKey(const DbError& error) { return error.message().contains(QLatin1String("Duplicate entry")); }
}  // namespace

namespace {
// Besides the entry keys, F1 in the group box opens the group list, handled by previewKey.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmUserDetails"), QStringLiteral("User Details"),
     screens::entryKeys({screens::pickKey(QStringLiteral("TxUserGroup"), QStringLiteral("Pick a user group"))})});
}  // namespace

frmUserDetails::frmUserDetails()
{
    setWindowTitle(QStringLiteral("User Details"));
    FrUserDetails = new QGroupBox(QStringLiteral("User Details"), this);
    FrUserDetails->setObjectName(QStringLiteral("FrUserDetails"));
    // The limits are those of the columns: user_group_name 60, user_name 50,
    // and the password as the login takes it.
    TxUserGroup = makeBox(FrUserDetails, "TxUserGroup", 60);
    TxUserName = makeBox(FrUserDetails, "TxUserName", 50);
    // The password is hashed before it is stored.
    TxPwd = makeBox(FrUserDetails, "TxPwd", 255);
    maskWithCircles(TxPwd);
    GrUserDetails = new QTableWidget(this);
    GrUserDetails->setObjectName(QStringLiteral("GrUserDetails"));
    CmNew = makeButton(this, "CmNew", kNewCaption);
    CmEdit = makeButton(this, "CmEdit", QStringLiteral("Edit - F3"));
    CmCancel = makeButton(this, "CmCancel", QStringLiteral("Cancel - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* fields = new QGridLayout(FrUserDetails);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"User Group", TxUserGroup}, {"User Name", TxUserName}, {"Password", TxPwd}};
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption), FrUserDetails);
        label->setBuddy(box);
        fields->addWidget(label, row, 0);
        fields->addWidget(box, row, 1);
        ++row;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FrUserDetails);
    layout->addWidget(GrUserDetails);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmNew, CmEdit, CmCancel, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The id and group code columns get width 0; they carry the keys that copyRowToFields and the
    // save use.
    setupGrid(GrUserDetails, {0, 2965, 2965, 0}, true);
    GrUserDetails->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("User Name"), QStringLiteral("User Group"), QString()});
    GrUserDetails->setMinimumHeight(260);
    // Tab leaves the list for the buttons.
    GrUserDetails->setTabKeyNavigation(false);

    selectAllOnFocus({TxUserGroup});
    setFunctionKeys({
        {Qt::Key_F2, [this] { newOrSave(); }},
        {Qt::Key_F5, [this] { newOrSave(); }},
        {Qt::Key_F3, [this] { edit(); }},
        {Qt::Key_F8, [this] { cancel(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // Enter moves on from the group and name boxes only when they hold text; from the password it
    // goes to Save.
    setEnterOrder({{TxUserGroup, TxUserName, [this] { return !TxUserGroup->text().trimmed().isEmpty(); }},
                   {TxUserName, TxPwd, [this] { return !TxUserName->text().trimmed().isEmpty(); }},
                   {TxPwd, CmNew}});
    // A group name typed over no longer stands for the group picked.
    connect(TxUserGroup, &QLineEdit::textEdited, this, [this] { groupCode_.clear(); });
    connect(CmNew, &QPushButton::clicked, this, guardedSlot([this] { newOrSave(); }));
    connect(CmEdit, &QPushButton::clicked, this, guardedSlot([this] { edit(); }));
    connect(CmCancel, &QPushButton::clicked, this, guardedSlot([this] { cancel(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmUserDetails::closeScreen);
    // The grid's table row is turned into the 1-based row that cell and copyRowToFields take.
    connect(GrUserDetails, &QTableWidget::cellClicked, this, [this](int tableRow, int) {
        // While a user is edited, a click shows another one for editing, as
        // stored now; what was typed for the one before is asked about first.
        if (!isEdit || cell(tableRow + 1, NameColumn).isEmpty())
            return;
        guarded([&] {
            // Typed but unsaved changes to the user shown are asked about before another user
            // replaces them.
            if (!mayDiscardEntry())
                return;
            const QString before = userId_;
            copyRowToFields(tableRow + 1);
            if (!showStoredUser()) {
                // The number of the user shown before is put back, so a save goes on using the
                // number of the user whose version_ is still held.
                userId_ = before;
                showInfo(kNotSaved);
                return;
            }
            // The user just loaded is not counted as unsaved input.
            markEntryClean();
        });
    });

    setMode(EntryMode::Viewing);
    setListFill([this] { FillGrid(); });
    fillList();
}

// With no users at all the first one may be created by anyone; otherwise the session's user must
// be in the same group as user 1. E.g. user 7 in group 2, user 1 in group 2: allowed; user 7 in
// group 3: not.
bool frmUserDetails::mayManageUsers()
{
    if (GetScalar(QStringLiteral("Select 1 from corvina.userdetails Limit 1")).isEmpty())
        return true;
    return !GetScalar(QStringLiteral("Select 1 from corvina.userdetails u Inner Join corvina.userdetails a On "
                                     "a.user_group_code=u.user_group_code Where a.user_id=1 And u.user_id=?"),
                      {session().userId})
                .isEmpty();
}

frmUserDetails* frmUserDetails::openForAdministrator()
{
    if (!mayManageUsers()) {
        showInfo(kOnlyAdministrators);
        return nullptr;
    }
    return screens::show<frmUserDetails>();
}

// Counts the heading: 29 table rows give 30.
int frmUserDetails::gridRowCount() const { return GrUserDetails->rowCount() + 1; }

QString frmUserDetails::cell(int row, int column) const { return cellText(GrUserDetails, row - 1, column); }

void frmUserDetails::setCurrentRow(int row) { GrUserDetails->setCurrentCell(row - 1, NameColumn); }

void frmUserDetails::showGridRow(int tableRow, const QString& id, const QString& name, const QString& groupName,
                                 const QString& groupCode)
{
    setCellText(GrUserDetails, tableRow, IdColumn, id);
    setCellText(GrUserDetails, tableRow, NameColumn, name);
    setCellText(GrUserDetails, tableRow, GroupNameColumn, groupName);
    setCellText(GrUserDetails, tableRow, GroupCodeColumn, groupCode);
}

// Starts at 29 table rows, 30 with the heading. The 29th user goes to table row 28; at the 30th,
// counter 30 reaches gridRowCount 30, the table grows to 39 rows, and the user goes to table row
// 29. The next growth comes at the 40th user.
void frmUserDetails::FillGrid()
{
    GrUserDetails->clearContents();
    GrUserDetails->setRowCount(kGridRows - 1);
    Recordset rs = db().query(
        QStringLiteral("Select corvina.userdetails.*,user_group_name From corvina.userdetails Inner Join "
                       "corvina.usergroups On userdetails.user_group_code=usergroups.user_group_code  where "
                       "userdetails.unit_code=? and user_login_allowed=1 order by userdetails.user_group_code, "
                       "userdetails.user_id"),
        {session().unitCode});
    // Column positions are looked up by name, since the query selects every column of the user
    // table.
    const int id = rs.column(QStringLiteral("user_id"));
    const int name = rs.column(QStringLiteral("user_name"));
    const int groupName = rs.column(QStringLiteral("user_group_name"));
    const int groupCode = rs.column(QStringLiteral("user_group_code"));
    int counter = 0;
    for (; !rs.eof(); rs.next()) {
        ++counter;
        if (counter >= gridRowCount())
            GrUserDetails->setRowCount(GrUserDetails->rowCount() + kGridStep);
        showGridRow(counter - 1, rs.text(id), rs.text(name), rs.text(groupName), rs.text(groupCode));
    }
    // As in the choice grids, the first user is the current one.
    GrUserDetails->setCurrentCell(0, NameColumn);
}

void frmUserDetails::setMode(EntryMode mode)
{
    // Only a change from Viewing into Adding or Editing marks the entry clean below; a change
    // between the two entering modes keeps what is already typed.
    const bool began = isEntering(mode) && !isEntering(mode_);
    mode_ = mode;
    const bool entering = isEntering(mode);
    isEdit = mode == EntryMode::Editing;
    for (QWidget* w : std::initializer_list<QWidget*>{TxUserName, TxUserGroup, CmCancel})
        w->setEnabled(entering);
    // A password is given to a new user only; an edit does not store one, so
    // nothing typed there could be taken for a new password.
    TxPwd->setEnabled(mode == EntryMode::Adding);
    CmEdit->setEnabled(!entering);
    CmClose->setEnabled(!entering);
    CmNew->setText(entering ? kSaveCaption : kNewCaption);
    settleFocus(entering ? static_cast<QWidget*>(TxUserGroup) : CmNew);
    if (began)
        markEntryClean();
}


// Reads the user by number in the session's unit and takes its row_version for UpdateRecord.
// Returns false when the user is no longer in this unit. The left join keeps a user whose group is
// missing, with an empty group name.
bool frmUserDetails::showStoredUser()
{
    Recordset rs = db().query(
        QStringLiteral("Select u.user_name, u.user_group_code, g.user_group_name, u.row_version from corvina.userdetails u "
                       "Left Join corvina.usergroups g on g.user_group_code=u.user_group_code "
                       "Where u.user_id=? and u.unit_code=?"),
        {userId_, session().unitCode});
    if (rs.eof())
        return false;
    TxUserName->setText(rs.text(0));
    groupCode_ = rs.text(1);
    TxUserGroup->setText(rs.text(2));
    version_ = static_cast<int>(rs.integer(3));
    return true;
}

// The user number and group code go as well, so an addition never carries the keys of the user
// shown before.
void frmUserDetails::ClearFields()
{
    TxUserGroup->clear();
    TxUserName->clear();
    TxPwd->clear();
    groupCode_.clear();
    userId_.clear();
}

// A blank row leaves the fields as they were.
void frmUserDetails::copyRowToFields(int row)
{
    if (cell(row, NameColumn).isEmpty())
        return;
    TxUserGroup->setText(cell(row, GroupNameColumn));
    groupCode_ = cell(row, GroupCodeColumn);
    TxUserName->setText(cell(row, NameColumn));
    userId_ = cell(row, IdColumn);
}

void frmUserDetails::pickUserGroup()
{
    PickListRequest list = codeNameList(
        QStringLiteral("Select user_group_code,user_group_name from usergroups Order by user_group_name "),
        QStringLiteral("User Groups"), QStringLiteral("User Group"), 3000);
    frmListView::ShowForm(list);
    auto& s = session();
    // The list's choice is read from pick slots 1 and 2 of the session, which are then cleared so
    // a later pick does not read this one.
    groupCode_ = s.pickValue(1);
    TxUserGroup->setText(s.pickValue(2));
    s.pickValue(1).clear();
    s.pickValue(2).clear();
}

// Refuses a name held by any user in any unit, then inserts under the next number and the hashed
// password, all in one transaction. A clash with another workstation's save is reported by name or
// by number, and the cursor goes back to the name only for a name clash.
bool frmUserDetails::InsertRecord()
{
    auto& s = session();
    // The name is compared as it will be stored, with the users of every unit.
    const QString name = TxUserName->text().trimmed();
    if (!GetScalar(QStringLiteral("Select 1 from corvina.userdetails Where user_name=?"), {name}).isEmpty()) {
        showInfo(kUserExists);
        TxUserName->setFocus();
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    bool nameTaken = false;
    const bool saved = saveInTransaction(
        db(),
        [&] {
            // The number is taken inside the transaction: a highest user_id of 41 gives 42. When
            // the maximum reads as no number, toLongLong gives 0 and the user gets 1.
            const long long newId =
                GetScalar(QStringLiteral("Select max(user_id) from corvina.userdetails")).toLongLong() + 1;
            db().execute(QStringLiteral("Insert into corvina.userdetails(unit_code,user_id,user_name,user_group_code,"
                                        "user_password,created_by,created_date,created_time) Values(?,?,?,?,?,?,?,?)"),
                         {s.unitCode, newId, name, groupCode_.trimmed(), passwords::hash(TxPwd->text().trimmed()),
                          sessionUserNumber(), dates::auditDate(now.date()), dates::auditTime(now.time())});
        },
        [&](const DbError& error) {
            // Other errors give no message of their own here.
            if (!isDuplicateKey(error))
                return QString();
            // Another workstation saved meanwhile: under this name, or under
            // the same new number.
            nameTaken = !GetScalar(QStringLiteral("Select 1 from corvina.userdetails Where user_name=?"), {name}).isEmpty();
            return nameTaken ? kUserExists : kUserIdTakenMeanwhile;
        },
        [&] {
            return standsAsStamped(QStringLiteral("corvina.userdetails"), QStringLiteral("user_name=? and unit_code=?"),
                                   {name, s.unitCode}, Stamp::Created, now);
        });
    if (nameTaken)
        TxUserName->setFocus();
    return saved;
}

// Renames the user or changes the group, never the password. The name must not belong to any other
// user, in any unit. The update matches the loaded row_version; on success version_ is raised to
// the value it wrote.
bool frmUserDetails::UpdateRecord()
{
    auto& s = session();
    const QString name = TxUserName->text().trimmed();
    if (!GetScalar(QStringLiteral("Select 1 from corvina.userdetails Where user_name=? And user_id<>?"), {name, userId_})
             .isEmpty()) {
        showInfo(kUserNameExists);
        TxUserName->setFocus();
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    long long changed = 0;
    const bool saved = saveInTransaction(
        db(),
        [&] {
            changed = db().execute(QStringLiteral("Update corvina.userdetails Set user_name=?,user_group_code=?,"
                                                  "modified_by=?,modified_date=?,modified_time=?,"
                                                  "row_version=row_version+1 Where  unit_code=? And user_id=? And "
                                                  "row_version=?"),
                                   {name, groupCode_.trimmed(), sessionUserNumber(), dates::auditDate(now.date()),
                                    dates::auditTime(now.time()), s.unitCode, userId_, version_});
        },
        [](const DbError& error) { return isDuplicateKey(error) ? kUserNameExists : QString(); },
        [&] {
            // The stamp is checked only after a row has changed.
            return changed > 0
                && standsAsStamped(QStringLiteral("corvina.userdetails"), QStringLiteral("unit_code=? and user_id=?"),
                                   {s.unitCode, userId_}, Stamp::Modified, now, version_ + 1);
        });
    if (saved && changed < 1) {
        // Gone from the unit, or saved elsewhere since it was loaded: nothing
        // written, the input stays.
        showInfo(notWrittenText(QStringLiteral("corvina.userdetails"), QStringLiteral("t.unit_code=? and t.user_id=?"),
                                {s.unitCode, userId_}, QStringLiteral("user"), keptOnScreenText(QStringLiteral("user")),
                                kNotSaved));
        return false;
    }
    // Follows the row_version+1 the update wrote, so a further save from the same fields still
    // matches.
    if (saved)
        ++version_;
    return saved;
}

// In Viewing it only clears the fields and starts an addition. In Adding or Editing it checks the
// right, the name, the picked group and, for an addition, the password, in that order, and then
// saves.
void frmUserDetails::newOrSave()
{
    if (!isEntering(mode_)) {
        ClearFields();
        setMode(EntryMode::Adding);
        return;
    }
    // The right is looked at again as the save happens: the screen may have
    // been open since before the user's group changed.
    if (!mayManageUsers()) {
        showInfo(kOnlyAdministrators);
        return;
    }
    if (TxUserName->text().trimmed().isEmpty()) {
        showInfo(kEnterUserName);
        TxUserName->setFocus();
        return;
    }
    if (groupCode_.trimmed().isEmpty()) {
        showInfo(kChooseUserGroup);
        TxUserGroup->setFocus();
        return;
    }
    // A password is required only for a new user.
    if (mode_ == EntryMode::Adding && TxPwd->text().trimmed().isEmpty()) {
        showInfo(kEnterPassword);
        TxPwd->setFocus();
        return;
    }
    if (mode_ == EntryMode::Editing) {
        if (!UpdateRecord())
            return;
        // The edited user's row shows the name as stored and the new group.
        for (int tableRow = 0; tableRow < GrUserDetails->rowCount(); ++tableRow) {
            if (cellText(GrUserDetails, tableRow, IdColumn) == userId_) {
                showGridRow(tableRow, userId_, TxUserName->text().trimmed(), TxUserGroup->text(), groupCode_);
                break;
            }
        }
        setMode(EntryMode::Viewing);
        announce(QStringLiteral("User ") + TxUserName->text().trimmed() + QStringLiteral(" saved"));
        return;
    }
    if (!InsertRecord())
        return;
    // The password is not left on the screen.
    TxPwd->clear();
    // Filled again after an insert, since the new user's number is given by the database.
    FillGrid();
    setMode(EntryMode::Viewing);
    announce(QStringLiteral("User ") + TxUserName->text().trimmed() + QStringLiteral(" saved"));
}

void frmUserDetails::edit()
{
    if (isEntering(mode_)) {
        showInfo(kFinishEntryFirst);
        return;
    }
    // No current row gives 0, which is turned away with the blank rows.
    const int row = GrUserDetails->currentRow() + 1;
    if (row < 1 || cell(row, NameColumn).isEmpty()) {
        showInfo(kChooseUserToEdit);
        return;
    }
    copyRowToFields(row);
    // The edit starts from the user as stored now.
    if (!showStoredUser()) {
        showInfo(kNotSaved);
        // The user is gone or unreadable, so the list is filled again to show the unit as it is
        // now.
        fillList();
        return;
    }
    setMode(EntryMode::Editing);
}

void frmUserDetails::cancel()
{
    // Unsaved changes are asked about first; refusing keeps the entry going.
    if (!mayDiscardEntry())
        return;
    ClearFields();
    setMode(EntryMode::Viewing);
}

bool frmUserDetails::previewKey(QKeyEvent* event, QWidget* target)
{
    // Only F1 in the group box is taken; every other key goes on as usual.
    if (event->key() != Qt::Key_F1 || target != TxUserGroup)
        return false;
    pickUserGroup();
    return true;
}
