#include "velumi_connect_desktop/util/FixedWait.h"

#include <QCoroSignal>
#include <QTimer>

QCoro::Task<> fixedWait() {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    auto timeout = qCoro(&timer, &QTimer::timeout);
    timer.start(fixedWaitDuration);
    co_await std::move(timeout);
}
