/*
 * Runs one sign-in at a time through the user's own web browser. authenticate() records the
 * address, the callback scheme and the state, starts the time limit, calls the opener and suspends
 * until settled() is emitted. A redirect accepted by complete(), a call of cancel() and the timer
 * all end the wait through settle(), which leaves the outcome in members for the resumed coroutine
 * to return or throw. A failed browser start does not end the wait; it only raises a flag that is
 * announced through waitingChanged().
 */
#include "platform/ExternalBrowserSignIn.h"

#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>
#include <stdexcept>

namespace {

const QString stateParameter = QStringLiteral("state");

// Compares by decoded value, so "a%2Db" in one URL and "a-b" in the other count as the same state.
QString stateOf(const QUrl& url) {
    return QUrlQuery(url).queryItemValue(stateParameter, QUrl::FullyDecoded);
}

// How much of xdg-open's error output is kept for the log.
constexpr qsizetype maxErrorOutput = 2000;

} // namespace

void ExternalBrowserSignIn::openInDefaultBrowser(const QUrl& url, FailureReport failed) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        // Qt's own way: $DEFAULT_BROWSER or $BROWSER.
        if (!QDesktopServices::openUrl(url)) {
            failed(
                QStringLiteral("No xdg-open (xdg-utils), and QDesktopServices could not open a web browser "
                               "($BROWSER not set)"));
        }
        return;
    }
    // Not parented: the browser that xdg-open may become outlives the program, which must not kill it.
    // The process deletes itself once it has ended.
    auto* process = new QProcess();
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by both lambdas' lifetimes rather than this function's, since the output arrives
    // after it has returned.
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
        errors->append(process->readAllStandardError());
        // Keeps the end of the output: with 1990 bytes held and 50 more arriving, the first 40 are
        // dropped and 2000 remain.
        if (errors->size() > maxErrorOutput) {
            errors->remove(0, errors->size() - maxErrorOutput);
        }
    });
    // Encoded exactly as the argument given to xdg-open, so that the replacement below finds it in
    // the error output.
    const QString address = url.toString(QUrl::FullyEncoded);
    QObject::connect(process, &QProcess::finished, process,
                     [process, errors, failed, address](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             // The log gets what xdg-open said, without the sign-in's address.
                             failed(QStringLiteral("xdg-open exited with status %1: %2")
                                        .arg(exitCode)
                                        .arg(QString::fromLocal8Bit(*errors)
                                                 .replace(address, QStringLiteral("<the sign-in address>"))
                                                 .trimmed()));
                         }
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
            // Only a process that failed to start emits no finished(), so it is reported and
            // deleted here. A crash raises errorOccurred() too, but is left to the handler above,
            // which keeps it to one report.
            if (error == QProcess::FailedToStart) {
                failed(QStringLiteral("xdg-open could not be started: ") + process->errorString());
                process->deleteLater();
            }
        });
    process->start();
}

ExternalBrowserSignIn::ExternalBrowserSignIn(Opener open, QObject* parent,
                                             std::chrono::milliseconds timeLimit)
    : QObject(parent)
    , m_open(std::move(open))
    , m_timeLimit(timeLimit) {
    m_timeLimitTimer.setSingleShot(true);
    connect(&m_timeLimitTimer, &QTimer::timeout, this, [this] { settle(End::timedOut); });
}

QString ExternalBrowserSignIn::signInAddress() const {
    return m_waiting ? m_url.toString(QUrl::FullyEncoded) : QString();
}

QCoro::Task<QUrl> ExternalBrowserSignIn::authenticate(QUrl url, QString callbackScheme) {
    if (m_waiting) {
        throw PlatformException(QStringLiteral("BUSY"),
                                QStringLiteral("A sign-in already waits for the web browser"));
    }
    // Identifies this sign-in to its failure callback: a report from number 1 that arrives while
    // number 2 waits no longer matches and is dropped.
    const quint64 signIn = ++m_signIn;
    m_url = url;
    m_callbackScheme = callbackScheme.toLower();
    m_state = stateOf(url);
    // Reset before setWaiting(), whose signal makes listeners read browserFailed() again.
    m_browserFailed = false;
    // Awaited before it is needed: complete() may come at any time from now on.
    auto settledSignal = qCoro(this, &ExternalBrowserSignIn::settled);
    // Must come before the opener is called, because the opener may fail at once and its report is
    // ignored while nothing waits.
    setWaiting(true);
    m_timeLimitTimer.start(m_timeLimit);
    MyLogger::info(QStringLiteral("The sign-in continues in the web browser"));
    // The opener can report after this object is gone; the guarded pointer is then null.
    const QPointer<ExternalBrowserSignIn> self(this);
    m_open(url, [self, signIn](const QString& cause) {
        if (!self || self->m_signIn != signIn || !self->m_waiting || self->m_browserFailed) {
            return;
        }
        MyLogger::log(std::make_exception_ptr(std::runtime_error(cause.toStdString())),
                      QStringLiteral("The web browser could not be started for the sign-in"),
                      LogLevel::ERROR);
        self->m_browserFailed = true;
        // Also the notify signal of browserFailed, although the waiting state itself stays the
        // same.
        emit self->waitingChanged();
    });
    co_await std::move(settledSignal);
    switch (m_end) {
    case End::callback:
        co_return m_callback;
    case End::timedOut:
        // The cast drops fractions: a limit of 600000 ms reads as 10 minutes, one of 90000 ms as
        // 1.
        throw PlatformException(
            timedOutCode, QStringLiteral("No sign-in redirect came back from the web browser "
                                         "within %1 minutes")
                              .arg(std::chrono::duration_cast<std::chrono::minutes>(m_timeLimit).count()));
    case End::canceled:
        break;
    }
    throw PlatformException(PlatformException::canceled,
                            QStringLiteral("The user canceled the sign-in in the web browser"));
}

bool ExternalBrowserSignIn::complete(const QUrl& callback) {
    // Never logs the URL: it carries the authorization code. Any program of the session can hand over
    // URLs as often as it likes, so a refusal is logged at most once a minute.
    if (!m_waiting) {
        m_log.warning(QStringLiteral("A sign-in URL was handed over, but no sign-in waits for the web "
                                     "browser: ignored"));
        return false;
    }
    // Both sides are in lower case, as authenticate() stored the expected scheme that way.
    if (callback.scheme().toLower() != m_callbackScheme) {
        m_log.warning(QStringLiteral("A URL of another scheme than the sign-in's callback was handed "
                                     "over: ignored"));
        return false;
    }
    if (stateOf(callback) != m_state) {
        m_log.warning(QStringLiteral("A sign-in URL with another state than the waiting sign-in's was "
                                     "handed over: ignored"));
        return false;
    }
    settle(End::callback, callback);
    return true;
}

void ExternalBrowserSignIn::cancel() {
    if (m_waiting) {
        settle(End::canceled);
    }
}

// The outcome is stored before any signal goes out, since authenticate() reads it once settled()
// resumes it. Waiting turns false first, so a second redirect arriving from then on is refused.
// Without a callback argument, the URL of an earlier sign-in is cleared.
void ExternalBrowserSignIn::settle(End end, QUrl callback) {
    m_timeLimitTimer.stop();
    m_end = end;
    m_callback = std::move(callback);
    setWaiting(false);
    emit settled();
}

void ExternalBrowserSignIn::setWaiting(bool waiting) {
    if (m_waiting != waiting) {
        m_waiting = waiting;
        emit waitingChanged();
    }
}
