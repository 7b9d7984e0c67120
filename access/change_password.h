#pragma once
// The logged-in user replaces his own password. The user shown is the last
// one who logged in on this workstation; the row changed must also be the
// session's user. The login also opens it, before any session, for a user
// who has no password yet to choose his first one.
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
    // For the login: the user (id and name as stored) has no password and
    // chooses one; there is no current password to type.
    void chooseFirstPassword(const QString& userId, const QString& userName);
    bool isFirstPassword() const { return !firstPasswordUserId_.isEmpty(); }

protected:
    // Passwords typed and not yet accepted are asked about before the screen
    // closes; Esc closes it.
    QString discardQuestion() const override { return QStringLiteral("Discard the password change?"); }
    bool isEnteringRecord() const override { return true; }
    void cancelEntry() override { closeScreen(); }

private:
    QString userId() const;
    bool storeNewPassword(const QString& userName, const QString& newPassword);

    QString firstPasswordUserId_;
};

