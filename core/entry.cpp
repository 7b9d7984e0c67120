/*
 * Helpers shared by the entry screens: amount text read and written as plain decimals, the
 * session's user id as a number for the audit columns and a permission check, a query asking
 * whether a row carries this session's stamp, a financial-year gate, and named controls. DateBox
 * swallows one separator after a typed character has already moved it to the next part, and
 * MonthBox steps whole months from the first of the month. Boxes from makeBox get their character
 * limit from limitCharacters.
 */
#include "core/entry.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry_filters.h"
#include "core/messages.h"
#include "core/session_context.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

// Takes an optional sign, then digits, after trimming: "-5x" gives -5, while "+" or "x" give 0, as
// does a digit run too long for toLongLong.
long long leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+'))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    return t.left(end).toLongLong();
}

std::optional<double> readAmount(const QString& text)
{
    // Plain decimal text only: QString::toDouble would also take "1e308",
    // "inf" or "nan", which no amount box shows.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Only a leading minus is skipped; a later minus, a second point, a comma or an inner space
    // makes the text unreadable.
    qsizetype i = t.startsWith('-') ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0 && !point)
        return std::nullopt;
    if (digits == 0)
        return 0.0;  // the mask of an empty box, "."
    QString number = t;
    if (number.startsWith('.') || number.startsWith(QLatin1String("-.")))
        number.insert(number.startsWith('-') ? 1 : 0, '0');
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double amountValue(const QString& text) { return readAmount(text).value_or(0.0); }

QString amountText(double value) { return QString::number(value, 'f', 2); }

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

long long sessionUserNumber() { return leadingNumber(session().userId); }

bool standsAsStamped(const QString& table, const QString& keyWhere, QVariantList keys, Stamp stamp,
                     const QDateTime& at, long long version)
{
    // Modified matches modified_by, modified_date and modified_time. keys is a copy, so the values
    // appended follow the caller's own placeholders in keyWhere without touching the caller's
    // list.
    const QString prefix = stamp == Stamp::Created ? QStringLiteral("created") : QStringLiteral("modified");
    QString sql = QStringLiteral("Select 1 from %1 Where %2 and %3_by=? and %3_date=? and %3_time=?")
                      .arg(table, keyWhere, prefix);
    keys << sessionUserNumber() << dates::auditDate(at.date()) << dates::auditTime(at.time());
    // A negative version, the default, leaves row_version out of the match.
    if (version >= 0) {
        sql += QStringLiteral(" and row_version=?");
        keys << version;
    }
    return !db().query(sql, keys).eof();
}

bool yearOpenForChanges()
{
    if (session().finYearIsDefault)
        return true;
    showCritical(kNotThisYear);
    return false;
}

QLineEdit* makeBox(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    limitCharacters(edit, maxLength);
    return edit;
}

namespace {

// A date box in which "15-Sep-2026" can be typed as it reads. QDateEdit moves
// on to the next part by itself once a part is complete ("15", "Sep"), and a
// separator typed then would skip the following part; that separator is taken
// as already typed.
class DateBox : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    // movedOn_ records that the last key was a letter or digit that moved the box to another part;
    // the next separator is then swallowed once. Example: after "15" the month part is current, so
    // "-" is dropped and "Sep" goes into the month.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        const bool character = text.size() == 1 && text[0].isPrint();
        const bool separator = character && !text[0].isLetterOrNumber();
        if (movedOn_ && separator) {
            movedOn_ = false;
            event->accept();
            return;
        }
        const Section before = currentSection();
        QDateEdit::keyPressEvent(event);
        movedOn_ = character && !separator && currentSection() != before;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A click or a new focus places the cursor afresh, so a pending separator skip no longer
        // applies.
        movedOn_ = false;
        QDateEdit::mousePressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        movedOn_ = false;
        QDateEdit::focusInEvent(event);
    }

private:
    bool movedOn_ = false;
};

// Month and year only; the arrows step whole months.
class MonthBox : public DateBox {
public:
    using DateBox::DateBox;

    void stepBy(int steps) override
    {
        // Stepping from the first of the month avoids days the target month lacks; the new date is
        // a first. A step past minimumDate or maximumDate does nothing.
        const QDate next = firstOfMonth().addMonths(steps);
        if (next < minimumDate() || next > maximumDate())
            return;
        // The current part is read before setDate and selected again after it, so repeated steps
        // stay in the same part.
        const Section section = currentSection();
        setDate(next);
        setSelectedSection(section);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        // The same bound test as stepBy, so an arrow is off exactly when its step would be
        // refused: with maximumDate 31-Dec-2026 and a December date, Up is off because 1-Jan-2027
        // lies past it.
        if (firstOfMonth().addMonths(-1) >= minimumDate())
            enabled |= StepDownEnabled;
        if (firstOfMonth().addMonths(1) <= maximumDate())
            enabled |= StepUpEnabled;
        return enabled;
    }

private:
    QDate firstOfMonth() const { return QDate(date().year(), date().month(), 1); }
};

}  // namespace

QDateEdit* makeDateBox(QWidget* parent, const char* name, const QDate& date)
{
    auto* box = new DateBox(date, parent);
    box->setObjectName(QString::fromLatin1(name));
    // The C locale's month abbreviations are the three-letter English ones,
    // so "Sep" can be typed whatever the workstation's language.
    box->setLocale(dates::monthNamesLocale());
    box->setDisplayFormat(QString::fromLatin1(dates::kShortFormat));
    box->setCalendarPopup(true);
    return box;
}

QDateEdit* makeMonthBox(QWidget* parent, const char* name, const QDate& date, const QString& displayFormat)
{
    auto* box = new MonthBox(QDate(date.year(), date.month(), 1), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setLocale(dates::monthNamesLocale());
    box->setDisplayFormat(displayFormat);
    box->setCalendarPopup(false);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QCheckBox* makeTick(QWidget* parent, const char* name, const QString& caption)
{
    auto* tick = new QCheckBox(caption, parent);
    tick->setObjectName(QString::fromLatin1(name));
    return tick;
}

QLabel* makeTitle(QWidget* parent, const QString& text)
{
    auto* title = new QLabel(text, parent);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    return title;
}

bool mayEditNumbers()
{
    const long long user = sessionUserNumber();
    return user == 1 || user == 18;
}
