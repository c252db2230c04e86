/*
 * Runs one sign-in at a time in a child process and turns what that process writes, or how it
 * ends, into a URL or an exception. authenticate() starts the program, sends the request as its
 * first input line and suspends until a Conversation, fed by the QProcess signals, emits over().
 * m_process marks the sign-in in progress: it bars a second call, and send(), which carries the
 * theme and close messages, writes only to it. It is cleared once the coroutine resumes, so a new
 * sign-in can start while the previous program is still ending.
 */
#include "platform/WebSignInProcess.h"

#include "platform/OnDemandModule.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <optional>
#include <sys/prctl.h>

namespace {

// How long a program that reported its outcome may take to end (Chromium's processes with it) before
// it is killed.
constexpr auto endingTime = std::chrono::seconds(10);

// Collects what the program says until its outcome, or its end without one.
class Conversation : public QObject {
    Q_OBJECT
public:
    explicit Conversation(QProcess& process, QObject* parent)
        : QObject(parent)
        , m_process(process) {
        connect(&process, &QProcess::readyReadStandardOutput, this, &Conversation::readLines);
        connect(&process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
            // Output that arrived together with the exit is read first; otherwise an outcome
            // written just before ending would be lost.
            readLines();
            if (!isOver()) {
                m_ending = status == QProcess::CrashExit
                               ? QStringLiteral("was killed")
                               : QStringLiteral("ended with exit status %1").arg(exitCode);
                emit over();
            }
        });
        // QProcess emits no finished() for a program that failed to start, so this signal has to
        // end the wait. A crash also arrives through finished() and is left to it.
        connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && !isOver()) {
                m_failedToStart = m_process.errorString();
                emit over();
            }
        });
    }

    // Whatever sets one of the three checks this first, so at most one is set and over() is
    // emitted once.
    bool isOver() const { return m_outcome || m_ending || m_failedToStart; }
    const std::optional<QJsonObject>& outcome() const { return m_outcome; }
    const std::optional<QString>& ending() const { return m_ending; }
    const std::optional<QString>& failedToStart() const { return m_failedToStart; }

signals:
    void opened();
    void over();

private:
    void readLines() {
        // Only whole lines are taken: a partial one stays buffered until its newline comes. Lines
        // after the outcome stay unread.
        while (!isOver() && m_process.canReadLine()) {
            // A line that is not a JSON object yields an empty one and is skipped, so stray output
            // does not end the sign-in.
            const auto message = QJsonDocument::fromJson(m_process.readLine()).object();
            if (message.value(QStringLiteral("opened")).toBool()) {
                emit opened();
            } else if (!message.isEmpty()) {
                m_outcome = message;
                emit over();
            }
        }
    }

    QProcess& m_process;
    std::optional<QJsonObject> m_outcome;
    std::optional<QString> m_ending;
    std::optional<QString> m_failedToStart;
};

} // namespace

WebSignInProcess::WebSignInProcess(QObject* parent, QString program)
    : QObject(parent)
    , m_program(std::move(program))
    , m_loopbackHttpAllowed(VELUMI_LOOPBACK_HTTP_SIGN_IN) {}

WebSignInProcess::~WebSignInProcess() {
    // Every program still running (the open window's, and those still ending) is told to close and
    // given a moment; a sign-in awaiting one of them is not resumed.
    for (auto* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Without this, finished() would reach the Conversation during the wait below and resume
        // authenticate() on an object being destroyed.
        process->disconnect();
        process->closeWriteChannel();
        // The waits add up: two programs that do not react can hold the destructor for 8 seconds,
        // 3 + 1 for each.
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QString WebSignInProcess::installedProgram() {
    const auto places =
        OnDemandModule::searchPaths(VELUMI_SIGN_IN_PROGRAM_FROM_BINDIR, VELUMI_SIGN_IN_PROGRAM_IN_BUILD_TREE);
    for (const auto& place : places) {
        if (QFileInfo(place).isExecutable()) {
            return place;
        }
    }
    throw StateError(QStringLiteral("The sign-in window cannot be opened because its program is not "
                                    "installed (looked for %1)")
                         .arg(places.join(QStringLiteral(", "))));
}

qint64 WebSignInProcess::processId() const {
    return m_process ? m_process->processId() : 0;
}

void WebSignInProcess::send(const QJsonObject& message) {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Compact JSON contains no line breaks, so the newline marks the end of exactly one
        // message.
        m_process->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    }
}

QCoro::Task<QUrl> WebSignInProcess::authenticate(QUrl url, QString callbackScheme) {
    if (m_process) {
        throw PlatformException(QStringLiteral("BUSY"), QStringLiteral("The sign-in window is already open"));
    }
    // Looked up before anything is created, so a StateError from here leaves no process and no
    // busy state behind.
    const QString program = m_program.isEmpty() ? installedProgram() : m_program;

    QJsonObject request{{QStringLiteral("url"), QString::fromUtf8(url.toEncoded())},
                        {QStringLiteral("callbackScheme"), callbackScheme},
                        {QStringLiteral("dark"), m_darkTheme},
                        {QStringLiteral("language"), m_language},
                        {QStringLiteral("allowLoopbackHttp"), m_loopbackHttpAllowed}};
    // Only X11 lets another process's window be the parent, by its id (Qt 6.4 offers no way to the
    // Wayland compositor's exported surfaces).
    if (m_transientParent && m_transientParent->handle() &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        // winId() would create a native window if there were none, hence the handle() check. The
        // id travels as decimal text.
        request.insert(QStringLiteral("parentWindow"), QString::number(m_transientParent->winId()));
    }
    if (!m_importPaths.isEmpty()) {
        request.insert(QStringLiteral("importPaths"), QJsonArray::fromStringList(m_importPaths));
    }

    auto* process = new QProcess(this);
    m_process = process;
    process->setProgram(program);
    // Its messages and Chromium's go to this program's standard error.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends with this process, should this one end without closing it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Connected before start(), so that a failure reported during start() is also recorded.
    const QPointer<Conversation> conversation = new Conversation(*process, this);
    connect(conversation, &Conversation::opened, this, [this] {
        m_open = true;
        emit opened();
    });
    process->start();
    // QProcess buffers this while the program is still starting.
    send(request);

    // If over() was already emitted, awaiting it now would never resume.
    if (!conversation->isOver()) {
        auto over = qCoro(conversation.data(), &Conversation::over);
        co_await std::move(over);
    }
    // The program ends by itself after its outcome; it gets its input's end, and is deleted once it has
    // ended (killed, should it not).
    m_open = false;
    m_process = nullptr;
    process->closeWriteChannel();
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context, so nothing is called if it was deleted before the time
    // is up.
    QTimer::singleShot(endingTime, process, [process] { process->kill(); });
    // An ended or never started program emits no further finished(), so the connection above would
    // not delete it.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
    }
    // Copies, because the conversation that owns the values is about to be deleted.
    const auto outcome = conversation->outcome();
    const auto ending = conversation->ending();
    const auto failedToStart = conversation->failedToStart();
    conversation->deleteLater();

    if (failedToStart) {
        throw StateError(
            QStringLiteral("The sign-in window cannot be opened because its program %1 could not "
                           "be started (%2)")
                .arg(program, *failedToStart));
    }
    if (ending) {
        throw PlatformException(
            PlatformException::canceled,
            QStringLiteral("The sign-in window's program %1 before the sign-in completed").arg(*ending));
    }
    // With the other two endings ruled out above, the outcome is certain to be set.
    if (const auto unavailable = outcome->value(QStringLiteral("unavailable")); unavailable.isString()) {
        throw StateError(unavailable.toString());
    }
    // An outcome without a callback, such as {"canceled": true}, gives an empty URL here and so
    // ends as canceled.
    const QUrl callback(outcome->value(QStringLiteral("callback")).toString(), QUrl::StrictMode);
    if (callback.isEmpty() || !callback.isValid()) {
        throw PlatformException(PlatformException::canceled,
                                QStringLiteral("The user closed the sign-in window"));
    }
    co_return callback;
}

void WebSignInProcess::clearWebSession() {
    // Returns without waiting; authenticate() fails later, when the program reports or ends.
    // Without a sign-in in progress nothing is sent.
    send({{QStringLiteral("close"), true}});
}

void WebSignInProcess::setDarkTheme(bool dark) {
    if (dark != m_darkTheme) {
        m_darkTheme = dark;
        send({{QStringLiteral("dark"), dark}});
    }
}

void WebSignInProcess::setLanguage(QString languageCode) {
    m_language = std::move(languageCode);
}

void WebSignInProcess::setTransientParent(QWindow* parent) {
    m_transientParent = parent;
}

void WebSignInProcess::setLoopbackHttpAllowed(bool allowed) {
    m_loopbackHttpAllowed = allowed;
}

void WebSignInProcess::setImportPaths(QStringList paths) {
    m_importPaths = std::move(paths);
}

#include "WebSignInProcess.moc"
