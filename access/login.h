#pragma once
#include "core/screens.h"

class QLineEdit;
class QPushButton;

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

private:
    void refuse();
};
