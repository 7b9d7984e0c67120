/*
 * Reads the audit columns of one row and builds the clerk's text for an update that wrote nothing.
 * notWrittenText reads the stamp and gives changedElsewhereText when the row is there, else the
 * caller's gone text.
 */
#include "core/record_version.h"

#include "core/dates.h"
#include "core/session_context.h"

ChangeStamp readChangeStamp(const QString& table, const QString& where, const Params& key)
{
    ChangeStamp stamp;
    // table and where go into the SQL as given and only key is bound; the left join keeps the row
    // when modified_by matches no user, leaving userName empty.
    Recordset rs = db().query(QStringLiteral("Select t.modified_date, t.modified_time, u.user_name from ") + table
                                  + QStringLiteral(" t Left Join corvina.userdetails u on u.user_id=t.modified_by Where ")
                                  + where,
                              key);
    if (rs.eof())
        return stamp;
    stamp.found = true;
    stamp.userName = rs.text(2);
    stamp.date = rs.date(0);
    // left(8) keeps the "HH:mm:ss" part of a longer time text; text that does not parse gives an
    // invalid time, which changedElsewhereText leaves out.
    stamp.time = QTime::fromString(rs.text(1).left(8), QStringLiteral("HH:mm:ss"));
    return stamp;
}

QString changedElsewhereText(const QString& what, const ChangeStamp& stamp, const QString& rest)
{
    QString text = QStringLiteral("This ") + what + QStringLiteral(" was changed on another workstation");
    if (!stamp.userName.isEmpty())
        text += QStringLiteral(" by ") + stamp.userName;
    if (stamp.time.isValid())
        text += QStringLiteral(" at ") + stamp.time.toString(QStringLiteral("HH:mm"));
    // A missing date or today's date is not named.
    if (stamp.date.isValid() && stamp.date != QDate::currentDate())
        text += QStringLiteral(" on ") + dates::shortDate(stamp.date);
    text += QStringLiteral(" after you opened it. ") + rest;
    return text;
}

QString notWrittenText(const QString& table, const QString& where, const Params& key, const QString& what,
                       const QString& rest, const QString& gone)
{
    const ChangeStamp stamp = readChangeStamp(table, where, key);
    return stamp.found ? changedElsewhereText(what, stamp, rest) : gone;
}

QString keptOnScreenText(const QString& what)
{
    return QStringLiteral("Your changes are still on the screen and were not saved. Press Cancel to see the stored ")
        + what + QLatin1Char('.');
}
