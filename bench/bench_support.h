#pragma once
// What the benchmark programs share: the connection to their throwaway
// server, the mariadb client's time beside the program's, medians, the report
// line and the server's statement counters.
#include "bills/bill_lines.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class SlicedFill;

namespace bench {

// What a benchmark program starts with, in this order: a home folder of its
// own on the offscreen platform, the application with the program's screen
// openers, and a throwaway server with the year databases named. started()
// is false when the server did not start. At its end the screens are closed,
// the session reset and the server stopped.
class BenchProgram {
public:
    BenchProgram(int& argc, char** argv, const QStringList& yearDatabases, bool demoData = false);
    ~BenchProgram();
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;
    bool started() const { return started_; }
    int port() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    bool started_ = false;
};

QString connectionString(int port);

double median(std::vector<double> values);
// Milliseconds of an action, the median of `runs` runs of it.
double timedMedian(int runs, const std::function<void()>& action);

// The program's start-up on the benchmark's server, then the session of the
// administrator in company QZ, as a login would leave it; false when the
// start-up failed.
bool startAsAdministrator();

// Milliseconds of one run of the mariadb client against the server on port,
// with args after the login options and, when given, a file of statements on
// its standard input; output thrown away.
double clientRunMs(int port, const QStringList& args, const QString& inputFile = {});

// One line of a benchmark's table; the ratio to the client when there is one.
void report(const char* what, double ms, double clientMs = 0, const char* goal = nullptr);

// A text as a quoted literal for the client's copy of a statement: the
// values here are made by the benchmarks and hold no quotes.
QString literal(const QString& text);

// Lines of a new bill as the grid gives them: numbers 1 to count of the first
// provider, their deduction worked out; `salt` varies the amounts, the Sort
// values go in steps of sortStep.
QVector<BillLine> generatedBillLines(int count, int salt = 0, int sortStep = 1);

// The client's copy of a bill's lines: INSERT statements of rowsPerStatement
// rows each, every one ending in ";\n".
QString clientLinesInsert(const QString& billNo, const QVector<BillLine>& lines, int rowsPerStatement);

// The screens' queries with the company in place of its markers, for the client.
QString withCompany(QString sql);

// The numbers list's query as it is built for the search text "9" (every
// number matches), with extra conditions after the search, as one statement
// in the list's order (the list reads it in pieces of that order).
QString numbersListQuery(const QString& extraConditions = {});

// How a list's fill looks from the window: after the action that starts it
// (a key), when its first rows were there, the longest the window went without
// taking an event (a timer that fires every millisecond shows each gap), and
// when the last row was in.
struct FillTimes {
    double firstRowsMs = -1;
    double longestBlockMs = 0;
    double fullMs = -1;
};
// Runs trigger (which starts a fill of `fill`, at once or at the next turn of
// the events) and the events until that fill has ended.
FillTimes timeFill(SlicedFill& fill, const std::function<void()>& trigger);

// The session's statement counters of a connection.
struct Counters {
    long long questions = 0;
    long long inserts = 0;   // Com_insert
    long long executes = 0;  // Com_stmt_execute
    long long prepares = 0;  // Com_stmt_prepare
    long long closes = 0;    // Com_stmt_close
    Counters operator-(const Counters& o) const
    {
        return {questions - o.questions, inserts - o.inserts, executes - o.executes, prepares - o.prepares,
                closes - o.closes};
    }
    // Everything the client asked of the server: statements, prepares, closes.
    long long commands() const { return questions + prepares + closes; }
};
Counters sessionCounters(Connection& connection);

// A TCP relay on 127.0.0.1 to a server's port that holds every piece of
// traffic for `oneWayMs` in each direction, as a link with a round trip of
// twice that would. Runs until destroyed.
class DelayProxy {
public:
    DelayProxy(int targetPort, double oneWayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;
    int port() const { return port_; }

private:
    struct State;
    State* state_;
    int port_ = 0;
};

}  // namespace bench
