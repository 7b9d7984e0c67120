#pragma once
// One telephone bill in the financial year's database: its header in
// acc_tel_exp and its lines in acc_tel_exp_trans, for the session's unit and
// company, over the session's connection. No widgets and no messages: each
// call gives its result, and a database error comes out as DbError after
// everything the call began is rolled back.
#include "bills/bill_lines.h"
#include "core/record_version.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

struct BillHeader {
    QString tel_bill_no;
    QString tel_prov_code;
    QString prov_name;       // from the provider master; read on load only
    QDate tel_bill_month;    // any day of the month; stored as the month's first day
    QDate tel_entry_date;    // invalid on load when the stored date is null
    QString tel_remarks;
    QString tel_bill_amt;    // "0.00" on load; on save the numeric value of the text
    bool tel_finalise = false;  // read on load only; set by finaliseBill
    QString tel_file_sha256;    // the SHA-256 (hex) of the provider's file the lines were imported from
    int row_version = 0;        // as loaded: an update is written only while it still stands

    bool operator==(const BillHeader&) const = default;
};

struct StoredBill {
    BillHeader header;
    QVector<BillLine> lines;  // in Sort order
};

namespace bill_store {

// The bill of that number in the session's unit and company, with its lines
// in Sort order (lines of equal Sort in the order they were saved); nothing
// when there is no such bill. A line keeps its stored deduction, and a line
// whose employee is gone is shown with an empty name rather than dropped, so
// that saving the bill again does not lose it.
std::optional<StoredBill> loadBill(const QString& billNo);

// Prepares the statements of a save on the session's connection, while the
// clerk enters the bill: the save then sends only their executions.
void prepareSave();

struct InsertResult {
    // The number belongs to an event (acc_eventexp): nothing was written.
    bool entryExists = false;
    // The number the bill was saved under: the shown one, or the series' next
    // free number when another workstation saved under the shown one meanwhile.
    QString billNo;
};
// Saves a new bill in one transaction: the header, the series advanced past
// its number, and the lines (every row of `rows` that holds a number, a few
// hundred to a statement). The number is header.tel_bill_no, claimed under
// the series lock (again in each try, when the server asks for the
// transaction to be run again). A database error rolls all of it back and is
// thrown. The new bill's version is 0.
InsertResult insertBill(const BillHeader& header, const QVector<BillLine>& rows);

enum class UpdateResult {
    Saved,      // written; the bill's version is now header.row_version + 1
    Missing,    // no bill of that number in the unit and company: nothing written
    Finalised,  // finalised meanwhile: nothing written
    Changed,    // saved by another workstation since it was loaded: nothing written
};
// Rewrites the header and replaces all the bill's lines with those of `rows`,
// in one transaction, only while the stored version is header.row_version.
// Lines are never written without their header. For Changed, changedBy (when
// given) tells who saved it and when.
UpdateResult updateBill(const BillHeader& header, const QVector<BillLine>& rows, ChangeStamp* changedBy = nullptr);

// Marks the bill finalised, only while its stored version is `version` (the
// one the clerk sees); Saved when it was finalised.
UpdateResult finaliseBill(const QString& billNo, int version, ChangeStamp* changedBy = nullptr);

}  // namespace bill_store
