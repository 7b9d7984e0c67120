#pragma once
#include "core/screens.h"

class QPushButton;
class QTableWidget;

// Chosen right after login: the company to work in; then the main window
// opens. Opened from the main window (its toolbar), it changes the company of
// the session; leaving it then changes nothing and ends nothing.
class frmChangeCompany : public Screen {
    Q_OBJECT
public:
    frmChangeCompany();

    QTableWidget* GrCompany;
    QPushButton* CmSwitch;
    QPushButton* CmClose;

    void logOn();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loggedOn_ = false;
    bool switching_ = false;  // opened from the main window
};
