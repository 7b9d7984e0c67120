#pragma once
// A list filled from a query without holding the window up: the query runs on
// a connection and thread of its own (BackgroundQuery), the first screenful is
// shown as soon as it arrives, and the rest goes into the list in slices of a
// few milliseconds between the window's events, so keys and clicks are taken
// all along. A newer fill gives up the running one; Esc stops it. A fill that
// runs longer than half a second shows its progress in the status bar and a
// busy pointer. A fault is shown once, in the program's words.
#include "core/background_query.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

class SlicedFill : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        // Rows in the order of the result, a block at a time, between events.
        std::function<void(const RowBlock&)> rows;
        // The rows handed over so far are not the start of the list after
        // all (it changed meanwhile): drop them, the list comes again.
        std::function<void()> restart;
        // Every row has arrived.
        std::function<void()> finished;
        // The reading failed; its message has been shown.
        std::function<void(const DbError&)> failed;
        // Esc stopped it; the rows shown so far are not the whole list.
        std::function<void()> stopped;
    };

    // owner: the control the rows go to; its screen's Esc stops the fill.
    // what: the list's name in the status bar ("the list", "the statement").
    explicit SlicedFill(QWidget* owner, const QString& what = QStringLiteral("the list"));
    ~SlicedFill() override;

    void start(BackgroundQuery::Request request, Handlers handlers);
    // Gives up a running fill without a word (a newer fill, the screen
    // closing): no handler runs any more.
    void cancel();
    // Esc: gives the fill up, says so, and runs the stopped handler.
    void stop();

    bool running() const { return state_ == State::Running; }
    // The last fill ran to its end.
    bool complete() const { return state_ == State::Complete; }
    // Rows handed to the list by the running or last fill.
    int rowsShown() const { return rows_; }

    // Print and export of the list: refused, with a message saying why,
    // while it is loading or when its loading was stopped or failed.
    bool refusesOutput() const;

    // Fills running anywhere (the tests wait for them).
    static int fillsRunning();

signals:
    // The first rows arrived, or the end when there are none.
    void firstRows();
    // The fill is over: complete, failed or stopped (not when cancelled).
    void ended();

private:
    enum class State { Idle, Running, Complete, Failed, Stopped, Cancelled };
    void arrived();
    void runSlice();
    void finish();
    void showProgress();
    void quiet();  // progress and busy pointer off

    QWidget* owner_;
    QString what_;
    State state_ = State::Idle;
    std::shared_ptr<BackgroundQuery> reading_;
    Handlers handlers_;
    std::deque<BackgroundQuery::Delivery::Item> queue_;
    bool ended_ = false;
    bool firstSignalled_ = false;
    std::optional<DbError> error_;
    int rows_ = 0;
    quint64 generation_ = 0;
    QElapsedTimer clock_;
    QTimer slice_;
    QTimer progress_;
    bool progressShown_ = false;
    bool busyPointer_ = false;
};
