#include "bills/bill_store.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/numbering.h"
#include "core/session_context.h"

#include <QDateTime>

namespace bill_store {
namespace {

// The statements, named; the year's database goes in front of each table
// (checked as a plain name), every value is bound.
QString yearTable(const char* table) { return checkedName(session().finYearDbName) + '.' + QLatin1String(table); }

QString selectHeaderSql()
{
    return QStringLiteral("Select * from  ") + yearTable("acc_tel_exp")
        + QStringLiteral(" Inner Join corvina.acc_ph_ser_prov on acc_tel_exp.tel_prov_code=acc_ph_ser_prov.prov_code "
                         "Where tel_bill_no=? and acc_tel_exp.comp_code=? and acc_tel_exp.unit_code=?");
}

// A line whose employee left is still a line of the bill: a left join keeps
// it, so that saving the bill again does not delete it. Equal Sort values
// keep the order in which the lines were saved.
QString selectLinesSql()
{
    return QStringLiteral("Select acc_tel_exp.*,acc_tel_exp_trans.*,emp_name from ") + yearTable("acc_tel_exp")
        + QStringLiteral(" Inner Join ") + yearTable("acc_tel_exp_trans")
        + QStringLiteral(" on tel_bill_no=trans_bill_no Left Join za0910.hr_employee on emp_slno=trans_sub_code  "
                         "Where tel_bill_no=? and acc_tel_exp.unit_code=? and acc_tel_exp.comp_code=? "
                         "order by trans_slno, trans_id");
}

// An event's number is barred to the bills of the event's own company and
// unit only.
QString selectEventSql()
{
    return QStringLiteral("Select * from ") + yearTable("acc_eventexp")
        + QStringLiteral(" Where event_slno=? and comp_code=? and unit_code=?");
}

// A locking read: it sees a bill another server of a cluster committed after
// this transaction's first read, which a plain read would not.
QString billTakenSql()
{
    return QStringLiteral("Select 1 from ") + yearTable("acc_tel_exp") + QStringLiteral(" Where tel_bill_no=? for update");
}

QString insertHeaderSql()
{
    return QStringLiteral("Insert into ") + yearTable("acc_tel_exp")
        + QStringLiteral("(unit_code, comp_code,tel_prov_code, tel_bill_no, tel_entry_date, tel_bill_month, tel_remarks, "
                         "tel_bill_amt, tel_file_sha256, created_by, created_date, created_time) "
                         "Values(?,?,?,?,?,?,?,?,?,?,?,?)");
}

QString updateHeaderSql()
{
    return QStringLiteral("Update ") + yearTable("acc_tel_exp")
        + QStringLiteral(" Set tel_prov_code=?,tel_entry_date=?,tel_bill_month=?,tel_remarks=?,tel_bill_amt=?, "
                         "tel_file_sha256=?,modified_by=?,modified_date=?,modified_time=?,row_version=row_version+1 Where  tel_bill_no=? "
                         "and unit_code=? and comp_code=? and tel_finalise<>1 and row_version=?");
}

QString deleteLinesSql()
{
    return QStringLiteral("Delete from ") + yearTable("acc_tel_exp_trans")
        + QStringLiteral(" where trans_bill_no=? and unit_code=? and comp_code=?");
}

QString insertLinesHead()
{
    return QStringLiteral("Insert Into ") + yearTable("acc_tel_exp_trans")
        + QStringLiteral(" (unit_code, comp_code, trans_bill_no, trans_tel_no, trans_sub_code, trans_bill_code, "
                         "trans_bill_amt, trans_sal_cut, trans_cug, trans_allowance, trans_deduct_amt, trans_slno,"
                         "trans_unit_code,trans_comp_code,trans_dept_code,trans_desig_code) values");
}
constexpr int kLineColumns = 16;

QString finaliseSql()
{
    return QStringLiteral("Update ") + yearTable("acc_tel_exp")
        + QStringLiteral(" set tel_finalise=1,modified_by=?,modified_date=?,modified_time=?,row_version=row_version+1 "
                         "where tel_bill_no=? and unit_code=? and comp_code=? and tel_finalise<>1 and row_version=?");
}

// Why an update or finalise found no row: the bill is gone, finalised, or of
// another version.
UpdateResult whyNotWritten(const QString& billNo, ChangeStamp* changedBy)
{
    const auto& s = session();
    Recordset rs = db().query(QStringLiteral("Select tel_finalise from ") + yearTable("acc_tel_exp")
                                  + QStringLiteral(" Where tel_bill_no=? and unit_code=? and comp_code=?"),
                              {billNo, s.unitCode, s.compCode});
    if (rs.eof())
        return UpdateResult::Missing;
    if (rs.integer(0) == 1)
        return UpdateResult::Finalised;
    rs.close();
    if (changedBy)
        *changedBy = readChangeStamp(yearTable("acc_tel_exp"), QStringLiteral("t.tel_bill_no=? and t.unit_code=? and "
                                                                             "t.comp_code=?"),
                                     {billNo, s.unitCode, s.compCode});
    return UpdateResult::Changed;
}

QVariant dateValue(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

// A bill is for a month: it is stored under the month's first day, whatever
// day the screen's date holds.
QVariant monthValue(const QDate& month)
{
    return month.isValid() ? QVariant(QDate(month.year(), month.month(), 1)) : QVariant();
}

// Amounts as exact decimal text: the server reads a decimal from it with no
// binary detour, faster than from a double; the driver sends UTF-8 text as
// it is.
QString amountParam(const QString& cell) { return cellAmountText(cell); }

void insertLines(const QString& billNo, const QVector<BillLine>& rows)
{
    const auto& s = session();
    QVector<Params> values;
    for (const BillLine& line : linesToSave(rows))
        values.push_back({s.unitCode, s.compCode, billNo, line.trans_tel_no.trimmed(), line.trans_sub_code.trimmed(),
                          cellNumberText(line.trans_bill_code), amountParam(line.trans_bill_amt),
                          line.trans_sal_cut == kDeductYes ? 1 : 0, amountParam(line.trans_cug),
                          amountParam(line.trans_allowance), amountParam(line.trans_deduct_amt),
                          cellNumberText(line.trans_slno), line.trans_unit_code, line.trans_comp_code,
                          line.trans_dept_code, line.trans_desig_code});
    db().insertRows(insertLinesHead(), kLineColumns, values);
}

// A bill number found free and then taken by a save that another server of a
// cluster committed meanwhile makes the insert meet a duplicate: a conflict
// of two saves like any other, so the save runs again with the next number.
void insertHeader(const Params& values)
{
    try {
        db().execute(insertHeaderSql(), values);
    } catch (const DbError& e) {
        if (e.nativeCode() != 1062)
            throw;
        throw DbError(QStringLiteral("Another save took the bill number meanwhile."), QStringLiteral("40001"), 1213);
    }
}

// The checksum of the file the lines were imported from; none (NULL) for typed lines.
QVariant fileParam(const BillHeader& header)
{
    return header.tel_file_sha256.isEmpty() ? QVariant() : QVariant(header.tel_file_sha256);
}

// After a commit the cluster refused: whether the bill stands as this
// session's change at `now` made it.
bool storedAsChanged(const QString& billNo, const QDateTime& now, long long version)
{
    const auto& s = session();
    return standsAsStamped(yearTable("acc_tel_exp"), QStringLiteral("tel_bill_no=? and unit_code=? and comp_code=?"),
                           {billNo, s.unitCode, s.compCode}, Stamp::Modified, now, version);
}

bool exists(const QString& sql, const Params& params)
{
    Recordset rs = db().query(sql, params);
    return !rs.eof();
}

bool isEventNumber(const QString& number)
{
    const auto& s = session();
    return exists(selectEventSql(), {number, s.compCode, s.unitCode});
}

}  // namespace

void prepareSave()
{
    QStringList statements = seriesStatements(checkedName(session().finYearDbName));
    statements << selectEventSql() << billTakenSql() << insertHeaderSql()
               << Connection::rowsStatement(insertLinesHead(), kLineColumns) << updateHeaderSql() << deleteLinesSql();
    db().prepare(statements);
}

std::optional<StoredBill> loadBill(const QString& billNo)
{
    const auto& s = session();
    StoredBill bill;
    {
        Recordset rs = db().query(selectHeaderSql(), {billNo, s.compCode, s.unitCode});
        if (rs.eof())
            return std::nullopt;
        BillHeader& h = bill.header;
        h.tel_bill_no = rs.text(QStringLiteral("tel_bill_no"));
        h.tel_prov_code = rs.text(QStringLiteral("prov_code"));
        h.prov_name = rs.text(QStringLiteral("prov_name"));
        h.tel_bill_month = rs.date(QStringLiteral("tel_bill_month"));
        h.tel_entry_date = rs.date(QStringLiteral("tel_entry_date"));
        h.tel_remarks = rs.text(QStringLiteral("tel_remarks"));
        h.tel_bill_amt = cellAmountText(rs.text(QStringLiteral("tel_bill_amt")));
        h.tel_finalise = rs.integer(QStringLiteral("tel_finalise")) == 1;
        h.tel_file_sha256 = rs.text(QStringLiteral("tel_file_sha256"));
        h.row_version = static_cast<int>(rs.integer(QStringLiteral("row_version")));
    }
    Recordset rs = db().query(selectLinesSql(), {billNo, s.unitCode, s.compCode});
    if (rs.eof())
        return bill;
    const int slno = rs.column(QStringLiteral("trans_slno"));
    const int telNo = rs.column(QStringLiteral("trans_tel_no"));
    const int name = rs.column(QStringLiteral("emp_name"));
    const int billCode = rs.column(QStringLiteral("trans_bill_code"));
    const int billAmt = rs.column(QStringLiteral("trans_bill_amt"));
    const int salCut = rs.column(QStringLiteral("trans_sal_cut"));
    const int cug = rs.column(QStringLiteral("trans_cug"));
    const int allowance = rs.column(QStringLiteral("trans_allowance"));
    const int deductAmt = rs.column(QStringLiteral("trans_deduct_amt"));
    const int subCode = rs.column(QStringLiteral("trans_sub_code"));
    const int unit = rs.column(QStringLiteral("trans_unit_code"));
    const int company = rs.column(QStringLiteral("trans_comp_code"));
    const int dept = rs.column(QStringLiteral("trans_dept_code"));
    const int desig = rs.column(QStringLiteral("trans_desig_code"));
    for (; !rs.eof(); rs.next()) {
        BillLine line;
        line.trans_tel_no = rs.text(telNo);
        line.emp_name = rs.text(name);
        line.trans_bill_code = plainNumberText(rs.text(billCode));
        line.trans_bill_amt = cellAmountText(rs.text(billAmt));
        line.trans_sal_cut = rs.integer(salCut) == 1 ? kDeductYes : kDeductNo;
        line.trans_cug = cellAmountText(rs.text(cug));
        line.trans_allowance = cellAmountText(rs.text(allowance));
        line.trans_deduct_amt = cellAmountText(rs.text(deductAmt));
        line.trans_sub_code = rs.text(subCode);
        line.trans_unit_code = rs.text(unit);
        line.trans_comp_code = rs.text(company);
        line.trans_dept_code = rs.text(dept);
        line.trans_desig_code = rs.text(desig);
        line.trans_slno = plainNumberText(rs.text(slno));
        bill.lines.push_back(line);
    }
    return bill;
}

InsertResult insertBill(const BillHeader& header, const QVector<BillLine>& rows)
{
    const auto& s = session();
    InsertResult result;
    const QString shown = header.tel_bill_no.trimmed();
    if (isEventNumber(shown)) {
        result.entryExists = true;
        return result;
    }
    const QString database = checkedName(s.finYearDbName);
    const QString series = billSeries(s.compCode, s.unitCode);
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant createdDate = dates::auditDate(now.date());
    const QVariant createdTime = dates::auditTime(now.time());
    // After a commit the cluster refused: the bill stored all the same is
    // this save's when it carries its number and stamp.
    const auto landed = [&] {
        return standsAsStamped(yearTable("acc_tel_exp"), QStringLiteral("tel_bill_no=? and tel_remarks=?"),
                               {result.billNo, header.tel_remarks.trimmed()}, Stamp::Created, now);
    };
    // The bill number is the key of the whole table, and an event's number
    // is never a bill's of the event's company and unit.
    const auto taken = [](const QString& candidate) {
        return exists(billTakenSql(), {candidate}) || isEventNumber(candidate);
    };
    const auto writeBill = [&] {
        insertHeader({s.unitCode, s.compCode, header.tel_prov_code.trimmed(), result.billNo,
                      dateValue(header.tel_entry_date), monthValue(header.tel_bill_month), header.tel_remarks.trimmed(),
                      amountParam(header.tel_bill_amt), fileParam(header), sessionUserNumber(), createdDate,
                      createdTime});
        insertLines(result.billNo, rows);
    };
    if (db().isClusterNode()) {
        // Every save writes the series row, and of the saves that overlap a
        // cluster lets one commit: with the number taken in a short
        // transaction of its own and the bill written under it in a second,
        // saves seldom overlap. A bill that fails after its number was taken
        // leaves that number unused.
        for (int round = 1;; ++round) {
            result.billNo = TakeNextCode(database, series, taken);
            try {
                runTransaction(db(), writeBill, landed);
                return result;
            } catch (const DbError& e) {
                // The number taken by a record written outside the series: the next one.
                if (round >= 2 || !isRetryable(e, 1))
                    throw;
            }
        }
    }
    runTransaction(db(), [&] {
        result.billNo = ClaimCode(database, series, shown, taken);
        writeBill();
        AdvanceSeries(database, series, result.billNo);
    }, landed);
    return result;
}

UpdateResult updateBill(const BillHeader& header, const QVector<BillLine>& rows, ChangeStamp* changedBy)
{
    const auto& s = session();
    const QString billNo = header.tel_bill_no.trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    UpdateResult result = UpdateResult::Saved;
    const QVariant modifiedDate = dates::auditDate(now.date());
    const QVariant modifiedTime = dates::auditTime(now.time());
    const auto landed = [&] {
        return result == UpdateResult::Saved && storedAsChanged(billNo, now, header.row_version + 1);
    };
    runTransaction(db(), [&] {
        result = UpdateResult::Saved;
        // The version is raised by every update, so a written header always
        // counts as changed.
        const long long changed = db().execute(
            updateHeaderSql(),
            {header.tel_prov_code.trimmed(), dateValue(header.tel_entry_date), monthValue(header.tel_bill_month),
             header.tel_remarks.trimmed(), amountParam(header.tel_bill_amt), fileParam(header), sessionUserNumber(),
             modifiedDate, modifiedTime, billNo, s.unitCode, s.compCode, header.row_version});
        if (changed <= 0) {
            // Nothing was written: the empty transaction commits nothing.
            result = whyNotWritten(billNo, changedBy);
            return;
        }
        db().execute(deleteLinesSql(), {billNo, s.unitCode, s.compCode});
        insertLines(billNo, rows);
    }, landed);
    return result;
}

UpdateResult finaliseBill(const QString& billNo, int version, ChangeStamp* changedBy)
{
    const auto& s = session();
    const QString number = billNo.trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    UpdateResult result = UpdateResult::Saved;
    runTransaction(db(), [&] {
        result = UpdateResult::Saved;
        if (db().execute(finaliseSql(), {sessionUserNumber(), dates::auditDate(now.date()), dates::auditTime(now.time()),
                                         number, s.unitCode, s.compCode, version})
            <= 0)
            result = whyNotWritten(number, changedBy);
    }, [&] { return result == UpdateResult::Saved && storedAsChanged(number, now, version + 1); });
    return result;
}

}  // namespace bill_store
