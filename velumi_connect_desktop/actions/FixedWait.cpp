#include "velumi_connect_desktop/actions/FixedWait.h"

#include <QCoroTimer>
#include <QTimer>
#include <atomic>

namespace {

std::atomic<std::chrono::milliseconds> waitLength{fixedWaitDuration};

} // namespace

QCoro::Task<> fixedWait() {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(waitLength.load());
    // QCoro's own timer awaiter: awaiting QTimer::timeout as a signal binds its private-signal tag to a
    // null reference, which the undefined-behaviour sanitizer stops on.
    co_await timer;
}

void setFixedWaitForTesting(std::chrono::milliseconds length) {
    waitLength.store(length);
}
