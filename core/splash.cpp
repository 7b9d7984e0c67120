/*
 * Shows a fixed 480 by 260 frameless splash window with the program's name, then lets a 100 ms
 * timer step level_ up and back down; when level_ falls to zero the window closes and the login
 * screen opens.
 */
#include "core/splash.h"

#include "core/guard.h"
#include "core/screens.h"


#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmSplash::frmSplash()
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(480, 260);
    setStyleSheet(QStringLiteral("frmSplash { background: #12395b; } QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Corvina"), this);
    QFont big = name->font();
    big.setPointSize(30);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    auto* what = new QLabel(QStringLiteral("Telephone accounts"), this);
    what->setAlignment(Qt::AlignCenter);
    auto* owner = new QLabel(QStringLiteral("Quillbase Ledgerwise +"), this);
    owner->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(what);
    layout->addStretch();
    layout->addWidget(owner);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, guardedSlot([this] { tick(); }));
    Timer1->start();
}

void frmSplash::tick()
{
    // counter_ and level_ climb by 5 for ten ticks to 50, then level_ drops by 5 each tick and
    // reaches 0 on the twentieth tick, about two seconds after the start.
    if (counter_ >= 50) {
        level_ -= 5;
    } else {
        counter_ += 5;
        level_ += 5;
    }
    if (level_ <= 0) {
        Timer1->stop();
        close();
        screens::open(QStringLiteral("frmLogin"));
    }
}
