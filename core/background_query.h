#pragma once
// A query read in a thread of its own, on a connection of its own, while the
// window goes on taking keys and clicks. The rows come to the window's thread
// in blocks of texts; a newer fill or Esc cancels the reading.
//
// Why a connection of its own: the program's connection stays free for what
// the clerk does meanwhile (opening a record of the list while it loads).
// Why a thread: the driver (MariaDB Connector/ODBC 3.1) keeps the whole result
// in memory before the execute returns, and the server needs most of a long
// list's time to make it, so the execute itself must not run on the window's
// thread. (The driver's "don't cache" option, which would stream a
// forward-only result, is not in this version.) For the same reason:
//  - a list with a unique key of its own order is read in pieces, each the
//    rows after the last key read (measured: about a tenth more work for the
//    server than one statement); two connections take turns, so the server
//    makes the next piece while the rows of the last are copied, and the
//    first piece is a screenful;
//  - any other list can ask for a first look: the query with a LIMIT of a
//    screenful is read first (the server stops after those rows), then the
//    whole of it; when the whole result starts with the same rows, only the
//    rows after them are handed over, else the list is told to start again.
// The reading thread only copies the driver's bytes; the strings are made on
// the window's thread, a slice at a time, while the server works on.
// Cancel asks the server to stop the query (KILL QUERY, sent from another
// thread on another connection), so that the window never waits for it; a
// connection whose query may have been stopped is closed, not kept.
#include "core/database.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QByteArrayView>
#include <vector>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Rows of texts, one after another: `columns` texts a row, kept as the UTF-8
// the driver gave, so that the reading thread only copies bytes and the
// strings are made where the rows are used. NULL reads as an empty text, a
// date as "yyyy-MM-dd".
struct RowBlock {
    int columns = 0;
    QByteArray bytes;               // every text, one after another
    std::vector<qsizetype> ends;    // where each text ends in bytes

    int rows() const { return columns > 0 ? static_cast<int>(ends.size() / static_cast<size_t>(columns)) : 0; }
    QByteArrayView utf8(int row, int column) const
    {
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
        const qsizetype start = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(bytes.constData() + start, ends[i] - start);
    }
    QString at(int row, int column) const { return QString::fromUtf8(utf8(row, column)); }
    bool operator==(const RowBlock&) const = default;
};

class BackgroundQuery {
public:
    struct Request {
        QString sql;
        Params params;
        // The result columns handed over, by name; none: every column in order.
        QStringList columns;
        // Rows of the first look (the query with " LIMIT n" appended; only for
        // a query that ends without ORDER BY ... LIMIT of its own); 0: none.
        int firstLook = 0;
        // Rows a block holds at most.
        int blockRows = 1000;
        // A list read in pieces: its rows are ordered by keyExpressions (SQL,
        // unique together and never NULL; appended as ORDER BY), and
        // keyColumns (among `columns`) hold the same values in the result.
        // Each piece is the rows after the last one read, so the server makes
        // the next piece while the rows of the last go into the list; the
        // first piece is of `firstLook` rows.
        QStringList keyExpressions;
        QStringList keyColumns;
        int pieceRows = 10000;
        // Where the connection goes, and how long its login may take: the
        // program's connection's when empty.
        QString connectionString;
        int loginTimeout = 0;
    };

    // What the reader handed over since it was last asked.
    struct Delivery {
        struct Item {
            bool restart = false;  // rows handed over so far are to be dropped
            RowBlock block;
        };
        std::deque<Item> items;
        bool ended = false;               // nothing more comes
        std::optional<DbError> error;     // the reading failed (with `ended`)
    };

    // Starts reading. `wake` runs on receiver's thread whenever something
    // new can be taken (not again until it was taken). The receiver must
    // cancel the reading before it goes away.
    static std::shared_ptr<BackgroundQuery> start(Request request, QObject* receiver, std::function<void()> wake);

    ~BackgroundQuery();

    Delivery take();
    // Nothing more is handed over or woken for; a query still running on the
    // server is stopped there. Never waits.
    void cancel();
    bool cancelled() const { return cancelled_; }

    // Cancels every reading and waits for their threads (at the end of the
    // program, and between tests); closes the idle connections.
    static void finishAll();

private:
    BackgroundQuery() = default;
    void run();
    using Copier = std::function<void(Recordset& rs, int firstBlock, const std::function<bool(RowBlock&&)>& keep)>;
    void readPieces(Connection& connection, const Copier& copy);
    void hand(Delivery::Item item);
    void end(std::optional<DbError> error);
    void wakeReceiver();

    Request request_;
    std::mutex mutex_;
    Delivery pending_;
    QObject* receiver_ = nullptr;     // cleared by cancel(), under the mutex
    std::function<void()> wake_;
    bool wakePending_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<long long> serverThread_{0};       // the connection's id on the server while a query runs
    std::atomic<long long> otherServerThread_{0};  // the second connection's, for a list read in pieces
};
