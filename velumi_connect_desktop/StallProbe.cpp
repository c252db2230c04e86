#include "velumi_connect_desktop/StallProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QQuickWindow>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <string>
#include <time.h>

namespace {

constexpr int maxSamples = 6;
constexpr int maxFrames = 48;
constexpr std::int64_t nsPerMs = 1'000'000;
constexpr std::int64_t resampleMs = 60;
constexpr std::size_t maxGaps = 5000;

// Filled by the signal handler on the UI thread, read by the UI thread at its next tick.
void* sampleFrames[maxSamples][maxFrames];
int sampleDepth[maxSamples];
std::int64_t sampleTime[maxSamples];
std::atomic<int> samplesTaken{0};

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int sampleSignal() {
    return SIGRTMIN + 4;
}

void takeSample(int) {
    const int slot = samplesTaken.load(std::memory_order_relaxed);
    if (slot >= maxSamples) {
        return;
    }
    sampleTime[slot] = monotonicNs();
    sampleDepth[slot] = backtrace(sampleFrames[slot], maxFrames);
    samplesTaken.store(slot + 1, std::memory_order_release);
}

QString frameText(void* frame) {
    // A return address points after the call; step back into it.
    const auto address = reinterpret_cast<std::uintptr_t>(frame) - 1;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0) {
        return QStringLiteral("??+0x%1").arg(address, 0, 16);
    }
    QString module = QString::fromLocal8Bit(info.dli_fname ? info.dli_fname : "??");
    module = module.mid(module.lastIndexOf(u'/') + 1);
    const auto offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    QString name;
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        name = QString::fromLocal8Bit(status == 0 && demangled ? demangled : info.dli_sname);
        std::free(demangled);
    }
    return QStringLiteral("%1+0x%2 %3").arg(module).arg(offset, 0, 16).arg(name).trimmed();
}

QString seconds(std::int64_t ns) {
    return QString::number(static_cast<double>(ns) / 1e9, 'f', 3);
}

} // namespace

void StallProbe::installFromEnvironment(QCoreApplication& application) {
    const QString file = qEnvironmentVariable("VELUMI_STALL_LOG");
    if (!file.isEmpty()) {
        new StallProbe(application, file); // a child of the application
    }
}

StallProbe::StallProbe(QCoreApplication& application, QString file)
    : QObject(&application)
    , file_(std::move(file))
    , uiThread_(pthread_self()) {
    void* warmUp[2];
    backtrace(warmUp, 2); // loads the unwinder now, not inside the signal handler
    struct sigaction action {};
    action.sa_handler = takeSample;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sampleSignal(), &action, nullptr);

    application.installEventFilter(this);
    connect(&application, &QCoreApplication::aboutToQuit, this, &StallProbe::write);
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(5);
    connect(&ticker_, &QTimer::timeout, this, &StallProbe::tick);
    watchdog_ = std::thread([this] { watch(); });
}

StallProbe::~StallProbe() {
    write();
    stopping_ = true;
    watchdog_.join();
}

bool StallProbe::eventFilter(QObject* watched, QEvent* event) {
    if (QThread::currentThread() != thread()) {
        return false;
    }
    if (!windowSeen_ && event->type() == QEvent::Expose && qobject_cast<QQuickWindow*>(watched)) {
        watchWindow(watched);
    }
    if (armed_.load(std::memory_order_relaxed)) {
        const std::int64_t now = monotonicNs();
        if (currentReceiver_ && now - currentSince_ > longestEventLength_) {
            longestEventLength_ = now - currentSince_;
            longestEvent_ =
                QStringLiteral("%1 to %2")
                    .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(currentType_)))
                    .arg(QString::fromLatin1(currentReceiver_));
        }
        currentReceiver_ = watched->metaObject()->className();
        currentType_ = event->type();
        currentSince_ = now;
    }
    return false;
}

void StallProbe::watchWindow(QObject* window) {
    windowSeen_ = true;
    auto* quickWindow = static_cast<QQuickWindow*>(window);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        quickWindow, &QQuickWindow::frameSwapped, this,
        [this, connection] {
            disconnect(*connection);
            armedAt_ = monotonicNs();
            lastTick_ = armedAt_;
            currentReceiver_ = nullptr;
            armed_ = true;
            ticker_.start();
        },
        Qt::QueuedConnection);
}

void StallProbe::tick() {
    const std::int64_t now = monotonicNs();
    const std::int64_t previous = lastTick_.load();
    ++ticks_;
    const int taken = samplesTaken.load(std::memory_order_acquire);
    if (now - previous > reportedGapMs * nsPerMs && gaps_.size() < maxGaps) {
        if (currentReceiver_ && now - currentSince_ > longestEventLength_) {
            longestEventLength_ = now - currentSince_;
            longestEvent_ =
                QStringLiteral("%1 to %2")
                    .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(currentType_)))
                    .arg(QString::fromLatin1(currentReceiver_));
        }
        Gap gap{previous, now - previous, longestEvent_, longestEventLength_, {}};
        for (int i = 0; i < taken; ++i) {
            gap.samples.push_back(
                {sampleTime[i], std::vector<void*>(sampleFrames[i], sampleFrames[i] + sampleDepth[i])});
        }
        gaps_.push_back(std::move(gap));
    }
    samplesTaken.store(0, std::memory_order_release);
    longestEvent_.clear();
    longestEventLength_ = 0;
    currentReceiver_ = nullptr;
    lastTick_.store(monotonicNs());
}

// The watchdog thread.
void StallProbe::watch() {
    std::int64_t sampledTick = -1;
    std::int64_t lastSample = 0;
    while (!stopping_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!armed_.load()) {
            continue;
        }
        const std::int64_t tick = lastTick_.load();
        const std::int64_t now = monotonicNs();
        // Then at doubling distances, so that the samples cover long gaps too.
        const bool due = tick != sampledTick
                             ? now - tick > sampledGapMs * nsPerMs
                             : now - lastSample > std::max(resampleMs * nsPerMs, lastSample - tick);
        if (due && samplesTaken.load() < maxSamples) {
            sampledTick = tick;
            lastSample = now;
            pthread_kill(uiThread_, sampleSignal());
        }
    }
}

void StallProbe::write() {
    if (written_ || !armed_) {
        return;
    }
    written_ = true;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file_.toLocal8Bit().constData(), "w"),
                                                        std::fclose);
    if (!out) {
        std::fprintf(stderr, "stall probe: cannot write %s\n", file_.toLocal8Bit().constData());
        return;
    }
    const std::int64_t end = monotonicNs();
    std::vector<const Gap*> longest;
    for (const Gap& gap : gaps_) {
        longest.push_back(&gap);
    }
    std::sort(longest.begin(), longest.end(),
              [](const Gap* a, const Gap* b) { return a->length > b->length; });
    const auto over = [&](std::int64_t ms) {
        return std::count_if(gaps_.begin(), gaps_.end(),
                             [&](const Gap& gap) { return gap.length > ms * nsPerMs; });
    };
    QString text;
    text += QStringLiteral(
        "# Event loop gaps of the UI thread after the first frame (times: CLOCK_MONOTONIC s)\n");
    text += QStringLiteral("first-frame %1\nend %2\nticks %3\ngaps-over-20ms %4\ngaps-over-50ms %5\n"
                           "gaps-over-100ms %6\nlongest-ms %7\n")
                .arg(seconds(armedAt_), seconds(end))
                .arg(ticks_)
                .arg(over(20))
                .arg(over(50))
                .arg(over(100))
                .arg(longest.empty() ? 0 : longest.front()->length / nsPerMs);
    for (const Gap& gap : gaps_) {
        text += QStringLiteral("\ngap %1 ms at %2\n").arg(gap.length / nsPerMs).arg(seconds(gap.start));
        if (!gap.longestEvent.isEmpty()) {
            text += QStringLiteral("  event %1 (%2 ms)\n")
                        .arg(gap.longestEvent)
                        .arg(gap.longestEventLength / nsPerMs);
        }
        for (const Sample& sample : gap.samples) {
            text += QStringLiteral("  stack at +%1 ms\n").arg((sample.at - gap.start) / nsPerMs);
            // Frame 0 and 1 are the handler and the signal trampoline.
            for (std::size_t i = 2; i < sample.frames.size(); ++i) {
                text += QStringLiteral("    %1\n").arg(frameText(sample.frames[i]));
            }
        }
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out.get());
}
