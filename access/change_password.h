#pragma once
// The logged-in user replaces his own password. The user shown is the last
// one who logged in on this workstation; the row changed must also be the
// session's user.
#include "core/screens.h"

class QLabel;
class QLineEdit;
class QPushButton;

inline const QString kNotTheSessionUser = QStringLiteral(
    "The user shown is not the user logged in; the password was not changed.   ");

class frmChangePassword : public Screen {
    Q_OBJECT
public:
    frmChangePassword();

    QLabel* LbUserName;
    QLineEdit* TxCurPwd;
    QLineEdit* TxNewPwd;
    QLineEdit* TxConfirmPwd;
    QPushButton* CmAccept;
    QPushButton* CmClose;

    void accept();

private:
    bool storeNewPassword(const QString& userName, const QString& newPassword);
};

