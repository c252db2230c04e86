/*
 * Times the spaces between ticks of a UI-thread timer and turns the long ones into a text report.
 * The tick closes a gap and stores it, an application-wide event filter notes the slowest event
 * meanwhile, and a second thread signals the UI thread when ticks stay away, so that the signal
 * handler records the stack right where that thread is stuck. They meet in fixed sample arrays and
 * a few atomics. Measuring begins when a first frame arms the probe, and the report is written at
 * quit or, failing that, on destruction.
 */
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
// Bounds the memory of a long run: once this many gaps are stored, later ones are dropped.
constexpr std::size_t maxGaps = 5000;

// Filled by the signal handler on the UI thread, read by the UI thread at its next tick.
void* sampleFrames[maxSamples][maxFrames];
int sampleDepth[maxSamples];
std::int64_t sampleTime[maxSamples];
// Counts the filled slots, which are always the lowest ones. The handler raises it, the tick sets
// it back to 0, and the watchdog reads it to stop signalling when the slots are full.
std::atomic<int> samplesTaken{0};

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication, so a narrower time_t cannot
    // overflow: 2 s and 5 ns give 2000000005.
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A function, not a constant, because glibc works out SIGRTMIN at run time.
int sampleSignal() {
    return SIGRTMIN + 4;
}

// Runs inside whatever the UI thread was doing, so it writes to the fixed arrays and does not
// allocate storage of its own. The count is raised last, with release order, so that a reader who
// sees slot + 1 also finds that slot's time, depth and frames complete.
void takeSample(int) {
    const int slot = samplesTaken.load(std::memory_order_relaxed);
    if (slot >= maxSamples) {
        return;
    }
    sampleTime[slot] = monotonicNs();
    sampleDepth[slot] = backtrace(sampleFrames[slot], maxFrames);
    samplesTaken.store(slot + 1, std::memory_order_release);
}

// Called while the report is written, not while sampling, which keeps symbol lookup out of the
// stall being measured. It has to happen in this process, as the addresses mean nothing once its
// modules are unloaded.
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
        // Fails with a nonzero status for names that are not mangled C++, such as plain C
        // functions; the raw symbol is used then. The buffer comes from malloc, hence the free,
        // which accepts null.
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

// Must run on the UI thread, because pthread_self() here fixes which thread gets the signals. The
// watchdog starts last, after the handler is installed; a signal without a handler would end the
// process.
StallProbe::StallProbe(QCoreApplication& application, QString file)
    : QObject(&application)
    , m_file(std::move(file))
    , m_uiThread(pthread_self()) {
    void* warmUp[2];
    backtrace(warmUp, 2); // loads the unwinder now, not inside the signal handler
    struct sigaction action {};
    action.sa_handler = takeSample;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sampleSignal(), &action, nullptr);

    application.installEventFilter(this);
    connect(&application, &QCoreApplication::aboutToQuit, this, &StallProbe::write);
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(5);
    connect(&m_ticker, &QTimer::timeout, this, &StallProbe::tick);
    m_watchdog = std::thread([this] { watch(); });
}

StallProbe::~StallProbe() {
    write();
    // The watchdog sees the flag after its current 5 ms sleep. It must be joined before the
    // members go, since it reads them, and destroying a joinable std::thread terminates the
    // program.
    m_stopping = true;
    m_watchdog.join();
}

// Sees events before their receivers do and returns false so that delivery goes on. There is no
// hook for the end of a delivery, so the start of the next event closes the previous one: with
// events at 0, 3 and 45 ms, the second counts as 42 ms.
bool StallProbe::eventFilter(QObject* watched, QEvent* event) {
    if (QThread::currentThread() != thread()) {
        return false;
    }
    if (!m_windowSeen && event->type() == QEvent::Expose && qobject_cast<QQuickWindow*>(watched)) {
        watchWindow(watched);
    }
    if (m_armed.load(std::memory_order_relaxed)) {
        const std::int64_t now = monotonicNs();
        noteEventEnd(now);
        m_currentReceiver = watched->metaObject()->className();
        m_currentType = event->type();
        m_currentSince = now;
    }
    return false;
}

// The event being delivered since m_currentSince ends (or is looked at) now: it becomes the longest
// event of this tick when it took longer than the longest so far.
void StallProbe::noteEventEnd(std::int64_t now) {
    if (m_currentReceiver && now - m_currentSince > m_longestEventLength) {
        m_longestEventLength = now - m_currentSince;
        m_longestEvent =
            QStringLiteral("%1 to %2")
                .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(m_currentType)))
                .arg(QString::fromLatin1(m_currentReceiver));
    }
}

// Waits for one frameSwapped. The connection handle is shared with the lambda so that it can
// disconnect itself, and the queued connection brings the call to the UI thread even when a render
// thread emits the signal.
void StallProbe::watchWindow(QObject* window) {
    m_windowSeen = true;
    auto* quickWindow = static_cast<QQuickWindow*>(window);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        quickWindow, &QQuickWindow::frameSwapped, this,
        [this, connection] {
            disconnect(*connection);
            m_armedAt = monotonicNs();
            // Set before m_armed: an armed watchdog that still read 0 here would take the whole
            // clock value for a gap and sample at once.
            m_lastTick = m_armedAt;
            m_currentReceiver = nullptr;
            m_armed = true;
            m_ticker.start();
        },
        Qt::QueuedConnection);
}

void StallProbe::tick() {
    const std::int64_t now = monotonicNs();
    const std::int64_t previous = m_lastTick.load();
    ++m_ticks;
    const int taken = samplesTaken.load(std::memory_order_acquire);
    if (now - previous > reportedGapMs * nsPerMs && m_gaps.size() < maxGaps) {
        // Closes the event still open, so that one lasting up to this tick can be named as the
        // longest.
        noteEventEnd(now);
        Gap gap{previous, now - previous, m_longestEvent, m_longestEventLength, {}};
        for (int i = 0; i < taken; ++i) {
            gap.samples.push_back(
                {sampleTime[i], std::vector<void*>(sampleFrames[i], sampleFrames[i] + sampleDepth[i])});
        }
        m_gaps.push_back(std::move(gap));
    }
    samplesTaken.store(0, std::memory_order_release);
    m_longestEvent.clear();
    m_longestEventLength = 0;
    m_currentReceiver = nullptr;
    // Reads the clock again, so that the time spent storing the gap is not counted in the next
    // one.
    m_lastTick.store(monotonicNs());
}

// The watchdog thread.
void StallProbe::watch() {
    std::int64_t sampledTick = -1;
    std::int64_t lastSample = 0;
    while (!m_stopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!m_armed.load()) {
            continue;
        }
        // Read before the clock, so the difference cannot be negative. For one unchanged tick,
        // samples fall due just after about 30, 90, 180, 360, 720 and 1440 ms: the second waits
        // the 60 ms minimum, and later ones wait as long as the gap had lasted at the previous
        // sample.
        const std::int64_t tick = m_lastTick.load();
        const std::int64_t now = monotonicNs();
        // Then at doubling distances, so that the samples cover long gaps too.
        const bool due = tick != sampledTick
                             ? now - tick > sampledGapMs * nsPerMs
                             : now - lastSample > std::max(resampleMs * nsPerMs, lastSample - tick);
        if (due && samplesTaken.load() < maxSamples) {
            sampledTick = tick;
            lastSample = now;
            pthread_kill(m_uiThread, sampleSignal());
        }
    }
}

void StallProbe::write() {
    // Without a first frame no file is created. The flag is set before opening, so a failed open
    // is reported once and not tried again.
    if (m_written || !m_armed) {
        return;
    }
    m_written = true;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(m_file.toLocal8Bit().constData(), "w"),
                                                        std::fclose);
    if (!out) {
        std::fprintf(stderr, "stall probe: cannot write %s\n", m_file.toLocal8Bit().constData());
        return;
    }
    const std::int64_t end = monotonicNs();
    std::vector<const Gap*> longest;
    for (const Gap& gap : m_gaps) {
        longest.push_back(&gap);
    }
    // Sorts pointers, which leaves m_gaps in time order for the listing below.
    std::sort(longest.begin(), longest.end(),
              [](const Gap* a, const Gap* b) { return a->length > b->length; });
    // Counts overlap and compare nanoseconds: a gap of 120 ms is in all three, and one of 20.4 ms
    // is over 20 although it prints as 20.
    const auto over = [&](std::int64_t ms) {
        return std::count_if(m_gaps.begin(), m_gaps.end(),
                             [&](const Gap& gap) { return gap.length > ms * nsPerMs; });
    };
    QString text;
    text += QStringLiteral(
        "# Event loop gaps of the UI thread after the first frame (times: CLOCK_MONOTONIC s)\n");
    text += QStringLiteral("first-frame %1\nend %2\nticks %3\ngaps-over-20ms %4\ngaps-over-50ms %5\n"
                           "gaps-over-100ms %6\nlongest-ms %7\n")
                .arg(seconds(m_armedAt), seconds(end))
                .arg(m_ticks)
                .arg(over(20))
                .arg(over(50))
                .arg(over(100))
                .arg(longest.empty() ? 0 : longest.front()->length / nsPerMs);
    for (const Gap& gap : m_gaps) {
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
