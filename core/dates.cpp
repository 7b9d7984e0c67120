#include "core/dates.h"

#include <QLocale>

namespace dates {
namespace {
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}
}  // namespace

QString shortDate(const QDate& date)
{
    return date.isValid() ? english().toString(date, QString::fromLatin1(kShortFormat)) : QString();
}

QDate fromShortDate(const QString& text)
{
    return english().toDate(text.trimmed(), QString::fromLatin1(kShortFormat));
}

QString sqlDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString auditDate(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }
QString auditTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

void applyShortDateFormat()
{
    // English month names and the day-month-year order for every widget that
    // shows a date without a format of its own.
    QLocale::setDefault(english());
}

}  // namespace dates
