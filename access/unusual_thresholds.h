#pragma once
// The company's thresholds of an unusual bill line, kept in the database:
// how many times the number's usual amount, and how much over it, a line
// must be to be marked. For administrators.
#include "bills/unusual_lines.h"
#include "core/screens.h"

class QLineEdit;
class QPushButton;

class frmUnusualThresholds : public Screen {
    Q_OBJECT
public:
    frmUnusualThresholds();
    // Opens the screen for an administrator; anyone else is told why not.
    static frmUnusualThresholds* openForAdministrator();

    QLineEdit* TxFactor;
    QLineEdit* TxAbove;
    QPushButton* CmSave;
    QPushButton* CmClose;

    // Shows the company's thresholds as stored now.
    void load();
    bool save();

private:
    int version_ = 0;
    bool stored_ = false;
};
