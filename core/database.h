#pragma once
// A small RAII layer over the ODBC C API. Every value goes into SQL as a bound
// parameter ("?"); the SQL text itself never carries user input.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

// A failed database call; message() is the driver's own description.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

using Params = QVariantList;

class Recordset;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setLoginTimeout(int seconds) { loginTimeout_ = seconds; }
    int loginTimeout() const { return loginTimeout_; }

    void open(const QString& connectionString);
    void close();
    bool isOpen() const;

    // Runs a statement; returns the number of rows it changed (or -1).
    long long execute(const QString& sql, const Params& params = {});
    // Opens a forward-only, read-only result.
    Recordset query(const QString& sql, const Params& params = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    void* handle() const { return dbc_; }

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    int loginTimeout_ = 120;
    bool inTransaction_ = false;
};

// Forward-only, read-only result. Each row is read whole as it is reached, so
// fields can be asked for in any order.
class Recordset {
public:
    Recordset() = default;
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool eof() const { return eof_; }
    void next();
    void close();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    QString fieldName(int index) const { return names_.value(index); }
    int indexOf(const QString& name) const;

    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // NULL reads as the empty text.
    QString text(int index) const;
    QString text(const QString& name) const;
    double number(const QString& name) const;
    long long integer(const QString& name) const;
    QDate date(const QString& name) const;

private:
    friend class Connection;
    struct Column {
        QByteArray data;        // one slot of `width` bytes per row of the block
        std::vector<long> lengths;
        long width = 0;
    };

    void start();               // after execution: columns, bindings, first row
    void fetch();
    void fetchBlock();
    void fetchPieces();
    bool advance();                 // the next row (or block); false at the end
    [[noreturn]] void failOnStatement();

    void* stmt_ = nullptr;
    bool eof_ = true;
    QStringList names_;
    // Short columns are bound and fetched a block of rows at a time; a result
    // with a long column is read cell by cell into row_.
    bool bound_ = false;
    std::vector<Column> columns_;
    unsigned long blockRows_ = 0;
    unsigned long position_ = 0;
    QVector<QVariant> row_;
    std::shared_ptr<void> keepAlive_;  // parameter buffers live as long as the result
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// Database names read from tables go into SQL text as names; only plain names
// (letters, digits, underscore) are allowed there.
bool isPlainName(const QString& name);
// Throws DbError for a name that is not plain.
QString checkedName(const QString& name);
