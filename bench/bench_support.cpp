/*
 * Support shared by the benchmark programs. BenchProgram owns, for its whole life, a home folder
 * of its own, the application and a test server. Timing helpers return medians in milliseconds,
 * and a runner times the mariadb client on the same server. Builders make the client's copies of
 * the program's statements, with company QZ and the acc2627 year database written in. timeFill and
 * sessionCounters measure a list's fill and the server's statement counters. DelayProxy is a
 * loopback TCP relay that holds traffic in each direction: one acceptor thread plus two relay
 * threads per connection, all stopped and joined by its destructor.
 */
#include "bench/bench_support.h"

#include "access/main_window.h"
#include "core/application.h"
#include "core/screens.h"
#include "tests/test_server.h"

#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/session_context.h"
#include "core/startup.h"
#include "masters/employee_query.h"
#include "widgets/sliced_fill.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// Members are destroyed in reverse order: the server first, then the application, and the home
// folder last.
struct BenchProgram::Parts {
    QTemporaryDir home;
    // Held in an optional so that it is built in the constructor's body, only after
    // useOffscreenHome has been given the folder's path.
    std::optional<CorvinaApplication> app;
    TestServer server;
};

// The steps run in a fixed order: the folder exists once Parts is made, the application is created
// after the folder is in use, screen openers are registered once the application exists, and the
// server starts last. When the server fails, started_ stays false, and the parts built so far
// remain for the destructor to take down.
BenchProgram::BenchProgram(int& argc, char** argv, const QStringList& yearDatabases, bool demoData)
    : parts_(std::make_unique<Parts>())
{
    useOffscreenHome(parts_->home.path());
    parts_->app.emplace(argc, argv);
    registerScreenOpeners();
    started_ = parts_->server.startForTools(yearDatabases, demoData);
}

// Screens are destroyed and the session reset before stop(), while the server is still running.
// Parts itself goes afterwards, with parts_.
BenchProgram::~BenchProgram()
{
    screens::destroyAll();
    resetSession();
    parts_->server.stop();
}

int BenchProgram::port() const { return parts_->server.port(); }

// With port 3307, for example, the text ends in PORT=3307 with the root user and an empty
// password.
QString connectionString(int port)
{
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;USER=root;PASSWORD=;OPTION=3")
        .arg(port);
}

// Takes the value at index size / 2 after sorting. For {5, 1, 3} it sorts to 1, 3, 5 and gives 3.
// For an even count it gives the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty
// list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each run is timed on its own. nsecsElapsed / 1e6 keeps fractions of a millisecond, so 1,234,567
// ns becomes 1.234567 ms. A runs of 0 or less times nothing, and the median of no times is 0.
double timedMedian(int runs, const std::function<void()>& action)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// Fills in the fields a login would leave in the session. User 1 is the user whose group
// user_details.h treats as the administrators'.
bool startAsAdministrator()
{
    if (runStartup(false) != StartupResult::Ready)
        return false;
    auto& s = session();
    s.userId = QStringLiteral("1");
    s.userName = QStringLiteral("admin");
    s.compCode = QStringLiteral("QZ");
    s.compName = QStringLiteral("Quillzeta Industries");
    return true;
}

// The time includes starting the client process and its login, not only the statements. A run that
// exits with a non-zero code still returns its time, after printing the client's error output. A
// run that has not finished within 120 s is timed up to the end of that wait.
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

// With a client time, the ratio ms / clientMs is printed: 260 ms against 200 ms gives 1.30x.
// Without one (0 or less), blanks take the client column's place.
void report(const char* what, double ms, double clientMs, const char* goal)
{
    if (clientMs > 0)
        std::printf("%-46s %9.2f ms   client %8.2f ms   %5.2fx%s%s\n", what, ms, clientMs, ms / clientMs,
                    goal ? "   goal " : "", goal ? goal : "");
    else
        std::printf("%-46s %9.2f ms   %-34s%s%s\n", what, ms, "", goal ? "goal " : "", goal ? goal : "");
}

QString literal(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// Line n (counting from 1) gets number 94 followed by n padded to eight digits, so n = 7 gives
// 9400000007. Its amount is 150 + (n + salt) % 900, then a point and (n + salt) % 100 as two
// digits: n = 7 with salt 0 gives 157.07. Odd lines don't deduct and are of unit TVM, even lines
// deduct and are of KCH. Department and designation codes cycle through 20 values.
QVector<BillLine> generatedBillLines(int count, int salt, int sortStep)
{
    QVector<BillLine> lines;
    lines.reserve(count);
    for (int n = 1; n <= count; ++n) {
        BillLine line;
        line.trans_tel_no = QStringLiteral("94%1").arg(n, 8, 10, QLatin1Char('0'));
        line.emp_name = QStringLiteral("Employee %1").arg(n);
        line.trans_bill_code = QString::number(990000 + n);
        line.trans_bill_amt =
            QStringLiteral("%1.%2").arg(150 + (n + salt) % 900).arg((n + salt) % 100, 2, 10, QLatin1Char('0'));
        line.trans_sal_cut = n % 2 ? kDeductNo : kDeductYes;
        line.trans_cug = QStringLiteral("50.00");
        line.trans_allowance = QStringLiteral("25.00");
        applyDeduction(line);  // as Enter in the amount works it out
        line.trans_sub_code = QString::number(n);
        line.trans_unit_code = n % 2 ? QStringLiteral("TVM") : QStringLiteral("KCH");
        line.trans_comp_code = QStringLiteral("QZ");
        line.trans_dept_code = QStringLiteral("D%1").arg(1 + n % 20);
        line.trans_desig_code = QStringLiteral("G%1").arg(1 + n % 20);
        // Sort values are n × sortStep, so a sortStep of 10 gives 10, 20, 30 and so on.
        line.trans_slno = QString::number(n * sortStep);
        lines.push_back(line);
    }
    return lines;
}

// With five lines and rowsPerStatement 2 the text is: head, row 1, row 2, then ";\n"; head, row 3,
// row 4, then ";\n"; head, row 5, then the closing ";\n".
QString clientLinesInsert(const QString& billNo, const QVector<BillLine>& lines, int rowsPerStatement)
{
    const QString head = QStringLiteral(
        "INSERT INTO acc2627.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_tel_no, trans_sub_code, "
        "trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, trans_allowance, trans_deduct_amt, trans_slno, "
        "trans_unit_code, trans_comp_code, trans_dept_code, trans_desig_code) VALUES ");
    QString sql;
    for (int i = 0; i < lines.size(); ++i) {
        const BillLine& l = lines[i];
        // A new statement starts at every multiple of rowsPerStatement. The previous one is closed
        // with ";\n" first, except before the very first statement.
        sql += (i % rowsPerStatement == 0 ? (i ? QStringLiteral(";\n") : QString()) + head : QStringLiteral(","));
        // The first arg call fills %1 to %9, the second the remaining %10 to %14. Text columns go
        // through literal(). Bill code, amounts, CUG, allowance, deduction and Sort value go in
        // unquoted as numbers, and the deduction flag as 1 or 0.
        sql += QStringLiteral("('TVM','QZ',%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14)")
                   .arg(literal(billNo), literal(l.trans_tel_no), literal(l.trans_sub_code), l.trans_bill_code,
                        l.trans_bill_amt, l.trans_sal_cut == kDeductYes ? QStringLiteral("1") : QStringLiteral("0"),
                        l.trans_cug, l.trans_allowance, l.trans_deduct_amt)
                   .arg(l.trans_slno, literal(l.trans_unit_code), literal(l.trans_comp_code),
                        literal(l.trans_dept_code), literal(l.trans_desig_code));
    }
    // Closes the last statement. With no lines at all, the result is ";\n" alone.
    return sql + QStringLiteral(";\n");
}

// Replaces every occurrence of the exact text comp_code=?. A marker written with spaces around the
// = sign is left as it is.
QString withCompany(QString sql)
{
    sql.replace(QStringLiteral("comp_code=?"), QStringLiteral("comp_code='QZ'"));
    return sql;
}

// extraConditions are placed between the search and the flag and status tests, so they must begin
// with their own " and". The search itself is fixed to '%9%' across all the searched columns.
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

// A 1 ms precise timer stands in for the window. Every gap between its timeouts is time in which
// no event was taken, and the longest gap is kept. The clock starts before trigger so that a fill
// started at once is timed from the key.
FillTimes timeFill(SlicedFill& fill, const std::function<void()>& trigger)
{
    FillTimes times;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    bool started = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    // Each tick measures the time since the previous tick, or since the start for the first one.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        times.longestBlockMs = std::max(times.longestBlockMs, (now - lastTurn) / 1e6);
        lastTurn = now;
    });
    // Only the first firstRows counts; later emissions keep the first time.
    const auto first = QObject::connect(&fill, &SlicedFill::firstRows, [&] {
        if (times.firstRowsMs < 0)
            times.firstRowsMs = clock.nsecsElapsed() / 1e6;
    });
    // An ended emitted while trigger itself is still running, before started is set, is not
    // counted. Only a fill ending after trigger returns stops the wait.
    const auto ended = QObject::connect(&fill, &SlicedFill::ended, [&] {
        if (started)
            times.fullMs = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    probe.start();
    trigger();
    started = true;
    // Waits at most 120 s. A fill that has not ended by then leaves fullMs at -1.
    while (times.fullMs < 0 && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that ended the fill counts too.
    times.longestBlockMs = std::max(times.longestBlockMs, (clock.nsecsElapsed() - lastTurn) / 1e6);
    // The fill outlives this call and the lambdas capture locals by reference, so both connections
    // are cut before returning. The probe's connection goes with the probe itself.
    QObject::disconnect(first);
    QObject::disconnect(ended);
    return times;
}

// One query reads the five counters by name from the session's status table. Two readings
// subtracted with Counters::operator- give what the connection sent in between.
Counters sessionCounters(Connection& connection)
{
    Counters result;
    Recordset rs = connection.query(
        QStringLiteral("Select variable_name, variable_value from information_schema.session_status where "
                       "variable_name in (?, ?, ?, ?, ?)"),
        {QStringLiteral("Questions"), QStringLiteral("Com_insert"), QStringLiteral("Com_stmt_execute"),
         QStringLiteral("Com_stmt_prepare"), QStringLiteral("Com_stmt_close")});
    for (; !rs.eof(); rs.next()) {
        // Names are compared in lower case, so their case in the result does not matter. A counter
        // the query does not return stays 0.
        const QString name = rs.text(0).toLower();
        if (name == QLatin1String("questions"))
            result.questions = rs.integer(1);
        else if (name == QLatin1String("com_insert"))
            result.inserts = rs.integer(1);
        else if (name == QLatin1String("com_stmt_execute"))
            result.executes = rs.integer(1);
        else if (name == QLatin1String("com_stmt_prepare"))
            result.prepares = rs.integer(1);
        else if (name == QLatin1String("com_stmt_close"))
            result.closes = rs.integer(1);
    }
    return result;
}

// ---------------------------------------------------------------- DelayProxy

struct DelayProxy::State {
    // -1 until the constructor opens the listening socket.
    int listener = -1;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    // Two sockets per relayed connection, the client's then the server's. They are shut down and
    // closed only by the destructor.
    std::vector<int> sockets;
    std::vector<std::thread> threads;  // two relays a connection
    std::thread acceptor;
};

namespace {
using Clock = std::chrono::steady_clock;

// One direction of a relayed connection: what is read from `from` is written
// to `to` once it has waited its delay, in the order it came.
void relay(int from, int to, std::chrono::nanoseconds delay, std::atomic<bool>& stopping)
{
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::vector<char>>> queue;
    bool ended = false;
    // The writer sleeps outside the lock, so the reading loop keeps queueing while a chunk waits.
    // Each chunk is due at its arrival time plus delay: with 25 ms, two chunks read 1 ms apart go
    // out 1 ms apart, 25 ms later. Once the queue is drained after the end, the write half of `to`
    // is shut down, which passes the end of the stream on.
    std::thread writer([&] {
        for (;;) {
            std::unique_lock<std::mutex> held(lock);
            // Wakes for a new chunk or for the end. After the end it still sends everything queued
            // before leaving the loop.
            ready.wait(held, [&] { return ended || !queue.empty(); });
            if (queue.empty())
                break;
            auto [due, bytes] = std::move(queue.front());
            queue.pop_front();
            held.unlock();
            std::this_thread::sleep_until(due);
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
        }
        ::shutdown(to, SHUT_WR);
    });
    std::vector<char> buffer(65536);
    // Reading stops on end of stream, on an error or on stopping. The destructor's shutdown of the
    // sockets is what makes a blocked recv return.
    while (!stopping) {
        const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> held(lock);
        queue.emplace_back(Clock::now() + delay, std::vector<char>(buffer.begin(), buffer.begin() + n));
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> held(lock);
        ended = true;
        ready.notify_one();
    }
    writer.join();
}

// Returns -1 when the target port cannot be reached; the acceptor then closes the client's socket
// and waits for the next one.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Turns off Nagle's algorithm, so small packets are not held back by TCP and the only delay is the
// relay's own.
void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
}  // namespace

// oneWayMs becomes nanoseconds: 25 gives 25,000,000 ns, and a round trip through the relay then
// waits 50 ms.
DelayProxy::DelayProxy(int targetPort, double oneWayMs) : state_(new State)
{
    const auto delay = std::chrono::nanoseconds(static_cast<long long>(oneWayMs * 1e6));
    state_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(state_->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(state_->listener, 64);
    socklen_t length = sizeof address;
    ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Binding to port 0 lets the system choose a free port; getsockname reads back which one it
    // chose.
    port_ = ntohs(address.sin_port);
    // The acceptor holds the raw State pointer. The destructor joins that thread before it deletes
    // the state.
    State* state = state_;
    state_->acceptor = std::thread([state, targetPort, delay] {
        while (!state->stopping) {
            const int client = ::accept(state->listener, nullptr, nullptr);
            if (client < 0)
                break;
            const int server = connectTo(targetPort);
            if (server < 0) {
                ::close(client);
                continue;
            }
            noDelay(client);
            noDelay(server);
            // Each accepted connection adds two sockets and two relays, one for each direction,
            // under the lock.
            std::lock_guard<std::mutex> held(state->lock);
            state->sockets.push_back(client);
            state->sockets.push_back(server);
            state->threads.emplace_back(relay, client, server, delay, std::ref(state->stopping));
            state->threads.emplace_back(relay, server, client, delay, std::ref(state->stopping));
        }
    });
}

// Order matters. Closing the listener makes accept fail, so the acceptor leaves and is joined
// before anything else; after that nothing adds to sockets or threads. Shutting the sockets down
// ends every relay's recv so those threads can be joined. Descriptors are closed only after all
// threads are done with them.
DelayProxy::~DelayProxy()
{
    state_->stopping = true;
    ::shutdown(state_->listener, SHUT_RDWR);
    ::close(state_->listener);
    state_->acceptor.join();
    for (int fd : state_->sockets)
        ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : state_->threads)
        t.join();
    for (int fd : state_->sockets)
        ::close(fd);
    delete state_;
}

}  // namespace bench
