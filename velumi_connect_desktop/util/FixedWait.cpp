#include "velumi_connect_desktop/util/FixedWait.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<> fixedWait() {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(fixedWaitDuration);
    // QCoro's own timer awaiter: awaiting QTimer::timeout as a signal binds its private-signal tag to a
    // null reference, which the undefined-behaviour sanitizer stops on.
    co_await timer;
}
