#pragma once
// Who held a number when: every change of a number's subscriber, CUG,
// allowance or deduct flag kept as periods (from, to) in
// corvina.acc_telno_history, written in the transaction of the number's own
// save. Bill lines keep their own copies; nothing stored before changes.
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace number_history {

// What a period holds of a number.
struct Holding {
    QString subCode;    // tel_sub_code, the employee's serial
    QString cug;        // amounts as their decimal text
    QString allowance;
    int deduct = -1;    // tel_deduct_sal
    bool operator==(const Holding& other) const;
};

struct NumberKey {
    QString unit, company, slno;
};

// Inside the caller's transaction: the number holds `now` from `day` on.
// The open period is closed the day before, or (when it began that same day)
// takes the new values; a number that has no period yet gets one for
// `before` from `since` up to the day before, when `before` is given (a
// number saved before its history was kept). Nothing is written when `now`
// is what the open period holds.
void record(const NumberKey& number, const QString& telNo, const std::optional<Holding>& before, const QDate& since,
            const Holding& now, const QDate& day);
// Inside the caller's transaction: the number is given up on `day` (disconnected).
void close(const NumberKey& number, const QDate& day);

struct Period {
    QDate from;
    QDate to;           // invalid: still held
    QString telNo;
    QString slno;
    QString unit;
    Holding holding;
    QString holderName; // the employee's name, empty when no employee
    QString changedBy;  // the user's name
    QDate changedOn;
};
// The periods of a number, the latest first.
QVector<Period> periods(const NumberKey& number);
// The periods in which an employee held a number, of any unit and company,
// the latest first.
QVector<Period> periodsOfHolder(const QString& empSlno);

}  // namespace number_history
