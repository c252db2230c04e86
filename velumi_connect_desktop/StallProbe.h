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
    bool measuring() const { return armed_; }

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

    void watchWindow(QObject* window);
    void tick();
    void watch();
    void write();

    QString file_;
    QTimer ticker_;
    pthread_t uiThread_;
    bool windowSeen_ = false;
    std::atomic<bool> armed_{false};
    std::int64_t armedAt_ = 0;
    std::atomic<std::int64_t> lastTick_{0};
    std::atomic<bool> stopping_{false};
    std::thread watchdog_;

    // The delivery of Qt events within the current gap; the UI thread's only.
    const char* currentReceiver_ = nullptr;
    int currentType_ = 0;
    std::int64_t currentSince_ = 0;
    QString longestEvent_;
    std::int64_t longestEventLength_ = 0;

    std::vector<Gap> gaps_;
    std::int64_t ticks_ = 0;
    bool written_ = false;
};
