// Saving bills, beside the mariadb command-line client.
//
// wire: a new bill of 2,000 lines saved through bill_store::insertBill, the
//   first save of a new connection and the saves after it (each after
//   bill_store::prepareSave, as the entry screen runs it at F2), with the
//   statements and commands the server counted; beside the client sending the
//   same header and rows in one transaction, the rows as one multi-row INSERT.
//   Once directly and once through a relay that adds 1 ms of round trip.
//   The client's time is that of its statements: a run of K saves less a run
//   of none, over K, so that starting the client and logging in do not count.
//
// workstations: W processes (50), each saving B bills (20) of L lines (100)
//   under one series at the same moment, on one server and on a 3-node Galera
//   cluster (scripts/db-server cluster, process k on node k % 3 first).
//   Reports bills per second, retries per bill, failures, and the cluster's
//   throughput as a ratio to the single server's; then checks that every bill
//   is stored once with all its lines.
//
// Usage: corvina_bench_save [wire] [workstations] [--runs N] [--workstations W]
//                           [--bills B] [--lines L] [--no-cluster]
// With neither part named, both run.
#include "access/main_window.h"
#include "bench/bench_support.h"
#include "bills/bill_lines.h"
#include "bills/bill_store.h"
#include "bills/salary_deduction.h"
#include "core/application.h"
#include "core/database.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/startup.h"
#include "tests/test_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace bench;

int runs = 5;
int workstations = 50;
int billsEach = 20;
int linesEach = 100;

constexpr int kWireLines = 2000;
constexpr int kClientSaves = 5;
const QString kYearDb = QStringLiteral("acc2627");
const QString kSeries = QStringLiteral("TLE_QZ_TVM");


// Lines of a bill as the grid gives them, Sort in tens; `salt` varies the amounts.
QVector<BillLine> billLines(int count, int salt) { return generatedBillLines(count, salt, 10); }

// The header of a new bill, under the number the series shows next (as the
// entry screen proposes it at F2).
BillHeader newHeader(const QVector<BillLine>& lines, const QString& remarks)
{
    BillHeader h;
    Recordset rs = db().query(QStringLiteral("Select no_value from acc2627.numbersetup where no_id=?"), {kSeries});
    h.tel_bill_no = rs.eof() ? QString() : rs.text(0);
    rs.close();
    h.tel_prov_code = QStringLiteral("PSPTVM0000001");
    h.tel_bill_month = QDate(2027, 3, 1);
    h.tel_entry_date = QDate(2027, 3, 10);
    h.tel_remarks = remarks;
    h.tel_bill_amt = grandTotalText(lines);
    return h;
}

void enterSession(const QString& servers)
{
    auto& s = session();
    s.userId = QStringLiteral("1");
    s.userName = QStringLiteral("admin");
    s.compCode = QStringLiteral("QZ");
    s.compName = QStringLiteral("Quillzeta Industries");
    s.unitCode = QStringLiteral("TVM");
    s.finYearDbName = kYearDb;
    if (!s.connection)
        s.connection = std::make_unique<Connection>();
    db().setLoginTimeout(10);
    db().open(settings::serverChoices(servers, kYearDb));
}

// ------------------------------------------------------------------ wire

struct WireResult {
    double firstMs = 0;
    double nextMs = 0;
    Counters first;
    Counters next;
    double clientMs = 0;
};

double clientScriptMs(int port, const QString& script)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statements.sql"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    out.write(script.toUtf8());
    out.close();
    return clientRunMs(port, {}, file);
}

// The client's own save: the header and the rows as one INSERT in one transaction.
QString clientSave(const QString& billNo, const QVector<BillLine>& lines)
{
    return QStringLiteral("START TRANSACTION;\n"
                          "INSERT INTO acc2627.acc_tel_exp (unit_code, comp_code, tel_prov_code, tel_bill_no, "
                          "tel_entry_date, tel_bill_month, tel_remarks, tel_bill_amt, created_by, created_date, "
                          "created_time) VALUES ('TVM','QZ','PSPTVM0000001',%1,'2027-03-10','2027-03-01','client "
                          "bill',%2,1,'2027-03-10','10:00:00');\n")
               .arg(literal(billNo), grandTotalText(lines))
        + clientLinesInsert(billNo, lines, static_cast<int>(lines.size())) + QStringLiteral("COMMIT;\n");
}

double clientPerSaveMs(int port, const QVector<BillLine>& lines)
{
    QString saves;
    for (int k = 1; k <= kClientSaves; ++k)
        saves += clientSave(QStringLiteral("CLIENT%1").arg(k, 6, 10, QLatin1Char('0')), lines);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double none = clientScriptMs(port, QStringLiteral("SELECT 1;\n"));
        const double all = clientScriptMs(port, saves);
        times.push_back((all - none) / kClientSaves);
        db().execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_bill_no like 'CLIENT%'"));
    }
    return median(times);
}

Counters countersNow() { return sessionCounters(db()); }

// What reading the counters adds to them itself.
Counters readingCost()
{
    countersNow();
    const Counters first = countersNow();
    return countersNow() - first;
}

WireResult wire(int port)
{
    const QVector<BillLine> lines = billLines(kWireLines, 0);
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(port));
    WireResult result;
    std::vector<double> firsts, nexts;
    for (int run = 0; run < runs; ++run) {
        // A new connection: the first save of a workstation's day.
        enterSession(QStringLiteral("127.0.0.1"));
        const Counters cost = readingCost();
        for (int save = 0; save < 3; ++save) {
            const BillHeader header = newHeader(lines, QStringLiteral("wire bill"));
            // As the entry screen does when a bill is started.
            bill_store::prepareSave();
            const Counters before = countersNow();
            QElapsedTimer timer;
            timer.start();
            const bill_store::InsertResult saved = bill_store::insertBill(header, lines);
            const double ms = timer.nsecsElapsed() / 1e6;
            const Counters sent = countersNow() - before - cost;
            (save == 0 ? firsts : nexts).push_back(ms);
            (save == 0 ? result.first : result.next) = sent;
            db().execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_bill_no=?"), {saved.billNo});
        }
    }
    result.firstMs = median(firsts);
    result.nextMs = median(nexts);
    result.clientMs = clientPerSaveMs(port, lines);
    return result;
}

void reportWire(const char* where, const WireResult& r, const char* goal)
{
    std::printf("%s\n", where);
    report("  first save of a connection, 2,000 lines", r.firstMs, r.clientMs, goal);
    std::printf("    statements %lld (executed %lld), prepares %lld, closes %lld: %lld commands   goal <= 12 statements\n",
                r.first.questions, r.first.executes, r.first.prepares, r.first.closes, r.first.commands());
    report("  a later save, 2,000 lines", r.nextMs, r.clientMs, goal);
    std::printf("    statements %lld (executed %lld), prepares %lld, closes %lld: %lld commands   goal <= 12 statements\n",
                r.next.questions, r.next.executes, r.next.prepares, r.next.closes, r.next.commands());
}

// ------------------------------------------------------------ workstations

// One workstation (a process of its own): connects, waits for the moment all
// begin, saves its bills and prints what happened on one line.
int clerk(const QString& servers, int index, qint64 startAt)
{
    int saved = 0, failed = 0;
    QString firstError;
    try {
        enterSession(servers);
        db().query(QStringLiteral("Select 1")).close();
    } catch (const DbError& e) {
        std::printf("clerk %d saved 0 failed %d retries 0 ended 0 error %s\n", index, billsEach,
                    qPrintable(e.message().simplified()));
        return 1;
    }
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    for (int b = 0; b < billsEach; ++b) {
        const QVector<BillLine> lines = billLines(linesEach, index * 1000 + b);
        try {
            const BillHeader header = newHeader(lines, QStringLiteral("clerk %1 bill %2").arg(index).arg(b + 1));
            bill_store::insertBill(header, lines);
            ++saved;
        } catch (const DbError& e) {
            ++failed;
            if (firstError.isEmpty())
                firstError = e.message().simplified();
        }
    }
    std::printf("clerk %d saved %d failed %d retries %d ended %lld error %s\n", index, saved, failed,
                db().retryCount(), QDateTime::currentMSecsSinceEpoch(), qPrintable(firstError));
    return 0;
}

struct CrowdResult {
    int saved = 0;
    int failed = 0;
    int retries = 0;
    double seconds = 0;
    int storedBills = 0;
    long long storedLines = 0;
    int billsShort = 0;  // bills stored with fewer lines than they had
    QString firstError;
    double billsPerSecond() const { return seconds > 0 ? saved / seconds : 0; }
};

// The servers of workstation k: its own node first, then the others in turn.
QString serversOf(const QStringList& nodes, int k)
{
    QStringList list;
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes[(k + i) % nodes.size()];
    return list.join(QLatin1Char(','));
}

CrowdResult crowd(const QStringList& nodes)
{
    // Every workstation connected before the start, the start a moment after the last.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 3000 + workstations * 60;
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int k = 0; k < workstations; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--clerk"), serversOf(nodes, k), QString::number(k + 1), QString::number(startAt),
                  QStringLiteral("--bills"), QString::number(billsEach), QStringLiteral("--lines"),
                  QString::number(linesEach)});
        clerks.push_back(std::move(p));
    }
    CrowdResult result;
    qint64 lastEnd = startAt;
    for (auto& p : clerks) {
        p->waitForFinished(600000);
        const QStringList words = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        // clerk K saved S failed F retries R ended T error ...
        if (words.size() < 10) {
            result.failed += billsEach;
            continue;
        }
        result.saved += words[3].toInt();
        result.failed += words[5].toInt();
        result.retries += words[7].toInt();
        lastEnd = std::max(lastEnd, words[9].toLongLong());
        const QString error = words.mid(11).join(QLatin1Char(' '));
        if (result.firstError.isEmpty() && !error.isEmpty())
            result.firstError = error;
    }
    result.seconds = (lastEnd - startAt) / 1000.0;

    Recordset rs = db().query(QStringLiteral(
        "Select count(*), coalesce(sum(line_count), 0), coalesce(sum(line_count <> ?), 0) from (Select tel_bill_no, "
        "(Select count(*) from acc2627.acc_tel_exp_trans where trans_bill_no=tel_bill_no) line_count from "
        "acc2627.acc_tel_exp where tel_remarks like 'clerk %') bills"), {linesEach});
    result.storedBills = static_cast<int>(rs.integer(0));
    result.storedLines = rs.integer(1);
    result.billsShort = static_cast<int>(rs.integer(2));
    rs.close();
    db().execute(QStringLiteral("Delete from acc2627.acc_tel_exp where tel_remarks like 'clerk %'"));
    return result;
}

void reportCrowd(const char* where, const CrowdResult& r)
{
    const int total = workstations * billsEach;
    std::printf("%s: %d workstations x %d bills x %d lines\n", where, workstations, billsEach, linesEach);
    std::printf("  saved %d of %d in %.2f s: %.1f bills/s; retries %d (%.3f a bill); failures %d   goal 0\n", r.saved,
                total, r.seconds, r.billsPerSecond(), r.retries, r.saved ? double(r.retries) / r.saved : 0.0,
                r.failed);
    std::printf("  stored: %d bills, %lld lines, %d bills short of lines%s\n", r.storedBills, r.storedLines,
                r.billsShort, r.storedBills == r.saved && r.billsShort == 0 ? "" : "   WRONG");
    if (!r.firstError.isEmpty())
        std::printf("  first error: %s\n", qPrintable(r.firstError));
}

bool portFree(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return !probe.waitForConnected(200);
}

// A 3-node cluster of scripts/db-server in `folder`; its client ports, or
// none when it could not start.
QStringList startCluster(const QString& folder)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/galera/libgalera_smm.so"))) {
        std::printf("cluster: galera-4 is not installed (scripts/install-deps installs it)\n");
        return {};
    }
    int base = 4600;
    auto blockFree = [](int b) {
        for (int offset : {0, 10, 20, 30})
            for (int k = 0; k < 3; ++k)
                if (!portFree(b + offset + k))
                    return false;
        return true;
    };
    while (!blockFree(base) && base < 4800)
        base += 3;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CORVINA_SOURCE_DIR "/scripts/db-server"),
            {QStringLiteral("cluster"), QStringLiteral("start"), QStringLiteral("--datadir"), folder,
             QStringLiteral("--base-port"), QString::number(base), QStringLiteral("--nodes"), QStringLiteral("3")});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::printf("cluster did not start:\n%s\n", p.readAll().constData());
        return {};
    }
    return {QStringLiteral("127.0.0.1:%1").arg(base), QStringLiteral("127.0.0.1:%1").arg(base + 1),
            QStringLiteral("127.0.0.1:%1").arg(base + 2)};
}

void stopCluster(const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral(CORVINA_SOURCE_DIR "/scripts/db-server"),
            {QStringLiteral("cluster"), QStringLiteral("stop"), QStringLiteral("--datadir"), folder});
    p.waitForFinished(120000);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    auto option = [&](const QString& name, int& value) {
        const qsizetype at = args.indexOf(name);
        if (at >= 0 && at + 1 < args.size()) {
            value = std::max(1, args[at + 1].toInt());
            args.remove(at, 2);
        }
    };
    option(QStringLiteral("--runs"), runs);
    option(QStringLiteral("--workstations"), workstations);
    option(QStringLiteral("--bills"), billsEach);
    option(QStringLiteral("--lines"), linesEach);

    if (args.value(0) == QLatin1String("--clerk")) {
        // A workstation of the crowd: the parent's settings (network password) are in its environment.
        QCoreApplication app(argc, argv);
        return clerk(args.value(1), args.value(2).toInt(), args.value(3).toLongLong());
    }

    const bool noCluster = args.removeAll(QStringLiteral("--no-cluster")) > 0;
    const bool wireOnly = args.contains(QStringLiteral("wire")) && !args.contains(QStringLiteral("workstations"));
    const bool crowdOnly = args.contains(QStringLiteral("workstations")) && !args.contains(QStringLiteral("wire"));

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/cvs.XXXXXX"));
    useOffscreenHome(home.path());
    CorvinaApplication app(argc, argv);
    registerScreenOpeners();
    TestServer server;
    if (!server.startForTools({QStringLiteral("acc2526"), kYearDb}, true))
        return 1;
    const QString single = QStringLiteral("127.0.0.1:%1").arg(server.port());

    if (!crowdOnly) {
        const WireResult direct = wire(server.port());
        WireResult delayed;
        {
            DelayProxy proxy(server.port(), 0.5);
            delayed = wire(proxy.port());
            settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(server.port()));
            enterSession(single);
        }
        std::printf("median of %d runs; the client's time is that of its statements alone\n", runs);
        reportWire("on this machine", direct, "<= 1.3 x client");
        reportWire("through a relay adding 1 ms of round trip", delayed, "<= 1.5 x client");
    }

    if (!wireOnly) {
        enterSession(single);
        const CrowdResult one = crowd({single});
        reportCrowd("one server", one);
        if (!noCluster) {
            QTemporaryDir clusterHome(QDir::tempPath() + QStringLiteral("/cvc.XXXXXX"));
            const QString folder = clusterHome.path() + QStringLiteral("/c");
            const QStringList nodes = startCluster(folder);
            if (!nodes.isEmpty()) {
                enterSession(nodes.join(QLatin1Char(',')));
                const CrowdResult cluster = crowd(nodes);
                reportCrowd("3-node cluster", cluster);
                std::printf("cluster throughput / one server's: %.2f\n",
                            one.billsPerSecond() > 0 ? cluster.billsPerSecond() / one.billsPerSecond() : 0.0);
                db().close();
                stopCluster(folder);
            }
        }
    }

    screens::destroyAll();
    resetSession();
    server.stop();
    return 0;
}
