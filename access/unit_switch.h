/*
 * Declares the Change Unit screen: a grid of the user's units and a Switch button that set the
 * session's unit.
 */
#pragma once
#include "core/screens.h"

class QPushButton;
class QTableWidget;

// Changes the unit of the session.
class frmSwitch : public Screen {
    Q_OBJECT
public:
    frmSwitch();

    QTableWidget* GrUnit;
    QPushButton* CmSwitch;

    void switchUnit();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
};
