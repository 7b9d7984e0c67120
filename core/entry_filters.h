#pragma once
// Keyboard behaviour shared by the entry screens: select-all on focus and the
// key filter of amount boxes, which keeps the decimal point and a fixed number
// of decimal places in place whatever is typed.
#include <QObject>
#include <QString>

class QLineEdit;

// Selects the whole text, so typing replaces it.
void SelectAllText(QLineEdit* box);

struct NumericBoxState {
    QString text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
};

enum class KeyEventKind { KeyDown, KeyPress };

struct NumericKeyResult {
    NumericBoxState state;
    bool keyPassed = false;             // the box handles the key itself, unchanged
    bool invalidConfiguration = false;  // "Invalid decimal length ...!" is due
};

// Key-press keys are characters ('0'..'9', '.', '-', '\b' for Backspace);
// key-down keys are Qt::Key values (only Qt::Key_Delete is handled).
NumericKeyResult FilterNumericKey(NumericBoxState state, int key, int maxLength, int decimals, KeyEventKind kind,
                                  bool negativesAllowed = false);

// The mask of an empty amount box: "." and one zero per decimal place.
QString amountMask(int decimals);

// Turns a line edit into an amount box: right aligned, at most maxLength
// characters, decimals places always shown.
class AmountBox : public QObject {
    Q_OBJECT
public:
    AmountBox(QLineEdit* box, int maxLength = 12, int decimals = 2);
    bool eventFilter(QObject* watched, QEvent* event) override;
    static AmountBox* attach(QLineEdit* box, int maxLength = 12, int decimals = 2);

private:
    bool apply(const NumericKeyResult& result);
    QLineEdit* box_;
    int maxLength_;
    int decimals_;
};
