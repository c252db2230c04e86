/*
 * Carries out the commands that need no window and turns each result into the process's exit
 * status. Help, version and usage errors are written and returned directly; the other commands are
 * coroutines that runToEnd drives on the Qt event loop until they deliver their status. Each of
 * these builds its collaborators as locals, which stay alive in the coroutine's frame across every
 * suspension. The connection check also diverts standard output while it runs, so that log lines
 * cannot mix with its report.
 */
#include "velumi_connect_desktop/cli/CommandRunner.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "platform/Preferences.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/CommandLine.h"
#include "velumi_connect_desktop/ServiceUris.h"
#include "velumi_connect_desktop/VersionText.h"
#include "velumi_connect_desktop/actions/ConnectionCheck.h"
#include "velumi_connect_desktop/cli/DesktopNotifications.h"
#include "velumi_connect_desktop/cli/ExpiryReminder.h"
#include "velumi_connect_desktop/cli/StatusReport.h"
#include "velumi_wifi/ConnectionFactsReader.h"
#include "velumi_wifi/EduroamIdentities.h"
#include "velumi_wifi/SystemJournal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// How long --check-expiry stays to start the app when "Renew now" is pressed.
constexpr std::chrono::hours renewalWait{8};

// The size is passed explicitly, so the text may contain zero bytes. The flush hands the text over
// at once instead of leaving it in the stream's buffer.
void write(std::FILE* stream, const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

// Runs the coroutine to its end on the application's event loop; its result is the exit status.
int runToEnd(QCoro::Task<int> task) {
    // The coroutine below writes through a reference to this variable. That works because this
    // function does not return before exec() has ended.
    int status = 0;
    // The lambda captures nothing on purpose: captures would live in the temporary closure, which
    // is gone after this statement, while parameters are kept in the coroutine's frame.
    [](QCoro::Task<int> running, int& result) -> QCoro::Task<> {
        result = co_await std::move(running);
        // The quit is queued because a task that never suspends finishes before exec() is entered.
        // A direct quit() would then have no effect and exec() would wait forever; the queued call
        // is handled once the loop runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }(std::move(task), status);
    QCoreApplication::exec();
    return status;
}

// The exit status is 0 whether the reminder was shown, was not due or ran into a logged failure.
// The reminder keeps references to preferences and notifications, so both are declared before it
// and destroyed after it.
QCoro::Task<int> checkExpiry(Api& api) {
    const Preferences preferences;
    const auto language =
        resolveLanguage(preferences.getString(Preferences::locale), QLocale::system().uiLanguages());
    DesktopNotifications notifications(QDBusConnection::sessionBus(), QString::fromUtf8(BuildConfig::appId));
    ExpiryReminder reminder(api, preferences, notifications, lookupAppLocalizations(language),
                            QTimeZone::systemTimeZone());
    try {
        auto checking = reminder.check(QDateTime::currentDateTime());
        const auto outcome = co_await std::move(checking);
        // Waiting makes sense just for a notification that was shown. The limit of 8 hours becomes
        // 28,800,000 ms; when it passes, the result is false and no app is started.
        if (outcome == ExpiryReminder::Outcome::notified &&
            reminder.waitForRenewal(std::chrono::duration_cast<std::chrono::milliseconds>(renewalWait))) {
            // Detached, the app keeps running after this process has ended.
            QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        }
    } catch (...) {
        MyLogger::log(std::current_exception(),
                      QStringLiteral("The expiry reminder could not check the profile"), LogLevel::ERROR);
    }
    co_return 0;
}

// The exit status is the number of the StatusState. The report is written after everything has
// been collected, so a failure during collection leaves standard output empty and puts its message
// on standard error.
QCoro::Task<int> status(Api& api, bool json) {
    const EduroamIdentities wifi;
    const StatusReport report(api, wifi, QTimeZone::systemTimeZone());
    try {
        auto collecting = report.collect(QDateTime::currentDateTime());
        const StatusFacts facts = co_await std::move(collecting);
        write(stdout, json ? statusJson(facts) : statusText(facts, QTimeZone::systemTimeZone()).toUtf8());
        // With 20 days left, for example, the state is expiring and the exit status 1.
        co_return static_cast<int>(statusStateOf(facts));
    } catch (const std::exception& error) {
        write(stderr, QByteArray("velumi-desktop --status: ") + error.what() + '\n');
    } catch (...) {
        write(stderr, "velumi-desktop --status: unknown error\n");
    }
    co_return static_cast<int>(StatusState::error);
}

// Standard output carries only the results: whatever the checks log goes to standard error meanwhile.
class ResultsOnlyOnStdout {
public:
    // The real standard output is duplicated first, because the redirect below replaces what
    // STDOUT_FILENO refers to.
    ResultsOnlyOnStdout()
        : m_results(::dup(STDOUT_FILENO)) {
        // Text already buffered belongs to the old target; without this flush it would come out on
        // standard error after the redirect.
        std::fflush(stdout);
        if (m_results >= 0) {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
        }
    }
    ~ResultsOnlyOnStdout() {
        // Whatever was printed during the check is pushed to standard error before the descriptor
        // is switched back, or it would follow the results on standard output.
        std::fflush(stdout);
        if (m_results >= 0) {
            ::dup2(m_results, STDOUT_FILENO);
            ::close(m_results);
        }
    }
    // A copy would own the same descriptor and close it a second time.
    ResultsOnlyOnStdout(const ResultsOnlyOnStdout&) = delete;
    ResultsOnlyOnStdout& operator=(const ResultsOnlyOnStdout&) = delete;

    // Goes to the saved descriptor directly, since the stdout stream now leads to standard error.
    void write(const QByteArray& text) const {
        std::fflush(stdout);
        qsizetype written = 0;
        // One call may accept only part of the text. Of 10,000 bytes, the first may take 4,096;
        // the next then starts at offset 4,096 with 5,904 left.
        while (m_results >= 0 && written < text.size()) {
            const ssize_t n = ::write(m_results, text.constData() + written,
                                      static_cast<std::size_t>(text.size() - written));
            // Stopping here keeps the loop from spinning when the descriptor takes nothing more.
            if (n <= 0) {
                break;
            }
            written += n;
        }
    }

private:
    // The duplicate of the real standard output, owned by this object; negative when it could not
    // be made.
    int m_results;
};

QCoro::Task<int> checkConnection(Api& api, bool json) {
    // Created before everything else, so that it is destroyed last and the log output of all later
    // steps is diverted.
    const ResultsOnlyOnStdout output;
    const Preferences preferences;
    const auto language =
        resolveLanguage(preferences.getString(Preferences::locale), QLocale::system().uiLanguages());
    try {
        // Signs in with the stored session, for the profile's status at the service; without one that
        // check cannot be made, the others can.
        auto initialising = api.init(apiUri(), authUri());
        co_await std::move(initialising);
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("The connection check could not sign in"),
                      LogLevel::WARNING);
    }
    const ConnectionFactsReader networkManager;
    const SystemJournal journal;
    const ConnectionCheck check(api, networkManager, journal, lookupAppLocalizations(language));
    auto running = check.run(QDateTime::currentDateTimeUtc());
    const ConnectionCheckReport report = co_await std::move(running);
    output.write(json ? connectionCheckJson(report) : connectionCheckText(report).toUtf8());
    // This outranks failed checks: a report with failed checks and an unreachable keyring gives 3,
    // not 1. The number is the same as StatusState::error of --status.
    if (report.networkManagerUnreachable || report.keyringUnreachable) {
        co_return 3;
    }
    co_return report.anyFailed() ? 1 : 0;
}

} // namespace

// The application object comes first: the coroutines need its event loop, and runToEnd posts the
// quit to it.
int runCommand(const CommandLine& commandLine, int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildConfig::appId));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::version));
    // The commands' start-up: the one service client of this run, handed to the commands.
    Api& api = Api::instance();

    // The first three cases return without entering the event loop; those that go through runToEnd
    // block here until their coroutine is done.
    switch (commandLine.command()) {
    case CommandLine::Command::help:
        write(stdout, CommandLine::helpText().toUtf8());
        return 0;
    case CommandLine::Command::version:
        write(stdout, (versionText() + QLatin1Char('\n')).toUtf8());
        return 0;
    case CommandLine::Command::invalid:
        write(stderr,
              ("velumi-desktop: " + commandLine.errorText() + "\nTry velumi-desktop --help.\n").toUtf8());
        return CommandLine::usageError;
    case CommandLine::Command::checkExpiry:
        return runToEnd(checkExpiry(api));
    case CommandLine::Command::status:
        return runToEnd(status(api, commandLine.json()));
    case CommandLine::Command::checkConnection:
        return runToEnd(checkConnection(api, commandLine.json()));
    case CommandLine::Command::startApp:
        break;
    }
    return 0;
}
