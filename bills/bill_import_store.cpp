#include "bills/bill_import_store.h"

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
QString yearBills() { return checkedName(session().finYearDbName) + QStringLiteral(".acc_tel_exp"); }
}  // namespace

QStringList trunkPrefixes()
{
    if (!settings::contains(QStringLiteral("Import"), QStringLiteral("TrunkPrefixes")))
        return bill_import::kDefaultPrefixes;
    QStringList prefixes;
    for (const QString& prefix : settings::value(QStringLiteral("Import"), QStringLiteral("TrunkPrefixes")).split(QLatin1Char(',')))
        if (!prefix.trimmed().isEmpty())
            prefixes << prefix.trimmed();
    return prefixes;
}

bill_import::NumberDirectory numberDirectory(const QString& provider)
{
    // The details are those F1 gives a line of the bill.
    Recordset rs = db().query(
        QStringLiteral("Select tel_no,tel_provider_code,tel_status,emp_name,tel_deduct_sal,tel_cug,tel_allowance,emp_slno,"
                       "emp_unit_code,za0910.hr_employee.comp_code as emp_comp_code,emp_dept_code,emp_desig_code from "
                       "corvina.acc_telnomaster Left Join za0910.hr_employee on emp_slno=tel_sub_code order by tel_slno"));
    const int telNo = rs.column(QStringLiteral("tel_no"));
    const int provider_ = rs.column(QStringLiteral("tel_provider_code"));
    const int status = rs.column(QStringLiteral("tel_status"));
    const int name = rs.column(QStringLiteral("emp_name"));
    const int deduct = rs.column(QStringLiteral("tel_deduct_sal"));
    const int cug = rs.column(QStringLiteral("tel_cug"));
    const int allowance = rs.column(QStringLiteral("tel_allowance"));
    const int slno = rs.column(QStringLiteral("emp_slno"));
    const int unit = rs.column(QStringLiteral("emp_unit_code"));
    const int company = rs.column(QStringLiteral("emp_comp_code"));
    const int dept = rs.column(QStringLiteral("emp_dept_code"));
    const int desig = rs.column(QStringLiteral("emp_desig_code"));
    QVector<bill_import::KnownNumber> records;
    for (; !rs.eof(); rs.next()) {
        bill_import::KnownNumber k;
        k.tel_no = rs.text(telNo);
        k.provider = rs.text(provider_);
        k.inUse = rs.integer(status) == 0;
        k.hasHolder = !rs.isNull(slno);
        k.emp_name = rs.text(name);
        k.tel_deduct_sal = rs.text(deduct);
        k.tel_cug = rs.text(cug);
        k.tel_allowance = rs.text(allowance);
        k.emp_slno = rs.text(slno);
        k.emp_unit_code = rs.text(unit);
        k.comp_code = rs.text(company);
        k.emp_dept_code = rs.text(dept);
        k.emp_desig_code = rs.text(desig);
        records.push_back(std::move(k));
    }
    return bill_import::NumberDirectory(provider, records, trunkPrefixes());
}

StoredHeadings loadHeadings(const QString& provider)
{
    Recordset rs = db().query(QStringLiteral("Select map_number,map_amount,map_code,row_version from "
                                             "corvina.acc_bill_import_map Where prov_code=?"),
                              {provider.trimmed()});
    if (rs.eof())
        return {};
    return {{rs.text(QStringLiteral("map_number")), rs.text(QStringLiteral("map_amount")),
             rs.text(QStringLiteral("map_code"))},
            static_cast<int>(rs.integer(QStringLiteral("row_version"))),
            true};
}

bool saveHeadings(const QString& provider, const bill_import::SavedHeadings& headings, const StoredHeadings& loaded)
{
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
        written = db().execute(
            QStringLiteral("Update corvina.acc_bill_import_map Set map_number=?,map_amount=?,map_code=?,modified_by=?,"
                           "modified_date=?,modified_time=?,row_version=row_version+1 Where prov_code=? and row_version=?"),
            Params{headings.number, headings.amount, headings.code} + stamp + Params{provider.trimmed(), loaded.version});
    }, [&] {
        return standsAsStamped(QStringLiteral("corvina.acc_bill_import_map"), QStringLiteral("prov_code=?"),
                               {provider.trimmed()}, Stamp::Modified, now, loaded.stored ? loaded.version + 1 : 0);
    });
    return written > 0;
}

std::optional<EarlierImport> earlierImport(const QString& provider, const QString& sha256, const QString& exceptBill)
{
    if (sha256.isEmpty())
        return std::nullopt;
    Recordset rs = db().query(QStringLiteral("Select tel_bill_no,tel_bill_month,unit_code from ") + yearBills()
                                  + QStringLiteral(" Where tel_prov_code=? and tel_file_sha256=? and tel_bill_no<>? "
                                                   "order by tel_bill_no limit 1"),
                              {provider.trimmed(), sha256, exceptBill.trimmed()});
    if (rs.eof())
        return std::nullopt;
    return EarlierImport{rs.text(QStringLiteral("tel_bill_no")), rs.date(QStringLiteral("tel_bill_month")),
                         rs.text(QStringLiteral("unit_code"))};
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace bill_import_store
