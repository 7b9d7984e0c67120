#pragma once
// The Help menu's windows: the keys of every screen, and what this program
// is and where it is connected.
#include "core/screens.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// Every screen's keys, read from the tables the screens' own key handling
// uses, with the keys that every screen shares and the main window's own.
class frmKeyboard : public Screen {
    Q_OBJECT
public:
    frmKeyboard();

    enum Column { KeyColumn = 0, WhatColumn };
    QTreeWidget* TvKeys;
    QPushButton* CmClose;

    // The lines under a heading ("Service Provider"), as "F5\tSave".
    QStringList keysUnder(const QString& heading) const;
    QStringList headings() const;
};

// The program's version, the database server it works on and that server's
// version, and the settings file.
class frmAbout : public Screen {
    Q_OBJECT
public:
    frmAbout();

    QLabel* LbVersion;
    QLabel* LbServer;
    QLabel* LbServerVersion;
    QLabel* LbSettings;
    QPushButton* CmClose;

    // "1.0", as the program was built.
    static QString programVersion();
};
