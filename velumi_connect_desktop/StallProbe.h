#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

class QCoreApplication;
class QEvent;

// Measures how long the UI thread's event loop goes without coming round, from the first frame of the
// first Qt Quick window on, and writes what it saw to a file at exit: every gap longer than
// `reportedGap`, each with the Qt event whose delivery took longest within it and up to six samples of
// the UI thread's call stack taken while it was stuck.
//
// A timer on the UI thread ticks every 5 ms; a gap is the time between two ticks. A watchdog thread
// samples the stack (with a signal to the UI thread) once a gap passes `sampledGap`, and again at
// doubling distances (at least 60 ms) while it lasts. Meant for measurements only: it is off unless
// VELUMI_STALL_LOG names the file.
//
// Times in the file are CLOCK_MONOTONIC seconds (Python's time.monotonic()), so that a test driving the
// app can match gaps to its own steps; frames read "module+0xOFFSET name", to be resolved with addr2line
// where the module exports no name (bench/app/stall-report does this).
class StallProbe : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t reportedGapMs = 20;
    static constexpr std::int64_t sampledGapMs = 30;

    // Installs a probe owned by the application when VELUMI_STALL_LOG is set and not empty.
    static void installFromEnvironment(QCoreApplication& application);

    StallProbe(QCoreApplication& application, QString file);
    // Writes the file, unless it was written when the application was about to quit.
    ~StallProbe() override;

    // Whether the first frame was drawn and gaps are being measured.
    bool measuring() const { return m_armed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Sample {
        std::int64_t at = 0; // ns, monotonic
        std::vector<void*> frames;
    };
    struct Gap {
        std::int64_t start = 0; // ns, monotonic
        std::int64_t length = 0;
        QString longestEvent;
        std::int64_t longestEventLength = 0;
        std::vector<Sample> samples;
    };

    void noteEventEnd(std::int64_t now);
    void watchWindow(QObject* window);
    void tick();
    void watch();
    void write();

    QString m_file;
    QTimer m_ticker;
    pthread_t m_uiThread;
    bool m_windowSeen = false;
    std::atomic<bool> m_armed{false};
    std::int64_t m_armedAt = 0;
    std::atomic<std::int64_t> m_lastTick{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_watchdog;

    // The delivery of Qt events within the current gap; the UI thread's only.
    const char* m_currentReceiver = nullptr;
    int m_currentType = 0;
    std::int64_t m_currentSince = 0;
    QString m_longestEvent;
    std::int64_t m_longestEventLength = 0;

    std::vector<Gap> m_gaps;
    std::int64_t m_ticks = 0;
    bool m_written = false;
};
