/*
 * Serves the bill import's database reads and writes. numberDirectory loads every master number
 * once, with no holder details, and hands the directory a reader; readHolders then fetches holders
 * only for the numbers a file actually has. Each provider's column headings are kept under a row
 * version, so a save succeeds only if the record is still as it was loaded. earlierImport finds an
 * earlier bill of the year made from the same file by its checksum, and setAsideBilledElsewhere
 * moves matched lines that another bill of the month already has out of the matched set.
 */
#include "bills/bill_import_store.h"

#include "bills/bill_month.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "core/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

namespace bill_import_store {

namespace {
// The year's bills live in that financial year's own database, so the table name is prefixed with
// the session's checked database name.
QString yearBills() { return checkedName(session().finYearDbName) + QStringLiteral(".acc_tel_exp"); }
}  // namespace

QStringList trunkPrefixes()
{
    // An unset key falls back to the defaults. A key that is set but holds only commas or spaces
    // gives an empty list, so no prefix is dropped.
    if (!settings::contains(QStringLiteral("Import"), QStringLiteral("TrunkPrefixes")))
        return bill_import::kDefaultPrefixes;
    QStringList prefixes;
    for (const QString& prefix : settings::value(QStringLiteral("Import"), QStringLiteral("TrunkPrefixes")).split(QLatin1Char(',')))
        if (!prefix.trimmed().isEmpty())
            prefixes << prefix.trimmed();
    return prefixes;
}

namespace {
// The holders of numbers in use, by tel_no, as F1 gives them; nothing for a
// subscriber who is no employee.
QHash<QString, std::optional<bill_import::Holder>> readHolders(const QString& provider, const QStringList& telNos,
                                                                bool all)
{
    // The left join keeps a number whose subscriber is no employee, with a null emp_slno. The
    // reads by position below (1 to 9) follow this select's column order.
    const QString head = QStringLiteral(
        "Select tel_no,emp_name,tel_deduct_sal,tel_cug,tel_allowance,emp_slno,emp_unit_code,"
        "za0910.hr_employee.comp_code as emp_comp_code,emp_dept_code,emp_desig_code from corvina.acc_telnomaster "
        "Left Join za0910.hr_employee on emp_slno=tel_sub_code where ");
    QHash<QString, std::optional<bill_import::Holder>> holders;
    holders.reserve(telNos.size());
    // The codes and amounts that many numbers share are kept once.
    QSet<QString> pool;
    // insert hands back the copy already in the set when the text is equal, so equal codes and
    // amounts share one string.
    const auto shared = [&pool](const QString& text) { return *pool.insert(text); };
    // Read at once, the provider's numbers are kept only where asked for.
    QSet<QString> asked;
    // With all, the provider's whole in-use list comes in one query and only the asked numbers are
    // kept. Otherwise the numbers are fetched by key in chunks.
    if (all)
        asked = QSet<QString>(telNos.cbegin(), telNos.cend());
    const auto read = [&](Recordset rs) {
        const int telNo = rs.column(QStringLiteral("tel_no"));
        const int slno = rs.column(QStringLiteral("emp_slno"));
        for (; !rs.eof(); rs.next()) {
            if (all && !asked.contains(rs.text(telNo)))
                continue;
            // A null entry tells the caller the number was found but has no employee, which
            // differs from a number not returned at all.
            if (rs.isNull(slno)) {
                holders.insert(rs.text(telNo), std::nullopt);
                continue;
            }
            bill_import::Holder h;
            h.emp_name = rs.text(1);
            h.tel_deduct_sal = shared(rs.text(2));
            h.tel_cug = shared(rs.text(3));
            h.tel_allowance = shared(rs.text(4));
            h.emp_slno = rs.text(5);
            h.emp_unit_code = shared(rs.text(6));
            h.comp_code = shared(rs.text(7));
            h.emp_dept_code = shared(rs.text(8));
            h.emp_desig_code = shared(rs.text(9));
            holders.insert(rs.text(telNo), std::move(h));
        }
    };
    if (all) {
        read(db().query(head + QStringLiteral("tel_provider_code=? and tel_status=0"), {provider}));
        return holders;
    }
    // A number in use has one record: its key tel_no_in_use finds it.
    constexpr int kChunk = 500;
    // Chunks keep each IN list bounded; 1,203 numbers make three queries, of 500, 500 and 203
    // keys. An empty list runs no query and returns an empty hash.
    for (qsizetype at = 0; at < telNos.size(); at += kChunk) {
        const qsizetype count = std::min<qsizetype>(kChunk, telNos.size() - at);
        Params keys;
        keys.reserve(count);
        for (qsizetype i = at; i < at + count; ++i)
            keys << telNos[i];
        // count is at least 1 here, so one "?" plus count-1 ",?" gives exactly count placeholders.
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(",?").repeated(count - 1);
        read(db().query(head + QStringLiteral("tel_no_in_use in (") + marks + QLatin1Char(')'), keys));
    }
    return holders;
}
}  // namespace

bill_import::NumberDirectory numberDirectory(const QString& provider)
{
    // Every record, lightly: the holders are read for the numbers a file has.
    Recordset rs = db().query(QStringLiteral("Select tel_no,tel_provider_code,tel_status from corvina.acc_telnomaster"));
    QVector<bill_import::KnownNumber> records;
    const long long count = rs.rowCount();
    if (count > 0)
        records.reserve(count);
    // One text of each provider's code, shared by its records.
    QHash<QString, QString> providers;
    for (; !rs.eof(); rs.next()) {
        bill_import::KnownNumber k;
        k.tel_no = rs.text(0);
        QString code = rs.text(1);
        // value(code, code) gives the copy already stored, else the code itself, and insert
        // returns the stored text, so all records of a provider share one string.
        k.provider = *providers.insert(code, providers.value(code, code));
        // Status 0 means in use, the same test readHolders puts in its query.
        k.inUse = rs.integer(2) == 0;
        k.detailed = false;
        records.push_back(std::move(k));
    }
    const QString bill = provider.trimmed();
    return bill_import::NumberDirectory(
        bill, std::move(records), trunkPrefixes(),
        [bill](const QStringList& telNos, bool all) { return readHolders(bill, telNos, all); });
}

StoredHeadings loadHeadings(const QString& provider)
{
    Recordset rs = db().query(QStringLiteral("Select map_number,map_amount,map_code,row_version from "
                                             "corvina.acc_bill_import_map Where prov_code=?"),
                              {provider.trimmed()});
    // No record gives version 0, stored false and empty headings.
    if (rs.eof())
        return {};
    return {{rs.text(QStringLiteral("map_number")), rs.text(QStringLiteral("map_amount")),
             rs.text(QStringLiteral("map_code"))},
            static_cast<int>(rs.integer(QStringLiteral("row_version"))),
            true};
}

bool saveHeadings(const QString& provider, const bill_import::SavedHeadings& headings, const StoredHeadings& loaded)
{
    // Headings that match the stored ones count as saved, and nothing is written.
    if (loaded.stored && headings == loaded.headings)
        return true;
    const QDateTime now = QDateTime::currentDateTime();
    const Params stamp = {sessionUserNumber(), dates::auditDate(now.date()), dates::auditTime(now.time())};
    long long written = 0;
    runTransaction(db(), [&] {
        if (!loaded.stored) {
            // Saved by another workstation first: theirs stands.
            written = db().execute(
                QStringLiteral("Insert ignore into corvina.acc_bill_import_map(prov_code,map_number,map_amount,map_code,"
                               "modified_by,modified_date,modified_time) Values(?,?,?,?,?,?,?)"),
                Params{provider.trimmed(), headings.number, headings.amount, headings.code} + stamp);
            return;
        }
        // The update applies only while row_version still equals the loaded one, and raises it by
        // one. If another workstation saved meanwhile, no row changes and the call returns false.
        written = db().execute(
            QStringLiteral("Update corvina.acc_bill_import_map Set map_number=?,map_amount=?,map_code=?,modified_by=?,"
                           "modified_date=?,modified_time=?,row_version=row_version+1 Where prov_code=? and row_version=?"),
            Params{headings.number, headings.amount, headings.code} + stamp + Params{provider.trimmed(), loaded.version});
    }, [&] {
        // The second callback tells whether the row stands as this call stamped it. It expects
        // version loaded.version + 1 after an update, or 0 after a first insert.
        return standsAsStamped(QStringLiteral("corvina.acc_bill_import_map"), QStringLiteral("prov_code=?"),
                               {provider.trimmed()}, Stamp::Modified, now, loaded.stored ? loaded.version + 1 : 0);
    });
    // An ignored insert or a stale update writes 0 rows, so the result is false.
    return written > 0;
}

std::optional<EarlierImport> earlierImport(const QString& provider, const QString& sha256, const QString& exceptBill)
{
    // An empty checksum comes from an unreadable file; it never matches an earlier bill.
    if (sha256.isEmpty())
        return std::nullopt;
    // exceptBill stops the bill being entered from finding itself. The ordering with limit 1 gives
    // the lowest bill number when several bills qualify.
    Recordset rs = db().query(QStringLiteral("Select tel_bill_no,tel_bill_month,unit_code from ") + yearBills()
                                  + QStringLiteral(" Where tel_prov_code=? and tel_file_sha256=? and tel_bill_no<>? "
                                                   "order by tel_bill_no limit 1"),
                              {provider.trimmed(), sha256, exceptBill.trimmed()});
    if (rs.eof())
        return std::nullopt;
    return EarlierImport{rs.text(QStringLiteral("tel_bill_no")), rs.date(QStringLiteral("tel_bill_month")),
                         rs.text(QStringLiteral("unit_code"))};
}

void setAsideBilledElsewhere(bill_import::Preview& preview, const QString& provider, const QDate& month,
                             const QString& ownBill)
{
    // Only the matched lines' numbers are asked about, since unmatched lines are already left off
    // the bill.
    QStringList numbers;
    numbers.reserve(preview.matched.size());
    for (const bill_import::FileLine& line : std::as_const(preview.matched))
        numbers << line.line.trans_tel_no;
    bill_import::setAsideBilledElsewhere(preview, otherBillsOfMonth(BillMonth{provider, month, ownBill}, numbers));
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened or read gives empty text, which earlierImport treats as no
    // checksum.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace bill_import_store
