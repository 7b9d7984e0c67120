#pragma once
// The program's application object. Its event guard catches what an action
// leaves unhandled: a database error becomes an information message with the
// database's own text, and the program goes on.
#include <QApplication>

class CorvinaApplication : public QApplication {
    Q_OBJECT
public:
    CorvinaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what went wrong in an action and rolls back an open transaction.
void reportUnhandled(const std::exception_ptr& error);
