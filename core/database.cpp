#include "core/database.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QRegularExpression>
#include <string>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

namespace {

std::u16string wide(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

SQLWCHAR* wptr(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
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
    }
    return parts.isEmpty() ? QStringLiteral("The database call failed.") : parts.join('\n');
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw DbError(diagnostics(type, handle));
}

// Buffers of bound parameters; their addresses must stay put until the
// statement is done with them.
struct ParamBuffers {
    std::vector<std::u16string> texts;
    std::vector<long long> integers;
    std::vector<double> reals;
    std::vector<SQLLEN> indicators;
};

std::shared_ptr<ParamBuffers> bindParams(SQLHSTMT stmt, const Params& params)
{
    auto buffers = std::make_shared<ParamBuffers>();
    const size_t n = static_cast<size_t>(params.size());
    buffers->texts.reserve(n);
    buffers->integers.reserve(n);
    buffers->reals.reserve(n);
    buffers->indicators.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = params[static_cast<qsizetype>(i)];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        const int typeId = v.metaType().id();
        if (v.isNull()) {
            buffers->texts.emplace_back(u" ");
            buffers->indicators.push_back(SQL_NULL_DATA);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  wptr(buffers->texts.back()), 0, &buffers->indicators.back());
        } else if (typeId == QMetaType::Bool || typeId == QMetaType::Int || typeId == QMetaType::UInt
                   || typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong
                   || typeId == QMetaType::Long) {
            buffers->integers.push_back(v.toLongLong());
            buffers->indicators.push_back(0);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &buffers->integers.back(), 0, &buffers->indicators.back());
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            buffers->reals.push_back(v.toDouble());
            buffers->indicators.push_back(0);
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                  &buffers->reals.back(), 0, &buffers->indicators.back());
        } else {
            QString text = typeId == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                      : v.toString();
            buffers->texts.push_back(wide(text));
            auto& s = buffers->texts.back();
            buffers->indicators.push_back(static_cast<SQLLEN>(s.size() * sizeof(char16_t)));
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  std::max<SQLULEN>(1, s.size()), 0, wptr(s),
                                  static_cast<SQLLEN>(s.size() * sizeof(char16_t)), &buffers->indicators.back());
        }
        check(rc, SQL_HANDLE_STMT, stmt);
    }
    return buffers;
}

}  // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& connectionString)
{
    close();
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
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout_)), 0);
    auto text = wide(connectionString);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, wptr(text), static_cast<SQLSMALLINT>(text.size()), out,
                                     static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        QString message = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw DbError(message);
    }
    env_ = env;
    dbc_ = dbc;
    inTransaction_ = false;
}

void Connection::close()
{
    if (dbc_) {
        if (inTransaction_)
            SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = nullptr;
    }
    inTransaction_ = false;
}

bool Connection::isOpen() const { return dbc_ != nullptr; }

namespace {
SQLHSTMT newStatement(void* dbc)
{
    if (!dbc)
        throw DbError(QStringLiteral("There is no open connection to the database server."));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc);
    return stmt;
}

std::shared_ptr<ParamBuffers> run(SQLHSTMT stmt, const QString& sql, const Params& params)
{
    try {
        auto buffers = bindParams(stmt, params);
        auto text = wide(sql);
        check(SQLExecDirectW(stmt, wptr(text), static_cast<SQLINTEGER>(text.size())), SQL_HANDLE_STMT, stmt);
        return buffers;
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        throw;
    }
}
}  // namespace

long long Connection::execute(const QString& sql, const Params& params)
{
    SQLHSTMT stmt = newStatement(dbc_);
    auto buffers = run(stmt, sql, params);
    SQLLEN count = -1;
    SQLRowCount(stmt, &count);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return count;
}

Recordset Connection::query(const QString& sql, const Params& params)
{
    SQLHSTMT stmt = newStatement(dbc_);
    auto buffers = run(stmt, sql, params);
    Recordset rs;
    rs.stmt_ = stmt;
    rs.keepAlive_ = buffers;
    rs.start();
    return rs;
}

void Connection::begin()
{
    if (!dbc_)
        throw DbError(QStringLiteral("There is no open connection to the database server."));
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_);
    inTransaction_ = true;
}

void Connection::commit()
{
    if (!dbc_ || !inTransaction_)
        return;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        QString message = diagnostics(SQL_HANDLE_DBC, dbc_);
        rollback();
        throw DbError(message);
    }
    inTransaction_ = false;
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void Connection::rollback()
{
    if (!dbc_ || !inTransaction_)
        return;
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    inTransaction_ = false;
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(Recordset&& other) noexcept { *this = std::move(other); }

Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        close();
        stmt_ = other.stmt_;
        eof_ = other.eof_;
        names_ = std::move(other.names_);
        bound_ = other.bound_;
        columns_ = std::move(other.columns_);
        blockRows_ = other.blockRows_;
        position_ = other.position_;
        row_ = std::move(other.row_);
        if (bound_ && stmt_)
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &blockRows_, 0);
        keepAlive_ = std::move(other.keepAlive_);
        other.stmt_ = nullptr;
        other.eof_ = true;
    }
    return *this;
}

Recordset::~Recordset() { close(); }

void Recordset::close()
{
    if (stmt_) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = nullptr;
    }
    keepAlive_.reset();
    eof_ = true;
}

void Recordset::next()
{
    if (!eof_)
        fetch();
}

namespace {
constexpr SQLULEN kBlockRows = 64;
constexpr SQLULEN kLongestBoundColumn = 2000;  // characters
}  // namespace

void Recordset::start()
{
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt_, &count);
    bool allShort = count > 0;
    std::vector<SQLULEN> sizes;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(c), name, static_cast<SQLSMALLINT>(std::size(name)),
                        &nameLength, &type, &size, &decimals, &nullable);
        nameLength = std::min<SQLSMALLINT>(nameLength, 255);
        names_ << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), nameLength);
        if (size == 0 || size > kLongestBoundColumn || type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR
            || type == SQL_LONGVARBINARY)
            allShort = false;
        sizes.push_back(std::max<SQLULEN>(size, 32));
    }
    // Texts arrive as UTF-8, the connection's character set, which spares the
    // driver a conversion per cell.
    if (allShort) {
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        const bool blocks = SQL_SUCCEEDED(
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0));
        const SQLULEN rows = blocks ? kBlockRows : 1;
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &blockRows_, 0);
        columns_.resize(sizes.size());
        bound_ = true;
        for (size_t c = 0; c < sizes.size() && bound_; ++c) {
            Column& column = columns_[c];
            column.width = static_cast<long>(sizes[c] * 4 + 1);
            column.data.resize(static_cast<qsizetype>(column.width * static_cast<long>(rows)));
            column.lengths.assign(rows, 0);
            bound_ = SQL_SUCCEEDED(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, column.data.data(),
                                              column.width, column.lengths.data()));
        }
        if (!bound_) {
            SQLFreeStmt(stmt_, SQL_UNBIND);
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            columns_.clear();
        }
    }
    eof_ = false;
    if (bound_)
        fetchBlock();
    else
        fetchPieces();
}

void Recordset::fetch()
{
    if (bound_) {
        if (position_ + 1 < blockRows_) {
            ++position_;
            return;
        }
        fetchBlock();
    } else {
        fetchPieces();
    }
}

bool Recordset::advance()
{
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA || (bound_ && SQL_SUCCEEDED(rc) && blockRows_ == 0)) {
        close();
        return false;
    }
    if (!SQL_SUCCEEDED(rc))
        failOnStatement();
    return true;
}

void Recordset::failOnStatement()
{
    QString message = diagnostics(SQL_HANDLE_STMT, stmt_);
    close();
    throw DbError(message);
}

void Recordset::fetchBlock()
{
    blockRows_ = 0;
    position_ = 0;
    advance();
}

void Recordset::fetchPieces()
{
    if (!advance()) {
        row_.clear();
        return;
    }
    SQLRETURN rc;
    const int count = static_cast<int>(names_.size());
    row_.resize(count);
    char buffer[1024];
    QByteArray bytes;
    for (int c = 0; c < count; ++c) {
        bytes.clear();
        bool isNull = false;
        for (;;) {
            SQLLEN indicator = 0;
            rc = SQLGetData(stmt_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                failOnStatement();
            if (indicator == SQL_NULL_DATA) {
                isNull = true;
                break;
            }
            const SQLLEN capacity = static_cast<SQLLEN>(sizeof(buffer)) - 1;
            const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > capacity) ? capacity : indicator;
            bytes.append(buffer, static_cast<qsizetype>(got));
            if (rc == SQL_SUCCESS)
                break;  // SQL_SUCCESS_WITH_INFO: more pieces follow
        }
        row_[c] = isNull ? QVariant() : QVariant(QString::fromUtf8(bytes));
    }
}

int Recordset::indexOf(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::value(int index) const
{
    if (eof_)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= names_.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    if (!bound_)
        return row_[index];
    const Column& column = columns_[static_cast<size_t>(index)];
    const SQLLEN length = column.lengths[position_];
    if (length == SQL_NULL_DATA)
        return {};
    const char* start = column.data.constData() + column.width * static_cast<long>(position_);
    const SQLLEN shown = (length == SQL_NO_TOTAL || length >= column.width) ? column.width - 1 : length;
    return QString::fromUtf8(start, static_cast<qsizetype>(shown));
}

QVariant Recordset::value(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: %1").arg(name));
    return value(index);
}

QString Recordset::text(int index) const { return value(index).toString(); }
QString Recordset::text(const QString& name) const { return value(name).toString(); }
double Recordset::number(const QString& name) const { return value(name).toString().toDouble(); }
long long Recordset::integer(const QString& name) const
{
    const QString t = value(name).toString();
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    return ok ? v : static_cast<long long>(t.toDouble());
}

QDate Recordset::date(const QString& name) const
{
    const QString t = value(name).toString();
    if (t.isEmpty())
        return {};
    const QString day = t.left(10);
    QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(day, QStringLiteral("yyyy/MM/dd"));
    return d;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction()
{
    if (!done_)
        connection_.rollback();
}

void Transaction::commit()
{
    done_ = true;
    connection_.commit();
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
