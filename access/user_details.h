#pragma once
// The users of the current unit: new users are created here, existing ones
// get another name or user group. Passwords of existing users are changed
// by each user himself. Only administrators (the members of user 1's group)
// manage users.
#include "core/entry.h"
#include "core/screens.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

inline const QString kChooseUserGroup = QStringLiteral("Please Choose the User Group with F1.   ");
inline const QString kChooseUserToEdit = QStringLiteral("Please Choose the User to Edit in the List.   ");
inline const QString kOnlyAdministrators = QStringLiteral("Only administrators may manage users.   ");
inline const QString kUserIdTakenMeanwhile = QStringLiteral(
    "Another user was saved at the same moment under the same number. Please save again.   ");

class frmUserDetails : public Screen {
    Q_OBJECT
public:
    frmUserDetails();

    // Whether the session's user belongs to the administrators' group, the
    // group of user 1, as the users table says now. While the table is still
    // empty its first user may be set up.
    static bool mayManageUsers();
    // Opens the screen for an administrator; anyone else is told why not.
    static frmUserDetails* openForAdministrator();

    QGroupBox* FrUserDetails;
    QLineEdit* TxUserGroup;
    QLineEdit* TxUserName;
    QLineEdit* TxPwd;
    QTableWidget* GrUserDetails;
    QPushButton* CmNew;
    QPushButton* CmEdit;
    QPushButton* CmCancel;
    QPushButton* CmClose;

    // The grid's columns.
    enum Column { IdColumn = 0, NameColumn = 1, GroupNameColumn = 2, GroupCodeColumn = 3 };

    bool isEdit = false;

    void newOrSave();
    void edit();
    void cancel();
    void pickUserGroup();
    void setMode(EntryMode mode);
    EntryMode mode() const { return mode_; }

    // What the boxes stand for: the group code behind TxUserGroup's name and
    // the id of the user whose name TxUserName shows (while editing).
    QString userGroupCode() const { return groupCode_; }
    QString editedUserId() const { return userId_; }

    // Grid rows as the grid counts them: row 0 is the heading row, users
    // start in row 1.
    int gridRowCount() const;
    QString cell(int row, int column) const;
    void setCurrentRow(int row);

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
    QString discardQuestion() const override { return QStringLiteral("Discard the user being entered?"); }
    bool isEnteringRecord() const override { return isEntering(mode_); }
    void cancelEntry() override { cancel(); }

private:
    void FillGrid();
    // The edited user as stored now (name, group, version); false when the
    // user is no longer one of the unit's.
    bool showStoredUser();
    void ClearFields();
    bool InsertRecord();
    bool UpdateRecord();
    void copyRowToFields(int row);
    void showGridRow(int tableRow, const QString& id, const QString& name, const QString& groupName,
                     const QString& groupCode);

    EntryMode mode_ = EntryMode::Viewing;
    QString groupCode_;
    QString userId_;
    int version_ = 0;  // of the edited user as loaded
};
