/*
 * Runs a query on a worker thread and passes its rows to the window's thread as RowBlocks, through
 * a Delivery guarded by a mutex that the receiver takes when woken. start() registers the reading
 * and spawns a thread for run(). run() takes a pooled or new connection and reads in one of two
 * ways: pieces after the last key, on two connections in turn, or a LIMITed first look followed by
 * the whole result, whose start is compared with the look. Finished connections go back to a pool
 * of at most two idle ones. cancel() marks the reading and asks the server, from another thread,
 * to stop its queries; every spawned thread is joined by a later spawn or by finishAll.
 */
#include "core/background_query.h"

#include "core/session_context.h"

#include <QMetaObject>
#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {

// Connections of finished readings, kept for the next one: opening one costs
// a few milliseconds of the first look.
struct IdleConnection {
    // The pool's key: a connection is only lent again for the very same string.
    QString connectionString;
    std::unique_ptr<Connection> connection;
    // The server's id of this connection, from connection_id(): what KILL QUERY names to stop its
    // statement.
    long long serverThread = 0;
};

// A connection given back when two are idle pushes out the oldest, the front one.
constexpr size_t kIdleConnections = 2;
constexpr int kFirstBlockRows = 100;  // a screenful and more: shown at once

// Function-local statics: built on first use from whichever thread comes first; idle() is only
// touched under this mutex.
std::mutex& poolMutex()
{
    static std::mutex m;
    return m;
}

std::vector<IdleConnection>& idle()
{
    static std::vector<IdleConnection> connections;
    return connections;
}

// Removes the first idle connection of the same string from the pool under the lock; otherwise
// opens a new one outside the lock, so a slow login holds up no other thread. A login timeout of 0
// or less is not set at all.
std::unique_ptr<Connection> takeConnection(const QString& connectionString, int loginTimeout, long long& serverThread)
{
    {
        std::lock_guard lock(poolMutex());
        auto& all = idle();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->connectionString == connectionString) {
                std::unique_ptr<Connection> c = std::move(it->connection);
                serverThread = it->serverThread;
                all.erase(it);
                return c;
            }
        }
    }
    auto c = std::make_unique<Connection>();
    if (loginTimeout > 0)
        c->setLoginTimeout(loginTimeout);
    c->open(connectionString);
    serverThread = c->query(QStringLiteral("Select connection_id()")).integer(0);
    return c;
}

void giveBack(std::unique_ptr<Connection> connection, const QString& connectionString, long long serverThread)
{
    // A closed or lost connection, or one still inside a transaction, is not pooled: it goes when
    // this function returns.
    if (!connection || !connection->isOpen() || connection->inTransaction())
        return;
    std::unique_ptr<Connection> dropped;  // closed outside the lock
    std::lock_guard lock(poolMutex());
    auto& all = idle();
    // For example, with two idle, giving back a third moves the front one into `dropped` and
    // appends the new one.
    if (all.size() >= kIdleConnections) {
        dropped = std::move(all.front().connection);
        all.erase(all.begin());
    }
    all.push_back({connectionString, std::move(connection), serverThread});
}

// Every thread started here, joined when it has ended (or at finishAll).
struct Threads {
    std::mutex mutex;
    // Every thread spawned and not yet joined.
    std::vector<std::thread> running;
    // Ids that threads push as their very last step, so a thread listed here has nothing left to
    // do but return.
    std::vector<std::thread::id> ended;
    // Weak, so that finishAll can find the readings still alive without keeping any alive.
    std::vector<std::weak_ptr<BackgroundQuery>> readings;
};

Threads& threads()
{
    static Threads t;
    return t;
}

// Runs with t.mutex held by the caller. Moves each thread whose id is in `ended` to `toJoin`,
// removing that one id entry, and prunes readings that have gone.
void reapEnded(std::vector<std::thread>& toJoin)
{
    Threads& t = threads();
    for (auto it = t.running.begin(); it != t.running.end();) {
        if (std::find(t.ended.begin(), t.ended.end(), it->get_id()) != t.ended.end()) {
            t.ended.erase(std::find(t.ended.begin(), t.ended.end(), it->get_id()));
            toJoin.push_back(std::move(*it));
            it = t.running.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(t.readings, [](const auto& w) { return w.expired(); });
}

// Joins outside the lock, so that threads recording their end, and other spawns, are not held up
// meanwhile.
void spawn(std::function<void()> work)
{
    std::vector<std::thread> toJoin;
    {
        Threads& t = threads();
        std::lock_guard lock(t.mutex);
        reapEnded(toJoin);
        // The new thread's last step takes the same mutex, so it records its end only after this
        // lock is released.
        t.running.emplace_back([work = std::move(work)] {
            work();
            Threads& all = threads();
            std::lock_guard done(all.mutex);
            all.ended.push_back(std::this_thread::get_id());
        });
    }
    for (std::thread& ended : toJoin)
        ended.join();
}

// Asks the server to stop a query of another connection; the connection that
// asks is one of the idle ones, or a new one.
void stopOnServer(const QString& connectionString, int loginTimeout, long long serverThread)
{
    // On its own thread, so that cancel() never waits for a login or for the server.
    spawn([connectionString, loginTimeout, serverThread] {
        try {
            long long own = 0;
            // `own` is this helper connection's id, not the one being stopped; the helper goes
            // back to the pool afterwards.
            std::unique_ptr<Connection> c = takeConnection(connectionString, loginTimeout, own);
            // KILL QUERY ends only the running statement and leaves the target connection open,
            // which is why run() does not pool a connection after a cancel.
            c->execute(QStringLiteral("KILL QUERY ?"), {serverThread});
            giveBack(std::move(c), connectionString, own);
        } catch (const DbError&) {
            // the query ended by itself meanwhile, or the server is away: nothing to stop
        }
    });
}

}  // namespace

// An empty connection string takes the program's connection's string and login timeout. The
// reading is registered before its thread starts, so finishAll can always find it, and the
// thread's copy of the shared pointer keeps it alive until run() returns.
std::shared_ptr<BackgroundQuery> BackgroundQuery::start(Request request, QObject* receiver, std::function<void()> wake)
{
    if (request.connectionString.isEmpty()) {
        request.connectionString = db().connectionString();
        request.loginTimeout = db().loginTimeout();
    }
    // Plain new: the constructor is private.
    std::shared_ptr<BackgroundQuery> reading(new BackgroundQuery);
    reading->request_ = std::move(request);
    reading->receiver_ = receiver;
    reading->wake_ = std::move(wake);
    {
        Threads& t = threads();
        std::lock_guard lock(t.mutex);
        t.readings.push_back(reading);
    }
    spawn([reading] { reading->run(); });
    return reading;
}

BackgroundQuery::~BackgroundQuery() = default;

// Runs with mutex_ held. The flag stays set until take() clears it, so several hands between two
// takes cause one wake; for example, three blocks handed before the window runs bring one call of
// wake, and take() returns all three.
void BackgroundQuery::wakeReceiver()
{
    // Under the mutex: the receiver is there until cancel() clears it.
    if (wakePending_ || !receiver_)
        return;
    wakePending_ = true;
    QMetaObject::invokeMethod(receiver_, wake_, Qt::QueuedConnection);
}

void BackgroundQuery::hand(Delivery::Item item)
{
    std::lock_guard lock(mutex_);
    // After a cancel nothing is kept.
    if (cancelled_)
        return;
    pending_.items.push_back(std::move(item));
    wakeReceiver();
}

void BackgroundQuery::end(std::optional<DbError> error)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return;
    pending_.ended = true;
    pending_.error = std::move(error);
    wakeReceiver();
}

// `ended` is left as it is, so every later take still reports the end; the error is handed out
// only once.
BackgroundQuery::Delivery BackgroundQuery::take()
{
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    Delivery taken;
    taken.items.swap(pending_.items);
    taken.ended = pending_.ended;
    taken.error = std::exchange(pending_.error, std::nullopt);
    return taken;
}

void BackgroundQuery::cancel()
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        // Set under the mutex, so no hand() or end() after this point records or wakes anything.
        cancelled_ = true;
        receiver_ = nullptr;
        pending_.items.clear();
    }
    // Read after the lock is released; each nonzero id is a connection that run() has taken and
    // not yet finished with.
    for (const long long serverThread : {serverThread_.load(), otherServerThread_.load()})
        if (serverThread != 0)
            stopOnServer(request_.connectionString, request_.loginTimeout, serverThread);
}

void BackgroundQuery::run()
{
    std::unique_ptr<Connection> connection;
    long long serverThread = 0;
    std::optional<DbError> failure;
    const Request& r = request_;

    // Copies a result into blocks; `keep` gets each full block (false stops).
    auto copy = [&](Recordset& rs, int firstBlock, const std::function<bool(RowBlock&&)>& keep) {
        // Result column indexes to copy; a requested name the result lacks throws DbError from
        // column().
        std::vector<int> fields;
        if (r.columns.isEmpty()) {
            for (int c = 0; c < rs.fieldCount(); ++c)
                fields.push_back(c);
        } else {
            for (const QString& name : r.columns)
                fields.push_back(rs.column(name));
        }
        const int columns = static_cast<int>(fields.size());
        // Reserves 16 bytes a text: 100 rows of 5 columns reserve 8000 bytes and 500 ends.
        auto fresh = [columns](int rows) {
            RowBlock block{columns, {}, {}};
            block.bytes.reserve(static_cast<qsizetype>(rows) * columns * 16);
            block.ends.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
            return block;
        };
        // The first block holds `firstBlock` rows (at least 1), so the first rows arrive early;
        // later blocks hold blockRows.
        int wanted = std::max(1, firstBlock);
        RowBlock block = fresh(wanted);
        // cancelled_ is checked at every row, so a cancel stops the copy within a row.
        for (; !rs.eof() && !cancelled_; rs.next()) {
            for (const int f : fields) {
                rs.appendUtf8(f, block.bytes);
                block.ends.push_back(block.bytes.size());
            }
            if (block.rows() >= wanted) {
                // A false from keep ends the copy without the trailing block.
                if (!keep(std::move(block)))
                    return;
                wanted = std::max(1, r.blockRows);
                block = fresh(wanted);
            }
        }
        if (!cancelled_)
            keep(std::move(block));  // the last one, also when empty: the comparison below needs it
    };
    auto read = [&](const QString& sql, const Params& params, int firstBlock,
                    const std::function<bool(RowBlock&&)>& keep) {
        Recordset rs = connection->query(sql, params, r.columns);
        copy(rs, firstBlock, keep);
    };

    try {
        // Published at once, so that a cancel from here on can stop this connection's query.
        connection = takeConnection(r.connectionString, r.loginTimeout, serverThread);
        serverThread_ = serverThread;
        if (!r.keyExpressions.isEmpty()) {
            readPieces(*connection, copy);
        } else {
            RowBlock look;
            bool complete = false;
            // Since the block size equals the LIMIT, only the first block reaches `look`. With
            // firstLook 100 and 100 rows, the full block is kept and the empty trailing one
            // ignored; with 40 rows, the trailing block of 40 is kept and the reading is complete.
            if (r.firstLook > 0 && !cancelled_) {
                read(r.sql + QStringLiteral(" LIMIT ") + QString::number(r.firstLook), r.params, r.firstLook,
                     [&](RowBlock&& b) {
                         if (look.columns == 0)
                             look = std::move(b);
                         return true;
                     });
                // Handed as a copy: `look` is still needed for the comparison.
                if (look.rows() > 0)
                    hand({false, look});
                // Fewer rows than asked for: that was all of it.
                complete = look.rows() < r.firstLook;
            }
            if (!complete && !cancelled_) {
                // The whole result: its first rows are those of the first look
                // (nothing changed meanwhile), or the list starts again.
                RowBlock start;
                // Without a first look there is nothing to compare, so every block goes straight
                // through.
                bool compared = r.firstLook <= 0;
                auto compare = [&] {
                    compared = true;
                    if (start.bytes == look.bytes && start.ends == look.ends)
                        return;
                    hand({true, {}});
                    if (start.rows() > 0)
                        hand({false, std::move(start)});
                };
                // The first block of the whole read is as large as the look, so the two can be
                // compared byte for byte.
                read(r.sql, r.params, r.firstLook > 0 ? r.firstLook : kFirstBlockRows, [&](RowBlock&& b) {
                    if (!compared) {
                        start = std::move(b);
                        compare();
                    } else if (b.rows() > 0) {
                        hand({false, std::move(b)});
                    }
                    return true;
                });
                if (!compared && !cancelled_)
                    compare();
            }
        }
    } catch (const DbError& e) {
        // The failure is kept and reported by end() once the connection is dealt with.
        failure = e;
    } catch (const std::exception& e) {
        failure = DbError(QString::fromLocal8Bit(e.what()));
    }
    // Cleared so that a later cancel sends no KILL QUERY for these connections.
    serverThread_ = 0;
    otherServerThread_ = 0;
    // A connection whose query may have been stopped is not used again: the
    // server could still be about to stop its next one.
    if (!cancelled_ && !failure)
        giveBack(std::move(connection), r.connectionString, serverThread);
    // A connection that was not given back is closed here, before end() tells the window.
    connection.reset();
    // Last, so that `ended` means this thread has nothing more to hand.
    end(failure);
}

void BackgroundQuery::readPieces(Connection& connection, const Copier& copy)
{
    const Request& r = request_;
    // "(k1 > ? or (k1 = ? and (k2 > ? or (k2 = ? and k3 > ?))))": the rows after a key.
    QString after = r.keyExpressions.back() + QStringLiteral(" > ?");
    for (qsizetype k = r.keyExpressions.size() - 2; k >= 0; --k)
        after = r.keyExpressions[k] + QStringLiteral(" > ? or (") + r.keyExpressions[k] + QStringLiteral(" = ? and (")
            + after + QStringLiteral("))");
    // Joined with " and (", so r.sql must already end in a WHERE condition.
    after = QStringLiteral(" and (") + after + QLatin1Char(')');
    const QString order = QStringLiteral(" ORDER BY ") + r.keyExpressions.join(QLatin1Char(','));
    auto piece = [&](Connection& on, const QStringList& last, int size) {
        QString sql = r.sql;
        Params params = r.params;
        if (!last.isEmpty()) {
            sql += after;
            for (qsizetype k = 0; k < last.size(); ++k) {
                // Parameters in the order of the placeholders: for keys k1 and k2 with last values
                // a and b, they are a, a, b.
                params << last[k];
                if (k + 1 < last.size())
                    params << last[k];
            }
        }
        sql += order + QStringLiteral(" LIMIT ") + QString::number(size);
        return on.query(sql, params, r.columns);
    };

    // Two connections take turns: while the rows of one piece are copied on
    // this thread, the server makes the next one for the other connection
    // (taken when a second piece is needed).
    long long otherThread = 0;
    std::unique_ptr<Connection> second;
    Connection* current = &connection;
    Connection* other = nullptr;
    // The first piece is a screenful when firstLook is set.
    int size = r.firstLook > 0 ? r.firstLook : r.pieceRows;
    Recordset rs = piece(*current, {}, size);
    while (!cancelled_) {
        std::vector<int> keys;
        for (const QString& name : r.keyColumns)
            keys.push_back(rs.column(name));
        std::future<Recordset> next;
        // A full piece may have rows after it, a short one was the last: with pieceRows 10000,
        // 10000 rows ask for another piece, 9999 end the reading. An exact multiple ends with one
        // empty piece.
        const bool more = rs.rowCount() >= size;
        if (more) {
            const QStringList last = rs.lastRowTexts(keys);
            if (last.isEmpty())
                throw DbError(QStringLiteral("The list's key of a row is longer than its column says."));
            // The second connection is taken only when a second piece is needed; its id is
            // published for cancel.
            if (!second) {
                second = takeConnection(r.connectionString, r.loginTimeout, otherThread);
                otherServerThread_ = otherThread;
                other = second.get();
            }
            // If copying throws, leaving the loop waits for this query to finish, because a future
            // from std::async waits in its destructor.
            next = std::async(std::launch::async, [&piece, other, last, rows = std::max(1, r.pieceRows)] {
                return piece(*other, last, rows);
            });
        }
        // The first block is no larger than the piece, so a screenful arrives at once.
        copy(rs, std::min(size, std::max(1, r.blockRows)), [&](RowBlock&& b) {
            if (b.rows() > 0)
                hand({false, std::move(b)});
            return true;
        });
        // Closed before the next piece is taken, giving its statement back.
        rs.close();
        if (!more)
            break;
        rs = next.get();  // a fault of the next piece comes out here
        // The next piece is copied from the connection that made it; the one just read makes the
        // piece after it.
        std::swap(current, other);
        size = std::max(1, r.pieceRows);
    }
    rs.close();
    otherServerThread_ = 0;
    // After a cancel the second connection is closed, not pooled, like the first one in run().
    if (second && !cancelled_)
        giveBack(std::move(second), r.connectionString, otherThread);
}

void BackgroundQuery::finishAll()
{
    std::vector<std::thread> toJoin;
    std::vector<std::shared_ptr<BackgroundQuery>> live;
    {
        Threads& t = threads();
        std::lock_guard lock(t.mutex);
        for (const auto& w : t.readings)
            if (auto r = w.lock())
                live.push_back(std::move(r));
    }
    // Outside the lock: cancel() spawns threads for stopOnServer, and spawn takes the same mutex.
    for (const auto& r : live)
        r->cancel();
    // Stopping a query may start a thread of its own: join until none is left.
    for (;;) {
        {
            Threads& t = threads();
            std::lock_guard lock(t.mutex);
            // Takes every running thread at once; a thread spawned meanwhile is left for the next
            // round of the loop.
            toJoin = std::move(t.running);
            t.running.clear();
            t.readings.clear();
        }
        if (toJoin.empty())
            break;
        std::vector<std::thread::id> ids;
        for (std::thread& th : toJoin) {
            ids.push_back(th.get_id());
            th.join();
        }
        toJoin.clear();
        Threads& t = threads();
        std::lock_guard lock(t.mutex);
        // Joined threads' ids are taken out of `ended`, so that no later reap looks for them.
        std::erase_if(t.ended, [&ids](const std::thread::id& id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        });
    }
    // The idle connections are swapped out under the lock and closed when `closing` goes out of
    // scope, after the lock is released.
    std::vector<IdleConnection> closing;
    {
        std::lock_guard lock(poolMutex());
        closing.swap(idle());
    }
}
