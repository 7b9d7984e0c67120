#pragma once
// Behaviour shared by the entry boxes: select-all on focus, the key filter of
// amount boxes, which keeps the decimal point and a fixed number of decimal
// places in place whatever is typed or pasted, limits counted in whole
// characters, and the password mask.
#include <QObject>
#include <QString>

class QLineEdit;
class QPoint;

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
    bool digitDropped = false;          // a digit found no place: the box full, or after the last decimal
};

// Key-press keys are characters ('0'..'9', '.', '-', '\b' for Backspace);
// key-down keys are Qt::Key values (only Qt::Key_Delete is handled).
NumericKeyResult FilterNumericKey(NumericBoxState state, int key, int maxLength, int decimals, KeyEventKind kind,
                                  bool negativesAllowed = false);

enum class PasteRefusal {
    None,
    NotAnAmount,  // signs, letters, exponents, dates: the text is no plain amount
    DoesNotFit,   // more digits before the point, or decimals, than the box holds
};

struct NumericPasteResult {
    NumericKeyResult result;  // the box as it was when the paste is refused
    PasteRefusal refusal = PasteRefusal::None;
};

// A paste into an amount box, taken whole or not at all. The text, blanks
// and control characters around it aside, must read as an amount: digits,
// commas between digits (grouping, "1,500.00" or "1,50,000"), at most one
// point with digits after it; nothing else. Its digits are then typed through
// the key filter from the caret, and must all find their place (trailing
// zeros of the decimals aside). Text of nothing but blanks changes nothing.
NumericPasteResult FilterNumericPaste(NumericBoxState state, const QString& text, int maxLength, int decimals);
// The message of a refused paste, naming what was pasted.
QString pasteRefusalText(PasteRefusal refusal, const QString& text, int maxLength, int decimals);

// The mask of an empty amount box: "." and one zero per decimal place.
QString amountMask(int decimals);

// Turns a line edit into an amount box: right aligned, at most maxLength
// characters, decimals places always shown. Pasted text (Ctrl+V, Shift+Insert,
// the context menu) is taken whole through the key filter when it reads as an
// amount that fits, and is otherwise refused with a message, the box left as
// it was (FilterNumericPaste); text cannot be dropped into the box; any other
// edit of the box's own (cut, undo, QLineEdit::paste or insert called
// directly) is replayed through the filter, what it inserts taken as a paste.
class AmountBox : public QObject {
    Q_OBJECT
public:
    AmountBox(QLineEdit* box, int maxLength = 12, int decimals = 2);
    bool eventFilter(QObject* watched, QEvent* event) override;
    static AmountBox* attach(QLineEdit* box, int maxLength = 12, int decimals = 2);

    // Types the clipboard's text into the box at the caret.
    void paste();

private:
    NumericBoxState state() const;
    bool apply(const NumericKeyResult& result);
    // Applies a paste's result, or tells why it was refused; false when refused.
    bool applyPaste(const NumericPasteResult& pasted, const QString& text);
    void showContextMenu(const QPoint& globalPos);
    void refilterEdit();
    QLineEdit* box_;
    int maxLength_;
    int decimals_;
    QString shown_;  // the text before the edit in progress
};

// The number of characters (code points) of a text; a lone surrogate counts as one.
int characterCount(const QString& text);

struct LimitedEdit {
    QString text;
    int caret = 0;
    bool refused = false;  // nothing of the edit fits: the text stays as it was
};

// An edit turned `before` into `after`, leaving the caret at `caret` just after
// what it inserted. Keeps at most `limit` characters by dropping the end of the
// inserted text, whole characters only, so that no half of a surrogate pair is
// ever left; unpaired surrogates inserted are dropped as well.
LimitedEdit limitInsertion(const QString& before, const QString& after, int caret, int limit);

// Limits a box to `limit` characters. QLineEdit::setMaxLength counts UTF-16
// units and so cuts a character outside the Basic Multilingual Plane (an
// emoji) in half, which the database driver then refuses. Typing beyond the
// limit is refused; a paste keeps what fits.
void limitCharacters(QLineEdit* box, int limit);
// The limit set by limitCharacters; 0 when there is none.
int characterLimit(const QLineEdit* box);

// Password boxes show "*" for each character, whatever the style's own mask.
void maskWithStars(QLineEdit* box);
// The session tools' password boxes: a filled circle for each character.
void maskWithCircles(QLineEdit* box);
