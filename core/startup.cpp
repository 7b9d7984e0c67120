/*
 * Runs the program's start: it connects to the corvina database on the configured server and ends
 * the program when the stored version for pack 'tel' differs from kAppVersion. It then reads the
 * default financial year, reconnects to that year's database and settles the workstation's unit in
 * the session. Any std::exception along the way shows one of two messages, asks the platform to
 * end and returns Failed.
 */
#include "core/startup.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/splash.h"

namespace {

constexpr const char* kNotConnected = "Connecting to the server failed.. Please Try again.. ";
constexpr const char* kInvalidConfiguration = "Invalid Configuration.    ";

void openOn(const QString& database)
{
    auto& s = session();
    // The driver would quietly try this machine for an empty address.
    if (s.serverAddress.trimmed().isEmpty())
        throw DbError(QStringLiteral("No server address is set."));
    if (!database.isEmpty())
        checkedName(database);
    // The setting may name one server or a cluster; serverChoices turns it into the list that
    // db().open is given.
    db().open(settings::serverChoices(s.serverAddress, database));
}

// The unit this workstation belongs to: the setting, else the unit of the
// default financial year, else the first unit of the unit master.
QString workstationUnit(const QString& defaultYearUnit)
{
    QString unit = settings::workstationUnit();
    if (unit.isEmpty())
        unit = defaultYearUnit.trimmed();
    // Example: with no setting and a year row whose unit_code is blank, the lowest unit_code in
    // the unit master is taken; an empty master leaves the unit empty.
    if (unit.isEmpty())
        unit = GetScalar(QStringLiteral("Select unit_code from corvina.unitmaster order by unit_code limit 1"));
    return unit;
}

}  // namespace

StartupResult runStartup(bool showSplash)
{
    auto& s = session();
    s.appVersion = QString::fromLatin1(kAppVersion);
    dates::applyShortDateFormat();

    // Set only once the first connection opens, so a later failure (a query, a missing default
    // year, reopening on the year's database) reports an invalid configuration rather than a
    // failed connection.
    bool connected = false;
    try {
        db().setLoginTimeout(120);
        s.serverAddress = settings::serverAddress();
        openOn(QStringLiteral("corvina"));
        connected = true;

        {
            Recordset rs = db().query(QStringLiteral("Select * from corvina.versionmaster where pack_code='tel'"));
            // Without a versionmaster row for 'tel' the check is skipped; the recordset is closed
            // before the notice is shown.
            if (!rs.eof() && rs.text(QStringLiteral("version_code")) != s.appVersion) {
                rs.close();
                showInfo(QStringLiteral("Ledgerwise Software Updated ") + kCrLf + QStringLiteral("You are running Version [")
                         + s.appVersion + QStringLiteral("].") + kCrLf + QStringLiteral("Latest Update is available at '")
                         + settings::makerAddress() + QStringLiteral("'."));
                // The whole setting is compared, so a cluster setting counts as on site only when
                // it is listed in that exact form.
                const bool onSite = s.serverAddress == QLatin1String("127.0.0.1")
                    || settings::siteServerAddresses().contains(s.serverAddress);
                platform().openWebPage(onSite ? settings::siteUpdatePage() : settings::publicUpdatePage());
                platform().requestEnd();
                return StartupResult::Ended;
            }
        }

        QString defaultYearUnit;
        {
            Recordset rs = db().query(QStringLiteral("Select * from corvina.ac_fin_year where ac_default=1"));
            // With several default rows, the last one read fills the session.
            for (; !rs.eof(); rs.next()) {
                s.finYearFrom = rs.date(QStringLiteral("ac_from_date"));
                s.finYearTo = rs.date(QStringLiteral("ac_to_date"));
                s.finYearPeriod = rs.text(QStringLiteral("ac_period"));
                s.finYearDbName = rs.text(QStringLiteral("ac_db_name"));
                s.finYearIsDefault = rs.integer(QStringLiteral("ac_default")) != 0;
                defaultYearUnit = rs.text(QStringLiteral("unit_code"));
            }
        }

        // Without a default year (or with no database named for it) there is
        // no year database to work in; an empty name would connect to none.
        if (s.finYearDbName.trimmed().isEmpty())
            throw DbError(QStringLiteral("No default financial year with a database."));

        db().close();
        openOn(s.finYearDbName);

        s.unitCode = workstationUnit(defaultYearUnit);
        s.unitName = s.unitCode.isEmpty() ? QString() : GetUnitName(s.unitCode);
    } catch (const std::exception&) {
        showInfo(QString::fromLatin1(connected ? kInvalidConfiguration : kNotConnected));
        platform().requestEnd();
        return StartupResult::Failed;
    }

    if (showSplash)
        screens::show<frmSplash>();
    return StartupResult::Ready;
}
