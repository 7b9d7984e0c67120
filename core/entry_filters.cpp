/*
 * Shapes amount boxes into fixed-point text and caps other boxes by whole characters.
 * FilterNumericKey and FilterNumericPaste map a NumericBoxState (text, caret, selection) plus a
 * key or pasted text to the next state without touching any widget; AmountBox, an event filter
 * owned by its QLineEdit, reads the box's state, runs the filter on each key, paste or unseen
 * edit, and writes the result back. In a decimal box the filter keeps digits, one point and
 * exactly `decimals` places, and a zero value falls back to the mask (".00" for two places).
 * CharacterLimit, installed by limitCharacters, counts a surrogate pair as one character;
 * MaskStyle sets a password box's mask character.
 */
#include "core/entry_filters.h"

#include "core/messages.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QValidator>

void SelectAllText(QLineEdit* box)
{
    if (box)
        box->setSelection(0, static_cast<int>(box->text().size()));
}

// With 2 decimals this gives ".00", the text of an empty amount box.
QString amountMask(int decimals) { return QStringLiteral(".") + QString(decimals, '0'); }

namespace {

// Any text without a digit 1 to 9 counts as zero: "", "-", "0.00" and "-.0" all do.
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
    // Only the first point splits the parts; further points are dropped. With 2 places "12.5"
    // becomes "12.50", "1234" "1234.00", "1.2.3" "1.23", and "3.456" "3.45", cut without rounding.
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
    // A zero value shown otherwise, such as "0.00" or "-.00", goes back to the mask with the caret
    // at its start.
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
    // A caret past the text is pulled back, and with a selection the caret stands at its start, as
    // each branch below expects.
    s.caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
    if (s.selectionLength > 0)
        s.caret = s.selectionStart;

    // With no decimal places the box itself inserts what passes; keyPassed only decides whether
    // the key goes through. KeyDown events, movement keys among them, all pass.
    if (decimals < 1) {
        // Integer box: digits and Backspace only.
        if (kind == KeyEventKind::KeyDown)
            result.keyPassed = true;
        else
            result.keyPassed = (key >= '0' && key <= '9') || key == '\b' || (negativesAllowed && key == '-');
        return result;
    }

    // Room is needed for the point and one integer digit: maxLength 6 allows up to 4 places, while
    // 5 places is refused and the state emptied.
    if (decimals > maxLength - 2) {
        result.invalidConfiguration = true;
        s = NumericBoxState{};
        return result;
    }

    const QString mask = amountMask(decimals);
    s = resetIfZero(s, mask);
    const int length = static_cast<int>(s.text.size());
    const int point = static_cast<int>(s.text.indexOf('.'));

    // Of KeyDown keys only Delete is handled; arrows, Home, Tab and the like are passed to the
    // box.
    if (kind == KeyEventKind::KeyDown) {
        if (key != Qt::Key_Delete) {
            result.keyPassed = true;
            return result;
        }
        if (s.selectionLength > 0) {
            s = normalise(removeSelection(s), decimals);
        } else if (s.caret < length) {
            // Delete at the point steps over it; in the decimal part it writes 0 and steps right
            // so the places keep their count; in the integer part it removes the character.
            // Example: "12.34" with the caret at 3 gives "12.04", caret 4.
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

    // The point key is never inserted: it puts the caret just after the existing point.
    if (key == '.') {
        if (point >= 0)
            s.caret = point + 1;
        s.selectionStart = s.caret;
        s.selectionLength = 0;
        return result;
    }

    if (key == '-' && negativesAllowed) {
        // A minus goes only at the very start, once, and only while the text is shorter than
        // maxLength.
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
            // A selection covering the point becomes the digit and a point, so what follows it
            // becomes the decimal part. With 2 places, "123.45" with "3.4" selected and 9 typed
            // gives "129.5", normalised to "129.50" with the caret at 3.
            if (point >= s.selectionStart && point < selectionEnd) {
                typed.text = s.text.left(s.selectionStart) + digit + '.' + s.text.mid(selectionEnd);
            } else {
                typed = removeSelection(s);
                typed.text.insert(typed.caret, digit);
            }
            typed.caret = s.selectionStart + 1;
            typed = normalise(typed, decimals);
            // Too long a result leaves the state as it was and reports the digit dropped.
            if (typed.text.size() <= maxLength)
                s = resetIfZero(typed, mask);
            else
                result.digitDropped = true;
            return result;
        }
        if (s.caret >= length) {
            result.digitDropped = true;
            return result;  // after the last decimal place
        }
        // In the decimal part a digit overwrites and keeps the width, so only the integer part is
        // checked against maxLength. Example: ".00" with the caret at 0 and 5 typed gives "5.00",
        // caret 1.
        if (point >= 0 && s.caret > point) {
            s.text[s.caret] = digit;  // takes the place of the digit to its right
        } else {
            if (length >= maxLength) {
                result.digitDropped = true;
                return result;
            }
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
            // Backspace mirrors Delete on the character left of the caret: across the point it
            // only moves, a decimal place becomes 0, an integer digit is removed. Example: "12.34"
            // with the caret at 5 gives "12.30", caret 4.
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

NumericPasteResult FilterNumericPaste(NumericBoxState state, const QString& text, int maxLength, int decimals)
{
    NumericPasteResult pasted;
    pasted.result.state = state;
    QString printable;
    for (QChar c : text)
        printable += c.isPrint() ? c : QChar(QLatin1Char(' '));
    const QString amount = printable.trimmed();
    if (amount.isEmpty())
        return pasted;
    // Digits with optional comma groups, then an optional point and fraction: "1,500.25" gives
    // whole "1500" and fraction "25", ".5" an empty whole; "1 500", "-5" and "1.2.3" do not match.
    static const QRegularExpression plain(QStringLiteral("^([0-9]+(?:,[0-9]+)*)?(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = plain.match(amount);
    QString whole = match.captured(1).remove(QLatin1Char(','));
    QString fraction = match.captured(2);
    // A lone "." matches with both parts empty and is refused; an integer box refuses any point,
    // even in "5.00".
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty())
        || (decimals < 1 && amount.contains(QLatin1Char('.')))) {
        pasted.refusal = PasteRefusal::NotAnAmount;
        return pasted;
    }
    // Zeros that change nothing are not typed: they would find no place.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Trailing fraction zeros are cut only down to the box's places: with 2 places "1.2500" types
    // "1.25" and "1.000" types "1.00".
    while (fraction.size() > std::max(decimals, 0) && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString typed = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    NumericKeyResult result;
    result.state = state;
    // Each character is typed through FilterNumericKey. On the mask ".00" with the caret at 0,
    // "12.5" types 1 and 2, the point moves the caret past ".", then 5 overwrites, giving "12.50"
    // with the caret at 4.
    for (QChar c : typed) {
        const NumericKeyResult key =
            FilterNumericKey(result.state, c.unicode(), maxLength, decimals, KeyEventKind::KeyPress);
        if (key.invalidConfiguration) {
            pasted.result = key;
            return pasted;
        }
        // One dropped digit refuses the whole paste; pasted.result still holds the given state, so
        // the box keeps what it showed.
        if (key.digitDropped) {
            pasted.refusal = PasteRefusal::DoesNotFit;
            return pasted;
        }
        if (!key.keyPassed) {
            result.state = key.state;
            continue;
        }
        // An integer box lets accepted keys through to the box; here nobody
        // else will insert them.
        NumericBoxState& s = result.state;
        if (s.selectionLength > 0) {
            s = removeSelection(s);
            s.selectionStart = s.caret;
        }
        // The integer filter does not check maxLength, so each inserted character is checked here.
        if (s.text.size() >= maxLength) {
            pasted.refusal = PasteRefusal::DoesNotFit;
            return pasted;
        }
        s.text.insert(s.caret, c);
        s.caret += 1;
        s.selectionStart = s.caret;
    }
    pasted.result = result;
    return pasted;
}

QString pasteRefusalText(PasteRefusal refusal, const QString& text, int maxLength, int decimals)
{
    // What was pasted, on one line and not too long to read.
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    switch (refusal) {
    case PasteRefusal::None:
        break;
    case PasteRefusal::NotAnAmount:
        return QStringLiteral("The pasted text is not an amount: ") + shown + QStringLiteral("   ");
    case PasteRefusal::DoesNotFit: {
        const int places = std::max(decimals, 0);
        // Digits before the point are what maxLength leaves after the places and the point:
        // maxLength 12 with 2 places gives 9 and 2; an integer box with maxLength 10 gives 10 and
        // 0.
        const int digits = maxLength - (places > 0 ? places + 1 : 0);
        return QStringLiteral("The pasted amount does not fit the box, which holds %1 digits before the point and %2 "
                              "after it: %3   ")
            .arg(digits)
            .arg(places)
            .arg(shown);
    }
    }
    return {};
}

// Parented to the box, so the filter is deleted with it.
AmountBox::AmountBox(QLineEdit* box, int maxLength, int decimals)
    : QObject(box), box_(box), maxLength_(maxLength), decimals_(decimals)
{
    box_->setMaxLength(maxLength_);
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The mask is set only for a configuration FilterNumericKey accepts.
    if (box_->text().isEmpty() && decimals_ >= 1 && decimals_ <= maxLength_ - 2)
        box_->setText(amountMask(decimals_));
    // A drop would put text into the box past the filter.
    box_->setAcceptDrops(false);
    box_->installEventFilter(this);
    shown_ = box_->text();
    // textEdited comes before textChanged, so shown_ still holds the text
    // before the edit when an edit is looked at.
    connect(box_, &QLineEdit::textEdited, this, &AmountBox::refilterEdit);
    connect(box_, &QLineEdit::textChanged, this, [this] { shown_ = box_->text(); });
}

AmountBox* AmountBox::attach(QLineEdit* box, int maxLength, int decimals)
{
    return new AmountBox(box, maxLength, decimals);
}

NumericBoxState AmountBox::state() const
{
    NumericBoxState state;
    state.text = box_->text();
    state.caret = box_->cursorPosition();
    if (box_->hasSelectedText()) {
        state.selectionStart = box_->selectionStart();
        state.selectionLength = static_cast<int>(box_->selectedText().size());
    }
    return state;
}

// The return value tells eventFilter whether to consume the event; it is false only when the key
// is passed to the box.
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
    // setText runs only on a change; it emits textChanged, which updates shown_, but not
    // textEdited, so refilterEdit does not run on it.
    if (box_->text() != s.text)
        box_->setText(s.text);
    if (s.selectionLength > 0)
        box_->setSelection(s.selectionStart, s.selectionLength);
    else
        box_->setCursorPosition(s.caret);
    return true;
}

// False when the paste was refused, after the user is told why.
bool AmountBox::applyPaste(const NumericPasteResult& pasted, const QString& text)
{
    if (pasted.refusal == PasteRefusal::None) {
        apply(pasted.result);
        return true;
    }
    showInfo(pasteRefusalText(pasted.refusal, text, maxLength_, decimals_));
    return false;
}

void AmountBox::paste()
{
    if (box_->isReadOnly() || !box_->isEnabled())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    applyPaste(FilterNumericPaste(state(), text, maxLength_, decimals_), text);
}

void AmountBox::showContextMenu(const QPoint& globalPos)
{
    // The standard menu, with its Paste typing the clipboard like Ctrl+V.
    QMenu* menu = box_->createStandardContextMenu();
    // The caption is matched by prefix since the action's text may hold more after it; its own
    // connections are removed so only this paste runs.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (!action->text().startsWith(pasteCaption))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, &AmountBox::paste);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void AmountBox::refilterEdit()
{
    // An edit the key filter did not see (cut, undo, a paste or insert called
    // directly): what it replaced and what it inserted, found by comparing the
    // texts before and after, are typed again through the filter.
    const QString before = shown_;
    const QString after = box_->text();
    // Common prefix and suffix of the texts before and after; the suffix stops at the prefix so
    // they never overlap. ".00" becoming "7.00" gives prefix 0, suffix 3, inserted "7"; "12.50"
    // becoming "1.50" gives prefix 1, suffix 3 and nothing inserted, so the removed "2" is
    // selected and deleted as by Delete.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    NumericBoxState s;
    s.text = before;
    s.caret = static_cast<int>(prefix);
    s.selectionStart = s.caret;
    s.selectionLength = static_cast<int>(before.size() - prefix - suffix);
    if (inserted.isEmpty()) {
        apply(FilterNumericKey(s, Qt::Key_Delete, maxLength_, decimals_, KeyEventKind::KeyDown));
        return;
    }
    // What was inserted is taken as a paste: refused, the box shows what it
    // showed before.
    const NumericPasteResult pasted = FilterNumericPaste(s, inserted, maxLength_, decimals_);
    if (pasted.refusal != PasteRefusal::None) {
        // The old text goes back first, caret at the edit, before applyPaste reports the refusal.
        NumericKeyResult before;
        before.state = s;
        before.state.selectionLength = 0;
        apply(before);
    }
    applyPaste(pasted, inserted);
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The paste shortcut types the clipboard through the filter instead of inserting it.
    if (key->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    const NumericBoxState state = this->state();
    // Delete is filtered as a KeyDown; Backspace is sent as the character '\b' that the KeyPress
    // branch handles.
    if (key->key() == Qt::Key_Delete)
        return apply(FilterNumericKey(state, Qt::Key_Delete, maxLength_, decimals_, KeyEventKind::KeyDown));
    if (key->key() == Qt::Key_Backspace)
        return apply(FilterNumericKey(state, '\b', maxLength_, decimals_, KeyEventKind::KeyPress));
    const QString text = key->text();
    // Ctrl and Alt combinations fall to the KeyDown call below, which passes them to the box.
    if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return apply(FilterNumericKey(state, text[0].unicode(), maxLength_, decimals_, KeyEventKind::KeyPress));
    // Movement, Enter, Tab and function keys go on as they are.
    return apply(FilterNumericKey(state, key->key(), maxLength_, decimals_, KeyEventKind::KeyDown));
}

// ------------------------------------------------------------ Character limits

namespace {

bool startsPair(const QString& text, qsizetype i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

// Removes surrogates that are not half of a pair.
QString withoutLoneSurrogates(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (startsPair(text, i)) {
            kept.append(text[i]);
            kept.append(text[++i]);
        } else if (!text[i].isSurrogate()) {
            kept.append(text[i]);
        }
    }
    return kept;
}

// The first `limit` characters of a text.
QString firstCharacters(const QString& text, int limit)
{
    qsizetype i = 0;
    // Counts characters, not UTF-16 units, so a pair is never cut in half.
    for (int n = 0; n < limit && i < text.size(); ++n)
        i += startsPair(text, i) ? 2 : 1;
    return text.left(i);
}

}  // namespace

int characterCount(const QString& text)
{
    int count = 0;
    // A lone surrogate counts as one. Example: "a" followed by one pair is three units and counts
    // 2.
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (startsPair(text, i))
            ++i;
    return count;
}

LimitedEdit limitInsertion(const QString& before, const QString& after, int caret, int limit)
{
    caret = std::clamp(caret, 0, static_cast<int>(after.size()));
    // What follows the caret was there before the edit; what the edit
    // inserted starts where the texts first differ.
    const QString tail = after.mid(caret);
    const QString head = after.left(caret);
    // When before does not end with the tail, all of before stands for the part ahead of the
    // caret.
    const QString beforeHead = before.endsWith(tail) ? before.left(before.size() - tail.size()) : before;
    qsizetype start = 0;
    const qsizetype common = std::min(beforeHead.size(), head.size());
    while (start < common && beforeHead[start] == head[start])
        ++start;
    // Two characters may share the first half of their pair.
    if (start > 0 && head[start - 1].isHighSurrogate())
        --start;

    QString inserted = withoutLoneSurrogates(head.mid(start));
    const QString kept = head.left(start);
    // Only the inserted part is shortened, from its end, one character per excess. With limit 5,
    // before "abcd" and after "abXYZcd" with the caret at 5 give kept "ab", inserted "XYZ", tail
    // "cd" and excess 2, so the result is "abXcd" with the caret at 3.
    int excess = characterCount(kept) + characterCount(inserted) + characterCount(tail) - limit;
    while (excess > 0 && !inserted.isEmpty()) {
        const qsizetype last = inserted.size() - 1;
        inserted.chop(last > 0 && inserted[last].isLowSurrogate() && inserted[last - 1].isHighSurrogate() ? 2 : 1);
        --excess;
    }

    LimitedEdit result;
    result.text = kept + inserted + tail;
    result.caret = static_cast<int>(kept.size() + inserted.size());
    if (excess > 0) {
        // Already too long before this edit (a text set from code).
        result.text = firstCharacters(result.text, limit);
        result.caret = std::min(result.caret, static_cast<int>(result.text.size()));
    }
    // Refused: the edit changed the text but none of it survived.
    result.refused = result.text == before && after != before;
    return result;
}

namespace {

class CharacterLimit : public QValidator {
public:
    CharacterLimit(QLineEdit* box, int limit) : QValidator(box), limit_(limit), before_(box->text()) {}

    int limit() const { return limit_; }

    State validate(QString& input, int& pos) const override
    {
        // The edit is found against before_, the text last accepted, since the box passes only the
        // new text.
        const LimitedEdit edit = limitInsertion(before_, input, pos, limit_);
        // Refused: the box puts the text back as it was, as it does for a
        // key typed into a full box.
        if (edit.refused)
            return Invalid;
        input = edit.text;
        pos = edit.caret;
        // Kept only for accepted edits; a refused one leaves before_ as the text the box goes back
        // to.
        before_ = input;
        return Acceptable;
    }

private:
    int limit_;
    mutable QString before_;  // the text as last accepted
};

}  // namespace

void limitCharacters(QLineEdit* box, int limit)
{
    // The box's own limit stays out of the way; it would cut pairs apart.
    box->setMaxLength(32767);
    box->setValidator(new CharacterLimit(box, limit));
}

int characterLimit(const QLineEdit* box)
{
    // 0 when the box has no validator or one not set by limitCharacters.
    const auto* limit = dynamic_cast<const CharacterLimit*>(box->validator());
    return limit ? limit->limit() : 0;
}

// ---------------------------------------------------------------- Passwords

namespace {

// A password box's mask character, whatever the style's own.
class MaskStyle : public QProxyStyle {
public:
    explicit MaskStyle(QChar mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password-character hint changes; every other hint comes from the style the
        // proxy wraps.
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar mask_;
};

void maskWith(QLineEdit* box, QChar mask)
{
    // The style belongs to the box; setting it makes the box ask it again for
    // its mask character.
    auto* style = new MaskStyle(mask);
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

}  // namespace

void maskWithStars(QLineEdit* box) { maskWith(box, QLatin1Char('*')); }

void maskWithCircles(QLineEdit* box) { maskWith(box, QChar(0x25CF)); }
