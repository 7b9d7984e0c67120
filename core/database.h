#pragma once
// A small RAII layer over the ODBC C API. Every value goes into SQL as a bound
// parameter ("?"); the SQL text itself never carries user input.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A failed database call: message() is the driver's own description, with the
// SQLSTATE and the server's (or client library's) error number beside it, so
// that the program can say in its own words what happened. Errors the program
// raises itself carry neither.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sqlState = {}, int nativeCode = 0,
                     bool connectionLost = false)
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState),
          nativeCode_(nativeCode), connectionLost_(connectionLost)
    {
    }
    const QString& message() const { return message_; }
    const QString& sqlState() const { return sqlState_; }
    int nativeCode() const { return nativeCode_; }
    // The connection was gone: the server rolled back whatever was open.
    bool connectionLost() const { return connectionLost_; }
    // Nothing of the statement or transaction reached the server (the
    // connection was dead before it was sent), so it can run again whole.
    bool nothingSent() const { return nothingSent_; }
    void setNothingSent(bool value) { nothingSent_ = value; }
    // Came from the server or the driver (rather than from the program).
    bool fromDriver() const { return !sqlState_.isEmpty() || nativeCode_ != 0; }

private:
    QString message_;
    QString sqlState_;
    int nativeCode_ = 0;
    bool connectionLost_ = false;
    bool nothingSent_ = false;
};

using Params = QVariantList;

class Recordset;
class Transaction;

namespace dbdetail {
struct Link;
struct Prepared;
}  // namespace dbdetail

// One connection to the server. Outside a transaction every statement commits
// on its own. A connection that the server dropped (restart, kill, idle
// time-out) is opened again with the same connection string on the next
// statement; a read (and only a read) that met the loss outside a transaction
// is run once more at once on the new connection. Inside a transaction nothing
// is repeated here: the transaction counts as rolled back and the error is
// thrown; runTransaction() decides whether the whole of it can run again.
// One server the connection may use: how it is named to the clerk
// ("10.0.0.5:3306") and its ODBC connection string.
struct ServerChoice {
    QString label;
    QString connectionString;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setLoginTimeout(int seconds) { loginTimeout_ = seconds; }
    int loginTimeout() const { return loginTimeout_; }

    void open(const QString& connectionString);
    // Several servers of one cluster: the first that answers is used. A
    // connection lost later is opened again on the next of them (then the
    // others in turn, the one lost last). A server that answers and refuses
    // the login ends the search with its error.
    void open(const std::vector<ServerChoice>& servers);
    // Makes `database` the connection's default one; a reopened connection
    // uses the servers given, whose strings name it. Cached statements are
    // dropped, since they were prepared against the database before.
    void useDatabase(const QString& database, const QString& connectionString);
    void useDatabase(const QString& database, const std::vector<ServerChoice>& servers);
    // The server in use ("127.0.0.1:4402"), empty while none is.
    QString serverInUse() const;
    // Told the server's name whenever the connection opens on a server.
    void setServerNotice(std::function<void(const QString&)> notice) { serverNotice_ = std::move(notice); }
    // Closes and forgets the connection string: nothing reopens it.
    void close();
    // False once the connection was lost; the next statement opens it again.
    bool isOpen() const;
    // The string the connection was opened with (it names the database in
    // use): a second connection to the same place is opened from it.
    const QString& connectionString() const { return connectionString_; }

    // Runs a statement; returns the number of rows it changed (or -1).
    long long execute(const QString& sql, const Params& params = {});
    // Opens a forward-only, read-only result.
    Recordset query(const QString& sql, const Params& params = {});
    // The same, reading only the named columns of each row (any letter case):
    // the driver converts no other value, which counts for a long result of
    // many columns. Asking for another column throws DbError.
    Recordset query(const QString& sql, const Params& params, const QStringList& onlyColumns);
    // Inserts rows: insertHead is the statement up to its values ("Insert
    // into t(a,b,c) Values"), each row holds `columns` values. The rows go as
    // arrays to one prepared statement of one row, up to rowsPerStatement of
    // them in one command; numbers go as numbers, texts as texts. On a
    // cluster node inside a transaction they go as values of statements of a
    // few hundred rows instead. Returns the number of rows inserted.
    long long insertRows(const QString& insertHead, int columns, const QVector<Params>& rows,
                         int rowsPerStatement = 5000);
    // The statement insertRows runs for insertHead, to prepare it ahead.
    static QString rowsStatement(const QString& insertHead, int columns);

    // Prepares statements ahead and keeps them, so that a save that runs
    // them later sends only their executions. A statement already kept is
    // left as it is; the cache keeps the statements used last.
    void prepare(const QStringList& statements);

    // A second begin() while a transaction is open throws DbError and leaves
    // the open transaction as it was.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // How many times a lost connection was opened again.
    int reopenCount() const { return reopenCount_; }
    // How many times runTransaction() ran a transaction again on it (and
    // other work of a save that was tried again, as a claim of a number).
    int retryCount() const { return retryCount_; }
    // The server in use is a node of a Galera cluster (asked of the server
    // once a connection).
    bool isClusterNode();
    void noteRetry() { ++retryCount_; }

    void* handle() const;

private:
    friend class Transaction;
    struct Lease;

    dbdetail::Link& live();                 // the open link, reopened when lost
    Lease statement(const QString& sql, bool prepareNow);
    Lease ownStatement(dbdetail::Link& link, const QString& sql, bool prepare);
    long long run(const QString& sql, const Params& params, bool prepareNow);
    long long runOnce(const QString& sql, const Params& params, bool prepareNow);
    long long runStatement(const QString& sql, const Params& params, bool prepareNow);
    long long insertRowsAsValues(const QString& insertHead, int columns, const QVector<Params>& rows);
    long long runRows(const QString& sql, int columns, const QVector<Params>& rows, qsizetype first,
                      qsizetype count);
    Recordset queryOnce(const QString& sql, const Params& params, const QStringList& onlyColumns);
    Recordset queryStatement(const QString& sql, const Params& params, const QStringList& onlyColumns);
    static void dropIdleStatements(dbdetail::Link& link);
    void noteCarriedOut();
    void dropLink();
    void reopen();
    bool ownsTransaction(unsigned long long serial) const;
    [[noreturn]] void fail(short handleType, void* handle);

    // Opens the link on the servers from `first` on (wrapping round); the
    // server used becomes the current one.
    void connectFrom(size_t first);

    std::shared_ptr<dbdetail::Link> link_;
    QString connectionString_;              // kept while the connection may be reopened
    std::vector<ServerChoice> servers_;     // connectionString_ is that of servers_[server_]
    size_t server_ = 0;
    std::function<void(const QString&)> serverNotice_;
    int loginTimeout_ = 120;
    int reopenCount_ = 0;
    int retryCount_ = 0;
    unsigned long long transactionSerial_ = 0;
    std::vector<size_t> recentSql_;         // hashes of statements run lately, to spot repeats
};

// Forward-only, read-only result, fetched a block of rows at a time. Fields
// can be asked for in any order, by position or by name (any letter case);
// callers that read many rows resolve names once with column().
class Recordset {
public:
    Recordset() = default;
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool eof() const { return eof_; }
    void next();
    void close();

    // The rows of the whole result; -1 when the driver does not know them.
    long long rowCount() const;
    // The texts of the last row's fields, as text() gives them, the reading
    // going on where it was; empty when there is no row.
    QStringList lastRowTexts(const std::vector<int>& fields);

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const { return names_.value(index); }
    // The position of a field, -1 when there is none.
    int indexOf(const QString& name) const;
    // The position of a field; throws DbError when there is none.
    int column(const QString& name) const;

    // Text, a QDate for date columns, a QDateTime for date-and-time columns;
    // invalid for NULL.
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    bool isNull(int index) const;
    bool isNull(const QString& name) const { return isNull(column(name)); }
    // NULL reads as the empty text; dates as "yyyy-MM-dd" (and " HH:mm:ss").
    QString text(int index) const;
    QString text(const QString& name) const { return text(column(name)); }
    // Appends the field's text to `to` (nothing for NULL): text() without a
    // string of its own, for callers that gather many fields in one place.
    void appendText(int index, QString& to) const;
    // Appends the field's text as UTF-8 (nothing for NULL), as text() gives
    // it: for a reader that hands rows on before they become strings.
    void appendUtf8(int index, QByteArray& to) const;
    double number(int index) const;
    double number(const QString& name) const { return number(column(name)); }
    long long integer(int index) const;
    long long integer(const QString& name) const { return integer(column(name)); }
    QDate date(int index) const;
    QDate date(const QString& name) const { return date(column(name)); }

private:
    friend class Connection;
    struct Column;

    void start(const QStringList& onlyColumns = {});  // after execution: columns, bindings, first block
    void bind();
    void fetchBlock();
    void readOverflow();           // values longer than their buffers, read whole
    const Column& cell(int index) const;
    [[noreturn]] void failOnStatement();

    void* stmt_ = nullptr;
    std::shared_ptr<dbdetail::Link> link_;
    std::shared_ptr<dbdetail::Prepared> prepared_;  // a statement of the connection's cache, handed back on close
    bool eof_ = true;
    QStringList names_;
    QHash<QString, int> positions_;                 // case-folded name -> first column of that name
    std::vector<Column> columns_;
    unsigned long blockSize_ = 0;
    unsigned long blockRows_ = 0;                   // rows in the current block
    unsigned long position_ = 0;                    // row within the block
    unsigned long blockStart_ = 0;                  // rows of the result before this block
    unsigned long resumeAt_ = 0;                    // 1-based row to fetch next after reading overflow
    std::shared_ptr<void> keepAlive_;               // parameter buffers live as long as the result
};

// While it lives, reads on a cluster node wait until the node has applied
// everything the cluster committed before them; on one server it does nothing.
class CausalReads {
public:
    explicit CausalReads(Connection& connection);
    ~CausalReads();
    CausalReads(const CausalReads&) = delete;
    CausalReads& operator=(const CausalReads&) = delete;

private:
    Connection& connection_;
    bool on_;
};

// Runs body as one transaction, committed when it returns. When the server
// answers that it could not carry it out this time (a deadlock, a commit
// refused by a cluster's certification) or the connection was found dead
// before anything of it was sent, the transaction is run again from its start
// on a fresh connection: body must claim everything it needs (codes, locks)
// inside itself. Any other error, or the last failed try, is thrown.
//
// A cluster node may refuse a commit and still store the transaction, when
// the cluster aborted it late and ran it again itself. `landed`, when given,
// is asked after a refused commit whether what body wrote is stored all the
// same (read once the node has applied everything committed before); if so
// the transaction counts as done and is not run a second time.
void runTransaction(Connection& connection, const std::function<void()>& body,
                    const std::function<bool()>& landed = {});
// True for errors after which the same transaction may simply be tried again.
bool isRetryable(const DbError& error, int attempt);

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Throws DbError when the transaction is no longer open (the connection
    // was lost meanwhile): nothing of it was saved.
    void commit();

private:
    Connection& connection_;
    unsigned long long serial_ = 0;
    bool done_ = false;
};

// Database names read from tables go into SQL text as names; only plain names
// (letters, digits, underscore) are allowed there.
bool isPlainName(const QString& name);
// Throws DbError for a name that is not plain.
QString checkedName(const QString& name);

// "%text%" for a search that matches anywhere, the text's own characters taken
// literally (its wildcards and the escape mark too): use it with
// "like ? escape '!'", which holds whatever the server's SQL mode.
QString containsPattern(const QString& text);
