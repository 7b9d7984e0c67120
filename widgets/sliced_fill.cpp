/*
 * Runs a fill as a state machine. start launches BackgroundQuery, whose callback arrived queues
 * the delivered items. runSlice hands them to the handlers for about 15 ms at a time, reschedules
 * itself through a zero-interval timer, and calls finish once the queue is empty and the end has
 * come. A generation counter, bumped on each start and cancel, lets runSlice see that a handler
 * replaced or cancelled the fill.
 */
#include "widgets/sliced_fill.h"

#include "core/guard.h"
#include "core/messages.h"
#include "core/screens.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

namespace {
// Work done for the list in one go before the window's events are taken again.
constexpr int kSliceMs = 15;
// A fill longer than this shows its progress and the busy pointer.
constexpr int kProgressAfterMs = 500;
// After the first notice at 500 ms, showProgress re-arms at this interval, updating the count four
// times a second.
constexpr int kProgressEveryMs = 250;

// Shared by all SlicedFill objects: incremented in start, decremented once when a fill leaves
// Running through cancel or finish.
int runningFills = 0;

// English grouping: 12345 becomes "12,345".
QString count(int rows) { return QLocale(QLocale::English).toString(rows); }
}  // namespace

SlicedFill::SlicedFill(QWidget* owner, const QString& what) : QObject(owner), owner_(owner), what_(what)
{
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &SlicedFill::runSlice);
    progress_.setSingleShot(true);
    connect(&progress_, &QTimer::timeout, this, &SlicedFill::showProgress);
    // Walks up to the nearest Screen; the Esc hook returns true only when it stopped a running
    // fill.
    for (QWidget* w = owner; w; w = w->parentWidget()) {
        if (auto* screen = qobject_cast<Screen*>(w)) {
            screen->addEscapeStop(this, [this] {
                if (!running())
                    return false;
                stop();
                return true;
            });
            break;
        }
    }
}

SlicedFill::~SlicedFill() { cancel(); }

int SlicedFill::fillsRunning() { return runningFills; }

void SlicedFill::start(BackgroundQuery::Request request, Handlers handlers)
{
    // Cancelling first keeps runningFills balanced, and the generation bump makes any slice of the
    // old fill return.
    cancel();
    ++generation_;
    handlers_ = std::move(handlers);
    state_ = State::Running;
    ++runningFills;
    rows_ = 0;
    ended_ = false;
    firstSignalled_ = false;
    error_.reset();
    queue_.clear();
    clock_.start();
    progress_.start(kProgressAfterMs);
    reading_ = BackgroundQuery::start(std::move(request), this, [this] { arrived(); });
}

void SlicedFill::quiet()
{
    progress_.stop();
    slice_.stop();
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
        busyPointer_ = false;
    }
}

void SlicedFill::cancel()
{
    if (state_ != State::Running)
        return;
    ++generation_;
    if (reading_)
        reading_->cancel();
    reading_.reset();
    queue_.clear();
    state_ = State::Cancelled;
    --runningFills;
    quiet();
}

void SlicedFill::stop()
{
    if (state_ != State::Running)
        return;
    cancel();
    state_ = State::Stopped;
    announce(QStringLiteral("Loading %1 stopped: %2 rows shown.").arg(what_, count(rows_)));
    if (handlers_.stopped)
        guarded(handlers_.stopped);
    emit ended();
}

void SlicedFill::arrived()
{
    if (state_ != State::Running || !reading_)
        return;
    BackgroundQuery::Delivery delivery = reading_->take();
    for (auto& item : delivery.items)
        queue_.push_back(std::move(item));
    if (delivery.ended) {
        ended_ = true;
        error_ = std::move(delivery.error);
    }
    // With a slice already scheduled, the items just join the queue for it.
    if (!slice_.isActive())
        runSlice();
}

void SlicedFill::runSlice()
{
    if (state_ != State::Running)
        return;
    // A handler that starts or cancels a fill bumps generation_; this slice must then touch
    // nothing further.
    const quint64 generation = generation_;
    QElapsedTimer slice;
    slice.start();
    while (!queue_.empty()) {
        BackgroundQuery::Delivery::Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.restart) {
            rows_ = 0;
            if (handlers_.restart)
                guarded(handlers_.restart);
        } else {
            rows_ += item.block.rows();
            if (handlers_.rows)
                guarded([&] { handlers_.rows(item.block); });
        }
        if (generation != generation_)
            return;  // a handler started another fill or gave this one up
        if (!firstSignalled_ && rows_ > 0) {
            firstSignalled_ = true;
            emit firstRows();
            if (generation != generation_)
                return;
        }
        // Checked after an item, so each slice hands over at least one block even if it alone
        // exceeds 15 ms.
        if (!queue_.empty() && slice.elapsed() >= kSliceMs) {
            slice_.start();  // the rest after the events waiting
            return;
        }
    }
    // An end arriving mid-slice waits until the last queued item is handed over.
    if (ended_)
        finish();
}

void SlicedFill::finish()
{
    // State leaves Running before any handler runs, so a handler may start a new fill.
    const bool failed = error_.has_value();
    state_ = failed ? State::Failed : State::Complete;
    --runningFills;
    reading_.reset();
    // Read before quiet(); "rows loaded" follows only a progress notice, so short fills stay
    // silent.
    const bool saidProgress = progressShown_;
    progressShown_ = false;
    quiet();
    // A fill without rows still emits firstRows once, at its end.
    if (!firstSignalled_) {
        firstSignalled_ = true;
        emit firstRows();
    }
    if (failed) {
        // Copied because a handler that starts another fill resets error_.
        const DbError error = *error_;
        error_.reset();
        showDbError(error);
        if (handlers_.failed)
            guarded([&] { handlers_.failed(error); });
    } else {
        if (saidProgress)
            announce(QStringLiteral("%1 rows loaded.").arg(count(rows_)));
        if (handlers_.finished)
            guarded(handlers_.finished);
    }
    emit ended();
}

void SlicedFill::showProgress()
{
    if (state_ != State::Running)
        return;
    if (!busyPointer_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyPointer_ = true;
    }
    progressShown_ = true;
    announce(QStringLiteral("Loading %1: %2 rows so far. Esc stops it.").arg(what_, count(rows_)));
    progress_.start(kProgressEveryMs);
}

bool SlicedFill::refusesOutput() const
{
    // Capitalised for the message: "the list" becomes "The list".
    QString subject = what_;
    if (!subject.isEmpty())
        subject[0] = subject[0].toUpper();
    if (state_ == State::Running) {
        showInfo(QStringLiteral("%1 is still loading. Please wait until it is complete, or press Esc to stop it.")
                     .arg(subject));
        return true;
    }
    if (state_ == State::Stopped || state_ == State::Failed) {
        showInfo(QStringLiteral("%1 is not complete: its loading was %2. Please fill it again first.")
                     .arg(subject, state_ == State::Stopped ? QStringLiteral("stopped")
                                                            : QStringLiteral("cut short by a fault")));
        return true;
    }
    return false;
}
