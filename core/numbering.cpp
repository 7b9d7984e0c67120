#include "core/numbering.h"

#include <QRandomGenerator>
#include <QThread>

#include "core/messages.h"
#include "core/session_context.h"

namespace {

// What the clerk is told of a series the numbersetup table does not hold.
QString missingSeriesText()
{
    return QStringLiteral("Error in Number Setup!!!.   ") + kCrLf + QStringLiteral("Contact System Administrator.   ");
}

// The same as the error a saving transaction gives up with.
DbError missingSeries() { return DbError(missingSeriesText()); }

QString readSeries(const QString& database, const QString& seriesId)
{
    Recordset rs = db().query(QStringLiteral("Select * from ") + checkedName(database)
                                  + QStringLiteral(".numbersetup Where no_id=?"),
                              {seriesId});
    if (rs.eof()) {
        showCritical(missingSeriesText());
        endProgram();
        return {};
    }
    return rs.text(QStringLiteral("no_value"));
}

}  // namespace

QString GetNumber(const QString& seriesId) { return readSeries(QStringLiteral("corvina"), seriesId); }

QString GetYearNumber(const QString& seriesId) { return readSeries(session().finYearDbName, seriesId); }

namespace {
QString advanceSql(const QString& database)
{
    return QStringLiteral("Update ") + checkedName(database) + QStringLiteral(".numbersetup set no_value=? Where no_id=?");
}

QString lockSql(const QString& database)
{
    return QStringLiteral("Select no_value from ") + checkedName(database)
        + QStringLiteral(".numbersetup Where no_id=? for update");
}
}  // namespace

QStringList seriesStatements(const QString& database) { return {lockSql(database), advanceSql(database)}; }

void AdvanceSeries(const QString& database, const QString& seriesId, const QString& savedCode)
{
    db().execute(advanceSql(database), {NextCode(savedCode.trimmed()), seriesId});
}

QString ClaimCode(const QString& database, const QString& seriesId, const QString& shownCode,
                  const std::function<bool(const QString&)>& taken)
{
    QString current;
    {
        Recordset rs = db().query(lockSql(database), {seriesId});
        if (rs.eof())
            throw missingSeries();
        current = rs.text(0).trimmed();
    }
    const QString shown = shownCode.trimmed();
    if (!shown.isEmpty() && !taken(shown))
        return shown;
    QString code = current.isEmpty() ? shown : current;
    // A series left behind its records moves on past them.
    for (int step = 0; taken(code); ++step) {
        if (step > 100000)
            throw DbError(QStringLiteral("No free code is left in the series ") + seriesId + '.');
        code = NextCode(code);
    }
    return code;
}

QString TakeNextCode(const QString& database, const QString& seriesId,
                     const std::function<bool(const QString&)>& taken)
{
    // Read, then move the series on only if it still holds what was read: a
    // single statement, so that another server's claim seldom meets it, and
    // one that did (refused by the cluster, or finding the series moved)
    // costs nothing but another read. The check that the code is free is a
    // locking read, which a bill another server writes next to it may break
    // off: that too is met with another read, and a code moved past but not
    // checked is left unused.
    constexpr int kMostClaims = 50;
    const QString readSql = QStringLiteral("Select no_value from ") + checkedName(database)
        + QStringLiteral(".numbersetup Where no_id=?");
    const QString moveSql = QStringLiteral("Update ") + checkedName(database)
        + QStringLiteral(".numbersetup set no_value=? Where no_id=? and no_value=?");
    // The read sees another server's claim committed before it, rather than
    // offering the series as it stood before that claim.
    CausalReads causal(db());
    for (int attempt = 1;; ++attempt) {
        bool met = false;
        try {
            QString current;
            {
                Recordset rs = db().query(readSql, {seriesId});
                if (rs.eof())
                    throw missingSeries();
                current = rs.text(0).trimmed();
            }
            met = db().execute(moveSql, {NextCode(current), seriesId, current}) != 1;
            // A code the series had left behind a record is passed over.
            if (!met && !taken(current))
                return current;
        } catch (const DbError& e) {
            if (!isRetryable(e, 1))
                throw;
            met = true;
        }
        if (!met)
            continue;
        if (attempt >= kMostClaims)
            throw DbError(QStringLiteral("The series ") + seriesId
                              + QStringLiteral(" was taken by other saves at every try."),
                          QStringLiteral("40001"), 1213);
        db().noteRetry();
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(1, 21)));
    }
}

QString NextCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    qsizetype digitsFrom = trimmed.size();
    while (digitsFrom > 0 && trimmed[digitsFrom - 1] >= '0' && trimmed[digitsFrom - 1] <= '9')
        --digitsFrom;
    const QString prefix = trimmed.left(digitsFrom);
    const QString digits = trimmed.mid(digitsFrom);
    // Count up in decimal on the digit text itself, so no width or size limit applies.
    QString next = digits.isEmpty() ? QStringLiteral("0") : digits;
    qsizetype i = next.size() - 1;
    while (i >= 0) {
        if (next[i] == '9') {
            next[i] = '0';
            --i;
        } else {
            next[i] = QChar(next[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        next.prepend('1');
    return prefix + next;
}

QString GetUnitName(const QString& unitCode)
{
    Recordset rs = db().query(QStringLiteral("Select unit_name from corvina.unitmaster Where unit_code=?"), {unitCode});
    if (rs.eof()) {
        showInfo(QStringLiteral("Error in Unit Master!!!.   ") + kCrLf + QStringLiteral("Contact System Administrator.   "));
        return {};
    }
    return rs.text(QStringLiteral("unit_name"));
}

QString GetScalar(const QString& sql, const Params& params)
{
    Recordset rs = db().query(sql, params);
    if (rs.eof() || rs.fieldCount() == 0)
        return {};
    return rs.text(0);
}

QString EscapeQuotes(QString& text)
{
    text.replace('\'', QStringLiteral("''"));
    return text;
}

QString providerSeries(const QString& compCode) { return QStringLiteral("PSP_") + compCode + QStringLiteral("_TVM"); }
QString serviceTypeSeries(const QString& compCode) { return QStringLiteral("PSR_") + compCode + QStringLiteral("_TVM"); }
QString telephoneSeries(const QString& compCode, const QString& unitCode)
{
    return QStringLiteral("TL_") + compCode + '_' + unitCode;
}
QString billSeries(const QString& compCode, const QString& unitCode)
{
    return QStringLiteral("TLE_") + compCode + '_' + unitCode;
}
