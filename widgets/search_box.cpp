/*
 * Coalesces typing into one refill: each text change restarts a zero-interval single-shot timer,
 * which fires after the key events already queued.
 */
#include "widgets/search_box.h"

#include "core/guard.h"

#include <QLineEdit>
#include <QTimer>

QTimer* refillAsTyped(QLineEdit* box, std::function<void()> refill)
{
    auto* timer = new QTimer(box);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, box, guardedSlot(refill));
    QObject::connect(box, &QLineEdit::textChanged, timer, qOverload<>(&QTimer::start));
    // Enter drops any pending timer, so the refill runs once, immediately.
    QObject::connect(box, &QLineEdit::returnPressed, box, [timer, refill] {
        timer->stop();
        guarded(refill);
    });
    return timer;
}
