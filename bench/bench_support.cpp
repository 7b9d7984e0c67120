#include "bench/bench_support.h"

#include "core/database.h"
#include "masters/employee_query.h"
#include "widgets/sliced_fill.h"

#include <QCoreApplication>
#include <QTimer>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace bench {

QString connectionString(int port)
{
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;USER=root;PASSWORD=;OPTION=3")
        .arg(port);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double clientRunMs(int port, const QStringList& args, const QString& inputFile)
{
    QProcess client;
    if (!inputFile.isEmpty())
        client.setStandardInputFile(inputFile);
    client.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
                                                        QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(port),
                                                        QStringLiteral("-uroot")}
                                                + args);
    client.waitForFinished(120000);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (client.exitCode() != 0)
        std::printf("client failed: %s\n", client.readAllStandardError().constData());
    return ms;
}

void report(const char* what, double ms, double clientMs, const char* goal)
{
    if (clientMs > 0)
        std::printf("%-46s %9.2f ms   client %8.2f ms   %5.2fx%s%s\n", what, ms, clientMs, ms / clientMs,
                    goal ? "   goal " : "", goal ? goal : "");
    else
        std::printf("%-46s %9.2f ms   %-34s%s%s\n", what, ms, "", goal ? "goal " : "", goal ? goal : "");
}

QString withCompany(QString sql)
{
    sql.replace(QStringLiteral("comp_code=?"), QStringLiteral("comp_code='QZ'"));
    return sql;
}

QString numbersListQuery(const QString& extraConditions)
{
    return withCompany(
        QStringLiteral("Select tel_no,tel_slno,tel_issue_date,tel_cancel_date,emp_name,desig_name,dept_name,unit_name,"
                       "acc_telnomaster.unit_code as key_unit,acc_telnomaster.comp_code as key_company from "
                       "corvina.acc_telnomaster "
                       "Left Outer Join za0910.hr_employee on za0910.hr_employee.emp_slno=acc_telnomaster.tel_sub_code")
        + kEmployeeDeptJoin
        + QStringLiteral("Left Outer Join acc2627.acc_companymaster on "
                         "acc2627.acc_companymaster.comp_code=za0910.hr_employee.comp_code Left Outer Join  "
                         "corvina.unitmaster on corvina.unitmaster.unit_code=za0910.hr_employee.emp_unit_code where 1=1  "
                         "and (emp_name like '%9%' or tel_no like '%9%' or dept_name like '%9%' or unit_name like "
                         "'%9%' or desig_name like '%9%' or dept_name like '%9%') ")
        + extraConditions
        + QStringLiteral(" and tel_flag=0 and tel_status=0 ORDER BY acc_telnomaster.unit_code,acc_telnomaster.comp_code,"
                         "acc_telnomaster.tel_slno"));
}

FillTimes timeFill(SlicedFill& fill, const std::function<void()>& trigger)
{
    FillTimes times;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    bool started = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        times.longestBlockMs = std::max(times.longestBlockMs, (now - lastTurn) / 1e6);
        lastTurn = now;
    });
    const auto first = QObject::connect(&fill, &SlicedFill::firstRows, [&] {
        if (times.firstRowsMs < 0)
            times.firstRowsMs = clock.nsecsElapsed() / 1e6;
    });
    const auto ended = QObject::connect(&fill, &SlicedFill::ended, [&] {
        if (started)
            times.fullMs = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    probe.start();
    trigger();
    started = true;
    while (times.fullMs < 0 && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that ended the fill counts too.
    times.longestBlockMs = std::max(times.longestBlockMs, (clock.nsecsElapsed() - lastTurn) / 1e6);
    QObject::disconnect(first);
    QObject::disconnect(ended);
    return times;
}

Counters sessionCounters(Connection& connection)
{
    Counters result;
    Recordset rs = connection.query(
        QStringLiteral("Select variable_name, variable_value from information_schema.session_status where "
                       "variable_name in (?, ?, ?)"),
        {QStringLiteral("Questions"), QStringLiteral("Com_insert"), QStringLiteral("Com_stmt_execute")});
    for (; !rs.eof(); rs.next()) {
        const QString name = rs.text(0).toLower();
        if (name == QLatin1String("questions"))
            result.questions = rs.integer(1);
        else if (name == QLatin1String("com_insert"))
            result.inserts = rs.integer(1);
        else if (name == QLatin1String("com_stmt_execute"))
            result.executes = rs.integer(1);
    }
    return result;
}

}  // namespace bench
