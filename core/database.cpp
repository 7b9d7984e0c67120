#include "core/database.h"

#include <optional>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <cstring>
#include <QStringDecoder>
#include <algorithm>
#include <string>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");
static_assert(sizeof(unsigned long) == sizeof(SQLULEN), "the fetched-rows counter is an SQLULEN");

namespace dbdetail {

// A prepared statement of the connection's cache.
struct Prepared {
    QString sql;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool busy = false;             // lent to a running statement or an open result
    unsigned long long lastUse = 0;
};

// The handles of one opening of the connection, shared with the results
// read from it: a result that outlives the opening leaves its statement alone.
struct Link {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool lost = false;                   // the server is gone; reopened on the next use
    bool inTransaction = false;
    unsigned long long transaction = 0;  // serial of the open transaction
    int transactionStatements = 0;       // statements of it that the server carried out
    std::vector<std::shared_ptr<Prepared>> cache;
    unsigned long long uses = 0;
    bool clusterNode = false;            // a node of a Galera cluster (wsrep_on)
    bool clusterKnown = false;           // clusterNode was asked of the server
};

}  // namespace dbdetail

using dbdetail::Link;
using dbdetail::Prepared;

namespace {

constexpr size_t kCachedStatements = 32;
constexpr size_t kRecentStatements = 64;
constexpr int kMostParameters = 65535;        // the server's limit for one statement
constexpr SQLULEN kBlockRows = 256;
constexpr SQLULEN kLongestBoundColumn = 2000;  // characters; longer columns get kLongColumnBytes
constexpr SQLLEN kLongColumnBytes = 1024;      // the rest of a longer value is read on its own

std::u16string wide(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

SQLWCHAR* wptr(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

// Errors that mean the connection itself is gone, as MariaDB Connector/ODBC
// reports them: a communication failure (08S01, e.g. 2013 "Lost connection"
// while the statement ran), a connection no longer open (08003), or the client
// library's own codes under HY000/HY001: 2006 "Server has gone away", 5013 and
// 5014 (read or write failed, as after the server's idle time-out), 2055, and
// the server's 1927 "Connection was killed", 1053 shutdown and 4031 idle
// disconnection.
bool meansLostConnection(const QString& state, int native)
{
    if (state.startsWith(QLatin1String("08")))
        return true;
    switch (native) {
    case 1053:
    case 1927:
    case 2006:
    case 2013:
    case 2055:
    case 4031:
    case 5013:
    case 5014:
        return true;
    default:
        return false;
    }
}

struct Diagnosis {
    QString text;
    QString state;   // of the first record
    int native = 0;
    bool lost = false;

    DbError error(bool nothingSent = false) const
    {
        DbError e(text, state, native, lost);
        e.setNothingSent(nothingSent);
        return e;
    }
};

Diagnosis diagnose(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnosis result;
    QStringList parts;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[2048] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text,
                                      static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        length = std::min<SQLSMALLINT>(length, static_cast<SQLSMALLINT>(std::size(text) - 1));
        parts << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
        const QString stateText = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        if (i == 1) {
            result.state = stateText;
            result.native = native;
        }
        if (meansLostConnection(stateText, native))
            result.lost = true;
    }
    result.text = parts.isEmpty() ? QStringLiteral("The database call failed.") : parts.join('\n');
    return result;
}

enum class ValueKind { Null, Integer, Real, Text };

ValueKind kindOf(const QVariant& v)
{
    if (v.isNull())
        return ValueKind::Null;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    default:
        return ValueKind::Text;
    }
}

QByteArray utf8Of(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                                                 : v.toString().toUtf8();
}

// Buffers of bound parameters; their addresses must stay put until the
// statement is done with them.
struct ParamBuffers {
    std::vector<std::u16string> texts;
    std::vector<QByteArray> utf8;
    std::vector<long long> integers;
    std::vector<double> reals;
    std::vector<SQLLEN> indicators;
};

// Binds the parameters; false when the driver refused one (its diagnostics
// are on the statement).
bool bindParams(SQLHSTMT stmt, const Params& params, std::shared_ptr<ParamBuffers>& out)
{
    auto buffers = std::make_shared<ParamBuffers>();
    const size_t n = static_cast<size_t>(params.size());
    buffers->texts.reserve(n);
    buffers->utf8.reserve(n);
    buffers->integers.reserve(n);
    buffers->reals.reserve(n);
    buffers->indicators.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = params[static_cast<qsizetype>(i)];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        switch (kindOf(v)) {
        case ValueKind::Null:
            buffers->texts.emplace_back(u" ");
            buffers->indicators.push_back(SQL_NULL_DATA);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  wptr(buffers->texts.back()), 0, &buffers->indicators.back());
            break;
        case ValueKind::Integer:
            buffers->integers.push_back(v.toLongLong());
            buffers->indicators.push_back(0);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &buffers->integers.back(), 0, &buffers->indicators.back());
            break;
        case ValueKind::Real:
            buffers->reals.push_back(v.toDouble());
            buffers->indicators.push_back(0);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                  &buffers->reals.back(), 0, &buffers->indicators.back());
            break;
        case ValueKind::Text: {
            // Texts go as UTF-8, the connection's own character set: the
            // driver sends them as they are.
            buffers->utf8.push_back(utf8Of(v));
            QByteArray& bytes = buffers->utf8.back();
            buffers->indicators.push_back(static_cast<SQLLEN>(bytes.size()));
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                  std::max<SQLULEN>(1, static_cast<SQLULEN>(bytes.size())), 0, bytes.data(),
                                  static_cast<SQLLEN>(bytes.size()), &buffers->indicators.back());
            break;
        }
        }
        if (!SQL_SUCCEEDED(rc))
            return false;
    }
    out = std::move(buffers);
    return true;
}

// Whether the server is a node of a Galera cluster, asked once a link, when
// it first matters (a transaction begins, or a caller asks). A server that
// does not know the variable is not one; one that did not answer is asked
// again next time.
bool askedClusterNode(Link& l)
{
    if (l.clusterKnown)
        return l.clusterNode;
    SQLHDBC dbc = l.dbc;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return false;
    std::u16string text = u"SELECT @@wsrep_on";
    SQLINTEGER on = 0;
    SQLLEN indicator = 0;
    const bool answered = SQL_SUCCEEDED(SQLExecDirectW(stmt, wptr(text), static_cast<SQLINTEGER>(text.size())))
        && SQL_SUCCEEDED(SQLFetch(stmt)) && SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &on, 0, &indicator));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!answered)
        return false;
    l.clusterKnown = true;
    l.clusterNode = indicator != SQL_NULL_DATA && on != 0;
    return l.clusterNode;
}

std::shared_ptr<Link> connectLink(const QString& connectionString, int loginTimeout)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw DbError(QStringLiteral("The ODBC driver manager could not be started."));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw DbError(QStringLiteral("The ODBC driver manager could not be started."));
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    auto text = wide(connectionString);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, wptr(text), static_cast<SQLSMALLINT>(text.size()), out,
                                     static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        const Diagnosis d = diagnose(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        // Not reaching the server at all counts as a lost connection.
        DbError e(d.text, d.state, d.native, d.lost || d.native == 2002 || d.native == 2003 || d.native == 2005);
        e.setNothingSent(true);
        throw e;
    }
    auto link = std::make_shared<Link>();
    link->env = env;
    link->dbc = dbc;
    return link;
}

// Makes a statement that was lent out ready for its next use.
void resetStatement(SQLHSTMT stmt, bool wasResult)
{
    if (wasResult) {
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_UNBIND);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }
}

}  // namespace

// ---------------------------------------------------------------- Connection

// A statement handle lent for one execution: a cached prepared statement, or
// one of its own that runs the text directly and is freed after use.
struct Connection::Lease {
    std::shared_ptr<Link> link;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    std::shared_ptr<Prepared> prepared;  // from the cache
    bool isPrepared = false;             // SQLExecute rather than SQLExecDirect

    Lease() = default;
    Lease(Lease&& other) noexcept
        : link(std::move(other.link)), stmt(std::exchange(other.stmt, nullptr)),
          prepared(std::move(other.prepared)), isPrepared(other.isPrepared)
    {
    }
    Lease& operator=(Lease&&) = delete;
    ~Lease() { giveBack(false); }

    // A cached statement that failed is not lent again: whatever the driver
    // or the server kept of it (a bound value, a statement the server no
    // longer knows) goes with it, and its next use prepares it anew.
    void evict()
    {
        if (!prepared)
            return;
        if (link)
            std::erase(link->cache, prepared);
        prepared.reset();
    }

    void giveBack(bool openResult)
    {
        if (!stmt)
            return;
        if (link && link->dbc) {
            if (prepared) {
                resetStatement(stmt, openResult);
                prepared->busy = false;
            } else {
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            }
        }
        stmt = SQL_NULL_HSTMT;
    }
};

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& connectionString) { open(std::vector<ServerChoice>{{QString(), connectionString}}); }

void Connection::open(const std::vector<ServerChoice>& servers)
{
    close();
    if (servers.empty())
        throw DbError(QStringLiteral("No database server is set."));
    servers_ = servers;
    connectFrom(0);
}

void Connection::connectFrom(size_t first)
{
    std::optional<DbError> unreachable;
    for (size_t i = 0; i < servers_.size(); ++i) {
        const size_t at = (first + i) % servers_.size();
        try {
            link_ = connectLink(servers_[at].connectionString, loginTimeout_);
        } catch (const DbError& e) {
            // A server that does not answer: the next one is tried.
            if (!e.connectionLost())
                throw;
            if (!unreachable)
                unreachable = e;
            continue;
        }
        server_ = at;
        connectionString_ = servers_[at].connectionString;
        if (serverNotice_)
            serverNotice_(servers_[at].label);
        return;
    }
    throw *unreachable;
}

QString Connection::serverInUse() const { return link_ && !servers_.empty() ? servers_[server_].label : QString(); }

void Connection::useDatabase(const QString& database, const QString& connectionString)
{
    std::vector<ServerChoice> servers = servers_;
    if (servers.size() == 1 || servers.empty())
        servers = {{servers.empty() ? QString() : servers.front().label, connectionString}};
    else
        servers[server_].connectionString = connectionString;
    useDatabase(database, servers);
}

void Connection::useDatabase(const QString& database, const std::vector<ServerChoice>& servers)
{
    if (inTransaction())
        throw DbError(QStringLiteral("The database cannot be changed while a transaction is open."));
    execute(QStringLiteral("USE `") + checkedName(database) + QLatin1Char('`'));
    if (!servers.empty()) {
        // The server in use stays the current one among the new strings.
        const QString label = servers_.empty() ? QString() : servers_[server_].label;
        servers_ = servers;
        server_ = 0;
        for (size_t i = 0; i < servers_.size(); ++i)
            if (servers_[i].label == label)
                server_ = i;
        connectionString_ = servers_[server_].connectionString;
    }
    if (link_)
        dropIdleStatements(*link_);
    recentSql_.clear();
}

void Connection::dropIdleStatements(Link& l)
{
    for (const auto& p : l.cache) {
        if (!p->busy)
            SQLFreeHandle(SQL_HANDLE_STMT, p->stmt);
        else
            p->sql.clear();  // still read from: never lent again, evicted in time
    }
    std::erase_if(l.cache, [](const auto& p) { return !p->busy; });
}

void Connection::dropLink()
{
    if (!link_)
        return;
    Link& l = *link_;
    if (l.dbc) {
        if (l.inTransaction && !l.lost)
            SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
        for (const auto& p : l.cache)
            if (!p->busy)
                SQLFreeHandle(SQL_HANDLE_STMT, p->stmt);
        l.cache.clear();
        // Frees the statements of results still open as well.
        if (!SQL_SUCCEEDED(SQLDisconnect(l.dbc))) {
            SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
            SQLDisconnect(l.dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, l.dbc);
        l.dbc = SQL_NULL_HDBC;
    }
    if (l.env) {
        SQLFreeHandle(SQL_HANDLE_ENV, l.env);
        l.env = SQL_NULL_HENV;
    }
    l.inTransaction = false;
    link_.reset();
}

void Connection::close()
{
    dropLink();
    connectionString_.clear();
    servers_.clear();
    server_ = 0;
    recentSql_.clear();
}

bool Connection::isOpen() const { return link_ && !link_->lost; }

bool Connection::isClusterNode() { return askedClusterNode(live()); }

void* Connection::handle() const { return link_ ? link_->dbc : nullptr; }

void Connection::reopen()
{
    dropLink();
    // A cluster's next server first: the one just lost is likely down.
    if (servers_.empty())
        servers_ = {{QString(), connectionString_}};
    connectFrom(servers_.size() > 1 ? server_ + 1 : server_);
    ++reopenCount_;
}

Link& Connection::live()
{
    if (link_ && link_->lost)
        dropLink();
    if (!link_) {
        if (connectionString_.isEmpty())
            throw DbError(QStringLiteral("There is no open connection to the database server."));
        reopen();
    }
    return *link_;
}

void Connection::fail(short handleType, void* handle)
{
    const Diagnosis d = diagnose(handleType, handle);
    // A transaction whose first statement met a dead connection sent nothing
    // of its own: it can run again whole.
    const bool nothingSent = d.lost && link_ && link_->inTransaction && link_->transactionStatements == 0;
    if (d.lost && link_) {
        // The server has rolled back whatever was open; the next statement opens again.
        link_->lost = true;
        link_->inTransaction = false;
    }
    throw d.error(nothingSent);
}

Connection::Lease Connection::statement(const QString& sql, bool prepareNow)
{
    Link& l = live();
    ++l.uses;
    // On a Galera node a transaction runs only statements of its own, each
    // prepared within it: statements kept from earlier transactions, run in
    // one that the cluster aborts and runs again, let the node commit rows
    // that the cluster never certified, and lose them later.
    if (l.clusterNode && l.inTransaction)
        return ownStatement(l, sql, prepareNow);
    for (const auto& p : l.cache) {
        if (!p->busy && p->sql == sql) {
            p->busy = true;
            p->lastUse = l.uses;
            Lease lease;
            lease.link = link_;
            lease.stmt = p->stmt;
            lease.prepared = p;
            lease.isPrepared = true;
            return lease;
        }
    }
    // A text seen lately is prepared once and kept; others run directly,
    // which costs the server one round trip instead of two.
    const size_t key = qHash(sql);
    const bool repeated = prepareNow || std::find(recentSql_.begin(), recentSql_.end(), key) != recentSql_.end();
    if (!repeated) {
        if (recentSql_.size() >= kRecentStatements)
            recentSql_.erase(recentSql_.begin());
        recentSql_.push_back(key);
    }

    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, l.dbc, &stmt)))
        fail(SQL_HANDLE_DBC, l.dbc);
    // A static cursor lets a value longer than its buffer be read again whole.
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    Lease lease;
    lease.link = link_;
    lease.stmt = stmt;
    if (!repeated)
        return lease;

    auto text = wide(sql);
    if (!SQL_SUCCEEDED(SQLPrepareW(stmt, wptr(text), static_cast<SQLINTEGER>(text.size()))))
        fail(SQL_HANDLE_STMT, stmt);  // the lease frees the statement
    lease.isPrepared = true;
    if (l.cache.size() >= kCachedStatements) {
        auto oldest = l.cache.end();
        for (auto it = l.cache.begin(); it != l.cache.end(); ++it)
            if (!(*it)->busy && (oldest == l.cache.end() || (*it)->lastUse < (*oldest)->lastUse))
                oldest = it;
        if (oldest == l.cache.end())
            return lease;  // every cached statement is in use: this one stays on its own
        SQLFreeHandle(SQL_HANDLE_STMT, (*oldest)->stmt);
        l.cache.erase(oldest);
    }
    auto p = std::make_shared<Prepared>();
    p->sql = sql;
    p->stmt = stmt;
    p->busy = true;
    p->lastUse = l.uses;
    l.cache.push_back(p);
    lease.prepared = p;
    return lease;
}

Connection::Lease Connection::ownStatement(Link& l, const QString& sql, bool prepare)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, l.dbc, &stmt)))
        fail(SQL_HANDLE_DBC, l.dbc);
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    Lease lease;
    lease.link = link_;
    lease.stmt = stmt;
    if (prepare) {
        auto text = wide(sql);
        if (!SQL_SUCCEEDED(SQLPrepareW(stmt, wptr(text), static_cast<SQLINTEGER>(text.size()))))
            fail(SQL_HANDLE_STMT, stmt);  // the lease frees the statement
        lease.isPrepared = true;
    }
    return lease;
}

namespace {
constexpr int kUnknownStatement = 1243;  // "Unknown prepared statement handler"
}  // namespace

namespace {
// Binds and runs; the parameter buffers are returned to be kept while the
// statement may still read them.
template <class Fail>
std::shared_ptr<ParamBuffers> executeStatement(SQLHSTMT stmt, bool isPrepared, const QString& sql, const Params& params,
                                      Fail fail)
{
    std::shared_ptr<ParamBuffers> buffers;
    if (!bindParams(stmt, params, buffers))
        fail();
    SQLRETURN rc;
    if (isPrepared) {
        rc = SQLExecute(stmt);
    } else {
        auto text = wide(sql);
        rc = SQLExecDirectW(stmt, wptr(text), static_cast<SQLINTEGER>(text.size()));
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail();
    return buffers;
}
}  // namespace

namespace {
// Statements that only read (or set the session up) can run again after the
// connection was lost without doing anything twice.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression reading(QStringLiteral("^\\s*(select|show|use|set|do)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return reading.match(sql).hasMatch() && !sql.contains(QLatin1String("for update"), Qt::CaseInsensitive);
}
}  // namespace

void Connection::noteCarriedOut()
{
    if (link_ && link_->inTransaction)
        ++link_->transactionStatements;
}

long long Connection::run(const QString& sql, const Params& params, bool prepareNow)
{
    // Outside a transaction, a read that met a lost connection is run once
    // more on a new one: the clerk never sees the first action after a
    // server restart fail.
    if (!inTransaction() && onlyReads(sql)) {
        try {
            return runOnce(sql, params, prepareNow);
        } catch (const DbError& e) {
            if (!e.connectionLost() || connectionString_.isEmpty())
                throw;
        }
    }
    return runOnce(sql, params, prepareNow);
}

namespace {
// The server no longer knows a prepared statement: nothing ran, so it is
// prepared again (the failed one left the cache) and run once more.
template <class Run>
auto preparedAgainIfForgotten(Run run)
{
    try {
        return run();
    } catch (const DbError& e) {
        if (e.nativeCode() != kUnknownStatement)
            throw;
    }
    return run();
}
}  // namespace

long long Connection::runOnce(const QString& sql, const Params& params, bool prepareNow)
{
    return preparedAgainIfForgotten([&] { return runStatement(sql, params, prepareNow); });
}

long long Connection::runStatement(const QString& sql, const Params& params, bool prepareNow)
{
    Lease lease = statement(sql, prepareNow);
    SQLHSTMT stmt = lease.stmt;
    auto buffers = executeStatement(stmt, lease.isPrepared, sql, params, [&] {
        lease.evict();
        fail(SQL_HANDLE_STMT, stmt);
    });
    noteCarriedOut();
    SQLLEN count = -1;
    SQLRowCount(stmt, &count);
    SQLSMALLINT resultColumns = 0;
    SQLNumResultCols(stmt, &resultColumns);
    lease.giveBack(resultColumns > 0);
    return count;
}

long long Connection::execute(const QString& sql, const Params& params) { return run(sql, params, false); }

void Connection::prepare(const QStringList& statements)
{
    // A cluster node's transactions prepare their own statements.
    if (isClusterNode())
        return;
    for (const QString& sql : statements)
        preparedAgainIfForgotten([&] {
            statement(sql, true).giveBack(false);
            return 0;
        });
}

Recordset Connection::query(const QString& sql, const Params& params) { return query(sql, params, {}); }

Recordset Connection::query(const QString& sql, const Params& params, const QStringList& onlyColumns)
{
    if (!inTransaction()) {
        try {
            return queryOnce(sql, params, onlyColumns);
        } catch (const DbError& e) {
            if (!e.connectionLost() || connectionString_.isEmpty())
                throw;
        }
    }
    return queryOnce(sql, params, onlyColumns);
}

Recordset Connection::queryOnce(const QString& sql, const Params& params, const QStringList& onlyColumns)
{
    return preparedAgainIfForgotten([&] { return queryStatement(sql, params, onlyColumns); });
}

Recordset Connection::queryStatement(const QString& sql, const Params& params, const QStringList& onlyColumns)
{
    Lease lease = statement(sql, false);
    SQLHSTMT stmt = lease.stmt;
    auto buffers = executeStatement(stmt, lease.isPrepared, sql, params, [&] {
        lease.evict();
        fail(SQL_HANDLE_STMT, stmt);
    });
    noteCarriedOut();
    Recordset rs;
    rs.stmt_ = std::exchange(lease.stmt, nullptr);
    rs.link_ = lease.link;
    rs.prepared_ = lease.prepared;
    rs.keepAlive_ = buffers;
    rs.start(onlyColumns);
    return rs;
}

namespace {
// The values of a block of rows, bound column by column as one array each:
// numbers as numbers, texts as UTF-8, NULL by its indicator. A column whose
// values are of mixed kinds goes as text.
struct ColumnArrays {
    std::vector<std::vector<long long>> integers;
    std::vector<std::vector<double>> reals;
    std::vector<QByteArray> texts;
    std::vector<std::vector<SQLLEN>> indicators;
    std::vector<SQLUSMALLINT> statuses;
    SQLULEN processed = 0;
};

// One column's numbers of the rows from `first` on, NULL by its indicator.
template <class T, class Convert>
void fillColumn(std::vector<T>& values, std::vector<SQLLEN>& indicator, const QVector<Params>& rows, qsizetype first,
                int column, Convert convert)
{
    values.assign(indicator.size(), T{});
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = rows[first + static_cast<qsizetype>(i)][column];
        if (v.isNull())
            indicator[i] = SQL_NULL_DATA;
        else
            values[i] = convert(v);
    }
}

// False when the driver refused a binding (its diagnostics are on the statement).
bool bindColumns(SQLHSTMT stmt, int columns, const QVector<Params>& rows, qsizetype first, qsizetype count,
                 ColumnArrays& a)
{
    const auto n = static_cast<size_t>(count);
    a.integers.resize(static_cast<size_t>(columns));
    a.reals.resize(static_cast<size_t>(columns));
    a.texts.resize(static_cast<size_t>(columns));
    a.indicators.assign(static_cast<size_t>(columns), std::vector<SQLLEN>(n, 0));
    a.statuses.assign(n, SQL_PARAM_UNUSED);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(n)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, a.statuses.data(), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &a.processed, 0);
    for (int c = 0; c < columns; ++c) {
        const auto col = static_cast<size_t>(c);
        ValueKind kind = ValueKind::Null;
        for (qsizetype r = first; r < first + count; ++r) {
            const ValueKind k = kindOf(rows[r][c]);
            if (k == ValueKind::Null || k == kind)
                continue;
            kind = kind == ValueKind::Null ? k : ValueKind::Text;
        }
        std::vector<SQLLEN>& indicator = a.indicators[col];
        const auto number = static_cast<SQLUSMALLINT>(c + 1);
        SQLRETURN rc;
        if (kind == ValueKind::Integer) {
            fillColumn(a.integers[col], indicator, rows, first, c, [](const QVariant& v) { return v.toLongLong(); });
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  a.integers[col].data(), 0, indicator.data());
        } else if (kind == ValueKind::Real) {
            fillColumn(a.reals[col], indicator, rows, first, c, [](const QVariant& v) { return v.toDouble(); });
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, a.reals[col].data(),
                                  0, indicator.data());
        } else {
            // Texts side by side in one block, each in a slot of the longest one's width.
            std::vector<QByteArray> bytes(n);
            qsizetype width = 1;
            for (size_t i = 0; i < n; ++i) {
                const QVariant& v = rows[first + static_cast<qsizetype>(i)][c];
                if (v.isNull()) {
                    indicator[i] = SQL_NULL_DATA;
                    continue;
                }
                bytes[i] = utf8Of(v);
                indicator[i] = static_cast<SQLLEN>(bytes[i].size());
                width = std::max(width, bytes[i].size());
            }
            QByteArray& block = a.texts[col];
            block = QByteArray(width * static_cast<qsizetype>(n), '\0');
            for (size_t i = 0; i < n; ++i)
                if (!bytes[i].isEmpty())
                    std::memcpy(block.data() + static_cast<qsizetype>(i) * width, bytes[i].constData(),
                                static_cast<size_t>(bytes[i].size()));
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, static_cast<SQLULEN>(width),
                                  0, block.data(), static_cast<SQLLEN>(width), indicator.data());
        }
        if (!SQL_SUCCEEDED(rc))
            return false;
    }
    return true;
}

// A statement that ran an array of rows takes single values again.
void singleRowAgain(SQLHSTMT stmt)
{
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
}
}  // namespace

long long Connection::runRows(const QString& sql, int columns, const QVector<Params>& rows, qsizetype first,
                              qsizetype count)
{
    Lease lease = statement(sql, true);
    SQLHSTMT stmt = lease.stmt;
    auto failHere = [&] {
        lease.evict();
        fail(SQL_HANDLE_STMT, stmt);
    };
    ColumnArrays arrays;
    if (!bindColumns(stmt, columns, rows, first, count, arrays))
        failHere();
    const SQLRETURN rc = SQLExecute(stmt);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        failHere();
    // A row the server refused while others went in counts as the statement's failure.
    for (SQLUSMALLINT status : arrays.statuses)
        if (status == SQL_PARAM_ERROR)
            failHere();
    noteCarriedOut();
    SQLLEN changed = -1;
    SQLRowCount(stmt, &changed);
    singleRowAgain(stmt);
    lease.giveBack(false);
    return changed;
}

namespace {
// "(?,?,?)" for three columns.
QString placeholders(int columns)
{
    QString group = QStringLiteral("(?");
    for (int c = 1; c < columns; ++c)
        group += QStringLiteral(",?");
    return group + QLatin1Char(')');
}
}  // namespace

long long Connection::insertRowsAsValues(const QString& insertHead, int columns, const QVector<Params>& rows)
{
    constexpr qsizetype kRowsPerStatement = 250;
    const qsizetype perStatement = std::min<qsizetype>(kRowsPerStatement, kMostParameters / columns);
    const QString group = placeholders(columns);
    long long inserted = 0;
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const qsizetype count = std::min<qsizetype>(perStatement, rows.size() - start);
        QString sql = insertHead.trimmed() + QLatin1Char(' ');
        Params values;
        values.reserve(count * columns);
        for (qsizetype r = start; r < start + count; ++r) {
            sql += (r > start ? QStringLiteral(",") : QString()) + group;
            values += rows[r];
        }
        const long long changed = run(sql, values, false);
        inserted += changed > 0 ? changed : 0;
    }
    return inserted;
}

QString Connection::rowsStatement(const QString& insertHead, int columns)
{
    return insertHead.trimmed() + QLatin1Char(' ') + placeholders(columns);
}

long long Connection::insertRows(const QString& insertHead, int columns, const QVector<Params>& rows,
                                 int rowsPerStatement)
{
    if (columns <= 0)
        throw DbError(QStringLiteral("A row to insert needs at least one column."));
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (rows[r].size() != columns)
            throw DbError(QStringLiteral("Row %1 to insert has %2 values for %3 columns.")
                              .arg(r + 1)
                              .arg(rows[r].size())
                              .arg(columns));
    if (rows.isEmpty())
        return 0;
    // One statement of one row, prepared once and run with the rows as
    // arrays: the server takes a block of rows in one command.
    const QString sql = rowsStatement(insertHead, columns);
    // A Galera node inside a transaction gets the rows as values of
    // statements of their own, a few hundred rows each: a block of rows sent
    // as arrays, in a transaction that the cluster aborts and runs again,
    // lets the node commit rows the cluster never certified.
    if (link_ && link_->clusterNode && link_->inTransaction)
        return insertRowsAsValues(insertHead, columns, rows);
    const qsizetype perStatement = std::max(1, rowsPerStatement);
    long long inserted = 0;
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const qsizetype count = std::min<qsizetype>(perStatement, rows.size() - start);
        const long long changed =
            preparedAgainIfForgotten([&] { return runRows(sql, columns, rows, start, count); });
        inserted += changed > 0 ? changed : 0;
    }
    return inserted;
}

void Connection::begin()
{
    Link& l = live();
    if (l.inTransaction)
        throw DbError(QStringLiteral("A transaction is already open on this connection: it has to be committed or "
                                     "rolled back before another one begins."));
    askedClusterNode(l);  // its statements are chosen by it
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        const Diagnosis d = diagnose(SQL_HANDLE_DBC, l.dbc);
        if (d.lost)
            l.lost = true;
        // Nothing of the transaction was sent yet.
        throw d.error(d.lost);
    }
    l.inTransaction = true;
    l.transactionStatements = 0;
    l.transaction = ++transactionSerial_;
}

bool Connection::inTransaction() const { return link_ && !link_->lost && link_->inTransaction; }

bool Connection::ownsTransaction(unsigned long long serial) const
{
    return inTransaction() && link_->transaction == serial;
}

namespace {
// Back to one transaction per statement. A connection that refuses is not
// trusted any more (its changes would wait for a commit): it is opened again.
void restoreAutocommit(Link& l)
{
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
        l.lost = true;
}
}  // namespace

void Connection::commit()
{
    if (!inTransaction())
        return;
    Link& l = *link_;
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_COMMIT))) {
        const Diagnosis d = diagnose(SQL_HANDLE_DBC, l.dbc);
        if (d.lost) {
            l.lost = true;
            l.inTransaction = false;
        } else {
            rollback();
        }
        throw d.error();
    }
    l.inTransaction = false;
    restoreAutocommit(l);
}

void Connection::rollback()
{
    if (!link_)
        return;
    Link& l = *link_;
    if (!l.inTransaction || l.lost) {
        l.inTransaction = false;
        return;
    }
    l.inTransaction = false;
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK))) {
        // Nothing to report: a connection that cannot roll back is gone, and
        // the server rolls back what it had.
        l.lost = true;
        return;
    }
    restoreAutocommit(l);
    // A transaction given up (a deadlock, a refused lock) may have left the
    // driver holding values of its statements: none of them is run again as
    // it stands; their next use prepares them anew.
    dropIdleStatements(l);
}

// ---------------------------------------------------------------- Recordset

struct Recordset::Column {
    enum class Kind : unsigned char { Text, Date, Timestamp };
    Kind kind = Kind::Text;
    short decimals = 0;
    SQLLEN width = 0;               // bytes of one slot
    QByteArray data;                // one slot per row of the block
    std::vector<SQLLEN> lengths;
    std::vector<QByteArray> whole;  // values longer than their slot, by row of the block
    bool hasWhole = false;
    bool bound = true;              // read at all (a result asked for some columns only)

    bool cut(unsigned long row) const
    {
        if (!bound)
            return false;
        const SQLLEN length = lengths[row];
        return kind == Kind::Text && (length == SQL_NO_TOTAL || length >= width);
    }
    const char* slot(unsigned long row) const { return data.constData() + width * static_cast<SQLLEN>(row); }
};

Recordset::Recordset(Recordset&& other) noexcept { *this = std::move(other); }

Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        close();
        stmt_ = std::exchange(other.stmt_, nullptr);
        link_ = std::move(other.link_);
        prepared_ = std::move(other.prepared_);
        eof_ = std::exchange(other.eof_, true);
        names_ = std::move(other.names_);
        positions_ = std::move(other.positions_);
        columns_ = std::move(other.columns_);
        blockSize_ = other.blockSize_;
        blockRows_ = other.blockRows_;
        position_ = other.position_;
        blockStart_ = other.blockStart_;
        resumeAt_ = other.resumeAt_;
        keepAlive_ = std::move(other.keepAlive_);
        if (stmt_)
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &blockRows_, 0);
    }
    return *this;
}

Recordset::~Recordset() { close(); }

void Recordset::close()
{
    if (stmt_) {
        if (link_ && link_->dbc) {
            if (prepared_) {
                resetStatement(stmt_, true);
                prepared_->busy = false;
            } else {
                SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
            }
        }
        stmt_ = nullptr;
    }
    prepared_.reset();
    link_.reset();
    keepAlive_.reset();
    columns_.clear();
    eof_ = true;
}

long long Recordset::rowCount() const
{
    if (!stmt_)
        return -1;
    SQLLEN rows = -1;
    SQLRowCount(stmt_, &rows);
    return rows;
}

QStringList Recordset::lastRowTexts(const std::vector<int>& fields)
{
    const long long rows = rowCount();
    if (eof_ || rows <= 0)
        return {};
    const unsigned long current = blockStart_;
    // The last row into the first slot, read, and the current block back.
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    if (!SQL_SUCCEEDED(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(rows))))
        failOnStatement();
    const unsigned long position = std::exchange(position_, 0);
    QStringList texts;
    bool whole = true;  // a value that did not fit its slot is not given
    for (const int f : fields) {
        const bool cut = cell(f).cut(0);
        whole = whole && !cut;
        texts << (cut ? QString() : text(f));
    }
    position_ = position;
    if (blockSize_ > 1)
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockSize_), 0);
    if (!SQL_SUCCEEDED(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(current + 1))))
        failOnStatement();
    for (Column& column : columns_) {
        if (column.hasWhole) {
            column.whole.clear();
            column.hasWhole = false;
        }
    }
    readOverflow();
    return whole ? texts : QStringList();
}

void Recordset::next()
{
    if (eof_)
        return;
    if (position_ + 1 < blockRows_)
        ++position_;
    else
        fetchBlock();
}

void Recordset::start(const QStringList& onlyColumns)
{
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt_, &count);
    columns_.resize(static_cast<size_t>(count));
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(c), name, static_cast<SQLSMALLINT>(std::size(name)),
                        &nameLength, &type, &size, &decimals, &nullable);
        nameLength = std::min<SQLSMALLINT>(nameLength, 255);
        const QString fieldName = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), nameLength);
        names_ << fieldName;
        Column& column = columns_[static_cast<size_t>(c - 1)];
        column.decimals = decimals;
        if (type == SQL_TYPE_DATE || type == SQL_DATE) {
            column.kind = Column::Kind::Date;
            column.width = sizeof(SQL_DATE_STRUCT);
        } else if (type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP) {
            column.kind = Column::Kind::Timestamp;
            column.width = sizeof(SQL_TIMESTAMP_STRUCT);
        } else {
            // Texts arrive as UTF-8, the connection's character set: up to four
            // bytes a character.
            const bool longColumn = size == 0 || size > kLongestBoundColumn || type == SQL_LONGVARCHAR
                || type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY;
            column.width = (longColumn ? kLongColumnBytes : std::max<SQLLEN>(static_cast<SQLLEN>(size) * 4, 32)) + 1;
        }
    }
    // The first of several columns of one name answers to it.
    for (int c = count - 1; c >= 0; --c)
        positions_.insert(names_[c].toCaseFolded(), c);
    if (!onlyColumns.isEmpty()) {
        for (Column& column : columns_)
            column.bound = false;
        for (const QString& name : onlyColumns)
            if (const int c = indexOf(name); c >= 0)
                columns_[static_cast<size_t>(c)].bound = true;
    }
    if (count == 0) {
        close();
        return;
    }

    // A static cursor knows its rows: a short result gets a short block.
    SQLLEN rows = -1;
    SQLRowCount(stmt_, &rows);
    const SQLULEN wanted = rows >= 0 ? std::clamp<SQLULEN>(static_cast<SQLULEN>(rows), 1, kBlockRows) : kBlockRows;
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    const bool blocks =
        SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0));
    blockSize_ = blocks ? wanted : 1;
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &blockRows_, 0);
    for (Column& column : columns_) {
        if (!column.bound)
            continue;
        column.data.resize(static_cast<qsizetype>(column.width * static_cast<SQLLEN>(blockSize_)));
        column.lengths.assign(blockSize_, 0);
    }
    bind();
    eof_ = false;
    blockRows_ = 0;
    blockStart_ = 0;
    fetchBlock();
}

void Recordset::bind()
{
    for (size_t c = 0; c < columns_.size(); ++c) {
        Column& column = columns_[c];
        if (!column.bound)
            continue;
        const SQLSMALLINT type = column.kind == Column::Kind::Date        ? SQL_C_TYPE_DATE
                                 : column.kind == Column::Kind::Timestamp ? SQL_C_TYPE_TIMESTAMP
                                                                          : SQL_C_CHAR;
        if (!SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), type, column.data.data(), column.width,
                                      column.lengths.data())))
            failOnStatement();
    }
}

void Recordset::failOnStatement()
{
    const Diagnosis d = diagnose(SQL_HANDLE_STMT, stmt_);
    if (d.lost && link_) {
        link_->lost = true;
        link_->inTransaction = false;
    }
    close();
    throw d.error();
}

void Recordset::fetchBlock()
{
    if (!link_ || !link_->dbc) {
        close();
        throw DbError(QStringLiteral("The connection to the database server was closed."));
    }
    blockStart_ += blockRows_;
    position_ = 0;
    SQLRETURN rc;
    if (resumeAt_) {
        rc = SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(resumeAt_));
        resumeAt_ = 0;
    } else {
        rc = SQLFetch(stmt_);
    }
    if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && blockRows_ == 0)) {
        close();
        return;
    }
    if (!SQL_SUCCEEDED(rc))
        failOnStatement();
    for (Column& column : columns_) {
        if (column.hasWhole) {
            column.whole.clear();
            column.hasWhole = false;
        }
    }
    readOverflow();
}

// A value longer than its slot (a column whose size the driver understated,
// or a long text) is read again whole: the cursor goes back to its row, one
// row at a time, and the next block is fetched from where this one ended.
void Recordset::readOverflow()
{
    std::vector<std::pair<unsigned long, size_t>> cut;
    for (size_t c = 0; c < columns_.size(); ++c)
        for (unsigned long r = 0; r < blockRows_; ++r)
            if (columns_[c].cut(r))
                cut.emplace_back(r, c);
    if (cut.empty())
        return;

    const unsigned long rows = blockRows_;
    SQLFreeStmt(stmt_, SQL_UNBIND);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    for (const auto& [row, c] : cut) {
        if (!SQL_SUCCEEDED(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(blockStart_ + row + 1))))
            failOnStatement();
        QByteArray bytes;
        char buffer[8192];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(stmt_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
            if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                failOnStatement();
            const SQLLEN capacity = static_cast<SQLLEN>(sizeof(buffer)) - 1;
            const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > capacity) ? capacity : indicator;
            bytes.append(buffer, static_cast<qsizetype>(got));
            if (rc == SQL_SUCCESS)
                break;  // SQL_SUCCESS_WITH_INFO: more pieces follow
        }
        Column& column = columns_[c];
        if (!column.hasWhole) {
            column.whole.assign(blockSize_, QByteArray());
            column.hasWhole = true;
        }
        column.whole[row] = std::move(bytes);
    }
    if (blockSize_ > 1)
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockSize_), 0);
    bind();
    blockRows_ = rows;
    resumeAt_ = blockStart_ + rows + 1;
}

namespace {
QString foldedName(const QString& name)
{
    // Most names asked for are plain lower-case ASCII already.
    for (const QChar ch : name)
        if (ch.unicode() >= 0x80 || (ch.unicode() >= 'A' && ch.unicode() <= 'Z'))
            return name.toCaseFolded();
    return name;
}

QString twoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

QString dateText(const SQL_DATE_STRUCT& d)
{
    return QString::number(d.year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(d.month)
        + QLatin1Char('-') + twoDigits(d.day);
}

QString timestampText(const SQL_TIMESTAMP_STRUCT& t, int decimals)
{
    QString text = dateText(SQL_DATE_STRUCT{t.year, t.month, t.day}) + QLatin1Char(' ') + twoDigits(t.hour)
        + QLatin1Char(':') + twoDigits(t.minute) + QLatin1Char(':') + twoDigits(t.second);
    if (decimals > 0) {
        // The fraction is in nanoseconds; the column shows `decimals` digits of it.
        const QString nanos = QString::number(t.fraction).rightJustified(9, QLatin1Char('0'));
        text += QLatin1Char('.') + nanos.left(std::min(decimals, 9));
    }
    return text;
}

QDate dateFromText(const QString& t)
{
    if (t.isEmpty())
        return {};
    const QString day = t.left(10);
    QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(day, QStringLiteral("yyyy/MM/dd"));
    return d;
}
}  // namespace

int Recordset::indexOf(const QString& name) const
{
    const auto it = positions_.constFind(foldedName(name));
    return it == positions_.constEnd() ? -1 : it.value();
}

int Recordset::column(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: %1").arg(name));
    return index;
}

const Recordset::Column& Recordset::cell(int index) const
{
    if (eof_)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    const Column& column = columns_[static_cast<size_t>(index)];
    if (!column.bound)
        throw DbError(QStringLiteral("The column %1 was not read.").arg(names_.value(index)));
    return column;
}

bool Recordset::isNull(int index) const { return cell(index).lengths[position_] == SQL_NULL_DATA; }

QString Recordset::text(int index) const
{
    const Column& c = cell(index);
    const SQLLEN length = c.lengths[position_];
    if (length == SQL_NULL_DATA)
        return {};
    switch (c.kind) {
    case Column::Kind::Date:
        return dateText(*reinterpret_cast<const SQL_DATE_STRUCT*>(c.slot(position_)));
    case Column::Kind::Timestamp:
        return timestampText(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(c.slot(position_)), c.decimals);
    case Column::Kind::Text:
        break;
    }
    if (c.cut(position_))
        return QString::fromUtf8(c.whole[position_]);
    return QString::fromUtf8(c.slot(position_), static_cast<qsizetype>(length));
}

void Recordset::appendText(int index, QString& to) const
{
    const Column& c = cell(index);
    const SQLLEN length = c.lengths[position_];
    if (length == SQL_NULL_DATA)
        return;
    if (c.kind != Column::Kind::Text || c.cut(position_)) {
        to += text(index);
        return;
    }
    // Decoded straight into place: UTF-16 never takes more units than UTF-8 bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype start = to.size();
    to.resize(start + length);
    const QChar* end = decoder.appendToBuffer(to.data() + start, QByteArrayView(c.slot(position_), length));
    to.resize(end - to.constData());
}

void Recordset::appendUtf8(int index, QByteArray& to) const
{
    const Column& c = cell(index);
    const SQLLEN length = c.lengths[position_];
    if (length == SQL_NULL_DATA)
        return;
    switch (c.kind) {
    case Column::Kind::Date: {
        // "yyyy-MM-dd" without a string of its own: a long list has many.
        const auto& d = *reinterpret_cast<const SQL_DATE_STRUCT*>(c.slot(position_));
        char day[10];
        const int year = std::clamp<int>(d.year, 0, 9999);
        day[0] = static_cast<char>('0' + year / 1000);
        day[1] = static_cast<char>('0' + year / 100 % 10);
        day[2] = static_cast<char>('0' + year / 10 % 10);
        day[3] = static_cast<char>('0' + year % 10);
        day[4] = '-';
        day[5] = static_cast<char>('0' + d.month / 10 % 10);
        day[6] = static_cast<char>('0' + d.month % 10);
        day[7] = '-';
        day[8] = static_cast<char>('0' + d.day / 10 % 10);
        day[9] = static_cast<char>('0' + d.day % 10);
        to.append(day, sizeof(day));
        return;
    }
    case Column::Kind::Timestamp:
        to += text(index).toUtf8();
        return;
    case Column::Kind::Text:
        break;
    }
    if (c.cut(position_))
        to += c.whole[position_];
    else
        to.append(c.slot(position_), static_cast<qsizetype>(length));
}

QVariant Recordset::value(int index) const
{
    const Column& c = cell(index);
    if (c.lengths[position_] == SQL_NULL_DATA)
        return {};
    switch (c.kind) {
    case Column::Kind::Date:
        return date(index);
    case Column::Kind::Timestamp: {
        const auto& t = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(c.slot(position_));
        return QDateTime(QDate(t.year, t.month, t.day),
                         QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000)));
    }
    case Column::Kind::Text:
        break;
    }
    return text(index);
}

QVariant Recordset::value(const QString& name) const { return value(column(name)); }

double Recordset::number(int index) const { return text(index).toDouble(); }

long long Recordset::integer(int index) const
{
    const QString t = text(index);
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    return ok ? v : static_cast<long long>(t.toDouble());
}

QDate Recordset::date(int index) const
{
    const Column& c = cell(index);
    if (c.lengths[position_] == SQL_NULL_DATA)
        return {};
    switch (c.kind) {
    case Column::Kind::Date: {
        const auto& d = *reinterpret_cast<const SQL_DATE_STRUCT*>(c.slot(position_));
        return QDate(d.year, d.month, d.day);
    }
    case Column::Kind::Timestamp: {
        const auto& t = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(c.slot(position_));
        return QDate(t.year, t.month, t.day);
    }
    case Column::Kind::Text:
        break;
    }
    return dateFromText(text(index));
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    connection_.begin();
    serial_ = connection_.transactionSerial_;
}

Transaction::~Transaction()
{
    // A transaction the connection lost meanwhile is over already; a later
    // one is not this guard's to roll back.
    if (!done_ && connection_.ownsTransaction(serial_))
        connection_.rollback();
}

void Transaction::commit()
{
    done_ = true;
    if (!connection_.ownsTransaction(serial_))
        throw DbError(QStringLiteral("The transaction ended before it was committed: the connection to the database "
                                     "server was lost, and nothing of it was saved."),
                      QStringLiteral("08S01"), 2013, true);
    connection_.commit();
}

namespace {
constexpr int kDeadlock = 1213;        // also a cluster's refused commit (certification failure)
constexpr int kRefusedCommit = 1180;   // "Got error ... during COMMIT"
constexpr int kLockWaitTimeout = 1205;
constexpr int kMostTries = 6;  // the first try and five more
}  // namespace

bool isRetryable(const DbError& error, int attempt)
{
    if (error.connectionLost())
        return error.nothingSent() && attempt < 2;
    // A lock wait that timed out (a series row held by a save elsewhere) is
    // met again only by chance: the whole save runs again like a deadlock's.
    const bool conflict = error.nativeCode() == kDeadlock || error.nativeCode() == kRefusedCommit
        || error.nativeCode() == kLockWaitTimeout || error.sqlState() == QLatin1String("40001");
    return conflict && attempt < kMostTries;
}

CausalReads::CausalReads(Connection& connection) : connection_(connection), on_(connection.isClusterNode())
{
    if (on_)
        connection_.execute(QStringLiteral("SET SESSION wsrep_sync_wait=1"));
}

CausalReads::~CausalReads()
{
    if (!on_)
        return;
    try {
        connection_.execute(QStringLiteral("SET SESSION wsrep_sync_wait=0"));
    } catch (const DbError&) {
        // A connection lost meanwhile is opened again with the server's default.
    }
}

namespace {
// Asks landed with reads that see everything the cluster committed before them.
bool landedAfterAll(Connection& connection, const std::function<bool()>& landed)
{
    try {
        CausalReads causal(connection);
        return landed();
    } catch (const DbError&) {
        return false;
    }
}
}  // namespace

void runTransaction(Connection& connection, const std::function<void()>& body, const std::function<bool()>& landed)
{
    for (int attempt = 1;; ++attempt) {
        bool lost = false;
        try {
            Transaction transaction(connection);
            body();
            try {
                transaction.commit();
            } catch (const DbError& e) {
                if (landed && !e.connectionLost() && isRetryable(e, 1) && landedAfterAll(connection, landed))
                    return;
                throw;
            }
            return;
        } catch (const DbError& e) {
            if (!isRetryable(e, attempt))
                throw;
            lost = e.connectionLost();
        }
        connection.noteRetry();
        // Two workstations that met wait a short time of their own each, so
        // that they do not meet again at once; a new connection needs no wait.
        if (!lost)
            QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(10, 101)));
    }
}

bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

QString checkedName(const QString& name)
{
    if (!isPlainName(name))
        throw DbError(QStringLiteral("'%1' is not a valid database name.").arg(name));
    return name;
}

QString containsPattern(const QString& text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}
