/*
 * Declares the login screen: a Screen with public name and password boxes and OK and Exit buttons,
 * whose checkLogin makes the whole login decision and whose key hook carries Enter through the
 * form.
 */
#pragma once
#include "core/screens.h"

class QLineEdit;
class QPushButton;

inline const QString kNoPasswordYet = QStringLiteral("Your account has no password yet. Please set one now.");

class frmLogin : public Screen {
    Q_OBJECT
public:
    frmLogin();

    QLineEdit* TxtUserName;
    QLineEdit* TxtPassword;
    QPushButton* CmOk;
    QPushButton* CmExit;

    void checkLogin();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
    // Esc does not end the program: that is the Exit button's.
    void escapePressed() override {}

private:
    void refuse();
    void askForFirstPassword(const QString& userId, const QString& userName);
};
