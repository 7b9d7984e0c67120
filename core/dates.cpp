#include "core/dates.h"

namespace dates {

QLocale monthNamesLocale()
{
    // The C locale's names are fixed; those of the English locales follow the
    // Unicode data of the Qt in use, and British English writes "Sept".
    return QLocale::c();
}

QString shortDate(const QDate& date)
{
    return date.isValid() ? monthNamesLocale().toString(date, QString::fromLatin1(kShortFormat)) : QString();
}

QDate fromShortDate(const QString& text)
{
    return monthNamesLocale().toDate(text.trimmed(), QString::fromLatin1(kShortFormat));
}

QString sqlDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString auditDate(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }
QString auditTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

void applyShortDateFormat()
{
    // Qt keeps no settable default date format: the program writes its dates
    // with shortDate and makes its date boxes with makeDateBox. The default
    // locale gives every other widget the same month names and the
    // day-month-year order ("d MMM yyyy").
    QLocale::setDefault(monthNamesLocale());
}

}  // namespace dates
