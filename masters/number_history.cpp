/*
 * Writes and reads the periods of acc_telno_history. record and close run inside the caller's
 * transaction: record locks the number's open period (hist_to null), then leaves it, overwrites
 * it, or closes it and opens a new one, while close ends every open period of a number. periods
 * and periodsOfHolder read through periodsWhere, which adds employee and user names, and fall back
 * on untrackedPeriods, which builds periods from the number master for numbers with no history
 * row.
 */
#include "masters/number_history.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/session_context.h"

#include <QDateTime>

#include <algorithm>

namespace number_history {

namespace {
const QString kPeriodColumns = QStringLiteral(
    "hist_from,hist_to,h.tel_no,h.tel_slno,h.unit_code,h.tel_sub_code,h.tel_cug,h.tel_allowance,h.tel_deduct_sal,"
    "emp_name,user_name,changed_date");

// Columns are read by position, in the order kPeriodColumns names them.
QVector<Period> readPeriods(Recordset rs)
{
    QVector<Period> periods;
    for (; !rs.eof(); rs.next())
        periods.push_back({rs.date(0), rs.date(1), rs.text(2), rs.text(3), rs.text(4),
                           {rs.text(5), amountText(amountValue(rs.text(6))), amountText(amountValue(rs.text(7))),
                            static_cast<int>(rs.integer(8))},
                           rs.text(9), rs.text(10), rs.date(11)});
    return periods;
}

// An invalid `to` is written as null, which leaves the period open; the changer comes from the
// session and the audit date and time from the clock.
void insertPeriod(const NumberKey& number, const QString& telNo, const Holding& holding, const QDate& from,
                  const QDate& to)
{
    const QDateTime now = QDateTime::currentDateTime();
    db().execute(QStringLiteral("Insert into corvina.acc_telno_history(unit_code,comp_code,tel_slno,tel_no,tel_sub_code,"
                                "tel_cug,tel_allowance,tel_deduct_sal,hist_from,hist_to,changed_by,changed_date,"
                                "changed_time) Values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {number.unit, number.company, number.slno, telNo, holding.subCode.trimmed(),
                  amountText(amountValue(holding.cug)), amountText(amountValue(holding.allowance)), holding.deduct, from,
                  to.isValid() ? QVariant(to) : QVariant(), sessionUserNumber(), dates::auditDate(now.date()),
                  dates::auditTime(now.time())});
}
}  // namespace

bool Holding::operator==(const Holding& other) const
{
    // Both sides' amounts are rewritten through amountValue and amountText, so amount texts giving
    // the same value, and subcodes differing only in surrounding spaces, compare equal.
    return subCode.trimmed() == other.subCode.trimmed() && amountText(amountValue(cug)) == amountText(amountValue(other.cug))
        && amountText(amountValue(allowance)) == amountText(amountValue(other.allowance)) && deduct == other.deduct;
}

void record(const NumberKey& number, const QString& telNo, const std::optional<Holding>& before, const QDate& since,
            const Holding& now, const QDate& day)
{
    // The newest open period, locked by for update until the caller's transaction ends, so two
    // saves of one number take turns.
    Recordset open = db().query(QStringLiteral("Select hist_id,hist_from,tel_sub_code,tel_cug,tel_allowance,tel_deduct_sal "
                                               "from corvina.acc_telno_history Where unit_code=? and comp_code=? and "
                                               "tel_slno=? and hist_to is null order by hist_id desc limit 1 for update"),
                                {number.unit, number.company, number.slno});
    if (open.eof()) {
        open.close();
        // Example: with `before` given and `since` ten days before `day`, a closed period for
        // `before` runs from `since` to the day before `day`, then `now` opens on `day`. Without
        // `before`, `now` opens on `since` when it is valid, else on `day`.
        if (before && since.isValid() && since < day)
            insertPeriod(number, telNo, *before, since, day.addDays(-1));
        insertPeriod(number, telNo, now, before ? day : (since.isValid() ? since : day), {});
        return;
    }
    const long long id = open.integer(0);
    const QDate from = open.date(1);
    const Holding held{open.text(2), open.text(3), open.text(4), static_cast<int>(open.integer(5))};
    open.close();
    // Only the holding is compared: a changed telNo alone writes nothing.
    if (held == now)
        return;
    // Also taken when the open period begins after `day`; the changed_by, changed_date and
    // changed_time columns keep their first values.
    if (from >= day) {
        // Put right the same day: the period takes the new values.
        db().execute(QStringLiteral("Update corvina.acc_telno_history Set tel_no=?,tel_sub_code=?,tel_cug=?,"
                                    "tel_allowance=?,tel_deduct_sal=? Where hist_id=?"),
                     {telNo, now.subCode.trimmed(), amountText(amountValue(now.cug)), amountText(amountValue(now.allowance)), now.deduct,
                      id});
        return;
    }
    // Example: a period open since 30 days before `day` ends the day before `day`, and the new one
    // opens on `day`.
    db().execute(QStringLiteral("Update corvina.acc_telno_history Set hist_to=? Where hist_id=?"), {day.addDays(-1), id});
    insertPeriod(number, telNo, now, day, {});
}

void close(const NumberKey& number, const QDate& day)
{
    // Unlike record, the period ends on `day` itself.
    db().execute(QStringLiteral("Update corvina.acc_telno_history Set hist_to=? Where unit_code=? and comp_code=? and "
                                "tel_slno=? and hist_to is null"),
                 {day, number.unit, number.company, number.slno});
}

namespace {
// The periods the condition picks (on the history as h), the latest first.
QVector<Period> periodsWhere(const QString& condition, const Params& params)
{
    return readPeriods(db().query(
        QStringLiteral("Select ") + kPeriodColumns
            + QStringLiteral(" from corvina.acc_telno_history h Left Join za0910.hr_employee on emp_slno=h.tel_sub_code "
                             "Left Join corvina.userdetails on user_id=changed_by Where ")
            + condition + QStringLiteral(" order by hist_from desc,hist_id desc"),
        params));
}
}  // namespace

// Numbers never changed since their history was kept have no period yet:
// their holding as the master has it, from the issue date to the
// disconnection (or still), stands for it. The condition is on the master as t.
QVector<Period> untrackedPeriods(const QString& condition, const Params& params)
{
    // The caller's condition is followed directly by ' and not exists', so a condition using or
    // needs its own parentheses. From is the issue date, and to is the cancel date only when
    // tel_status is 1; changedBy and changedOn stay empty.
    Recordset rs = db().query(
        QStringLiteral("Select tel_issue_date,if(tel_status=1,tel_cancel_date,null),t.tel_no,t.tel_slno,t.unit_code,"
                       "t.tel_sub_code,t.tel_cug,t.tel_allowance,t.tel_deduct_sal,emp_name from corvina.acc_telnomaster t "
                       "Left Join za0910.hr_employee on emp_slno=t.tel_sub_code Where ")
            + condition
            + QStringLiteral(" and not exists (Select 1 from corvina.acc_telno_history h Where h.unit_code=t.unit_code "
                             "and h.comp_code=t.comp_code and h.tel_slno=t.tel_slno) order by tel_issue_date desc"),
        params);
    QVector<Period> periods;
    for (; !rs.eof(); rs.next())
        periods.push_back({rs.date(0), rs.date(1), rs.text(2), rs.text(3), rs.text(4),
                           {rs.text(5), amountText(amountValue(rs.text(6))), amountText(amountValue(rs.text(7))),
                            static_cast<int>(rs.integer(8))},
                           rs.text(9), {}, {}});
    return periods;
}

QVector<Period> periods(const NumberKey& number)
{
    QVector<Period> found = periodsWhere(QStringLiteral("h.unit_code=? and h.comp_code=? and h.tel_slno=?"),
                                         {number.unit, number.company, number.slno});
    if (found.isEmpty())
        found = untrackedPeriods(QStringLiteral("t.unit_code=? and t.comp_code=? and t.tel_slno=?"),
                                 {number.unit, number.company, number.slno});
    return found;
}

QVector<Period> periodsOfHolder(const QString& empSlno)
{
    QVector<Period> found = periodsWhere(QStringLiteral("h.tel_sub_code=?"), {empSlno.trimmed()});
    // A holder can have periods of both kinds, so both lists are joined; stable_sort orders them
    // by from date, latest first, keeping history periods ahead of untracked ones on the same
    // date.
    found += untrackedPeriods(QStringLiteral("t.tel_sub_code=?"), {empSlno.trimmed()});
    std::stable_sort(found.begin(), found.end(), [](const Period& a, const Period& b) { return a.from > b.from; });
    return found;
}

}  // namespace number_history
