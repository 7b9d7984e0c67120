#include "core/entry_filters.h"

#include "core/messages.h"

#include <QKeyEvent>
#include <QLineEdit>

void SelectAllText(QLineEdit* box)
{
    if (box)
        box->setSelection(0, static_cast<int>(box->text().size()));
}

QString amountMask(int decimals) { return QStringLiteral(".") + QString(decimals, '0'); }

namespace {

bool isZero(const QString& text)
{
    for (QChar c : text)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

// Puts the point back and gives the text exactly `decimals` decimal places.
// The caret stays at the same place in the integer part or decimal part.
NumericBoxState normalise(NumericBoxState s, int decimals)
{
    const qsizetype point = s.text.indexOf('.');
    QString integerPart = point < 0 ? s.text : s.text.left(point);
    QString decimalPart = point < 0 ? QString() : s.text.mid(point + 1);
    integerPart.remove('.');
    decimalPart.remove('.');
    if (decimalPart.size() > decimals)
        decimalPart.truncate(decimals);
    while (decimalPart.size() < decimals)
        decimalPart.append('0');
    s.text = integerPart + '.' + decimalPart;
    s.caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
    s.selectionStart = s.caret;
    s.selectionLength = 0;
    return s;
}

NumericBoxState resetIfZero(NumericBoxState s, const QString& mask)
{
    if (isZero(s.text) && s.text != mask) {
        s.text = mask;
        s.caret = 0;
        s.selectionStart = 0;
        s.selectionLength = 0;
    }
    return s;
}

NumericBoxState removeSelection(NumericBoxState s)
{
    s.text.remove(s.selectionStart, s.selectionLength);
    s.caret = s.selectionStart;
    s.selectionLength = 0;
    return s;
}

}  // namespace

NumericKeyResult FilterNumericKey(NumericBoxState state, int key, int maxLength, int decimals, KeyEventKind kind,
                                  bool negativesAllowed)
{
    NumericKeyResult result;
    NumericBoxState& s = result.state;
    s = state;
    s.caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
    if (s.selectionLength > 0)
        s.caret = s.selectionStart;

    if (decimals < 1) {
        // Integer box: digits and Backspace only.
        if (kind == KeyEventKind::KeyDown)
            result.keyPassed = true;
        else
            result.keyPassed = (key >= '0' && key <= '9') || key == '\b' || (negativesAllowed && key == '-');
        return result;
    }

    if (decimals > maxLength - 2) {
        result.invalidConfiguration = true;
        s = NumericBoxState{};
        return result;
    }

    const QString mask = amountMask(decimals);
    s = resetIfZero(s, mask);
    const int length = static_cast<int>(s.text.size());
    const int point = static_cast<int>(s.text.indexOf('.'));

    if (kind == KeyEventKind::KeyDown) {
        if (key != Qt::Key_Delete) {
            result.keyPassed = true;
            return result;
        }
        if (s.selectionLength > 0) {
            s = normalise(removeSelection(s), decimals);
        } else if (s.caret < length) {
            if (s.caret == point) {
                s.caret += 1;
            } else if (point >= 0 && s.caret > point) {
                s.text[s.caret] = '0';
                s.caret += 1;
            } else {
                s.text.remove(s.caret, 1);
            }
        }
        s.selectionStart = s.caret;
        s.selectionLength = 0;
        s = resetIfZero(s, mask);
        return result;
    }

    if (key == '.') {
        if (point >= 0)
            s.caret = point + 1;
        s.selectionStart = s.caret;
        s.selectionLength = 0;
        return result;
    }

    if (key == '-' && negativesAllowed) {
        if (s.caret == 0 && !s.text.startsWith('-') && s.text.size() < maxLength) {
            s.text.prepend('-');
            s.caret = 1;
            s.selectionStart = 1;
            s.selectionLength = 0;
        }
        return result;
    }

    if (key >= '0' && key <= '9') {
        const QChar digit(key);
        if (s.selectionLength > 0) {
            // Typing over a selection: the point and the decimal places come back.
            const int selectionEnd = s.selectionStart + s.selectionLength;
            NumericBoxState typed = s;
            if (point >= s.selectionStart && point < selectionEnd) {
                typed.text = s.text.left(s.selectionStart) + digit + '.' + s.text.mid(selectionEnd);
            } else {
                typed = removeSelection(s);
                typed.text.insert(typed.caret, digit);
            }
            typed.caret = s.selectionStart + 1;
            typed = normalise(typed, decimals);
            if (typed.text.size() <= maxLength)
                s = resetIfZero(typed, mask);
            return result;
        }
        if (s.caret >= length)
            return result;  // after the last decimal place
        if (point >= 0 && s.caret > point) {
            s.text[s.caret] = digit;  // takes the place of the digit to its right
        } else {
            if (length >= maxLength)
                return result;
            s.text.insert(s.caret, digit);
        }
        s.caret += 1;
        s.selectionStart = s.caret;
        s = resetIfZero(s, mask);
        return result;
    }

    if (key == '\b') {
        if (s.selectionLength > 0) {
            s = normalise(removeSelection(s), decimals);
        } else if (s.caret > 0) {
            const int before = s.caret - 1;
            if (before == point) {
                s.caret -= 1;
            } else if (point >= 0 && before > point) {
                s.text[before] = '0';
                s.caret -= 1;
            } else {
                s.text.remove(before, 1);
                s.caret -= 1;
            }
        }
        s.selectionStart = s.caret;
        s.selectionLength = 0;
        s = resetIfZero(s, mask);
        return result;
    }

    // Every other character is dropped.
    return result;
}

AmountBox::AmountBox(QLineEdit* box, int maxLength, int decimals)
    : QObject(box), box_(box), maxLength_(maxLength), decimals_(decimals)
{
    box_->setMaxLength(maxLength_);
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (box_->text().isEmpty() && decimals_ >= 1 && decimals_ <= maxLength_ - 2)
        box_->setText(amountMask(decimals_));
    box_->installEventFilter(this);
}

AmountBox* AmountBox::attach(QLineEdit* box, int maxLength, int decimals)
{
    return new AmountBox(box, maxLength, decimals);
}

bool AmountBox::apply(const NumericKeyResult& result)
{
    if (result.invalidConfiguration) {
        showInfo(QStringLiteral("Invalid decimal length ...!"));
        box_->clear();
        return true;
    }
    if (result.keyPassed)
        return false;
    const auto& s = result.state;
    if (box_->text() != s.text)
        box_->setText(s.text);
    if (s.selectionLength > 0)
        box_->setSelection(s.selectionStart, s.selectionLength);
    else
        box_->setCursorPosition(s.caret);
    return true;
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    NumericBoxState state;
    state.text = box_->text();
    state.caret = box_->cursorPosition();
    if (box_->hasSelectedText()) {
        state.selectionStart = box_->selectionStart();
        state.selectionLength = static_cast<int>(box_->selectedText().size());
    }
    if (key->key() == Qt::Key_Delete)
        return apply(FilterNumericKey(state, Qt::Key_Delete, maxLength_, decimals_, KeyEventKind::KeyDown));
    if (key->key() == Qt::Key_Backspace)
        return apply(FilterNumericKey(state, '\b', maxLength_, decimals_, KeyEventKind::KeyPress));
    const QString text = key->text();
    if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return apply(FilterNumericKey(state, text[0].unicode(), maxLength_, decimals_, KeyEventKind::KeyPress));
    // Movement, Enter, Tab and function keys go on as they are.
    return apply(FilterNumericKey(state, key->key(), maxLength_, decimals_, KeyEventKind::KeyDown));
}
