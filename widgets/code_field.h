#pragma once
// A code box with its name box beside it: F1 in the code opens the pick list
// of providers or service types, and a changed code empties the name, which
// no longer belongs to it (unless the screen keeps the name on a change).
#include <QObject>

class QLineEdit;

enum class CodeList { Provider, ServiceType, Company };
enum class OnCodeChange { EmptyName, KeepName };

class CodeField : public QObject {
    Q_OBJECT
public:
    // offeredOnly leaves cancelled entries out of the pick list.
    CodeField(QLineEdit* code, QLineEdit* name, CodeList list, bool offeredOnly,
              OnCodeChange onChange = OnCodeChange::EmptyName);

    QLineEdit* code() const { return code_; }
    QLineEdit* name() const { return name_; }
    // Opens the pick list; the chosen code and name go into the boxes.
    void pick();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* code_;
    QLineEdit* name_;
    CodeList list_;
    bool offeredOnly_;
};
