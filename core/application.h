#pragma once
// The program's application object. Every action runs in its own guard
// (core/guard.h); notify() is only the last net for anything that slipped past.
#include <QApplication>

class CorvinaApplication : public QApplication {
    Q_OBJECT
public:
    CorvinaApplication(int& argc, char** argv);
    // Lists still loading in the background are given up, their threads ended.
    ~CorvinaApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;
};
