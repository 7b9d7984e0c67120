#include "core/entry.h"

#include "core/messages.h"
#include "core/session_context.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

double amountValue(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith('.'))
        t.prepend('0');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QString amountText(double value) { return QString::number(value, 'f', 2); }

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

long long sessionUserNumber() { return leadingNumber(session().userId); }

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
    edit->setMaxLength(maxLength);
    return edit;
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
