#pragma once
#include "core/screens.h"

class QTimer;

// The opening picture; it stays for twenty ticks of its timer, then hands
// over to the login screen.
class frmSplash : public Screen {
    Q_OBJECT
public:
    frmSplash();
    QTimer* Timer1;
    void tick();
    int level() const { return level_; }

private:
    int counter_ = 0;
    int level_ = 0;
};
